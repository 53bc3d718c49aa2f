// Loading seen from outside: golden scripts with their expected linked code,
// and the "script" part of the qvlc-inspect report.
//
// tests/golden/load/<case>/ holds the main script <case>.qvs, the files it
// includes, and expected.txt (the linked code, one line each). Optional:
// expected-messages.txt (the message boxes, one per line) and expected-error.txt
// (the error's type on the first line, its message on the second, with {dir}
// standing for the case's folder).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/InspectSupport.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;
using testing_support::RunInspect;
using testing_support::Str;
using testing_support::ToStrings;
using Texts = std::vector<std::string>;

namespace {

// Runs the inspect tool on every case folder under the golden load directory and on two scripts
// written on the spot, then compares the report's linked code, message boxes, error and script
// fields with expected values. ReadLines and Replace turn the expected files into text that can be
// compared. WorkingFolder supplies a temporary directory holding a copy of res/icon.ico. Each test
// builds one before its first RunInspect call and passes it as the working directory. Golden cases
// run inside one test, in the order the directory iterator yields them, each under SCOPED_TRACE so
// a failure names its folder.
Texts ReadLines(const fs::path& path) {
    Texts lines;
    std::ifstream in(path);
    // getline drops each newline, so a file ending in a newline gives no trailing empty entry. A
    // file that cannot be opened reads as an empty list.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // The next search starts after the inserted text, so a replacement that contains the pattern
    // is not replaced again; for example Replace("{dir}/{dir}", "{dir}", "/a") gives "/a//a".
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A working folder with the application icon, as the program needs it.
struct WorkingFolder {
    // The temporary directory is a member, so it exists before the constructor body copies the
    // icon into it and lasts as long as the WorkingFolder.
    testing_support::TempDir dir;
    WorkingFolder() {
        fs::create_directories(dir.Path() + "/res");
        fs::copy_file(testing_support::SourceDir() + "/res/icon.ico", dir.Path() + "/res/icon.ico");
    }
};

TEST(LoadGolden, EveryCaseGivesItsLinkedCode) {
    const fs::path root = fs::path(testing_support::SourceDir()) / "tests/golden/load";
    WorkingFolder work;
    std::vector<fs::path> cases;
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.is_directory()) cases.push_back(entry.path());
    // Without this, a wrong root would leave the loop with nothing to check and the test would
    // pass.
    ASSERT_FALSE(cases.empty());
    for (const auto& folder : cases) {
        const std::string name = folder.filename().string();
        SCOPED_TRACE(name);
        // The main script shares its folder's name, so case "x" runs x/x.qvs.
        const auto result = RunInspect({"-run", (folder / (name + ".qvs")).string()}, work.dir.Path());
        // result.raw is streamed so the tool's own output shows when no report came back.
        ASSERT_FALSE(result.report.isEmpty()) << result.raw;
        EXPECT_EQ(ToStrings(result.report["linked_code"].toArray()), ReadLines(folder / "expected.txt"));
        // A missing expected-messages.txt means the case expects no message boxes, not that
        // messages go unchecked.
        const Texts messages = fs::exists(folder / "expected-messages.txt")
                                   ? ReadLines(folder / "expected-messages.txt") : Texts{};
        EXPECT_EQ(ToStrings(result.report["messages"].toArray()), messages);
        if (fs::exists(folder / "expected-error.txt")) {
            const Texts error = ReadLines(folder / "expected-error.txt");
            // ASSERT returns from the whole test, so a malformed expected-error.txt also skips
            // every case after it.
            ASSERT_EQ(error.size(), 2u);
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(Str(result.report["error"]["type"]), error[0]);
            // {dir} becomes the case folder's path as fs::path::string() writes it, so expected
            // messages do not depend on where the source tree lives.
            EXPECT_EQ(Str(result.report["error"]["message"]), Replace(error[1], "{dir}", folder.string()));
        } else {
            EXPECT_TRUE(result.report["error"].isNull()) << result.raw;
        }
    }
}

TEST(LoadReport, ScriptPartNamesWhatTheLoadFound) {
    WorkingFolder work;
    // The main script uses CRLF endings and an upper-case extension while lib.qvs uses bare LF;
    // the expected linked code below carries no carriage returns from either.
    const auto main = work.dir.Write("Report.QVS",
                                     "#PROJECT REF=\"rep-7\" VERSION=\"3.1\"\r\n"
                                     "script report;\r\n"
                                     "$INCLUDE {\r\n(in \"lib.qvs\");\r\n}\r\n");
    work.dir.Write("lib.qvs", "script report;\nlib;\n");
    // The relative path is resolved against the working folder passed as the second argument.
    const auto result = RunInspect({"-run", "Report.QVS"}, work.dir.Path());
    EXPECT_EQ(result.exitCode, 0) << result.raw;
    const auto script = result.report["script"].toObject();
    EXPECT_EQ(Str(script["path"]), "Report.QVS");  // found as written, relative to the working folder
    EXPECT_EQ(Str(script["namespace"]), "report");
    // project_header is the first line without its CRLF; ref and version are the quoted values
    // taken from it.
    EXPECT_EQ(Str(script["project_header"]), "#PROJECT REF=\"rep-7\" VERSION=\"3.1\"");
    EXPECT_EQ(Str(script["ref"]), "rep-7");
    EXPECT_EQ(Str(script["version"]), "3.1");
    EXPECT_EQ(Str(script["include_path"]), "lib.qvs");
    EXPECT_EQ(ToStrings(result.report["linked_code"].toArray()), (Texts{"script report;", "lib;"}));
}

TEST(LoadReport, StartUpFailuresOfTheLoad) {
    WorkingFolder work;
    // Writing a file inside folder.qvs makes that name a directory, so the case checks that a
    // directory is refused with the same message as a missing file.
    work.dir.Write("folder.qvs/x", "");
    // The explicit length keeps both NUL bytes, which the string constructor would stop at without
    // it.
    work.dir.Write("binary.qvs", std::string("\x7f" "ELF\0\0", 6));
    struct Case {
        Texts args;
        Texts messages;
        std::string errorType;
    };
    // The first three cases give one message box and EInOutError; with no file argument the name
    // is empty, leaving two spaces in the message. The binary file is found but fails while
    // loading, with no message box.
    const Case cases[] = {
        {{"-run", "missing.qvs"}, {"File missing.qvs was no found!"}, "EInOutError"},
        {{"-run"}, {"File  was no found!"}, "EInOutError"},
        {{"-run", "folder.qvs"}, {"File folder.qvs was no found!"}, "EInOutError"},
        {{"-run", "binary.qvs"}, {}, "ELoadError"},
    };
    for (const auto& c : cases) {
        const auto result = RunInspect(c.args, work.dir.Path());
        EXPECT_EQ(result.exitCode, 1) << result.raw;
        EXPECT_EQ(ToStrings(result.report["messages"].toArray()), c.messages);
        EXPECT_EQ(Str(result.report["error"]["type"]), c.errorType);
    }
}

}  // namespace
