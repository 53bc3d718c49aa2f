// qvlc-inspect: runs a script headless and prints what it did as JSON; with
// --lint first, lists the script lines the program ignored instead.
#include <cstdio>
#include <string>
#include <vector>

#include "app/cmpqvl12.h"
#include "platform/qt/QtBackend.h"
#include "tools/InspectReport.h"

namespace {
constexpr const char* kLintSwitch = "--lint";
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const bool lint = !args.empty() && args[0] == kLintSwitch;
    if (lint) args.erase(args.begin());
    platform::qt::InitQtBackend(/*offscreen=*/true);
    const std::string scriptName = cmpqvl12::ScriptNameFromArguments(args);
    std::string report;
    int exitCode = 0;
    if (lint) {
        const tools::LintOutcome outcome = tools::LintRun(scriptName);
        report = tools::BuildLintReport(outcome);
        exitCode = outcome.exitCode;
    } else {
        const tools::RunOutcome outcome = tools::InspectRun(scriptName);
        report = tools::BuildReport(outcome);
        exitCode = outcome.exitCode;
    }
    std::fwrite(report.data(), 1, report.size(), stdout);
    platform::qt::ShutdownQtBackend();
    return exitCode;
}
