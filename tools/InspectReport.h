#pragma once
// The JSON report of qvlc-inspect: what a script did and the window it built.
#include <optional>
#include <string>
#include <vector>

#include "platform/Errors.h"

namespace tools {

struct RunOutcome {
    int exitCode = 0;
    std::optional<platform::Exception> error;  // the start-up failure, if any
    std::vector<std::string> messages;         // every modal message box, in order
};

// Runs start-up for the script name with message boxes recorded; never enters the message loop.
RunOutcome InspectRun(const std::string& scriptName);
// The report of the program's current state after a run.
std::string BuildReport(const RunOutcome& outcome);

}  // namespace tools
