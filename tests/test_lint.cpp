// qvlc-inspect --lint: every line the program ignores is named with its file and
// line, and collecting them changes nothing the program does.
#include <gtest/gtest.h>

#include <fstream>

#include "app/Driver.h"
#include "core/Lint.h"
#include "tests/InspectSupport.h"
#include "tests/TestSupport.h"
#include "tools/InspectReport.h"

using namespace testing_support;

namespace {

std::string LintCommand(const std::string& args) {
    return "QT_QPA_PLATFORM=offscreen " + ShellQuote(BinDir() + "/qvlc-inspect") + " --lint " + args;
}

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
    StartTest();
    const qvlc::tools::LintOutcome outcome = qvlc::tools::LintRun(TestSession(), path);
    testing_support::FreshProgram();
    return outcome.lines;
}

class DiagnosticsCollector : public ::testing::Test {
protected:
    void SetUp() override { testing_support::FreshProgram(); }
    void TearDown() override { testing_support::FreshProgram(); }
};

}  // namespace

TEST_F(DiagnosticsCollector, RecordsNothingWhileOff) {
    qvlc::core::ReportIgnored(TestSession(), {1, 2}, "x");
    qvlc::core::ReportIgnored(TestSession(), "y");
    EXPECT_TRUE(qvlc::core::GetDiagnostics(TestSession()).empty());
}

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
    const CommandResult r = RunCommand(LintCommand("-run " + ShellQuote(script)), SourceDir());
    EXPECT_EQ(r.exitCode, 2);
    std::vector<std::string> expected;
    for (const auto& line : SplitLines(ReadTextFile(SourceDir() + "/tests/lint/mistakes/expected.txt")))
        expected.push_back(script + ":" + line);
    EXPECT_EQ(SplitLines(r.out), expected);
}

TEST(Lint, CollectingChangesNothingTheProgramDoes) {
    const std::string script = SourceDir() + "/tests/lint/mistakes/mistakes.qvs";
    StartTest();
    const std::string plain = qvlc::tools::BuildReport(TestSession(), qvlc::tools::InspectRun(TestSession(), script));
    StartTest();
    const qvlc::tools::LintOutcome linted = qvlc::tools::LintRun(TestSession(), script);
    const std::string withLint = qvlc::tools::BuildReport(TestSession(), linted.run);
    testing_support::FreshProgram();
    EXPECT_EQ(linted.lines.size(), 5u);
    // The caption holds no time, so the two reports are equal byte for byte.
    EXPECT_EQ(withLint, plain);
}

TEST(Lint, ABadTopInAnIncludedFileNamesThatFileAndLine) {
    const std::string folder = SourceDir() + "/tests/lint/badtop/";
    const InspectResult r = RunInspect({"-run", folder + "badtop.qvs"}, SourceDir());
    EXPECT_EQ(r.exitCode, 1);
    const QJsonObject error = r.report["error"].toObject();
    EXPECT_EQ(Str(error["message"]), "'abc' is not a valid integer value");
    EXPECT_EQ(Str(error["file"]), folder + "badtop_part.qvs");
    EXPECT_EQ(error["line"].toInt(), 6);

    const CommandResult lint = RunCommand(LintCommand("-run " + ShellQuote(folder + "badtop.qvs")), SourceDir());
    EXPECT_EQ(lint.exitCode, 1);
    EXPECT_EQ(lint.out, folder + "badtop_part.qvs:6: error: 'abc' is not a valid integer value (EConvertError)\n");
}

TEST(Lint, TheStartupFailureBoxNamesTheScriptLine) {
    qvlc::platform::EConvertError e("'abc' is not a valid integer value");
    e.SetSource("part.qvs", 6);
    EXPECT_EQ(qvlc::app::StartupFailureText(e),
              "Exception EConvertError in module cmpqvl12.\r'abc' is not a valid integer value\rpart.qvs:6");
}

TEST(Lint, AScriptThatIsNotFoundIsOneErrorLine) {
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
    const char* what;
    const char* script;  // written as lint.qvs; "script lint;" is its first line
    unsigned line;
    const char* says;
};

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
        const std::string path = dir.Write("lint.qvs", std::string("script lint;\n") + c.script);
        const std::vector<std::string> lines = LintInProcess(path);
        EXPECT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
        if (lines.empty()) continue;
        const std::string prefix = path + ":" + std::to_string(c.line) + ": ";
        EXPECT_EQ(lines[0].substr(0, prefix.size()), prefix) << lines[0];
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
    }
}

// One broken script a row and every line lint gives for it, "LINE: text" with the
// script's own path left out. Each finding kind of the block structure check, the cut
// values and the "did you mean" suggestions has a row.
struct BrokenScript {
    const char* what;
    const char* script;  // written as lint.qvs after its first line, "script lint;"
    std::vector<std::string> expected;
};

