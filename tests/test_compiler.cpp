// The block compiler: native code of golden scripts, frames, creation table, filter.
#include <gtest/gtest.h>

#include <filesystem>

#include "compile/CompileSteps.h"
#include "core/Evaluate.h"
#include "core/Lint.h"
#include "core/Session.h"
#include "tests/InspectSupport.h"
#include "tests/TestSupport.h"

using namespace qvlc::core;
using namespace qvlc::compile;
using Texts = std::vector<std::string>;

using testing_support::TestSession;

namespace {

// Tests compare line texts only; origins are checked separately where they matter.
Texts T(const LineList& lines) { return LineTexts(lines); }

// One line per line; a final line break ends the last line, it does not add one.
Texts ReadGoldenLines(const std::filesystem::path& path) {
    const std::string text = testing_support::ReadTextFile(path);
    Texts lines;
    size_t start = 0;
    // For example "a\nb\n" and "a\nb" both give {"a", "b"}, "a\n\nb" keeps its empty middle line,
    // and an empty file gives no lines.
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Golden files are found from the source tree, not from the working directory.
std::filesystem::path GoldenDir() { return std::filesystem::path(testing_support::SourceDir()) / "tests/golden/compiler"; }

// Compiles as the driver does, keeping the native code and its creation table in the test session.
LineList Compiled(const LineList& linked) {
    // The result is kept in TestSession() so tests can read its creation table after the call;
    // each test that compiles calls StartTest before this.
    TestSession().nativeCode = BuildNativeCode(TestSession(), linked);
    return TestSession().nativeCode.lines;
}

// NAME.linked goes in, NAME.native must come out; NAME.table, when present, is the creation table.
TEST(CompilerGolden, EveryScriptGivesItsNativeCode) {
    // Counting the .linked files keeps an empty golden directory from passing with no checks.
    size_t seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(GoldenDir())) {
        if (entry.path().extension() != ".linked") continue;
        ++seen;
        // For "x.linked", base is "x" in the same directory, so "x.native" and "x.table" are its
        // partners.
        const auto base = entry.path().parent_path() / entry.path().stem();
        SCOPED_TRACE(entry.path().filename().string());
        testing_support::StartTest();
        const Texts native = T(Compiled(MakeLines(ReadGoldenLines(entry.path()))));
        EXPECT_EQ(native, ReadGoldenLines(base.string() + ".native"));
        const std::filesystem::path table = base.string() + ".table";
        if (std::filesystem::exists(table)) {
            EXPECT_EQ(T(TestSession().nativeCode.creationTable), ReadGoldenLines(table));
        }
    }
    EXPECT_GT(seen, 0u);
}

LineList WorkedExample() { return MakeLines(ReadGoldenLines(GoldenDir() / "worked_example.linked")); }

TEST(Compiler, NativeLinesKeepTheOriginsOfTheirScriptLines) {
    testing_support::StartTest();
    LineList linked = WorkedExample();
    const uint32_t file = TestSession().sourceFiles.Register("demo.qvs");
    // Each linked line i gets origin line i + 1 of demo.qvs, so the expected origins below are
    // one-based positions in the linked code.
    for (size_t i = 0; i < linked.size(); ++i) linked[i].origin = {file, static_cast<uint32_t>(i + 1)};
    const LineList native = Compiled(linked);
    // Gives the origin of the first native line with that text, or 0 when no line has it.
    auto originOf = [&](const std::string& text) {
        for (const Line& line : native)
            if (line.text == text) return line.origin.line;
        return 0u;
    };
    // Frame lines such as OBJMAIN START take the origin of their opener, so OBJLABEL1 START (14)
    // precedes property title=$greeting; (15) although both belong to the label's frame.
    const std::vector<std::pair<std::string, uint32_t>> cases = {
        {"script demo;", 1},          {"BEGIN VAR", 2},       {"create form [Main];", 7},
        {"BEGIN OBJECTS", 10},        {"OBJMAIN START", 11},  {"property title=Demo;", 12},
        {"property title=$greeting;", 15}, {"OBJLABEL1 START", 14}, {"CODERUN START", 23},
        {"something;", 24},           {"BEGIN SHOWFORM END", 27},
    };
    for (const auto& [text, line] : cases) EXPECT_EQ(originOf(text), line) << text;
    for (const Line& line : native) EXPECT_EQ(line.origin.file, file) << line.text;
    // Creation-table entries carry origins too: Label1's entry comes from the linked line that
    // declares it.
    EXPECT_EQ(TestSession().nativeCode.creationTable[1].origin.line, 8u);
}

TEST(Compiler, BodyLinesMovedUpByADroppedFrameKeepTheirOwnOrigins) {
    testing_support::StartTest();
    // A is not declared in $ITEMS, so its frame is dropped and B's frame moves up to where A's
    // stood.
    LineList linked = MakeLines({"$ITEMS {", "new label [B];", "}", "$OBJECTS {", "A {", "top=1;", "}",
                                    "B {", "top=2;", "}", "}"});
    for (size_t i = 0; i < linked.size(); ++i) linked[i].origin = {1, static_cast<uint32_t>(i + 1)};
    const LineList native = Compiled(linked);
    ASSERT_EQ(T(native), (Texts{"BEGIN ITEMS", "new label [B];", "END ITEMS", "BEGIN OBJECTS", "OBJB START",
                                "top=2;", "OBJB END", "END OBJECTS"}));
    EXPECT_EQ(native[4].origin.line, 8u);  // the opener "B {"
    EXPECT_EQ(native[5].origin.line, 9u);  // "top=2;" although it stands where "top=1;" stood
}

TEST(Compiler, TheLinkedCodeGivenIsNotChanged) {
    testing_support::StartTest();
    // Compiled takes the list by const reference; comparing with an earlier copy shows the compile
    // leaves it as given.
    const LineList linked = WorkedExample();
    const LineList copy = linked;
    Compiled(linked);
    EXPECT_EQ(T(linked), T(copy));
}

TEST(Compiler, CompileLinkedCodeGivesTheNativeCodeWithItsCreationTable) {
    testing_support::StartTest();
    // CompileLinkedCode returns the native lines and the creation table together; a script with no
    // creation lines gets an empty table.
    const qvlc::core::NativeCode native = CompileLinkedCode(TestSession(), WorkedExample());
    EXPECT_EQ(T(native.lines), ReadGoldenLines(GoldenDir() / "worked_example.native"));
    EXPECT_EQ(T(native.creationTable), (Texts{"Main::Tform", "Label1::Tlabel"}));
    EXPECT_TRUE(CompileLinkedCode(TestSession(), MakeLines({"script x;"})).creationTable.empty());
}

TEST(Compiler, ManyObjectsAreAllFramedAndKept) {
    testing_support::StartTest();
    // Expected size: 2 + count for the ITEMS block (its opener, one line per label, its closer), 2
    // for BEGIN and END OBJECTS, and 3 per object for START, top=1; and END.
    const int count = 20000;
    Texts script{"$ITEMS {"};
    for (int i = 0; i < count; ++i) script.push_back("new label [L" + std::to_string(i) + "];");
    script.insert(script.end(), {"}", "$OBJECTS {"});
    for (int i = 0; i < count; ++i) script.insert(script.end(), {"L" + std::to_string(i) + " {", "top=1;", "}"});
    script.push_back("}");
    const Texts native = T(Compiled(MakeLines(script)));
    ASSERT_EQ(native.size(), static_cast<size_t>(2 + count + 2 + 3 * count));
    // Index count + 3 is the first line after BEGIN OBJECTS: 0 is BEGIN ITEMS, 1 to count are
    // labels, count + 1 is END ITEMS, count + 2 is BEGIN OBJECTS.
    EXPECT_EQ(native[count + 3], "OBJL0 START");
    EXPECT_EQ(native[native.size() - 2], "OBJL19999 END");
    EXPECT_EQ(native.back(), "END OBJECTS");
}

// The worked example as a script file, indented as people write it, through the real program.
TEST(CompilerInspect, ReportsTheNativeCodeAndTheCreationTable) {
    testing_support::TempDir dir;
    dir.WriteIcon();
    std::string script = "# the worked example\n";
    for (const std::string& line : ReadGoldenLines(GoldenDir() / "worked_example.linked")) {
        // Lines other than braces, $ headers and the script line get four blanks, so the program
        // must read indented text to the same native code as the golden file.
        const bool inner = line != "}" && line[0] != '$' && line != "script demo;";
        script += (inner ? "    " : "") + line + "\n";
    }
    const auto r = testing_support::RunInspect({"-run", dir.Write("demo.qvs", script)}, dir.Path());
    // The report's native_code and creation_table arrays must match what the in-process compile
    // gives for the same script.
    EXPECT_EQ(testing_support::ToStrings(r.report["native_code"].toArray()),
              ReadGoldenLines(GoldenDir() / "worked_example.native"))
        << r.raw;
    EXPECT_EQ(testing_support::ToStrings(r.report["creation_table"].toArray()),
              (Texts{"Main::Tform", "Label1::Tlabel"}));
}

// FrameBlock's prefix, the block it gets, and the lines it must return.
struct FrameCase {
    std::string prefix;
    Texts block;
    Texts framed;
};

TEST(FrameBlock, FramesEveryUnit) {
    // Each opener "NAME {" becomes the prefix plus NAME in capitals and " START", and its unit
    // closes with the matching END before the next opener or the block's last line; a block with
    // no openers comes back unchanged, and an empty block gives nothing.
    const std::vector<FrameCase> cases = {
        {"OBJ", {}, {}},
        {"ITEMS", {"BEGIN ITEMS", "create form [Main];", "new label [L];", "END ITEMS"},
         {"BEGIN ITEMS", "create form [Main];", "new label [L];", "END ITEMS"}},
        {"items", {"BEGIN ITEMS", "create form [Main];", "END ITEMS"},
         {"BEGIN ITEMS", "create form [Main];", "END ITEMS"}},
        {"OBJ", {"BEGIN OBJECTS", "Main {", "property title=Demo;", "Label1 {", "top=10;", "END OBJECTS"},
         {"BEGIN OBJECTS", "OBJMAIN START", "property title=Demo;", "OBJMAIN END", "OBJLABEL1 START", "top=10;",
          "OBJLABEL1 END", "END OBJECTS"}},
        {"OBJ", {"BEGIN OBJECTS", "Label1{", "top=1;", "END OBJECTS"},
         {"BEGIN OBJECTS", "OBJLABEL START", "top=1;", "OBJLABEL END", "END OBJECTS"}},
        {"OBJ", {"BEGIN OBJECTS", "Main {", "title=50%;", "END OBJECTS"},
         {"BEGIN OBJECTS", "OBJMAIN START", "title=50%;", "OBJMAIN END", "END OBJECTS"}},
        {"CODE", {"BEGIN CODE", "x;", "y;", "run {", "z;", "END CODE"},
         {"BEGIN CODE", "y;", "", "CODERUN START", "z;", "CODERUN END", "END CODE"}},
        {"ITEMS", {"BEGIN ITEMS", "a;", "b;", "x {", "c;", "END ITEMS"},
         {"BEGIN ITEMS", "a;", "b;", "", "ITEMSX START", "c;", "END ITEMS"}},
        {"CODE", {"BEGIN CODE", "run BEGIN;", "a;", "BEGIN", "END CODE"},
         {"BEGIN CODE", "CODERUN BEGI START", "a;", "CODERUN BEGI END", "CODEBEG START", "CODEBEG END",
          "END CODE"}},
        {"CODE", {"BEGIN CODE", "run {", "a;", ""}, {"BEGIN CODE", "CODERUN START", "a;", "CODERUN END", ""}},
        {"OBJ", {"BEGIN OBJECTS", "Lab%el {", "top=1;", "END OBJECTS"},
         {"BEGIN OBJECTS", "el START", "el%top=1;", "el END", "END OBJECTS"}},
    };
    for (const auto& c : cases) {
        const LineList block = MakeLines(c.block);
        EXPECT_EQ(T(FrameBlock(block, c.prefix)), c.framed) << c.prefix << " " << c.block.size();
        // FrameBlock must leave its input block untouched.
        EXPECT_EQ(T(block), c.block);
    }
}

TEST(BuildCreationTable, ReadsCreationLinesByTheirFirstBlank) {
    // In "create form [Main];" the word after the first blank, "form", becomes the type "Tform"
    // with its case kept, and the bracketed name goes in front: "Main::Tform". Lines starting with
    // create or new in any case give an entry; others give none.
    const std::vector<std::pair<std::string, Texts>> cases = {
        {"create form [Main];", {"Main::Tform"}},
        {"new label [Label1];", {"Label1::Tlabel"}},
        {"CREATE Form [X];", {"X::TForm"}},
        {"New sysmemo [m];", {"m::Tsysmemo"}},
        {"create label[Label1];", {"::Tlabel[Label1"}},
        {"create form [Main]", {"Mai::Tform"}},
        {"create label [A] extra;", {"A] extr::Tlabel"}},
        {"newline;", {"::Tin"}},
        {"create;", {"::T"}},
        {"BEGIN ITEMS", {}},
        {"property top=1;", {}},
    };
    for (const auto& [line, table] : cases)
        EXPECT_EQ(T(BuildCreationTable(MakeLines({"BEGIN ITEMS", line, "END ITEMS"}))), table) << line;
}

TEST(BuildCreationTable, ListsTheObjectLinesInLineOrder) {
    // Entries follow the order of their lines, skipping other lines; no lines give an empty table.
    EXPECT_EQ(T(BuildCreationTable(MakeLines({"new label [B];", "x;", "create form [C];"}))),
              (Texts{"B::Tlabel", "C::Tform"}));
    EXPECT_TRUE(BuildCreationTable({}).empty());
}

TEST(FilterDeclaredObjects, KeepsTheFramesOfDeclaredNames) {
    // Only frames whose name matches the part of a table entry before "::" are kept, in their
    // order in the framed code and with repeats; the table name matches the capitalised frame name
    // in any case, an entry without "::" matches by its whole text, and lines outside frames are
    // dropped.
    const Texts framed = {"BEGIN OBJECTS", "stray;", "OBJMAIN START", "a;", "OBJMAIN END", "between;",
                          "OBJL2 START", "b;", "OBJL2 END", "OBJMAIN START", "c;", "OBJMAIN END", "END OBJECTS"};
    const std::vector<std::pair<Texts, Texts>> cases = {
        {{"Main::Tform"}, {"OBJMAIN START", "a;", "OBJMAIN END", "OBJMAIN START", "c;", "OBJMAIN END"}},
        {{"mAiN::Tform"}, {"OBJMAIN START", "a;", "OBJMAIN END", "OBJMAIN START", "c;", "OBJMAIN END"}},
        {{"L2"}, {"OBJL2 START", "b;", "OBJL2 END"}},
        {{"L2::Tlabel", "Main::Tform"},
         {"OBJMAIN START", "a;", "OBJMAIN END", "OBJL2 START", "b;", "OBJL2 END", "OBJMAIN START", "c;",
          "OBJMAIN END"}},
        {{"Other::Tlabel"}, {}},
        {{}, {}},
    };
    for (const auto& [table, kept] : cases)
        EXPECT_EQ(T(FilterDeclaredObjects(MakeLines(framed), MakeLines(table))), kept) << table.size();
}

TEST(FilterDeclaredObjects, ComparesLinesCaseSensitively) {
    // Only the exact "OBJMAIN START" opens the frame and only the exact "OBJMAIN END" closes it,
    // so the line under OBJmain START is dropped and OBJmain END is kept as body.
    const Texts framed = {"BEGIN OBJECTS", "OBJmain START", "a;", "OBJMAIN START", "b;", "OBJmain END",
                          "c;", "OBJMAIN END", "END OBJECTS"};
    EXPECT_EQ(T(FilterDeclaredObjects(MakeLines(framed), MakeLines({"main::Tform"}))),
              (Texts{"OBJMAIN START", "b;", "OBJmain END", "c;", "OBJMAIN END"}));
}

}  // namespace
