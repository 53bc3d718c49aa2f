/*
 * Analyze runs one lint pass of the script in a fresh session that sees the editor's open texts,
 * then copies what the session and the outcome hold into an Analysis made only of plain values.
 * CollectFindings turns diagnostics, message boxes and the run error into findings keyed by file
 * key with 0-based lines. CollectValues groups the recorded reference values under "file:line"
 * keys with 1-based lines, and ValuesAt converts back. The application's windows are reset before
 * and after each run, so no run sees or leaves another's windows.
 */
#include "lsp/Analysis.h"

#include "app/Driver.h"
#include "load/ScriptFiles.h"
#include "platform/Application.h"
#include "tools/InspectReport.h"

namespace qvlc::lsp {

namespace {

std::string ValueKey(const std::string& file, uint32_t line) { return file + ":" + std::to_string(line); }

std::string KeyOfFile(const core::Session& session, uint32_t file) {
    const std::string name = session.sourceFiles.Name(file);
    // A file number whose name is empty is taken as the main script, keyed by the session's script
    // path.
    return name.empty() ? session.scriptPath : load::OpenTextKey(name);
}

// Turns a 1-based line into a 0-based one; 0, an unknown line, stays 0 rather than wrapping
// around.
uint32_t ZeroBased(uint32_t line) { return line > 0 ? line - 1 : 0; }

void CollectFindings(const core::Session& session, const tools::LintOutcome& outcome, const std::string& mainFile,
                     Analysis& analysis) {
    for (const core::Diagnostic& d : outcome.diagnostics) {
        // File number 0 means the diagnostic has no recorded source, so it is put on the main
        // file.
        const std::string file = d.origin.file ? KeyOfFile(session, d.origin.file) : mainFile;
        analysis.findings.push_back({file, ZeroBased(d.origin.line), Severity::Warning, d.text});
    }
    // Message boxes carry no position: each is reported on the first line of the main file.
    for (const std::string& message : outcome.run.messages)
        analysis.findings.push_back({mainFile, 0, Severity::Information, "message box: " + message});
    if (const auto& e = outcome.run.error) {
        const std::string file = e->HasSource() ? load::OpenTextKey(e->SourceFile()) : mainFile;
        const uint32_t line = e->HasSource() ? ZeroBased(static_cast<uint32_t>(e->SourceLine())) : 0;
        analysis.findings.push_back({file, line, Severity::Error, e->Message() + " (" + e->Kind() + ")"});
    }
}

void CollectValues(const core::Session& session, Analysis& analysis) {
    for (const core::ReferenceValue& v : session.lint.values) {
        // Values without a source file can't be placed on any line, so they are dropped.
        if (v.origin.file == 0) continue;
        analysis.values[ValueKey(KeyOfFile(session, v.origin.file), v.origin.line)].push_back(
            {v.reference, core::ToText(v.value), v.value.IsEmpty() ? kEmptyType : v.value.TypeName()});
    }
}

}  // namespace

const std::vector<ShownValue>* Analysis::ValuesAt(const std::string& file, uint32_t line) const {
    const auto found = values.find(ValueKey(file, line + 1));
    return found == values.end() ? nullptr : &found->second;
}

Analysis Analyze(const AnalysisInput& input) {
    // The previous analysis's windows go, as they would with a new process.
    platform::Application().Reset();
    Analysis analysis;
    {
        core::Session session = app::NewSession(input.pins);
        session.openTexts = input.openTexts;
        session.lint.recordValues = true;
        const tools::LintOutcome outcome = tools::LintRun(session, input.path);
        CollectFindings(session, outcome, input.path, analysis);
        CollectValues(session, analysis);
        analysis.variables = session.variables.Table();
        analysis.scriptNamespace = session.scriptNamespace;
        // filesRead also holds places looked at but not found, so an edit to a file created there
        // later can be tied to this analysis.
        for (const std::string& file : session.filesRead) analysis.uses.insert(load::OpenTextKey(file));
    }
    platform::Application().Reset();
    return analysis;
}

}  // namespace qvlc::lsp
