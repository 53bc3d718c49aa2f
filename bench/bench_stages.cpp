// qvlc-bench: Google Benchmark cases for each stage of a script's road, on synthetic scripts.
// Run from anywhere; scripts and the icon go to a temporary folder that becomes the working folder.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "app/cmpqvl12.h"
#include "bench/ScriptGen.h"
#include "bench/StageHooks.h"
#include "compiler/Rorararede12.h"
#include "core/MainCore12.h"
#include "linker/linker12.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/qt/QtBackend.h"
#include "tools/InspectReport.h"

namespace {

namespace fs = std::filesystem;
using MainCore12::TFILELOADED;
using StageHooks::StopPoint;

struct BenchState {
    fs::path workDir;                                                     // working folder with res/icon.ico
    std::map<std::pair<int, int>, ScriptGen::GeneratedScript> scripts;    // by labels and include blocks
};
BenchState bench;

void PrepareWorkDir() {
    bench.workDir = fs::temp_directory_path() / ("qvlc-bench-" + std::to_string(::getpid()));
    fs::create_directories(bench.workDir / "res");
    fs::copy_file(fs::path(QVLC_SOURCE_DIR) / "res" / "icon.ico", bench.workDir / "res" / "icon.ico",
                  fs::copy_options::overwrite_existing);
    fs::current_path(bench.workDir);
}

void RecordMessages() {
    platform::SetMessageRecorder([](const std::string&, const std::string&) {});
}

const std::string& ScriptPath(int labels, int includeBlocks) {
    auto found = bench.scripts.find({labels, includeBlocks});
    if (found == bench.scripts.end()) {
        ScriptGen::ScriptShape shape;
        shape.labels = labels;
        shape.includeBlocks = includeBlocks;
        const fs::path dir = bench.workDir / ("s" + std::to_string(labels) + "_" + std::to_string(includeBlocks));
        found = bench.scripts.emplace(std::make_pair(labels, includeBlocks), ScriptGen::WriteScript(shape, dir)).first;
    }
    return found->second.mainPath;
}

// A fresh program state with the main script read, as the pipeline leaves it after reading.
TFILELOADED ReadMainScript(const std::string& path) {
    cmpqvl12::ResetProgram();
    MainCore12::SetScriptPath(path);
    return MainCore12::ReadScriptFile(std::string(MainCore12::ScriptLoadMarker));
}

TFILELOADED CleanLines(const TFILELOADED& lines) {
    return linker12::RemoveBlockComments(linker12::CutLineComments(
        linker12::StripLeadingBlanks(linker12::DropCommentLines(lines))));
}

// The linked code of a script: load, clean and include, stopped before the compiler.
TFILELOADED LinkedCodeOf(const std::string& path) {
    cmpqvl12::ResetProgram();
    StageHooks::SetStopPoint(StopPoint::BeforeCompile);
    StageHooks::SetCapture(true);
    linker12::RunLoadPipeline(path);
    StageHooks::SetCapture(false);
    StageHooks::SetStopPoint(StopPoint::None);
    return StageHooks::CapturedLinkedCode();
}

void SetLabelCounters(benchmark::State& state, const std::string& path) {
    state.SetComplexityN(state.range(0));
    state.counters["lines"] = static_cast<double>(platform::SplitTextLines(platform::ReadWholeFile(path)).size());
}

void BM_ReadSplit(benchmark::State& state) {
    const std::string& path = ScriptPath(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) benchmark::DoNotOptimize(platform::SplitTextLines(platform::ReadWholeFile(path)));
    SetLabelCounters(state, path);
}

void BM_ReadScriptFile(benchmark::State& state) {
    const std::string& path = ScriptPath(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        state.PauseTiming();
        cmpqvl12::ResetProgram();
        MainCore12::SetScriptPath(path);
        state.ResumeTiming();
        benchmark::DoNotOptimize(MainCore12::ReadScriptFile(std::string(MainCore12::ScriptLoadMarker)));
    }
    SetLabelCounters(state, path);
}

void BM_Clean(benchmark::State& state) {
    const std::string& path = ScriptPath(static_cast<int>(state.range(0)), 0);
    const TFILELOADED lines = ReadMainScript(path);
    for (auto _ : state) benchmark::DoNotOptimize(CleanLines(lines));
    SetLabelCounters(state, path);
}

// Include resolution alone: the cleaned main script goes to StoreAndDispatch, which resolves
// every include block (one pass each) and stops where the compiler would start.
void BM_Include(benchmark::State& state) {
    const std::string& path = ScriptPath(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const TFILELOADED cleaned = CleanLines(ReadMainScript(path));
    const std::string ns = MainCore12::GetScriptNamespace();
    StageHooks::SetStopPoint(StopPoint::BeforeCompile);
    for (auto _ : state) {
        state.PauseTiming();
        cmpqvl12::ResetProgram();
        MainCore12::SetScriptPath(path);
        MainCore12::SetScriptNamespace(ns);
        StageHooks::ResetTimes();
        state.ResumeTiming();
        linker12::StoreAndDispatch(cleaned);
    }
    StageHooks::SetStopPoint(StopPoint::None);
    state.SetComplexityN(state.range(1));
    state.counters["passes"] = StageHooks::Times().linkedPasses;
}

// Read, clean and include through the real pipeline entry, stopped before the compiler.
void BM_LoadPipeline(benchmark::State& state) {
    const std::string& path = ScriptPath(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    StageHooks::SetStopPoint(StopPoint::BeforeCompile);
    for (auto _ : state) {
        state.PauseTiming();
        cmpqvl12::ResetProgram();
        state.ResumeTiming();
        linker12::RunLoadPipeline(path);
    }
    StageHooks::SetStopPoint(StopPoint::None);
    SetLabelCounters(state, path);
}

void BM_Compile(benchmark::State& state) {
    const std::string& path = ScriptPath(static_cast<int>(state.range(0)), 0);
    const TFILELOADED linked = LinkedCodeOf(path);
    for (auto _ : state) benchmark::DoNotOptimize(Rorararede12::BuildNativeCode(linked));
    SetLabelCounters(state, path);
}

// The run on the offscreen Qt platform: every iteration starts the program up to the run
// (untimed), then times the run of the native code.
void BM_Run(benchmark::State& state) {
    const std::string& path = ScriptPath(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        state.PauseTiming();
        cmpqvl12::ResetProgram();
        StageHooks::SetStopPoint(StopPoint::BeforeRun);
        tools::InspectRun(path);
        StageHooks::SetStopPoint(StopPoint::None);
        RecordMessages();
        state.ResumeTiming();
        // The compiler stored the native code before it stopped at the run, which reads it from there.
        StageHooks::RealRunNativeCode(MainCore12::GetNativeCode());
    }
    cmpqvl12::ResetProgram();
    SetLabelCounters(state, path);
}

// What qvlc-inspect does: start-up, load, compile, run, and the JSON report.
void BM_Inspect(benchmark::State& state) {
    const std::string& path = ScriptPath(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        cmpqvl12::ResetProgram();
        state.ResumeTiming();
        const tools::RunOutcome outcome = tools::InspectRun(path);
        if (outcome.exitCode != 0) state.SkipWithError("the script ended with a start-up failure");
        benchmark::DoNotOptimize(tools::BuildReport(outcome));
    }
    cmpqvl12::ResetProgram();
    SetLabelCounters(state, path);
}

void LabelArgs(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

void IncludeArgs(benchmark::internal::Benchmark* b) {
    // About 20,000 lines with 100 blocks against 200,000 lines with 1,000 blocks.
    b->Args({ScriptGen::LabelsForLines(20000, 100), 100})
        ->Args({ScriptGen::LabelsForLines(200000, 1000), 1000})
        ->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ReadSplit)->Apply(LabelArgs);
BENCHMARK(BM_ReadScriptFile)->Apply(LabelArgs);
BENCHMARK(BM_Clean)->Apply(LabelArgs);
BENCHMARK(BM_Include)->Apply(IncludeArgs);
BENCHMARK(BM_LoadPipeline)->Apply(IncludeArgs);
BENCHMARK(BM_Compile)->Apply(LabelArgs);
BENCHMARK(BM_Run)->Apply(LabelArgs);
BENCHMARK(BM_Inspect)->Args({1000, 0})->Args({10000, 0})->Apply(IncludeArgs);

}  // namespace

int main(int argc, char** argv) {
    platform::qt::InitQtBackend(/*offscreen=*/true);
    PrepareWorkDir();
    RecordMessages();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    cmpqvl12::ResetProgram();
    platform::qt::ShutdownQtBackend();
    fs::current_path(fs::temp_directory_path());
    std::error_code ignored;
    fs::remove_all(bench.workDir, ignored);
    return 0;
}
