#pragma once
// The JSON report of qvlc-inspect: what a script did and the window it built.
#include <optional>
#include <string>
#include <vector>

#include "core/Session.h"
#include "platform/Errors.h"

namespace qvlc::tools {

struct RunOutcome {
    int exitCode = 0;
    std::optional<platform::Exception> error;  // the start-up failure, if any
    std::vector<std::string> messages;         // every modal message box, in order
};

// Runs start-up for the script name in the session with message boxes recorded; never enters
// the message loop. The session's findings are collected when its lint is on.
RunOutcome InspectRun(core::Session& session, const std::string& scriptName);
// The report of the session and the application after a run, with the session's findings.
std::string BuildReport(const core::Session& session, const RunOutcome& outcome);

// qvlc-inspect --lint: the same run with the findings collected.
struct LintOutcome {
    RunOutcome run;                            // the run itself
    std::vector<core::Diagnostic> diagnostics;  // every line the program ignored, with its origin
    std::vector<std::string> lines;            // "FILE:LINE: what was ignored and why", one per diagnostic
    int exitCode = 0;                // 0: nothing to report; 2: diagnostics; 1: the run failed at start-up
};

// Runs the script as InspectRun does and collects every line the program ignored.
LintOutcome LintRun(core::Session& session, const std::string& scriptName);
// The lines of the outcome, each ended by a line break.
std::string BuildLintReport(const LintOutcome& outcome);

}  // namespace qvlc::tools
