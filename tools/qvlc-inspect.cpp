// qvlc-inspect: runs a script headless and prints what it did as JSON; with
// --lint first, lists the script lines the program ignored instead.
#include <string>
#include <vector>

#include "app/Driver.h"
#include "platform/Application.h"
#include "platform/NativeBackend.h"
#include "tools/InspectReport.h"

namespace {
constexpr const char* kLintSwitch = "--lint";
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args = qvlc::platform::CommandLineArguments(argc, argv);
    const bool lint = !args.empty() && args[0] == kLintSwitch;
    if (lint) args.erase(args.begin());
    qvlc::platform::StartNativeBackend(/*hidden=*/true);
    const std::string scriptName = qvlc::app::ScriptNameFromArguments(args);
    qvlc::core::Session session = qvlc::app::NewSession();
    std::string report;
    int exitCode = 0;
    if (lint) {
        const qvlc::tools::LintOutcome outcome = qvlc::tools::LintRun(session, scriptName);
        report = qvlc::tools::BuildLintReport(outcome);
        exitCode = outcome.exitCode;
    } else {
        const qvlc::tools::RunOutcome outcome = qvlc::tools::InspectRun(session, scriptName);
        report = qvlc::tools::BuildReport(session, outcome);
        exitCode = outcome.exitCode;
    }
    qvlc::platform::WriteStandardOutput(report);
    qvlc::platform::StopNativeBackend();
    return exitCode;
}
