// Line lists and the shared script state.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <tuple>

#include "core/Evaluate.h"
#include "core/Lint.h"
#include "core/NativeCode.h"
#include "core/Session.h"
#include "load/LoadSteps.h"
#include "tests/TestSupport.h"

using namespace qvlc::core;

using testing_support::TestSession;

namespace {

// Reduces a line list to its texts, so expectations can be written as vector literals.
std::vector<std::string> T(const LineList& l) { return LineTexts(l); }

// CompactLines drops only entries that are empty or exactly one tab. Two tabs, a space, or a tab
// followed by text stay, in their order.
TEST(LineLists, CompactLinesDropsEmptyAndSingleTabEntries) {
    EXPECT_TRUE(CompactLines({}).empty());
    EXPECT_TRUE(CompactLines(MakeLines({"", "\t", ""})).empty());
    EXPECT_EQ(T(CompactLines(MakeLines({"\t\t", " ", "\tx", "", "a"}))),
              (std::vector<std::string>{"\t\t", " ", "\tx", "a"}));
}

// Each surviving line keeps its origin: "a" still carries {1, 2} after the empty line before it is
// dropped.
TEST(LineLists, CompactLinesKeepsOrigins) {
    LineList in{Line("", {1, 1}), Line("a", {1, 2})};
    const auto out = CompactLines(in);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].origin, (LineOrigin{1, 2}));
}

TEST(LineLists, CutAtDoubleColon) {
    // The text before the first "::" is kept: "a::b::c" gives "a". A single colon, or no colon at
    // all, leaves the text unchanged.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Main::Tform", "Main"}, {"::Tform", ""}, {"a::b::c", "a"}, {":a", ":a"}, {"a:", "a:"}, {"plain", "plain"}};
    // Each case is a one-line list, and only its first line's text is compared.
    for (const auto& [in, want] : cases) EXPECT_EQ(CutAtDoubleColon(MakeLines({in}))[0].text, want) << in;
}

TEST(LineLists, ShiftLinesByOne) {
    // A shift of 1 puts an empty line at the front and drops the last, so the size stays 3. A
    // shift of 0 leaves the list as it was.
    EXPECT_EQ(T(ShiftLines(MakeLines({"a", "b", "c"}), 1)), (std::vector<std::string>{"", "a", "b"}));
    EXPECT_EQ(T(ShiftLines(MakeLines({"a"}), 0)), (std::vector<std::string>{"a"}));
}

TEST(LineLists, SliceLines) {
    // Both bounds are included: 2 to 4 gives three lines. An end past the last index is cut off,
    // so 3 to 5 gives two.
    const auto five = MakeLines({"0", "1", "2", "3", "4"});
    EXPECT_EQ(T(SliceLines(five, 2, 4)), (std::vector<std::string>{"2", "3", "4"}));
    EXPECT_EQ(T(SliceLines(five, 3, 3)), (std::vector<std::string>{"3"}));
    EXPECT_EQ(T(SliceLines(five, 3, 5)), (std::vector<std::string>{"3", "4"}));
    // With the bounds reversed (4, 2), three lines still come back; only the count is checked.
    EXPECT_EQ(SliceLines(five, 4, 2).size(), 3u);
}

TEST(SharedState, StartsEmpty) {
    // StartTest leaves the session with no namespace, path, linked code or variables.
    testing_support::StartTest();
    EXPECT_EQ(TestSession().scriptNamespace, "");
    EXPECT_EQ(TestSession().scriptPath, "");
    EXPECT_TRUE(TestSession().linkedCode.empty());
    EXPECT_TRUE(TestSession().variables.Table().empty());
}

TEST(SharedState, StoredListsAreValues) {
    testing_support::StartTest();
    // Assigning the list to the session stores a copy, so a later change to the local list leaves
    // the stored one as it was.
    auto lines = MakeLines({"a"});
    TestSession().linkedCode = lines;
    lines[0].text = "changed";
    EXPECT_EQ(TestSession().linkedCode[0].text, "a");
}

// Copies of a list share their texts; a step that changes a copy's lines in place
// must leave the list it copied, and the stored lists, as they were.
TEST(SharedState, ChangingACopyLeavesTheOriginal) {
    testing_support::StartTest();
    // One list carries "::", leading blanks and a comment, so each step below has something to
    // change.
    const LineList original{Line("  Main::Tform; a comment", {1, 1}), Line("\tx{ y", {1, 2})};
    TestSession().linkedCode = original;
    TestSession().nativeCode = MakeNativeCode(original);
    // Each step must produce different texts, which proves it really worked on its copy before the
    // originals are checked.
    const std::vector<std::pair<std::string, LineList>> changed = {
        {"cut at ::", CutAtDoubleColon(original)},
        {"leading blanks", qvlc::load::StripLeadingBlanks(original)},
        {"line comments", qvlc::load::CutLineComments(original)},
    };
    for (const auto& [step, lines] : changed) EXPECT_NE(T(lines), T(original)) << step;
    LineList edited = original;
    // Keep(1, 2) on "\tx{ y" takes two characters from index 1, giving "x{", in the copy only.
    edited[1].text.Keep(1, 2);
    EXPECT_EQ(edited[1].text, "x{");
    // The original list, the stored linked code and the native code's own lines must all still
    // show the texts first given.
    const LineList* lists[] = {&original, &TestSession().linkedCode, &TestSession().nativeCode.lines};
    for (const LineList* list : lists)
        EXPECT_EQ(T(*list), (std::vector<std::string>{"  Main::Tform; a comment", "\tx{ y"}));
}

