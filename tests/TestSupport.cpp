#include "tests/TestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "libs/Libraries.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "run/Run.h"

namespace testing_support {

namespace {
std::vector<std::string> messages;
std::unique_ptr<qvlc::core::Session> session;  // the running test's session

}  // namespace

std::vector<std::string>& RecordedMessages() { return messages; }

qvlc::core::Session& TestSession() {
    if (!session) FreshProgram();
    return *session;
}

void FreshProgram() {
    session.reset();
    qvlc::platform::Application().Reset();
    session = std::make_unique<qvlc::core::Session>(&qvlc::libs::StandardLibraries());
}

void RunLines(const qvlc::core::LineList& nativeCode) {
    qvlc::core::Session& s = TestSession();
    s.nativeCode = qvlc::core::MakeNativeCode(nativeCode);
    qvlc::run::RunNativeCode(s, s.nativeCode);
}

void StartTest() {
    FreshProgram();
    messages.clear();
    qvlc::platform::SetMessageRecorder([](const std::string&, const std::string& text) { messages.push_back(text); });
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qvlc-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    const auto full = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << bytes;
    return full.string();
}

void TempDir::WriteIcon() const { Write("res/icon.ico", ReadTextFile(SourceDir() + "/res/icon.ico")); }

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
    const std::string full = "cd " + ShellQuote(workingDir) + " && " + commandLine + " >" + ShellQuote(outPath) +
                             " 2>" + ShellQuote(errPath);
    const int status = std::system(full.c_str());
    CommandResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadTextFile(outPath);
    r.err = ReadTextFile(errPath);
    return r;
}

InspectResult RunInspect(const std::vector<std::string>& args, const std::string& workingDir) {
    std::string line = "QT_QPA_PLATFORM=offscreen " + ShellQuote(BinDir() + "/qvlc-inspect");
    for (const auto& a : args) line += " " + ShellQuote(a);
    const CommandResult r = RunCommand(line, workingDir);
    InspectResult result;
    result.exitCode = r.exitCode;
    result.raw = r.out;
    result.report = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    return result;
}

std::string ReadTextFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::filesystem::path> GoldenScripts(const std::string& area) {
    std::vector<std::filesystem::path> scripts;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SourceDir()) / "tests/golden" / area))
        if (entry.path().extension() == ".qvs") scripts.push_back(entry.path());
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

std::filesystem::path ExpectedFileOf(const std::filesystem::path& script) {
    return std::filesystem::path(script).replace_extension(".expected");
}

InspectResult InspectCopyOf(const std::filesystem::path& script, const TempDir& dir) {
    dir.WriteIcon();
    const std::string copy = dir.Write(script.filename().string(), ReadTextFile(script));
    return RunInspect({"-run", copy}, dir.Path());
}

std::string SourceDir() { return QVLC_SOURCE_DIR; }
std::string BinDir() { return QVLC_BIN_DIR; }

std::vector<std::string> ToStrings(const QJsonArray& array) {
    std::vector<std::string> out;
    for (const auto& v : array) out.push_back(v.toString().toStdString());
    return out;
}

std::string Str(const QJsonValue& v) { return v.toString().toStdString(); }

}  // namespace testing_support
