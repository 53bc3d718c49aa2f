// The language server's preview: a design edit becomes the smallest range edit of the text as
// the editor holds it (after a byte-order mark, before "\r\n", never inside a character), which
// does to the text what the design layer's own edit does; the preview's messages survive the
// line they travel in; a preview document hands its edits on instead of making them, leaves undo
// and saving to the editor and runs the editor's texts when they change.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "design/DesignDocument.h"
#include "design/PreviewProtocol.h"
#include "platform/Controls.h"
#include "tests/TestSupport.h"

using namespace testing_support;
using qvlc::design::DesignDocument;
using qvlc::design::PreviewMessage;
using qvlc::design::RangeEdit;
using qvlc::design::TextEdit;

namespace {

// What an editor makes of a range edit: lines split at "\n", line 0 after a byte-order mark.
std::string EditorApply(const std::string& bytes, const RangeEdit& e) {
    std::vector<size_t> starts{bytes.starts_with("\xEF\xBB\xBF") ? 3u : 0u};
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') starts.push_back(i + 1);
    const size_t from = starts.at(e.startLine) + e.startColumn, to = starts.at(e.endLine) + e.endColumn;
    return bytes.substr(0, from) + e.text + bytes.substr(to);
}

struct RangeCase {
    const char* what;
    std::string bytes;
    TextEdit edit;
    uint32_t line, start, end;  // the range (one line)
    std::string text;
};

void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.what; }

class RangeEdits : public testing::TestWithParam<RangeCase> {};

TEST_P(RangeEdits, AreTheSmallestRangeThatDoesWhatTheLineEditDoes) {
    const RangeCase& c = GetParam();
    const RangeEdit range = qvlc::design::ToRangeEdit(c.bytes, c.edit);
    EXPECT_EQ(range.startLine, c.line);
    EXPECT_EQ(range.endLine, c.line);
    EXPECT_EQ(range.startColumn, c.start);
    EXPECT_EQ(range.endColumn, c.end);
    EXPECT_EQ(range.text, c.text);
    EXPECT_EQ(EditorApply(c.bytes, range), qvlc::design::ApplyEdit(c.bytes, c.edit));
}

const std::string kLines = "Hello {\n    property left=10;\n}\n";
const std::string kCrlf = "Hello {\r\n    property left=10;\r\n}\r\n";

const RangeCase kRangeCases[] = {
    {"a digit of a value", kLines, {"a.qvs", 2, false, "    property left=11;"}, 1, 19, 20, "1"},
    {"a longer value", kLines, {"a.qvs", 2, false, "    property left=100;"}, 1, 20, 20, "0"},
    {"before a carriage return", kCrlf, {"a.qvs", 2, false, "    property left=12;"}, 1, 19, 20, "2"},
    {"after a byte-order mark", "\xEF\xBB\xBFproperty left=10;\n", {"a.qvs", 1, false, "property left=15;"}, 0, 15, 16,
     "5"},
    {"never inside a character", "title=\xC3\xA9;\n", {"a.qvs", 1, false, "title=\xC3\xA8;"}, 0, 6, 8, "\xC3\xA8"},
    {"a new line in a block", kLines, {"a.qvs", 3, true, "    property top=4;"}, 2, 0, 0, "    property top=4;\n"},
    {"a new line with the file's line ending", kCrlf, {"a.qvs", 3, true, "    property top=4;"}, 2, 0, 0,
     "    property top=4;\r\n"},
    {"a new last line", "a\nb\n", {"a.qvs", 3, true, "c"}, 2, 0, 0, "c\n"},
    {"a new line after a last line without an ending", "a\nb", {"a.qvs", 3, true, "c"}, 1, 1, 1, "\nc\n"},
};

INSTANTIATE_TEST_SUITE_P(Preview, RangeEdits, testing::ValuesIn(kRangeCases));

