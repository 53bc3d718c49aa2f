/*
 * Runs commands through the shell with their output captured in temporary files, and runs
 * qvlc-inspect on scripts, turning its standard output into a JSON report.
 */
#include "tests/InspectSupport.h"

#include <sys/wait.h>

#include <cstdlib>

namespace testing_support {

// Wraps the text in single quotes, closing and reopening the quote around each embedded one: it's
// becomes 'it'\''s'.
std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

CommandResult RunCommand(const std::string& commandLine, const std::string& workingDir) {
    TempDir tmp;
    const std::string outPath = tmp.Path() + "/out", errPath = tmp.Path() + "/err";
    // Output goes to files in a TempDir that is removed when the function returns, after both
    // files have been read.
    const std::string full = "cd " + ShellQuote(workingDir) + " && " + commandLine + " >" + ShellQuote(outPath) +
                             " 2>" + ShellQuote(errPath);
    const int status = std::system(full.c_str());
    CommandResult r;
    // A command ended by a signal has no exit status, so exitCode is -1 in that case.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadTextFile(outPath);
    r.err = ReadTextFile(errPath);
    return r;
}

InspectResult RunInspect(const std::vector<std::string>& args, const std::string& workingDir) {
    // The offscreen platform lets the tool run without a display.
    std::string line = "QT_QPA_PLATFORM=offscreen " + ShellQuote(BinDir() + "/qvlc-inspect");
    for (const auto& a : args) line += " " + ShellQuote(a);
    const CommandResult r = RunCommand(line, workingDir);
    InspectResult result;
    result.exitCode = r.exitCode;
    result.raw = r.out;
    // Output that is not a JSON object leaves report empty; raw keeps the text as written.
    result.report = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    return result;
}

// The icon is written first because the program reads res/icon.ico from its working folder, which
// is dir.
InspectResult InspectCopyOf(const std::filesystem::path& script, const TempDir& dir) {
    dir.WriteIcon();
    const std::string copy = dir.Write(script.filename().string(), ReadTextFile(script));
    return RunInspect({"-run", copy}, dir.Path());
}

std::vector<std::string> ToStrings(const QJsonArray& array) {
    std::vector<std::string> out;
    for (const auto& v : array) out.push_back(v.toString().toStdString());
    return out;
}

std::string Str(const QJsonValue& v) { return v.toString().toStdString(); }

}  // namespace testing_support
