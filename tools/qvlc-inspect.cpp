// qvlc-inspect: runs a script headless and prints what it did as JSON.
#include <cstdio>
#include <string>
#include <vector>

#include "app/cmpqvl12.h"
#include "platform/qt/QtBackend.h"
#include "tools/InspectReport.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    platform::qt::InitQtBackend(argc, argv, /*offscreen=*/true);
    const tools::RunOutcome outcome = tools::InspectRun(cmpqvl12::ScriptNameFromArguments(args));
    const std::string report = tools::BuildReport(outcome);
    std::fwrite(report.data(), 1, report.size(), stdout);
    platform::qt::ShutdownQtBackend();
    return outcome.exitCode;
}