const BrokenScript kBrokenScripts[] = {
    {"ITEMS never closed: the window stays empty",
     "$ITEMS {\ncreate form [M];\nnew label [L];\n$OBJECTS {\nM {\nproperty title=x;\n}\n}\n",
     {"2: \"$ITEMS {\" opened here is never closed; it swallows OBJECTS, M; none of its objects is created"}},
    {"VAR never closed: every variable is lost",
     "$VAR {\ngreeting=Hello;\n$ITEMS {\ncreate form [M];\n}\n$OBJECTS {\nM {\nproperty title=$greeting;\n}\n}\n",
     {"2: \"$VAR {\" opened here is never closed; it swallows ITEMS, OBJECTS, M; none of its variables is declared",
      "9: the reference \"$greeting\" names nothing; its value is empty"}},
    {"stray closer",
     "$ITEMS {\ncreate form [M];\n}\n}\n",
     {"5: this \"}\" closes no block (\"$ITEMS {\" at line 2 is closed at line 4); remove it"}},
    {"USES nested in VAR on two lines",
     "$VAR {\na=1;\n$USES {\n}\nb=2;\n}\n",
     {"4: \"$USES {\" stands inside \"$VAR {\" (line 2), but blocks do not nest: a \"}\" ends the newest \"$\" block, "
      "so the \"}\" at line 7 ends USES again, not VAR; none of its variables is declared"}},
    {"VAR inside an object block",
     "$ITEMS {\ncreate form [M];\n}\n$OBJECTS {\nM {\nproperty title=a;\n$VAR {\nx=1;\n}\n}\n}\n",
     {"8: \"$VAR {\" stands inside \"$OBJECTS {\" (line 5), but blocks do not nest: a \"}\" ends the newest \"$\" "
      "block, so the \"}\" at line 12 ends VAR again, not OBJECTS"}},
    {"USES nested in VAR on one line",
     "$VAR {\na=1;\n$USES { }\nb=2;\n}\n",
     {"2: \"$VAR {\" opened here is never closed; it swallows USES; none of its variables is declared",
      "4: what follows \"{\" in \"$USES { }\" is dropped, the \"}\" with it: the block stays open (write \"}\" on a line of its own)"}},
    {"second block for the form",
     "$ITEMS {\ncreate form [Main];\n}\n$OBJECTS {\nMain {\nproperty title=a;\n}\nMain {\nproperty title=b;\n}\n}\n",
     {"9: second block for Main; the first is at line 6 and this one is ignored"}},
    {"second VAR block",
     "$VAR {\na=1;\n}\n$VAR {\nb=2;\n}\n",
     {"5: second block \"$VAR {\" for VAR; the first at line 2 is not read: only the last VAR block counts"}},
    {"second OBJECTS block: the form's block in the first is lost",
     "$ITEMS {\ncreate form [M];\nnew label [L];\n}\n$OBJECTS {\nM {\nproperty title=a;\n}\n}\n$OBJECTS {\nL {\n"
     "property title=b;\n}\n}\n",
     {"11: second block \"$OBJECTS {\" for OBJECTS; the first at line 6: the form object finds its block only in the "
      "last OBJECTS block (write all object blocks in one)"}},
    {"object block not closed before the next",
     "$ITEMS {\ncreate form [M];\nnew label [L];\n}\n$OBJECTS {\nM {\nproperty title=a;\nL {\nproperty title=b;\n}\n}\n",
     {"7: \"M {\" is not closed before \"L {\" at line 9"}},
    {"value cut by a quoted semicolon",
     "$ITEMS {\ncreate form [M];\n}\n$OBJECTS {\nM {\nproperty title=\"a; b\";\n}\n}\n",
     {"7: the \";\" in \"property title=\"a; b\";\" ends the line there: the value is cut to \"\"a\" (a value cannot hold "
      "\";\" or \"{\")"}},
    {"value cut by a semicolon",
     "$ITEMS {\ncreate form [M];\n}\n$OBJECTS {\nM {\nproperty title=Hello; World;\n}\n}\n",
     {"7: the \";\" in \"property title=Hello; World;\" ends the line there: the value is cut to \"Hello\" (a value "
      "cannot hold \";\" or \"{\")"}},
    {"value cut by a brace",
     "$ITEMS {\ncreate form [M];\n}\n$OBJECTS {\nM {\nproperty title=Set {x};\n}\n}\n",
     {"7: the \"{\" in \"property title=Set {x};\" ends the line there: the value is cut to \"Set \" and the line opens "
      "a block (a value cannot hold \";\" or \"{\")"}},
    {"missing semicolon cuts a property value",
     "$ITEMS {\ncreate form [M];\n}\n$OBJECTS {\nM {\nproperty title=Hello\n}\n}\n",
     {"7: \"property title=Hello\" does not end with \";\": its last character \"o\" is taken for it, so the value "
      "reads \"Hell\""}},
    {"missing semicolon cuts an object name",
     "$ITEMS {\ncreate form [M];\nnew label [Label1]\n}\n",
     {"4: \"new label [Label1]\" does not end with \";\": its last character \"]\" is taken for it, so the object "
      "name reads \"Label\""}},
    {"missing semicolon cuts a system variable",
     "$VAR {\n__HINTTIME__=5000\n}\n",
     {"3: \"__HINTTIME__=5000\" does not end with \";\": its last character \"0\" is taken for it, so the value reads "
      "\"500\""}},
    {"form without client area",
     "$ITEMS {\ncreate form [M];\n}\n$OBJECTS {\nM {\nproperty height=30;\n}\n}\n",
     {"7: form \"M\" asks for a height of 30 pixels, but its frame takes 39: no client area is left to show anything"}},
    {"unknown property, a close one",
     "$ITEMS {\ncreate form [M];\nnew label [L];\n}\n$OBJECTS {\nL {\nproperty colour.i=1;\n}\n}\n",
     {"8: label \"L\" has no property \"colour.i\"; the line is skipped; did you mean \"color.i\"?"}},
    {"unknown property, none close",
     "$ITEMS {\ncreate form [M];\n}\n$OBJECTS {\nM {\nproperty wobble=1;\n}\n}\n",
     {"7: form \"M\" has no property \"wobble\"; the line is skipped"}},
    {"library member misspelt",
     "$ITEMS {\ncreate form [M];\n}\n$OBJECTS {\nM {\nproperty title=$system.datetime.dat;\n}\n}\n",
     {"7: the reference \"$system.datetime.dat\" names nothing; its value is empty; did you mean "
      "\"$system.datetime.date\"?"}},
    {"variable misspelt",
     "$VAR {\ngreeting=Hello;\n}\n$ITEMS {\ncreate form [M];\n}\n$OBJECTS {\nM {\nproperty title=$gretting;\n}\n}\n",
     {"10: the reference \"$gretting\" names nothing; its value is empty; did you mean \"$greeting\"?"}},
    {"memo variable misspelt",
     "$VAR {\ntip=Hello;\n}\n$ITEMS {\ncreate form [M];\ncreate sysmemo [infomemo];\n}\n$OBJECTS {\ninfomemo {\n"
     "property hint=$tpi;\n}\n}\n",
     {"11: the reference \"$tpi\" names nothing (a memo reads only script variables); its value is empty; did you "
      "mean \"$tip\"?"}},
    {"unknown kind",
     "$ITEMS {\ncreate form [M];\nnew lable [L];\n}\n",
     {"4: the kind word \"lable\" makes no object; \"L\" is not created; did you mean \"label\"?"}},
    {"unknown block",
     "$OBJETCS {\n}\n",
     {"2: unknown block \"OBJETCS\" (from \"$OBJETCS {\"); its lines are not read; did you mean \"OBJECTS\"?"}},
};

