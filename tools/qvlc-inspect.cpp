// qvlc-inspect: runs a script headless and prints what it did as JSON; with
// --lint first, lists the script lines the program ignored instead.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Driver.h"
#include "platform/qt/QtBackend.h"
#include "tools/InspectReport.h"

namespace {
constexpr const char* kLintSwitch = "--lint";
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool lint = !args.empty() && args[0] == kLintSwitch;
    if (lint) args.erase(args.begin());
    qvlc::platform::qt::InitQtBackend(/*offscreen=*/true);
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
    std::fwrite(report.data(), 1, report.size(), stdout);
    qvlc::platform::qt::ShutdownQtBackend();
    return exitCode;
}
