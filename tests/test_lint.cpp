// qvlc-inspect --lint: every line the program ignores is named with its file and
// line, and collecting them changes nothing the program does.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fstream>

#include "app/Driver.h"
#include "core/Lint.h"
#include "tests/InspectSupport.h"
#include "tests/TestSupport.h"
#include "tools/InspectReport.h"

using namespace testing_support;

namespace {

// The shell command sets Qt's platform plugin to offscreen, so the tool runs without a display.
// The args text is appended as it stands, so callers must ShellQuote any path they put in it.
std::string LintCommand(const std::string& args) {
    return "QT_QPA_PLATFORM=offscreen " + ShellQuote(BinDir() + "/qvlc-inspect") + " --lint " + args;
}

// Splits on '\n' only. A final newline adds no empty last element: "a\n\nb\n" gives {"a", "",
// "b"}, and "" gives {}. This lets the tool's output compare line for line with expected.txt.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(text.substr(from, at - from));
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

// Runs a script in this process with the collector on; the formatted diagnostics.
std::vector<std::string> LintInProcess(const std::string& path) {
    // LintRun needs a started test session. FreshProgram runs only after the outcome is held in a
    // local, so its lines are still there to return after the reset.
    StartTest();
    const qvlc::tools::LintOutcome outcome = qvlc::tools::LintRun(TestSession(), path);
    testing_support::FreshProgram();
    return outcome.lines;
}

// Both SetUp and TearDown reset the program, so a collector that one test turns on, and the
// diagnostics it gathered, do not carry into the next test.
class DiagnosticsCollector : public ::testing::Test {
protected:
    void SetUp() override { testing_support::FreshProgram(); }
    void TearDown() override { testing_support::FreshProgram(); }
};

}  // namespace

// The collector is never enabled here, so neither overload records anything: not the one given an
// explicit origin, and not the one that takes the current line.
TEST_F(DiagnosticsCollector, RecordsNothingWhileOff) {
    qvlc::core::ReportIgnored(TestSession(), {1, 2}, "x");
    qvlc::core::ReportIgnored(TestSession(), "y");
    EXPECT_TRUE(qvlc::core::GetDiagnostics(TestSession()).empty());
}

// The reports come out of order and repeat {main, 9, "b"}. The result lists main.qvs before
// part.qvs, orders lines within a file, and keeps the duplicate only once.
TEST_F(DiagnosticsCollector, OrdersByFileAndLineAndKeepsEachOnce) {
    StartTest();
    const uint32_t main = TestSession().sourceFiles.Register("main.qvs");
    const uint32_t part = TestSession().sourceFiles.Register("part.qvs");
    TestSession().lint.enabled = true;
    qvlc::core::ReportIgnored(TestSession(), {part, 3}, "c");
    qvlc::core::ReportIgnored(TestSession(), {main, 9}, "b");
    qvlc::core::ReportIgnored(TestSession(), {main, 2}, "a");
    qvlc::core::ReportIgnored(TestSession(), {main, 9}, "b");
    std::vector<std::string> lines;
    for (const auto& d : qvlc::core::GetDiagnostics(TestSession())) lines.push_back(qvlc::core::FormatDiagnostic(TestSession(), d));
    EXPECT_EQ(lines, (std::vector<std::string>{"main.qvs:2: a", "main.qvs:9: b", "part.qvs:3: c"}));
}

TEST_F(DiagnosticsCollector, DeepReportsTakeTheLineBeingApplied) {
    StartTest();
    // Only a registered file id gives a name for FormatDiagnostic to print.
    const uint32_t file = TestSession().sourceFiles.Register("s.qvs");
    TestSession().lint.enabled = true;
    {
        const qvlc::core::CurrentLine outer(TestSession(), {file, 4});
        {
            const qvlc::core::CurrentLine inner(TestSession(), {file, 7});
            qvlc::core::ReportIgnored(TestSession(), "inner");
        }
        qvlc::core::ReportIgnored(TestSession(), "outer");
    }
    const auto all = qvlc::core::GetDiagnostics(TestSession());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(qvlc::core::FormatDiagnostic(TestSession(), all[0]), "s.qvs:4: outer");
    EXPECT_EQ(qvlc::core::FormatDiagnostic(TestSession(), all[1]), "s.qvs:7: inner");
}

