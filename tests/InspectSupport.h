#pragma once
// Running the real executables and reading their JSON reports (Linux: a shell runs them).
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/TestSupport.h"

namespace testing_support {

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a command line in a working folder and collects its output.
CommandResult RunCommand(const std::string& commandLine, const std::string& workingDir);

// Runs qvlc-inspect with the arguments in the working folder; parses its report.
struct InspectResult {
    int exitCode = -1;
    QJsonObject report;
    std::string raw;
};
InspectResult RunInspect(const std::vector<std::string>& args, const std::string& workingDir);

// Copies a script into `dir`, with the icon the program reads, and runs qvlc-inspect on the copy.
InspectResult InspectCopyOf(const std::filesystem::path& script, const TempDir& dir);

std::string ShellQuote(const std::string& s);
std::vector<std::string> ToStrings(const QJsonArray& array);
std::string Str(const QJsonValue& v);

}  // namespace testing_support