TEST(PreviewMessages, SurviveTheirLine) {
    PreviewMessage texts;
    texts.kind = PreviewMessage::Kind::kTexts;
    texts.texts = {{"/a/b.qvs", "script b;\n\"quoted\"\tand \xC3\xA9\n"}, {"/a/c.qvs", ""}};
    texts.versions = {{"/a/b.qvs", 7}, {"/a/c.qvs", 1}};
    PreviewMessage edits;
    edits.kind = PreviewMessage::Kind::kEdits;
    edits.edits = {{"/a/b.qvs", 1, 19, 1, 20, "1"}, {"/a/c.qvs", 4, 0, 4, 0, "x\r\n"}};
    PreviewMessage selected;
    selected.kind = PreviewMessage::Kind::kSelected;
    selected.object = "Hello", selected.file = "/a/b.qvs", selected.line = 12;
    for (const PreviewMessage& sent : {texts, edits, selected}) {
        const std::string line = qvlc::design::WritePreviewMessage(sent);
        ASSERT_EQ(line.find('\n'), line.size() - 1) << line;
        const PreviewMessage read = qvlc::design::ReadPreviewMessage(line);
        EXPECT_EQ(read.kind, sent.kind);
        EXPECT_EQ(read.texts, sent.texts);
        EXPECT_EQ(read.versions, sent.versions);
        EXPECT_EQ(read.edits, sent.edits);
        EXPECT_EQ(read.object, sent.object);
        EXPECT_EQ(read.file, sent.file);
        EXPECT_EQ(read.line, sent.line);
    }
    for (const char* broken : {"", "{not json", "[1]", "{\"edits\": [{\"file\": 3}]}", "{\"other\": 1}"})
        EXPECT_EQ(qvlc::design::ReadPreviewMessage(broken).kind, PreviewMessage::Kind::kUnknown) << broken;
}

const std::string kScript =
    "script demo;\n"
    "$ITEMS {\n"
    "    create form [Main];\n"
    "    create label [Note];\n"
    "}\n"
    "$OBJECTS {\n"
    "    Main {\n"
    "        property title=Demo;\n"
    "    }\n"
    "    Note {\n"
    "        property title=a note;\n"
    "        property left=30;\n"
    "    }\n"
    "}\n";

TEST(PreviewDocument, HandsItsEditsOnAndRunsTheEditorsTexts) {
    TempDir dir;
    dir.WriteIcon();
    // The file on disk is not what the editor holds.
    const std::string script = dir.Write("demo.qvs", "script demo;\n");
    FreshProgram();
    std::vector<std::vector<TextEdit>> handed;
    DesignDocument document(script, {}, {{script, kScript}},
                            [&handed](const std::vector<TextEdit>& edits) { handed.push_back(edits); });
    ASSERT_EQ(document.Failure(), "");
    EXPECT_TRUE(document.IsPreview());
    document.Move("Note", 5, 0);
    ASSERT_EQ(handed.size(), 1u);
    ASSERT_EQ(handed[0].size(), 1u);
    EXPECT_EQ(handed[0][0].line, 12u);
    EXPECT_EQ(handed[0][0].text, "        property left=35;");
    // The texts are the editor's: nothing changed them, nothing is unsaved, nothing is written.
    EXPECT_EQ(document.Place("Note").left, 30);
    EXPECT_FALSE(document.Modified());
    EXPECT_THROW(document.Undo(), qvlc::design::RefusedEdit);
    EXPECT_THROW(document.Save(), qvlc::design::RefusedEdit);
    EXPECT_EQ(ReadTextFile(script), "script demo;\n");
    // The editor made the edit: its text runs; the same text again does not run.
    const std::string moved = qvlc::design::ApplyEdit(kScript, handed[0][0]);
    EXPECT_TRUE(document.SetTexts({{script, moved}}));
    EXPECT_EQ(document.Place("Note").left, 35);
    EXPECT_FALSE(document.SetTexts({{script, moved}}));
    // A text that fails keeps the window of the last one that ran.
    const qvlc::platform::TForm* shown = document.Form();
    document.DropPreviousRun();
    EXPECT_TRUE(document.SetTexts({{script, "script demo;\n$ITEMS {\n    create form [Main];\n}\n$OBJECTS {\n"
                                             "    Main {\n        property width=abc;\n    }\n}\n"}}));
    EXPECT_NE(document.Failure(), "");
    EXPECT_TRUE(document.SetTexts({{script, kScript}}));
    EXPECT_EQ(document.Failure(), "");
    EXPECT_NE(shown->Name(), "");  // the shown window lived on through the failed runs
}

}  // namespace