TEST(Lint, FiveMistakesGiveFiveDiagnosticsWithFileAndLine) {
    const std::string script = SourceDir() + "/tests/lint/mistakes/mistakes.qvs";
    // This runs the installed tool as a child process with SourceDir as its working folder. Exit
    // code 2 marks a run that has findings; the error cases below exit with 1.
    const CommandResult r = RunCommand(LintCommand("-run " + ShellQuote(script)), SourceDir());
    EXPECT_EQ(r.exitCode, 2);
    std::vector<std::string> expected;
    // expected.txt holds each finding without the script path, so the path and a ':' are put in
    // front to match the tool's output.
    for (const auto& line : SplitLines(ReadTextFile(SourceDir() + "/tests/lint/mistakes/expected.txt")))
        expected.push_back(script + ":" + line);
    EXPECT_EQ(SplitLines(r.out), expected);
}

TEST(Lint, CollectingChangesNothingTheProgramDoes) {
    const std::string script = SourceDir() + "/tests/lint/mistakes/mistakes.qvs";
    // Each run gets its own StartTest, so the plain run leaves nothing behind for the linted run
    // to see.
    StartTest();
    const std::string plain = qvlc::tools::BuildReport(TestSession(), qvlc::tools::InspectRun(TestSession(), script));
    StartTest();
    const qvlc::tools::LintOutcome linted = qvlc::tools::LintRun(TestSession(), script);
    // The report is built before FreshProgram, because BuildReport reads the session that the run
    // filled.
    const std::string withLint = qvlc::tools::BuildReport(TestSession(), linted.run);
    testing_support::FreshProgram();
    EXPECT_EQ(linted.lines.size(), 5u);
    // The caption holds no time, so the two reports are equal but for the findings, which only
    // the run with lint has.
    const auto withoutFindings = [](const std::string& report) {
        // The EXPECT inside the lambda makes both reports carry a "findings" key. The plain report
        // has it too, and only its value differs.
        QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(report)).object();
        EXPECT_TRUE(object.contains("findings"));
        object.remove("findings");
        return QJsonDocument(object).toJson().toStdString();
    };
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(withLint)).object()["findings"].toArray().size(), 5);
    // Both sides pass through the same JSON round trip, so key order and formatting cannot make
    // them differ.
    EXPECT_EQ(withoutFindings(withLint), withoutFindings(plain));
}

TEST(Lint, ABadTopInAnIncludedFileNamesThatFileAndLine) {
    const std::string folder = SourceDir() + "/tests/lint/badtop/";
    const InspectResult r = RunInspect({"-run", folder + "badtop.qvs"}, SourceDir());
    EXPECT_EQ(r.exitCode, 1);
    const QJsonObject error = r.report["error"].toObject();
    EXPECT_EQ(Str(error["message"]), "'abc' is not a valid integer value");
    EXPECT_EQ(Str(error["file"]), folder + "badtop_part.qvs");
    EXPECT_EQ(error["line"].toInt(), 6);

    // The same error through --lint becomes one line: "file:line: error: message
    // (ExceptionClass)", with exit code 1.
    const CommandResult lint = RunCommand(LintCommand("-run " + ShellQuote(folder + "badtop.qvs")), SourceDir());
    EXPECT_EQ(lint.exitCode, 1);
    EXPECT_EQ(lint.out, folder + "badtop_part.qvs:6: error: 'abc' is not a valid integer value (EConvertError)\n");
}

TEST(Lint, TheStartupFailureBoxNamesTheScriptLine) {
    // StartupFailureText joins three parts with '\r': the exception class with its module, the
    // message, and the "file:line" given by SetSource.
    qvlc::platform::EConvertError e("'abc' is not a valid integer value");
    e.SetSource("part.qvs", 6);
    EXPECT_EQ(qvlc::app::StartupFailureText(e),
              "Exception EConvertError in module cmpqvl12.\r'abc' is not a valid integer value\rpart.qvs:6");
}

TEST(Lint, AScriptThatIsNotFoundIsOneErrorLine) {
    // A file that is never opened has no line, so the diagnostic is "path: error: ..." with no
    // line number. The relative name is taken against SourceDir.
    const CommandResult r = RunCommand(LintCommand("-run nowhere.qvs"), SourceDir());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "nowhere.qvs: error: File not found (EInOutError)\n");
}

TEST(Lint, ANamespaceThatIsNotTheFileNameIsReportedAtTheScriptLine) {
    TempDir dir;
    const std::string path = dir.Write("hello.qvs", "# demo\nscript demo;\n");
    const CommandResult r = RunCommand(LintCommand("-run " + ShellQuote(path)), SourceDir());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, path + ":2: the script line names the namespace \"demo\", but the file name must then be "
                            "\"demo.qvs\"; nothing of the script is run\n");
}

// One mistake a script: the line it is reported at and a part of the text.
struct LintCase {
    // The case's name, shown by SCOPED_TRACE when a check in the loop fails.
    const char* what;
    const char* script;  // written as lint.qvs; "script lint;" is its first line
    unsigned line;
    // This only needs to occur somewhere in the diagnostic, after the checked "path:line: "
    // prefix.
    const char* says;
};

