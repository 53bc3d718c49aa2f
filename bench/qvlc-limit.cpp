// qvlc-limit: the near-the-limit measurement. In one process it times reading and splitting a
// script file, then the load pipeline (read, clean, include) and the compiler on the same file,
// stopping where the run would start. Peak memory is measured from outside (/usr/bin/time -v).
//   qvlc-limit [--repeat R] [--stop-before-compile] SCRIPT.qvs
// With --stop-before-compile the compiler is not run (to tell the memory of the load from the compile).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/StageHooks.h"
#include "core/MainCore12.h"
#include "linker/linker12.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Files.h"

namespace {

using StageHooks::Clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct PipelineTimes {
    double readClean;  // start to the first stored linked code
    double include;    // first to last stored linked code
    double compile;    // linked code at the compiler to native code at the run
    double total;      // start to native code at the run
};

PipelineTimes TimePipeline(const std::string& path) {
    MainCore12::ResetMainCore();
    linker12::ResetLinker();
    StageHooks::ResetTimes();
    const auto start = Clock::now();
    linker12::RunLoadPipeline(path);
    const StageHooks::StageTimes& t = StageHooks::Times();
    if (!t.compiled) throw std::runtime_error("the pipeline did not reach the compiler");
    if (!t.ran) return {Seconds(t.firstLinked - start), Seconds(t.lastLinked - t.firstLinked), 0,
                        Seconds(t.compileStart - start)};
    return {Seconds(t.firstLinked - start), Seconds(t.lastLinked - t.firstLinked), Seconds(t.runStart - t.compileStart),
            Seconds(t.runStart - start)};
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 3;
    std::string path;
    auto stop = StageHooks::StopPoint::BeforeRun;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--repeat" && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--stop-before-compile") stop = StageHooks::StopPoint::BeforeCompile;
        else path = arg;
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: qvlc-limit [--repeat R] [--stop-before-compile] SCRIPT.qvs\n");
        return 2;
    }
    std::vector<std::string> messages;
    platform::SetMessageRecorder([&messages](const std::string&, const std::string& text) { messages.push_back(text); });
    StageHooks::SetStopPoint(stop);
    try {
        std::vector<double> reads;
        size_t lines = 0;
        for (int r = 0; r < repeat; ++r) {
            const auto start = Clock::now();
            lines = platform::SplitTextLines(platform::ReadWholeFile(path)).size();
            reads.push_back(Seconds(Clock::now() - start));
        }
        std::vector<double> readClean, include, compile, total;
        for (int r = 0; r < repeat; ++r) {
            const PipelineTimes t = TimePipeline(path);
            readClean.push_back(t.readClean);
            include.push_back(t.include);
            compile.push_back(t.compile);
            total.push_back(t.total);
        }
        const double read = Median(reads);
        const double pipeline = Median(total);
        std::printf("lines %zu\n", lines);
        std::printf("linked_lines %zu\n", MainCore12::GetLinkedCode().size());
        std::printf("passes %d\n", StageHooks::Times().linkedPasses);
        std::printf("read_split_s %.4f\n", read);
        std::printf("load_clean_s %.4f\n", Median(readClean));
        std::printf("include_s %.4f\n", Median(include));
        std::printf("compile_s %.4f\n", Median(compile));
        std::printf("pipeline_s %.4f\n", pipeline);
        std::printf("ratio %.2f\n", pipeline / read);
        for (const std::string& m : messages) std::printf("message %s\n", m.c_str());
    } catch (const platform::Exception& e) {
        std::fprintf(stderr, "qvlc-limit: %s: %s\n", e.Kind().c_str(), e.Message().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qvlc-limit: %s\n", e.what());
        return 1;
    }
    return 0;
}
