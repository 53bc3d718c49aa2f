/*
 * Runs the whole program on fuzz inputs inside one temporary working folder per process.
 * StartPipelineOnce must run first: it starts Qt offscreen, creates the folder, copies the icon
 * into it, moves the process into it and fills the file-scope state that RunProgramOn writes
 * under. Each RunProgramOn empties and refills the script folder, starts a new session with
 * message boxes only counted, and swallows the platform's start-up exception. MainScriptName picks
 * the main file's name from its text.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/Driver.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/qt/QtBackend.h"

namespace fuzz_support {

namespace fs = std::filesystem;

namespace {

// One process-wide instance; an empty workDir means StartPipelineOnce has not run yet, which is
// how its second call returns at once.
struct FuzzState {
    std::string workDir;    // the working folder: res/icon.ico and the script folder
    std::string scriptDir;  // emptied and refilled for every input
    size_t messages = 0;    // message boxes answered, only counted
};
FuzzState state;

void CopyIcon(const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(fs::path(QVLC_SOURCE_DIR) / "res" / "icon.ico", to, fs::copy_options::overwrite_existing);
}

bool IsPlainWord(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_')) return false;
    return true;
}

// Moves out of the folder before removing it, as the process's current directory is inside it; any
// error is ignored, as this runs at exit.
void RemoveWorkDir() {
    std::error_code ec;
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(state.workDir, ec);
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void StartPipelineOnce() {
    if (!state.workDir.empty()) return;
    qvlc::platform::qt::InitQtBackend(/*offscreen=*/true);

    std::string pattern = (fs::temp_directory_path() / "qvlc-fuzz-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the string then holds the path of the folder it
    // created.
    if (!::mkdtemp(pattern.data())) std::abort();
    state.workDir = pattern;
    state.scriptDir = (fs::path(pattern) / "s").string();
    CopyIcon(fs::path(pattern) / "res" / "icon.ico");
    fs::current_path(pattern);
    std::atexit(RemoveWorkDir);
}

std::string MainScriptName(const std::string& bytes) {
    std::string name;
    for (const auto& line : qvlc::platform::SplitTextLines(bytes)) {
        if (line.size() < 6) continue;
        std::string head = line.substr(0, 6);
        for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The last line whose first six characters read "script" in any case wins: "Script(demo)"
        // keeps characters 7 to 10, "demo", giving "demo.qvs"; lines of six or seven characters
        // give an empty name, so "fz.qvs".
        if (head == "script") name = line.size() >= 8 ? line.substr(7, line.size() - 8) : std::string();
    }
    return IsPlainWord(name) ? name + ".qvs" : "fz.qvs";
}

void RunProgramOn(const std::vector<std::pair<std::string, std::string>>& files) {
    std::error_code ec;
    fs::remove_all(state.scriptDir, ec);
    fs::create_directories(state.scriptDir);
    // Names are joined onto the script folder as given; a repeated name ends up holding the later
    // bytes.
    for (const auto& [name, bytes] : files) WriteBytes(fs::path(state.scriptDir) / name, bytes);

    // A fresh session per input; its window goes with it.
    qvlc::core::Session session = qvlc::app::NewSession();
    const qvlc::platform::MessageRecording recording([](const std::string&, const std::string&) { ++state.messages; });
    try {
        qvlc::app::StartProgram(session, (fs::path(state.scriptDir) / files.front().first).string());
    } catch (const qvlc::platform::Exception&) {
        // A start-up failure: the program shows its error box and ends with exit code 1.
    }
}

}  // namespace fuzz_support