// Each script's text comes after the script line when the file is written, so every line number
// here is one more than its position in the text.
const LintCase kLintCases[] = {
    {"unknown label property", "$ITEMS {\ncreate form [M];\nnew label [L];\n}\n$OBJECTS {\nL {\nproperty colour.i=1;\n}\n}\n",
     8, "label \"L\" has no property \"colour.i\""},
    {"blank before =", "$ITEMS {\ncreate form [M];\n}\n$OBJECTS {\nM {\nproperty top = 10;\n}\n}\n", 7,
     "form \"M\" has no property \"top \""},
    {"memo title", "$ITEMS {\ncreate form [M];\ncreate sysmemo [infomemo];\n}\n$OBJECTS {\ninfomemo {\nproperty title=x;\n}\n}\n",
     8, "property \"title\" has no effect on a memo"},
    {"capital PROPERTY", "$ITEMS {\ncreate form [M];\n}\n$OBJECTS {\nM {\nPROPERTY title=x;\n}\n}\n", 7,
     "\"PROPERTY\" is not the lower-case word \"property\""},
    {"file line in a label", "$ITEMS {\ncreate form [M];\nnew label [L];\n}\n$OBJECTS {\nL {\nfile x.txt;\n}\n}\n", 8,
     "a label does not act on \"file\" lines"},
    {"line of no kind", "$ITEMS {\ncreate form [M];\n}\n$OBJECTS {\nM {\ntitle=x;\n}\n}\n", 7,
     "is no property line"},
    {"stray ITEMS line", "$ITEMS {\ncreate form [M];\nproperty top=1;\n}\n", 4, "neither a create nor a new line"},
    {"top-level property", "property top=1;\n$ITEMS {\ncreate form [M];\n}\n", 2, "property line outside any object block"},
    {"line before the first object", "$ITEMS {\ncreate form [M];\n}\n$OBJECTS {\nproperty top=1;\nM {\n}\n}\n", 6,
     "outside any object block"},
    {"undeclared block", "$ITEMS {\ncreate form [M];\n}\n$OBJECTS {\nM {\n}\nGhost {\n}\n}\n", 8,
     "object block \"Ghost\" is not declared"},
    {"opener without blank", "$ITEMS {\ncreate form [M];\nnew label [Hello];\n}\n$OBJECTS {\nHello{\n}\n}\n", 7,
     "write a blank before \"{\""},
    {"unknown kind", "$ITEMS {\ncreate form [M];\ncreate button [B];\n}\n", 4, "the kind word \"button\" makes no object"},
    {"memo under another name", "$ITEMS {\ncreate form [M];\ncreate sysmemo [Log];\n}\n", 4,
     "a memo is always named \"infomemo\""},
    {"label before the form", "$ITEMS {\nnew label [L];\ncreate form [M];\n}\n", 3, "before any form object"},
    {"reference to nothing", "$ITEMS {\ncreate form [M];\n}\n$OBJECTS {\nM {\nproperty title=$system.datetime.today;\n}\n}\n",
     7, "the reference \"$system.datetime.today\" names nothing"},
    {"variable of the same VAR block", "$VAR {\na=1;\nb=$a;\n}\n", 4, "the reference \"$a\" names nothing"},
    {"memo reads no library", "$ITEMS {\ncreate form [M];\ncreate sysmemo [infomemo];\n}\n$OBJECTS {\ninfomemo {\nproperty hint=$script.namespace;\n}\n}\n",
     8, "the reference \"$script.namespace\" names nothing"},
    {"load keyword", "$ITEMS {\ncreate form [M];\ncreate sysmemo [infomemo];\n}\n$OBJECTS {\ninfomemo {\nload __nativecode__;\n}\n}\n",
     8, "unknown load keyword \"__nativecode__\""},
    {"unknown block", "$OBJETCS {\n}\n", 2, "unknown block \"OBJETCS\""},
    {"include not found", "$INCLUDE {\n(in \"nowhere.qvs\");\n}\n", 3, "include file \"nowhere.qvs\" is not found"},
    {"system variable spelling", "$VAR {\n__HINTTIME__ = 5000;\n}\n", 3, "is no system variable"},
};

