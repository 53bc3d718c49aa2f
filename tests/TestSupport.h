#pragma once
// Helpers shared by the suites: clean program state, temporary script folders,
// running the real executables and reading their JSON reports.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Session.h"

namespace testing_support {

// The session of the running test, whose references reach the standard libraries.
qvlc::core::Session& TestSession();
// A fresh test session and the application back to program start.
void FreshProgram();
// FreshProgram, with message boxes recorded into `messages`.
void StartTest();
std::vector<std::string>& RecordedMessages();
// Stores the lines as the test session's native code and runs them, as the driver does.
void RunLines(const qvlc::core::LineList& nativeCode);

// A fresh temporary folder, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path_; }
    // Writes a file (bytes as given) below the folder and returns its full path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    // Copies the application icon to res/icon.ico, where the program reads it from its working folder.
    void WriteIcon() const;

private:
    std::string path_;
};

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

// The bytes of a file ("" when it cannot be read).
std::string ReadTextFile(const std::filesystem::path& path);

// Golden scripts: the NAME.qvs files of tests/golden/AREA in name order; each one's expected
// output stands beside it as NAME.expected.
std::vector<std::filesystem::path> GoldenScripts(const std::string& area);
std::filesystem::path ExpectedFileOf(const std::filesystem::path& script);
// Copies a script into `dir`, with the icon the program reads, and runs qvlc-inspect on the copy.
InspectResult InspectCopyOf(const std::filesystem::path& script, const TempDir& dir);

std::string SourceDir();    // the repository
std::string BinDir();       // where cmpqvl12 and qvlc-inspect live
std::string ShellQuote(const std::string& s);
std::vector<std::string> ToStrings(const QJsonArray& array);
std::string Str(const QJsonValue& v);

}  // namespace testing_support
