// Paths the program shows on Linux use "/" however the script or the command line wrote them:
// the report, $script.filename, error origins, lint and start-up lines, the help texts and the
// manual pages. Scripts that write "\" still find their files.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/InspectSupport.h"
#include "tests/TestSupport.h"

using namespace testing_support;

namespace {

// A script in a subfolder whose include file sits in a folder below it, both named with "\".
void WriteScripts(const TempDir& dir) {
    dir.WriteIcon();
    dir.Write("sub/p.qvs", "script p;\n$VAR {\n    name=$script.filename;\n    $INCLUDE {\n"
                           "        (in \"parts\\part.qvs\");\n        (in \"parts\\missing.qvs\");\n    }\n}\n"
                           "$ITEMS {\n    create form [Main];\n}\n$OBJECTS {\n    Main {\n"
                           "        property title=$name;\n    }\n}\n");
    // from_part=1 shows up in the report only if the "\" include name reached this file.
    dir.Write("sub/parts/part.qvs", "script p;\nfrom_part=1;\n");
    dir.Write("sub/bad.qvs", "script bad;\n$ITEMS {\n    create form [Main];\n}\n$OBJECTS {\n    Main {\n"
                             "        $INCLUDE {\n            (in \"parts\\badpart.qvs\");\n        }\n    }\n}\n");
    dir.Write("sub/parts/badpart.qvs", "script bad;\nproperty width=abc;\n");
}

// The program path is quoted but args go to the shell as written, so the single quotes in each
// case's args carry the backslash through unchanged.
CommandResult RunProgram(const std::string& program, const std::string& args, const std::string& folder) {
    return RunCommand(ShellQuote(BinDir() + "/" + program) + " " + args, folder);
}

// Output that is not a JSON object parses to an empty object, so a run that printed something else
// fails a comparison instead of stopping the test.
QJsonObject ReportOf(const CommandResult& r) { return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object(); }

// The variable's value in the report.
std::string VariableOf(const QJsonObject& report, const std::string& name) {
    // Each row is a [name, value] array and the first row with the name wins.
    for (const QJsonValue& row : report["variables"].toArray())
        if (Str(row.toArray()[0]) == name) return Str(row.toArray()[1]);
    // A marker instead of an empty string shows in the failure which variable was missing.
    return "(no variable " + name + ")";
}

std::string ErrorPlace(const QJsonObject& report) {
    const QJsonObject error = report["error"].toObject();
    // A missing line field reads as 0.
    return Str(error["file"]) + ":" + std::to_string(error["line"].toInt());
}

// With no newline, find gives npos and the whole text is kept.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The sentence of a help text that names the tour, from "tour" to its full stop.
std::string TourSentence(const std::string& text) {
    const size_t at = text.find("tour");
    // The search for the full stop starts 4 past "dev", after the "." of "dev.qvs", and the stop
    // itself is left out. For example, "see the tour samples/dev.qvs." gives "tour
    // samples/dev.qvs". Without "tour" the whole text comes back, so the mismatch shows it.
    return at == std::string::npos ? text : text.substr(at, text.find('.', text.find("dev", at) + 4) - at);
}

TEST(Paths, EveryPathShownUsesTheSystemSeparator) {
    TempDir dir;
    WriteScripts(dir);
    struct Case {
        const char* what;
        const char* program;
        const char* args;
        std::function<std::string(const CommandResult&)> shown;
        std::string expected;
    };
    // qvlc-inspect's help breaks its line after "tour", hence the "\n" in its expected text.
    const Case cases[] = {
        {"report: the script", "qvlc-inspect", "-run 'sub\\p.qvs'",
         [](const CommandResult& r) { return Str(ReportOf(r)["script"].toObject()["path"]); }, "sub/p.qvs"},
        {"report: the include file", "qvlc-inspect", "-run 'sub\\p.qvs'",
         [](const CommandResult& r) { return Str(ReportOf(r)["script"].toObject()["include_path"]); },
         "sub/parts/part.qvs"},
        {"$script.filename", "qvlc-inspect", "-run 'sub\\p.qvs'",
         [](const CommandResult& r) { return VariableOf(ReportOf(r), "name"); }, "sub/p.qvs"},
        {"the included line's value", "qvlc-inspect", "-run 'sub\\p.qvs'",
         [](const CommandResult& r) { return VariableOf(ReportOf(r), "from_part"); }, "1"},
        {"error origin", "qvlc-inspect", "-run 'sub\\bad.qvs'",
         [](const CommandResult& r) { return ErrorPlace(ReportOf(r)); }, "sub/parts/badpart.qvs:2"},
        {"error line of the lint", "qvlc-inspect", "--lint 'sub\\bad.qvs'",
         [](const CommandResult& r) { return FirstLine(r.out); },
         "sub/parts/badpart.qvs:2: error: 'abc' is not a valid integer value (EConvertError)"},
        {"finding of the lint", "qvlc-inspect", "--lint 'sub\\p.qvs'",
         [](const CommandResult& r) { return FirstLine(r.out); },
         "sub/p.qvs:6: include file \"parts\\missing.qvs\" is not found; the entry adds nothing"},
        {"a script found nowhere", "qvlc-inspect", "-run 'nosub\\x.qvs'",
         [](const CommandResult& r) { return Str(ReportOf(r)["messages"].toArray()[0]); },
         "File nosub/x.qvs was no found!"},
        {"help of cmpqvl12", "cmpqvl12", "--help", [](const CommandResult& r) { return TourSentence(r.out); },
         "tour samples/dev.qvs"},
        {"help of qvlc-inspect", "qvlc-inspect", "--help", [](const CommandResult& r) { return TourSentence(r.out); },
         "tour\nsamples/dev.qvs"},
    };
    for (const auto& c : cases) {
        // Every case runs its program anew in the same folder, and a failure prints the case with
        // both output streams.
        const CommandResult r = RunProgram(c.program, c.args, dir.Path());
        EXPECT_EQ(c.shown(r), c.expected) << c.what << "\n" << r.out << r.err;
    }
}

TEST(Paths, TheManualPagesNameTheTourWithTheSystemSeparator) {
    for (const char* page : {"cmpqvl12.1", "qvlc-inspect.1"}) {
        // The pages are read from the source tree, not from the build.
        const std::string text = ReadTextFile(SourceDir() + "/packaging/" + page);
        // An empty read would let the no-backslash check below pass on nothing.
        ASSERT_NE(text, "") << page;
        EXPECT_NE(text.find("samples/dev.qvs"), std::string::npos) << page;
        EXPECT_EQ(text.find("samples\\"), std::string::npos) << page;
    }
}

}  // namespace
