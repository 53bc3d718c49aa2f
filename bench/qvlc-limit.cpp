// qvlc-limit: the near-the-limit measurement. In one process it times reading and splitting a
// script file, then the load pipeline (read, clean, include) and the compiler on the same file,
// stopping where the run would start. Peak memory is measured from outside (/usr/bin/time -v).
//   qvlc-limit [--repeat R] [--stop-before-compile] SCRIPT.qvs
// With --stop-before-compile the compiler is not run (to tell the memory of the load from the compile).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "compile/Compile.h"
#include "core/Session.h"
#include "libs/Libraries.h"
#include "load/LoadSteps.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Files.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct PipelineTimes {
    double readClean;    // reading and cleaning the main script
    double include;      // resolving its include blocks
    double compile;      // the compiler, up to where the run would start
    double total;        // all of it
    size_t linkedLines;  // lines of the linked code
};

// The stages one after the other in a fresh session, as the driver calls them, up to the run.
PipelineTimes TimePipeline(const std::string& path, bool compile) {
    qvlc::core::Session session(&qvlc::libs::StandardLibraries());
    const auto start = Clock::now();
    std::optional<qvlc::core::LineList> cleaned = qvlc::load::ReadCleanScript(session, path);
    if (!cleaned) throw std::runtime_error("the script's namespace does not match its file name");
    const auto read = Clock::now();
    qvlc::core::LineList linked = qvlc::load::HasIncludeBlock(*cleaned)
                                      ? qvlc::load::ResolveIncludes(session, std::move(*cleaned))
                                      : std::move(*cleaned);
    const auto included = Clock::now();
    qvlc::core::NativeCode native;
    if (compile) native = qvlc::compile::CompileLinkedCode(session, linked);
    const auto compiled = Clock::now();
    return {Seconds(read - start), Seconds(included - read), Seconds(compiled - included), Seconds(compiled - start),
            linked.size()};
}

}  // namespace

int main(int argc, char** argv) {
    int repeat = 3;
    std::string path;
    bool compile = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--repeat" && i + 1 < argc) repeat = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--stop-before-compile") compile = false;
        else path = arg;
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: qvlc-limit [--repeat R] [--stop-before-compile] SCRIPT.qvs\n");
        return 2;
    }
    std::vector<std::string> messages;
    const qvlc::platform::MessageRecording recording(
        [&messages](const std::string&, const std::string& text) { messages.push_back(text); });
    try {
        std::vector<double> reads;
        size_t lines = 0;
        for (int r = 0; r < repeat; ++r) {
            const auto start = Clock::now();
            lines = qvlc::platform::SplitTextLines(qvlc::platform::ReadWholeFile(path)).size();
            reads.push_back(Seconds(Clock::now() - start));
        }
        std::vector<double> readClean, include, compiling, total;
        size_t linkedLines = 0;
        for (int r = 0; r < repeat; ++r) {
            const PipelineTimes t = TimePipeline(path, compile);
            readClean.push_back(t.readClean);
            include.push_back(t.include);
            compiling.push_back(t.compile);
            total.push_back(t.total);
            linkedLines = t.linkedLines;
        }
        const double read = Median(reads);
        const double pipeline = Median(total);
        std::printf("lines %zu\n", lines);
        std::printf("linked_lines %zu\n", linkedLines);
        std::printf("read_split_s %.4f\n", read);
        std::printf("load_clean_s %.4f\n", Median(readClean));
        std::printf("include_s %.4f\n", Median(include));
        std::printf("compile_s %.4f\n", Median(compiling));
        std::printf("pipeline_s %.4f\n", pipeline);
        std::printf("ratio %.2f\n", pipeline / read);
        for (const std::string& m : messages) std::printf("message %s\n", m.c_str());
    } catch (const qvlc::platform::Exception& e) {
        std::fprintf(stderr, "qvlc-limit: %s: %s\n", e.Kind().c_str(), e.Message().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qvlc-limit: %s\n", e.what());
        return 1;
    }
    return 0;
}
