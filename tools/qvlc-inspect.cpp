// qvlc-inspect: runs a script headless and prints what it did as JSON; with --lint, lists
// the script lines the program ignored instead; with --screenshot, also writes the window.
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Driver.h"
#include "platform/Controls.h"
#include "platform/NativeBackend.h"
#include "tools/InspectReport.h"

namespace {

using qvlc::app::Program;

// Writes the session's window's client area as the program draws it; false (said on standard
// error) when there is no window or the file cannot be written.
bool WriteScreenshot(const qvlc::core::Session& session, const std::string& path) {
    qvlc::app::HandOverWindow(session);
    qvlc::platform::TForm* form = session.hostForm.get();
    const std::string why = form ? qvlc::platform::SaveClientAreaPicture(*form, path) : "there is no window";
    if (why.empty()) return true;
    qvlc::platform::WriteStandardError("qvlc-inspect: the screenshot cannot be written to \"" + path + "\": " + why + "\n");
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const qvlc::app::CommandLine commandLine =
        qvlc::app::ReadCommandLine(Program::kInspect, qvlc::platform::CommandLineArguments(argc, argv));
    if (const auto exitCode = qvlc::app::AnswerCommandLine(Program::kInspect, commandLine)) return *exitCode;
    qvlc::platform::StartNativeBackend(/*hidden=*/true);
    qvlc::core::Session session = qvlc::app::NewSession(commandLine.pins);
    std::string report;
    int exitCode = 0;
    bool started = false;
    if (commandLine.lint) {
        const qvlc::tools::LintOutcome outcome = qvlc::tools::LintRun(session, commandLine.scriptName);
        report = qvlc::tools::BuildLintReport(outcome);
        exitCode = outcome.exitCode;
        started = !outcome.run.error;
    } else {
        // The report lists the findings; standard error has them as cmpqvl12 writes them.
        session.lint.enabled = true;
        const qvlc::tools::RunOutcome outcome = qvlc::tools::InspectRun(session, commandLine.scriptName);
        if (!commandLine.quiet) qvlc::app::WriteWarnings(qvlc::app::FindingWarnings(session));
        report = qvlc::tools::BuildReport(session, outcome);
        exitCode = outcome.exitCode;
        started = !outcome.error;
    }
    qvlc::platform::WriteStandardOutput(report);
    if (!commandLine.screenshot.empty()) {
        // A failed start-up shows no window, so there is nothing to photograph.
        if (!started) qvlc::platform::WriteStandardError("qvlc-inspect: no screenshot: the script failed at start-up\n");
        else if (!WriteScreenshot(session, commandLine.screenshot) && exitCode == 0) exitCode = 1;
    }
    qvlc::platform::StopNativeBackend();
    return exitCode;
}
