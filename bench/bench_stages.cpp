// qvlc-bench: Google Benchmark cases for each stage of a script's road, on synthetic scripts.
// Run from anywhere; scripts and the icon go to a temporary folder that becomes the working folder.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "app/Driver.h"
#include "app/HostForm.h"
#include "bench/ScriptGen.h"
#include "compile/Compile.h"
#include "design/DesignDocument.h"
#include "design/PreviewProtocol.h"
#include "core/Session.h"
#include "libs/Libraries.h"
#include "load/ScriptFiles.h"
#include "platform/Application.h"
#include "load/LoadSteps.h"
#include "lsp/Analysis.h"
#include "lsp/Features.h"
#include "lsp/Outline.h"
#include "run/Run.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/qt/QtBackend.h"
#include "tools/InspectReport.h"

namespace {

namespace fs = std::filesystem;
using qvlc::core::LineList;
using qvlc::core::Session;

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

// A fresh session; the old one goes first, with its window.
std::unique_ptr<Session> sessionInUse;
Session& FreshSession() {
    sessionInUse.reset();
    sessionInUse = std::make_unique<Session>(&qvlc::libs::StandardLibraries());
    return *sessionInUse;
}

// A fresh session with the main script read, as the load stage leaves it after reading.
LineList ReadMainScript(const std::string& path) {
    Session& session = FreshSession();
    session.scriptPath = path;
    return qvlc::load::ReadScriptFile(session, std::string(qvlc::load::ScriptLoadMarker));
}

LineList CleanLines(const LineList& lines) {
    return qvlc::load::RemoveBlockComments(qvlc::load::CutLineComments(
        qvlc::load::StripLeadingBlanks(qvlc::load::DropCommentLines(lines))));
}

// The linked code of a script: load, clean and include.
LineList LinkedCodeOf(const std::string& path) {
    std::optional<LineList> linked = qvlc::load::LoadLinkedCode(FreshSession(), path);
    if (!linked) throw std::runtime_error("the script's namespace does not match its file name");
    return std::move(*linked);
}

void SetLabelCounters(benchmark::State& state, const std::string& path) {
    state.SetComplexityN(state.range(0));
    state.counters["lines"] = static_cast<double>(qvlc::platform::SplitTextLines(qvlc::platform::ReadWholeFile(path)).size());
}

void BM_ReadSplit(benchmark::State& state) {
    const std::string& path = ScriptPath(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) benchmark::DoNotOptimize(qvlc::platform::SplitTextLines(qvlc::platform::ReadWholeFile(path)));
    SetLabelCounters(state, path);
}

void BM_ReadScriptFile(benchmark::State& state) {
    const std::string& path = ScriptPath(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        state.PauseTiming();
        Session& session = FreshSession();
        session.scriptPath = path;
        state.ResumeTiming();
        benchmark::DoNotOptimize(qvlc::load::ReadScriptFile(session, std::string(qvlc::load::ScriptLoadMarker)));
    }
    SetLabelCounters(state, path);
}

void BM_Clean(benchmark::State& state) {
    const std::string& path = ScriptPath(static_cast<int>(state.range(0)), 0);
    const LineList lines = ReadMainScript(path);
    for (auto _ : state) benchmark::DoNotOptimize(CleanLines(lines));
    SetLabelCounters(state, path);
}

// Include resolution alone: the cleaned main script goes to ResolveIncludes, which resolves
// every include block in one walk.
void BM_Include(benchmark::State& state) {
    const std::string& path = ScriptPath(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const LineList cleaned = CleanLines(ReadMainScript(path));
    const std::string ns = sessionInUse->scriptNamespace;
    for (auto _ : state) {
        state.PauseTiming();
        Session& session = FreshSession();
        session.scriptPath = path;
        session.scriptNamespace = ns;
        state.ResumeTiming();
        benchmark::DoNotOptimize(qvlc::load::ResolveIncludes(session, cleaned));
    }
    state.SetComplexityN(state.range(1));
}

// Read, clean and include through the load stage's entry.
void BM_LoadPipeline(benchmark::State& state) {
    const std::string& path = ScriptPath(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        Session& session = FreshSession();
        state.ResumeTiming();
        benchmark::DoNotOptimize(qvlc::load::LoadLinkedCode(session, path));
    }
    SetLabelCounters(state, path);
}

// The load stage on a chain of include files, each including the next: one block in the main
// script brings in all of them.
void BM_IncludeChain(benchmark::State& state) {
    const int files = static_cast<int>(state.range(0));
    static std::map<int, std::string> chains;  // chain length -> main script
    if (!chains.count(files)) {
        ScriptGen::ScriptShape shape;
        shape.labels = 10;
        shape.includeBlocks = 1;
        shape.includeFiles = files;
        shape.chain = true;
        chains[files] = ScriptGen::WriteScript(shape, (bench.workDir / ("chain" + std::to_string(files))).string()).mainPath;
    }
    for (auto _ : state) {
        state.PauseTiming();
        Session& session = FreshSession();
        state.ResumeTiming();
        benchmark::DoNotOptimize(qvlc::load::LoadLinkedCode(session, chains[files]));
    }
    state.SetComplexityN(files);
}

void BM_Compile(benchmark::State& state) {
    const std::string& path = ScriptPath(static_cast<int>(state.range(0)), 0);
    const LineList linked = LinkedCodeOf(path);
    Session& session = *sessionInUse;
    for (auto _ : state) benchmark::DoNotOptimize(qvlc::compile::CompileLinkedCode(session, linked));
    SetLabelCounters(state, path);
}

// The run on the offscreen Qt platform: every iteration starts the program up to the run
// (untimed: host form, load, compile), then times the run of the native code.
void BM_Run(benchmark::State& state) {
    const std::string& path = ScriptPath(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        state.PauseTiming();
        Session& session = FreshSession();
        qvlc::app::CreateHostForm(session);
        std::optional<LineList> linked = qvlc::load::LoadLinkedCode(session, path);
        if (!linked) state.SkipWithError("the script's namespace does not match its file name");
        session.linkedCode = std::move(*linked);
        session.nativeCode = qvlc::compile::CompileLinkedCode(session, session.linkedCode);
        state.ResumeTiming();
        qvlc::run::RunNativeCode(session, session.nativeCode);
    }
    FreshSession();
    SetLabelCounters(state, path);
}

// What qvlc-inspect does: start-up, load, compile, run, and the JSON report.
void BM_Inspect(benchmark::State& state) {
    const std::string& path = ScriptPath(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        Session& session = FreshSession();
        state.ResumeTiming();
        const qvlc::tools::RunOutcome outcome = qvlc::tools::InspectRun(session, path);
        if (outcome.exitCode != 0) state.SkipWithError("the script ended with a start-up failure");
        benchmark::DoNotOptimize(qvlc::tools::BuildReport(session, outcome));
    }
    FreshSession();
    SetLabelCounters(state, path);
}

// ---- the language server ----

// A script of about state.range(0) lines as the editor holds it, its last analysis, and a
// completion asked after the "$" of the last label's title reference (the outline is walked
// to its end there).
struct EditorScript {
    std::string path, text;
    qvlc::lsp::Analysis analysis;
    qvlc::lsp::Position at;
};

EditorScript OpenInEditor(long long lines) {
    EditorScript s;
    s.path = qvlc::load::OpenTextKey(ScriptPath(ScriptGen::LabelsForLines(lines, 0), 0));
    s.text = qvlc::platform::ReadWholeFile(s.path);
    sessionInUse.reset();
    s.analysis = qvlc::lsp::Analyze({s.path, {}, {}});
    const std::string marker = "property title=$";
    const size_t at = s.text.rfind(marker) + marker.size();
    const size_t lineStart = s.text.rfind('\n', at) + 1;
    s.at = {static_cast<uint32_t>(std::count(s.text.begin(), s.text.begin() + static_cast<long>(at), '\n')),
            static_cast<uint32_t>(at - lineStart)};
    return s;
}

void SetLineCounter(benchmark::State& state, const EditorScript& s) {
    state.counters["lines"] = static_cast<double>(std::count(s.text.begin(), s.text.end(), '\n'));
}

// A completion request as the server answers it: from the outline it keeps of the current text
// and the last analysis.
void BM_LspCompletion(benchmark::State& state) {
    const EditorScript s = OpenInEditor(state.range(0));
    const qvlc::lsp::Outline outline = qvlc::lsp::ReadOutline(s.text);
    const qvlc::lsp::DocumentView view{outline, &s.analysis, s.path};
    for (auto _ : state) benchmark::DoNotOptimize(qvlc::lsp::Complete(view, s.at));
    SetLineCounter(state, s);
}

// What a keystroke costs before the completion that follows it can answer: the outline of the
// changed text, then the completion.
void BM_LspChangeAndCompletion(benchmark::State& state) {
    const EditorScript s = OpenInEditor(state.range(0));
    for (auto _ : state) {
        const qvlc::lsp::Outline outline = qvlc::lsp::ReadOutline(s.text);
        const qvlc::lsp::DocumentView view{outline, &s.analysis, s.path};
        benchmark::DoNotOptimize(qvlc::lsp::Complete(view, s.at));
    }
    SetLineCounter(state, s);
}

// The analysis that runs in the background after a change: the whole headless run with lint.
void BM_LspAnalysis(benchmark::State& state) {
    EditorScript s = OpenInEditor(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(qvlc::lsp::Analyze({s.path, {{s.path, s.text}}, {}}));
    SetLineCounter(state, s);
}

// ---- the preview ----

// What an editor's change costs before the preview shows it: the server's texts message written
// and read back (the pipe between them aside), the run of the new text, and its window shown in
// the place of the old one (offscreen Qt), as the preview window rebuilds on every change.
void BM_PreviewRebuild(benchmark::State& state) {
    const EditorScript s = OpenInEditor(state.range(0));
    const std::string renamed = s.text.substr(0, s.text.find("property title=")) + "property title=Renamed" +
                                s.text.substr(s.text.find(';', s.text.find("property title=")));
    qvlc::design::DesignDocument document(s.path, {}, {{s.path, s.text}}, [](const auto&) {});
    document.Form()->Show();
    bool flip = false;
    for (auto _ : state) {
        qvlc::design::PreviewMessage message;
        message.kind = qvlc::design::PreviewMessage::Kind::kTexts;
        message.texts[s.path] = (flip = !flip) ? renamed : s.text;
        const std::string line = qvlc::design::WritePreviewMessage(message);
        qvlc::platform::TForm* shown = document.Form();
        document.SetTexts(qvlc::design::ReadPreviewMessage(line).texts);
        qvlc::platform::TForm* form = document.Form();
        form->SetPosition(qvlc::platform::TPosition::poDesigned);
        form->SetBounds(shown->Left(), shown->Top(), form->Width(), form->Height());
        qvlc::app::HandOverWindow(document.Session());
        form->Show();
        document.DropPreviousRun();
    }
    SetLineCounter(state, s);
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
BENCHMARK(BM_IncludeChain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_Compile)->Apply(LabelArgs);
BENCHMARK(BM_Run)->Apply(LabelArgs);
BENCHMARK(BM_Inspect)->Args({1000, 0})->Args({10000, 0})->Apply(IncludeArgs);
BENCHMARK(BM_LspCompletion)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LspChangeAndCompletion)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LspAnalysis)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewRebuild)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qvlc::platform::qt::InitQtBackend(/*offscreen=*/true);
    PrepareWorkDir();
    const qvlc::platform::MessageRecording recording([](const std::string&, const std::string&) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sessionInUse.reset();
    qvlc::platform::qt::ShutdownQtBackend();
    fs::current_path(fs::temp_directory_path());
    std::error_code ignored;
    fs::remove_all(bench.workDir, ignored);
    return 0;
}
