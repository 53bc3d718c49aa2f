/*
 * Keeps one session and one message recording per test in file-scope state, and provides temporary
 * folders and paths into the source and build trees. TestSession creates the session on first use,
 * and FreshProgram replaces it. StartTest also clears the recorded messages and installs a new
 * recording that appends each message text to them. RunLines stores lines as the session's native
 * code and runs that stored copy.
 */
#include "tests/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "libs/Libraries.h"
#include "platform/Dialogs.h"
#include "run/Run.h"

namespace testing_support {

namespace {
std::vector<std::string> messages;
std::unique_ptr<qvlc::core::Session> session;  // the running test's session
std::unique_ptr<qvlc::platform::MessageRecording> recording;  // the running test's, from StartTest

}  // namespace

std::vector<std::string>& RecordedMessages() { return messages; }

qvlc::core::Session& TestSession() {
    if (!session) FreshProgram();
    return *session;
}

void FreshProgram() {
    // The old session is destroyed before the new one is built, so the two never exist at once.
    session.reset();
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
    // The previous recording goes before the new one is made; the callback keeps only the text,
    // not its first argument.
    recording.reset();
    recording = std::make_unique<qvlc::platform::MessageRecording>(
        [](const std::string&, const std::string& text) { messages.push_back(text); });
}

TempDir::TempDir() {
    // A name nobody else holds: create_directory fails on one that exists.
    static std::mt19937_64 draw{std::random_device{}()};
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        // Names run from qvlc-test-0 to qvlc-test-999999999999; a name already taken makes
        // create_directory return false, and the loop draws again.
        const auto candidate = base / ("qvlc-test-" + std::to_string(draw() % 1000000000000ULL));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate.string();
            return;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    const auto full = std::filesystem::path(path_) / name;
    // Nested names such as res/icon.ico get their folders created first.
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << bytes;
    return full.string();
}

void TempDir::WriteIcon() const { Write("res/icon.ico", ReadTextFile(SourceDir() + "/res/icon.ico")); }

std::string ReadTextFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::filesystem::path> GoldenScripts(const std::string& area) {
    std::vector<std::filesystem::path> scripts;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SourceDir()) / "tests/golden" / area))
        if (entry.path().extension() == ".qvs") scripts.push_back(entry.path());
    // directory_iterator gives no order, so the sort makes the list stable by path.
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

std::filesystem::path ExpectedFileOf(const std::filesystem::path& script) {
    // tests/golden/x/a.qvs maps to tests/golden/x/a.expected.
    return std::filesystem::path(script).replace_extension(".expected");
}

std::string SourceDir() { return QVLC_SOURCE_DIR; }
std::string BinDir() { return QVLC_BIN_DIR; }

}  // namespace testing_support