// The object blocks of native code are found through the code's own lines, in a copy or after
// a move as well, once the code they were indexed on is gone.
TEST(NativeCodeBlocks, ACopyOrAMoveFindsItsBlocksInItsOwnLines) {
    const std::vector<std::string> texts{"script t;", "BEGIN OBJECTS", "OBJMAIN START", "property a;",
                                         "OBJMAIN END", "END OBJECTS", "OBJMAIN START"};
    const auto blocksOf = [](const NativeCode& code) {
        const BlockView& blocks = code.objectBlocks;
        return std::vector<size_t>{blocks.Size(), blocks.FirstPosition("OBJMAIN START"),
                                   blocks.FirstPosition("OBJMAIN END"), blocks.FirstPosition("OBJOTHER START")};
    };
    // Size 5, "OBJMAIN START" at view position 1 and "OBJMAIN END" at 3. A marker that is missing
    // gives the size, 5.
    const std::vector<size_t> expected{5, 1, 3, 5};
    auto original = std::make_unique<NativeCode>(MakeNativeCode(MakeLines(texts)));
    EXPECT_EQ(blocksOf(*original), expected);
    NativeCode copy = *original;
    // The source is moved from and then destroyed, so any view still pointing into its lines would
    // dangle.
    NativeCode moved = std::move(*original);
    original.reset();
    NativeCode assigned;
    assigned = copy;
    for (const NativeCode* code : {&copy, &moved, &assigned}) {
        EXPECT_EQ(blocksOf(*code), expected);
        // View position 2 must be the code's own lines[3], by address, for the copy, the moved
        // code and the assigned code alike.
        EXPECT_EQ(&code->objectBlocks.At(2), &code->lines[3]);
        EXPECT_EQ(code->objectBlocks.At(2).text, "property a;");
    }
}

TEST(NativeCodeMarkers, ObjectFrameMarkers) {
    // A marker is "OBJ", the name in capitals, then " START" or " END".
    EXPECT_EQ(ObjectFrameStart("Label1"), "OBJLABEL1 START");
    EXPECT_EQ(ObjectFrameEnd("infomemo"), "OBJINFOMEMO END");
    struct Case {
        const char* line;
        std::optional<std::string_view> start, end;
    };
    // The name is returned as written between "OBJ" and the suffix: lowercase stays lowercase and
    // an empty name is allowed. The line must start with "OBJ" and end exactly with the suffix, so
    // a trailing ';' fails.
    const Case cases[] = {
        {"OBJLABEL1 START", "LABEL1", std::nullopt},
        {"OBJLABEL1 END", std::nullopt, "LABEL1"},
        {"OBJ START", "", std::nullopt},
        {"OBJlabel END", std::nullopt, "label"},
        {"OBLABEL END", std::nullopt, std::nullopt},
        {"OBJLABEL1 START;", std::nullopt, std::nullopt},
        {"BEGIN OBJECTS", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ObjectFrameName(c.line, kFrameStart), c.start) << c.line;
        EXPECT_EQ(ObjectFrameName(c.line, kFrameEnd), c.end) << c.line;
        EXPECT_EQ(IsObjectFrameStart(c.line), c.start.has_value()) << c.line;
    }
}

TEST(LineText, ReadsAndComparesAsItsString) {
    // A default LineText and one made from an empty string compare equal and both read as empty.
    const LineText empty, made{std::string()}, text{"a::b"};
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty, made);
    EXPECT_EQ(empty.view(), "");
    EXPECT_EQ(text, "a::b");
    EXPECT_EQ(text, std::string("a::b"));
    EXPECT_EQ(text, std::string_view("a::b"));
    EXPECT_NE(text, "a::");
    EXPECT_EQ(text.find("::"), 1u);
    EXPECT_EQ(text.substr(3), "b");
    EXPECT_EQ(text[3], 'b');
    // Indexing at the length gives '\0', as with std::string, for the empty text too.
    EXPECT_EQ(text[4], '\0');
    EXPECT_EQ(empty[0], '\0');
    EXPECT_EQ("[" + text + "]", "[a::b]");
    LineText copy = text;
    // Resizing a copy leaves the text it was copied from unchanged.
    copy.resize(1);
    EXPECT_EQ(copy, "a");
    EXPECT_EQ(text, "a::b");
    copy = text;
    EXPECT_EQ(copy, text);
    // What Keep is asked for past the end is cut to what there is.
    const std::vector<std::tuple<size_t, size_t, std::string>> keeps = {
        {0, 2, "a:"}, {2, 99, ":b"}, {4, 1, ""}, {9, 1, ""}, {0, LineText::npos, "a::b"}, {1, 0, ""}};
    // Keep(from, count) cuts the request to the text. A start at or past the end gives an empty
    // text, npos keeps the rest, and a count of 0 keeps nothing.
    for (const auto& [from, count, want] : keeps) {
        LineText kept = text;
        kept.Keep(from, count);
        EXPECT_EQ(kept, want) << from << "," << count;
        EXPECT_EQ(kept.empty(), want.empty());
    }
    EXPECT_EQ(text, "a::b");
    LineText own{"  ab"};
    own.Keep(2);
    EXPECT_EQ(own, "ab");
}

TEST(RunHelpers, SplitObjectLine) {
    // The kind is the text before '[' without the blank, and the name is the text inside the
    // brackets. A line with no bracket becomes the kind alone, with an empty name.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"label [Label1]", "label", "Label1"},
        {"label[Label1]", "label", "Label1"},
        {"form [Main]", "form", "Main"},
        {"label [Label1", "label", "Label"},
        {"nobracket", "nobracket", ""},
    };
    for (const auto& [arg, kind, name] : cases) {
        const auto [k, n] = SplitObjectLine(arg);
        EXPECT_EQ(k, kind) << arg;
        EXPECT_EQ(n, name) << arg;
    }
}

}  // namespace