TEST(Lint, EachBrokenScriptGivesItsLines) {
    for (const auto& c : kBrokenScripts) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.Write("lint.qvs", std::string("script lint;\n") + c.script);
        std::vector<std::string> lines = LintInProcess(path);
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
    const std::string part = dir.Path() + "/part.qvs";
    EXPECT_EQ(lines, (std::vector<std::string>{
                         part + ":3: form \"Main\" has no property \"titel\"; the line is skipped; did you mean \"title\"?",
                         part + ":5: second block for Main; the first is at line 2 and this one is ignored",
                     }));
}

// "Did you mean" names a known name only when it is close for the word's length; a swap
// of two neighbours is one edit, and letter case does not count.
TEST(Lint, SuggestsOnlyACloseName) {
    const std::vector<std::string_view> known{"title", "top", "color.i", "font.color.i", "showhint", "OBJECTS"};
    const std::pair<const char*, const char*> rows[] = {
        {"titel", "title"},          {"TITLE", "title"},      {"colour.i", "color.i"}, {"tp", "top"},
        {"fontcolor.i", "font.color.i"}, {"shwohint", "showhint"}, {"objects", "OBJECTS"}, {"OBJETCS", "OBJECTS"},
        {"width", ""},               {"x", ""},               {"tpo.", ""},            {"font.name", ""},
    };
    for (const auto& [word, expected] : rows) EXPECT_EQ(qvlc::core::ClosestName(word, known), expected) << word;
}