TEST(Lint, EachIgnoredLineIsNamedAtItsLine) {
    for (const auto& c : kLintCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Each case gets its own temporary folder and a file named lint.qvs, so its namespace
        // "lint" matches the file name and no mismatch finding is added.
        const std::string path = dir.Write("lint.qvs", std::string("script lint;\n") + c.script);
        const std::vector<std::string> lines = LintInProcess(path);
        EXPECT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        // Without this skip, lines[0] would be read from an empty vector. The size check above has
        // already reported the failure.
        if (lines.empty()) continue;
        const std::string prefix = path + ":" + std::to_string(c.line) + ": ";
        EXPECT_EQ(lines[0].substr(0, prefix.size()), prefix) << lines[0];
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    }
}

// The table of broken scripts (tests/lint/broken.json), one a row, with every finding lint
// gives for it as "LINE: text" (the script's own path left out) and the start-up error line, if
// any. Each finding kind has a row; tests/lint/findings_test.py checks that cmpqvl12's warnings,
// the report's findings and the language server's diagnostics are the same list.
struct BrokenScript {
    std::string what;
    std::string script;                 // written as lint.qvs
    std::vector<std::string> expected;  // the findings, then the error line
};

// Every "script" array element becomes one line ending in "\n". The optional "error" goes after
// the findings, matching the order in which LintInProcess returns lines.
std::vector<BrokenScript> BrokenScripts() {
    QFile file(QString::fromStdString(SourceDir() + "/tests/lint/broken.json"));
    // An EXPECT does not stop the function. If the file cannot be opened, readAll gives nothing,
    // fromJson gives no array, and the empty-rows check below reports it.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<BrokenScript> rows;
    const auto strings = [](const QJsonValue& v) {
        std::vector<std::string> out;
        for (const auto& s : v.toArray()) out.push_back(s.toString().toStdString());
        return out;
    };
    for (const auto& value : QJsonDocument::fromJson(file.readAll()).array()) {
        const QJsonObject row = value.toObject();
        BrokenScript c{Str(row["what"]), "", strings(row["findings"])};
        // The script is written line by line from JSON, so it always ends with a newline.
        for (const std::string& line : strings(row["script"])) c.script += line + "\n";
        if (row.contains("error")) c.expected.push_back(Str(row["error"]));
        rows.push_back(std::move(c));
    }
    EXPECT_FALSE(rows.empty());
    return rows;
}

TEST(Lint, EachBrokenScriptGivesItsLines) {
    for (const auto& c : BrokenScripts()) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.Write("lint.qvs", c.script);
        std::vector<std::string> lines = LintInProcess(path);
        // Only lines that start with the script's path are shortened to "LINE: text". A line
        // without that prefix is compared as it stands.
        for (auto& line : lines)
            if (line.starts_with(path + ":")) line = line.substr(path.size() + 1);
        EXPECT_EQ(lines, c.expected);
    }
}

TEST(Lint, FindingsInAnIncludedFileNameThatFile) {
    TempDir dir;
    dir.Write("part.qvs", "script lint;\nMain {\nproperty titel=a;\n}\nMain {\nproperty title=b;\n}\n");
    const std::string path = dir.Write(
        "lint.qvs", "script lint;\n$ITEMS {\ncreate form [Main];\n}\n$OBJECTS {\n$INCLUDE {\n(in \"part.qvs\");\n}\n}\n");
    const std::vector<std::string> lines = LintInProcess(path);
    // Findings name the included file by its own path, with line numbers counted within that file.
    const std::string part = dir.Path() + "/part.qvs";
    EXPECT_EQ(lines, (std::vector<std::string>{
                         part + ":3: form \"Main\" has no property \"titel\"; the line is skipped; did you mean \"title\"?",
                         part + ":5: second block for Main; the first is at line 2 and this one is ignored",
                     }));
}

// "Did you mean" names a known name only when it is close for the word's length; a swap
// of two neighbours is one edit, and letter case does not count.
TEST(Lint, SuggestsOnlyACloseName) {
    // Worked cases: "titel" to "title" is one swap; "tp" to "top" is one insertion; "fontcolor.i"
    // needs one inserted '.'; "tpo." needs a swap and a deletion from "top" and gets nothing.
    const std::vector<std::string_view> known{"title", "top", "color.i", "font.color.i", "showhint", "OBJECTS"};
    const std::pair<const char*, const char*> rows[] = {
        {"titel", "title"},          {"TITLE", "title"},      {"colour.i", "color.i"}, {"tp", "top"},
        {"fontcolor.i", "font.color.i"}, {"shwohint", "showhint"}, {"objects", "OBJECTS"}, {"OBJETCS", "OBJECTS"},
        {"width", ""},               {"x", ""},               {"tpo.", ""},            {"font.name", ""},
    };
    // An empty string means ClosestName offers no suggestion.
    for (const auto& [word, expected] : rows) EXPECT_EQ(qvlc::core::ClosestName(word, known), expected) << word;
}
