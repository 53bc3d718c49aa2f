#pragma once
// Helpers shared by the suites: clean program state, temporary script folders and the golden
// files. Running the real executables and reading their JSON reports: InspectSupport.h.
#include <filesystem>
#include <string>
#include <vector>

#include "core/Session.h"

namespace testing_support {

// The session of the running test, whose references reach the standard libraries.
qvlc::core::Session& TestSession();
// A fresh test session (the previous one goes, with its window).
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

// The bytes of a file ("" when it cannot be read).
std::string ReadTextFile(const std::filesystem::path& path);

// Golden scripts: the NAME.qvs files of tests/golden/AREA in name order; each one's expected
// output stands beside it as NAME.expected.
std::vector<std::filesystem::path> GoldenScripts(const std::string& area);
std::filesystem::path ExpectedFileOf(const std::filesystem::path& script);
std::string SourceDir();    // the repository
std::string BinDir();       // where cmpqvl12 and qvlc-inspect live

}  // namespace testing_support
