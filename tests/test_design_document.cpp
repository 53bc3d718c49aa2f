// A script opened for design: moving, resizing, nudging and retitling objects change exactly
// the lines that set those values (the file compared byte for byte after saving), the window
// of the new run shows the change, undo and redo walk the steps, and saving never overwrites
// a file that changed on disk meanwhile.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "design/DesignController.h"
#include "design/DesignDocument.h"
#include "platform/Controls.h"
#include "tests/TestSupport.h"

using namespace testing_support;
using qvlc::design::DesignController;
using qvlc::design::DesignDocument;
using qvlc::design::DesignKey;
using qvlc::design::KeyEvent;
using qvlc::design::PointerAction;
using qvlc::design::PointerEvent;

namespace {

// The tests address this text by line number: 4 is the greeting declaration, 14 and 15 Main's
// title and width, 17 the start of Greeting's block, 18 to 22 its title, left, top, width and
// height, 27 Note's left, and 34 the closing brace of $OBJECTS.
const std::string kScript =
    "#PROJECT REF=\"demo\" VERSION=\"1.0\"\n"
    "script demo;\n"
    "$VAR {\n"
    "    greeting=\"Hello\" as String;\n"
    "}\n"
    "$ITEMS {\n"
    "    create form [Main];\n"
    "    create label [Greeting];\n"
    "    create label [Note];\n"
    "    create label [Extra];\n"
    "}\n"
    "$OBJECTS {\n"
    "    Main {\n"
    "        property title=Demo;  // the window\n"
    "        property width=400;\n"
    "    }\n"
    "    Greeting {\n"
    "        property title=$greeting;\n"
    "        property left=16;\n"
    "        property top=8;\n"
    "        property width=120;\n"
    "        property height=20;\n"
    "        property autosize=-1;\n"
    "    }\n"
    "    Note {\n"
    "        property title=a note;\n"
    "        property left=30;\n"
    "    }\n"
    "    Extra {\n"
    "        $INCLUDE {\n"
    "            (in \"parts.qvs\");\n"
    "        }\n"
    "    }\n"
    "}\n";

const std::string kParts = "script demo;\nproperty left=5;\nproperty top=60;\n";

// The script's text with line N (1-based) replaced.
std::string WithLine(std::string text, int number, const std::string& line) {
    // Skips number - 1 newlines and then replaces the text up to the next newline, which is kept;
    // WithLine("a\nb\nc\n", 2, "X") gives "a\nX\nc\n", and a replacement holding "\n" inserts
    // lines, shifting the numbers of all later lines.
    size_t begin = 0;
    for (int n = 1; n < number; ++n) begin = text.find('\n', begin) + 1;
    return text.replace(begin, text.find('\n', begin) - begin, line);
}

// One design case: an edit applied to a fresh document, the place the document must report
// afterwards, and both files as they must read byte for byte after saving.
struct Step {
    const char* what;
    std::function<void(DesignDocument&)> act;
    std::string script;  // demo.qvs after saving
    std::string parts;   // parts.qvs after saving
    const char* object;  // an object whose place the new run must show
    int left, top, width, height;  // -1: measured by the fonts, not compared
};

// Test names say what the case is.
void PrintTo(const Step& c, std::ostream* out) { *out << c.what; }

// Each Step becomes one instance through INSTANTIATE_TEST_SUITE_P below, named by PrintTo.
class DesignSteps : public testing::TestWithParam<Step> {};

TEST_P(DesignSteps, ChangeExactlyTheLinesThatSetTheValues) {
    const Step& s = GetParam();
    TempDir dir;
    dir.WriteIcon();
    const std::string script = dir.Write("demo.qvs", kScript);
    const std::string parts = dir.Write("parts.qvs", kParts);
    // Called both before the document is built and after it is destroyed, before the files are
    // read back.
    FreshProgram();
    {
        // The inner scope destroys the document before the second FreshProgram and the file
        // comparisons.
        DesignDocument document(script);
        ASSERT_EQ(document.Failure(), "");
        s.act(document);
        const auto place = document.Place(s.object);
        EXPECT_EQ(place.left, s.left);
        EXPECT_EQ(place.top, s.top);
        // Width and height are compared only when the case gives them; -1 skips them.
        if (s.width >= 0) {
            EXPECT_EQ(place.width, s.width);
        }
        if (s.height >= 0) {
            EXPECT_EQ(place.height, s.height);
        }
        // Nothing reaches the disk before saving.
        EXPECT_EQ(ReadTextFile(script), kScript);
        EXPECT_TRUE(document.Modified());
        // Save returns the files it refused or read again, so an empty result means every edit was
        // written.
        EXPECT_TRUE(document.Save().empty());
        EXPECT_FALSE(document.Modified());
    }
    FreshProgram();
    EXPECT_EQ(ReadTextFile(script), s.script);
    EXPECT_EQ(ReadTextFile(parts), s.parts);
}

// Greeting starts at (16, 8), 120 x 20. A drag of (30, 20) gives (46, 28). A left-handle drag of
// -6 gives left 10 and width 126, keeping the right edge at 136. The four flags choose the edges
// that follow the pointer: from these cases the first is the left edge, the third the right and
// the fourth the bottom.
const Step kSteps[] = {
    {"a drag by (30, 20) moves a label", [](DesignDocument& d) { d.Move("Greeting", 30, 20); },
     WithLine(WithLine(kScript, 19, "        property left=46;"), 20, "        property top=28;"), kParts, "Greeting",
     46, 28, 120, 20},
    {"the bottom-right handle sizes it", [](DesignDocument& d) { d.Resize("Greeting", {false, false, true, true}, 10, 5); },
     WithLine(WithLine(kScript, 21, "        property width=130;"), 22, "        property height=25;"), kParts,
     "Greeting", 16, 8, 130, 25},
    {"the left handle moves its left edge and keeps its right one",
     [](DesignDocument& d) { d.Resize("Greeting", {true, false, false, false}, -6, 0); },
     WithLine(WithLine(kScript, 19, "        property left=10;"), 21, "        property width=126;"), kParts,
     "Greeting", 10, 8, 126, 20},
    {"nudges: one pixel right, eight down, in two steps",
     [](DesignDocument& d) {
         // Two moves add up to 16 + 1 = 17 and 8 + 8 = 16, and each value still occupies its
         // single line.
         d.Move("Greeting", 1, 0);
         d.Move("Greeting", 0, 8);
     },
     WithLine(WithLine(kScript, 19, "        property left=17;"), 20, "        property top=16;"), kParts, "Greeting",
     17, 16, 120, 20},
    {"a property no line set is added at the end of its block",
     [](DesignDocument& d) { d.Move("Note", 0, 12); },
     WithLine(kScript, 27, "        property left=30;\n        property top=12;"), kParts,
     "Note", 30, 12, -1, -1},
    {"a property set in an include file is changed there", [](DesignDocument& d) { d.Move("Extra", 0, -10); },
     kScript, WithLine(kParts, 3, "property top=50;"), "Extra", 5, 50, -1, -1},
    {"the window's width", [](DesignDocument& d) { d.Resize("Main", {false, false, true, false}, 40, 0); },
     WithLine(kScript, 15, "        property width=440;"), kParts, "Main", 0, 0, 440, -1},
};

// The instance names start with Document, followed by each Step's text.
INSTANTIATE_TEST_SUITE_P(Document, DesignSteps, testing::ValuesIn(kSteps));

// The folder of a test: the script and its include file, and a document on them.
struct DesignFolder {
    // dir is declared first, so the folder exists before the script and parts paths are written
    // into it.
    TempDir dir;
    std::string script, parts;
    DesignFolder() {
        dir.WriteIcon();
        script = dir.Write("demo.qvs", kScript);
        parts = dir.Write("parts.qvs", kParts);
        FreshProgram();
    }
    // Each test therefore begins and ends with FreshProgram, even when an assertion ends it early.
    ~DesignFolder() { FreshProgram(); }
};

// Undo and Redo return false when there is no step left. Modified compares the document with its
// last saved state, so undoing every step clears it.
TEST(DesignDocument, UndoAndRedoWalkTheSteps) {
    DesignFolder f;
    DesignDocument document(f.script);
    document.Move("Greeting", 30, 20);
    document.SetProperty("Greeting", "title", "Welcome");
    EXPECT_EQ(document.Place("Greeting").left, 46);
    ASSERT_TRUE(document.Undo());  // the caption
    ASSERT_TRUE(document.Undo());  // the move
    EXPECT_FALSE(document.Undo());
    EXPECT_EQ(document.Place("Greeting").left, 16);
    EXPECT_FALSE(document.Modified());
    ASSERT_TRUE(document.Redo());
    EXPECT_EQ(document.Place("Greeting").left, 46);
    EXPECT_TRUE(document.Modified());
    // A new step after an undo drops what could be redone.
    document.Move("Note", 2, 0);
    EXPECT_FALSE(document.Redo());
    EXPECT_TRUE(document.Save().empty());
    EXPECT_EQ(ReadTextFile(f.script),
              WithLine(WithLine(WithLine(kScript, 19, "        property left=46;"), 20, "        property top=28;"), 27,
                       "        property left=32;"));
}

// A caption from a variable changes its declaration; the new run shows it.
TEST(DesignDocument, ACaptionThroughAVariableChangesItsDeclaration) {
    DesignFolder f;
    DesignDocument document(f.script);
    document.SetProperty("Greeting", "title", "Good morning");
    // The document's running form, rebuilt after the edit; its label is looked up by name among
    // the form's controls.
    const auto* form = document.Session().hostForm.get();
    ASSERT_NE(form, nullptr);
    std::string caption;
    for (const auto* c : form->Controls())
        if (c->Name() == "Greeting") caption = dynamic_cast<const qvlc::platform::TLabel*>(c)->Caption();
    EXPECT_EQ(caption, "Good morning");
    document.Save();
    EXPECT_EQ(ReadTextFile(f.script), WithLine(kScript, 4, "    greeting=\"Good morning\" as String;"));
}

TEST(DesignDocument, ARefusedEditNamesItsLineAndChangesNothing) {
    DesignFolder f;
    // The title now comes from a reference rather than a variable declared in the script, so an
    // edit has no line it could rewrite.
    f.dir.Write("demo.qvs", WithLine(kScript, 18, "        property title=$system.datetime.date;"));
    DesignDocument document(f.script);
    try {
        document.SetProperty("Greeting", "title", "x");
        ADD_FAILURE() << "the edit was not refused";
    } catch (const qvlc::design::RefusedEdit& e) {
        // The refusal names file and line as demo.qvs:18.
        EXPECT_NE(std::string(e.what()).find("demo.qvs:18"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(document.Modified());
    // The refused edit leaves no undo step.
    EXPECT_FALSE(document.Undo());
}

TEST(DesignDocument, SavingLeavesAFileChangedOnDiskAndReadsItAgain) {
    DesignFolder f;
    DesignDocument document(f.script);
    document.Move("Greeting", 5, 0);
    const std::string edited = WithLine(kScript, 14, "        property title=Edited elsewhere;");
    // The change on disk comes after the document read the file but before it saves.
    f.dir.Write("demo.qvs", edited);
    const auto refused = document.Save();
    // The one entry names demo.qvs. The outside text is kept, the pending move is dropped, and the
    // form is rebuilt from the text now on disk.
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("demo.qvs"), std::string::npos);
    EXPECT_EQ(ReadTextFile(f.script), edited);
    EXPECT_FALSE(document.Modified());
    EXPECT_EQ(document.Session().hostForm->Caption(), "edited elsewhere");
}

// Saving reads again a file without edits that changed on disk, and one gone from disk is left
// as it was read: the edited script is written all the same.
TEST(DesignDocument, SavingReadsUneditedFilesAgainAndWritesThroughAGoneOne) {
    DesignFolder f;
    DesignDocument document(f.script);
    document.Move("Greeting", 5, 0);
    // The include file is removed while the script holds an unsaved move of 5: 16 + 5 = 21.
    std::filesystem::remove(f.dir.Path() + "/parts.qvs");
    EXPECT_TRUE(document.Save().empty());
    EXPECT_EQ(ReadTextFile(f.script), WithLine(kScript, 19, "        property left=21;"));
    f.dir.Write("demo.qvs", WithLine(kScript, 14, "        property title=Fixed elsewhere;"));
    // The second save has no edits, yet it still reports demo.qvs, which changed on disk, and
    // shows its new title.
    const auto reread = document.Save();
    ASSERT_EQ(reread.size(), 1u);
    EXPECT_NE(reread[0].find("demo.qvs"), std::string::npos);
    EXPECT_EQ(document.Session().hostForm->Caption(), "fixed elsewhere");
}

TEST(DesignDocument, InsertAddsALabelLineAndItsBlock) {
    DesignFolder f;
    DesignDocument document(f.script);
    // Names count up from Label1; each AddLabel takes the next free number.
    EXPECT_EQ(document.AddLabel(), "Label1");
    EXPECT_EQ(document.AddLabel(), "Label2");
    const auto objects = document.EditableObjects();
    EXPECT_EQ(objects, (std::vector<std::string>{"Main", "Greeting", "Note", "Extra", "Label1", "Label2"}));
    document.Save();
    std::string expected = WithLine(kScript, 10,
                                    "    create label [Extra];\n    create label [Label1];\n    create label [Label2];");
    expected = WithLine(expected, 36,
                        "    Label1 {\n        property title=Label1;\n    }\n"
                        "    Label2 {\n        property title=Label2;\n    }\n}");
    EXPECT_EQ(ReadTextFile(f.script), expected);
}

// ---- the design layer's pointer and keys ----

KeyEvent Press(DesignKey key, bool shift = false) { return {key, shift, {}}; }
// Pointer coordinates are in the form's client area, the same space as the labels' left and top.
PointerEvent At(PointerAction action, int x, int y) { return {action, x, y}; }

TEST(DesignLayer, ADragMovesTheLabelUnderThePointer) {
    DesignFolder f;
    DesignDocument document(f.script);
    DesignController layer(document);
    // (20, 10) lies inside Greeting, whose box runs from (16, 8) to (136, 28).
    layer.Pointer(At(PointerAction::Press, 20, 10));
    EXPECT_EQ(layer.Selected(), "Greeting");
    layer.Pointer(At(PointerAction::Move, 35, 20));
    // While dragging, the outline follows the pointer; the script is not touched yet.
    EXPECT_EQ(layer.View().outline, (qvlc::design::Rect{31, 18, 120, 20}));
    EXPECT_FALSE(document.Modified());
    // The release is (30, 20) from the press, which gives (46, 28). The status shows the name, the
    // file and the line where the object's block starts, its place and size, and the modified
    // mark.
    EXPECT_TRUE(layer.Pointer(At(PointerAction::Release, 50, 30)));
    EXPECT_EQ(layer.View().status, "Greeting  " + f.script + ":17  46, 28  120 x 20  (modified)");
    layer.Key(Press(DesignKey::Save));
    EXPECT_EQ(ReadTextFile(f.script),
              WithLine(WithLine(kScript, 19, "        property left=46;"), 20, "        property top=28;"));
}

TEST(DesignLayer, TheBottomRightHandleResizes) {
    DesignFolder f;
    DesignDocument document(f.script);
    DesignController layer(document);
    // A press and release at the same point selects Greeting without moving it, which brings up
    // its handles.
    layer.Pointer(At(PointerAction::Press, 20, 10));
    layer.Pointer(At(PointerAction::Release, 20, 10));
    const auto handles = layer.View().handles;
    ASSERT_EQ(handles.size(), 8u);
    // The handle's centre is Greeting's corner (16 + 120, 8 + 20); the 7 x 7 box starts 3 pixels
    // up and to the left of it.
    const auto& corner = handles[4].second;  // bottom-right, centred on (136, 28)
    EXPECT_EQ(corner, (qvlc::design::Rect{133, 25, 7, 7}));
    layer.Pointer(At(PointerAction::Press, 136, 28));
    // The release is (10, 5) from the press on the handle, which gives 130 x 25.
    EXPECT_TRUE(layer.Pointer(At(PointerAction::Release, 146, 33)));
    EXPECT_EQ(layer.Selected(), "Greeting");
    const auto place = document.Place("Greeting");
    EXPECT_EQ(place.width, 130);
    EXPECT_EQ(place.height, 25);
}

// Keyboard alone: Tab selects, arrows nudge (Shift: eight pixels), Ctrl+S saves.
TEST(DesignLayer, KeyboardSelectsNudgesAndSaves) {
    DesignFolder f;
    DesignDocument document(f.script);
    DesignController layer(document);
    EXPECT_EQ(layer.View().status, "Nothing selected: click an object or press Tab");
    // Tab follows the order of EditableObjects, Main then Greeting; Shift+Tab steps back to Main.
    layer.Key(Press(DesignKey::Tab));
    EXPECT_EQ(layer.Selected(), "Main");
    layer.Key(Press(DesignKey::Tab));
    EXPECT_EQ(layer.Selected(), "Greeting");
    layer.Key(Press(DesignKey::Tab, true));
    EXPECT_EQ(layer.Selected(), "Main");
    layer.Key(Press(DesignKey::Tab));
    // Right, Shift+Down and Left give (17, 8), then (17, 16), then (16, 16). Undo and Redo cancel
    // each other, so left ends at 16 and top at 16.
    layer.Key(Press(DesignKey::Right));
    layer.Key(Press(DesignKey::Down, true));
    layer.Key(Press(DesignKey::Left));
    layer.Key(Press(DesignKey::Undo));
    layer.Key(Press(DesignKey::Redo));
    layer.Key(Press(DesignKey::Save));
    EXPECT_FALSE(document.Modified());
    EXPECT_EQ(ReadTextFile(f.script),
              WithLine(WithLine(kScript, 19, "        property left=16;"), 20, "        property top=16;"));
}

TEST(DesignLayer, F2EditsACaptionInPlace) {
    DesignFolder f;
    DesignDocument document(f.script);
    DesignController layer(document);
    // A double click on Greeting opens its caption for editing, starting from the variable's
    // value.
    layer.Pointer(At(PointerAction::DoubleClick, 20, 10));
    ASSERT_EQ(layer.View().editing, std::optional<std::string>("Hello"));
    // Five backspaces empty "Hello". The text is inserted, then one backspace removes the final
    // "h".
    for (int i = 0; i < 5; ++i) layer.Key(Press(DesignKey::Backspace));
    layer.Key({DesignKey::Text, false, "Grüß dich"});
    layer.Key(Press(DesignKey::Backspace));
    EXPECT_TRUE(layer.Key(Press(DesignKey::Enter)));
    EXPECT_FALSE(layer.View().editing);
    layer.Key(Press(DesignKey::Save));
    EXPECT_EQ(ReadTextFile(f.script), WithLine(kScript, 4, "    greeting=\"Grüß dic\" as String;"));
}

TEST(DesignLayer, ARefusalIsShownInTheStatusStrip) {
    DesignFolder f;
    f.dir.Write("demo.qvs", WithLine(kScript, 18, "        property title=$system.datetime.date;"));
    DesignDocument document(f.script);
    DesignController layer(document);
    layer.Key(Press(DesignKey::Tab));
    layer.Key(Press(DesignKey::Tab));
    layer.Key(Press(DesignKey::F2));
    layer.Key({DesignKey::Text, false, "x"});
    // Enter returns false when the edit is refused, and the reason shows in the status strip.
    EXPECT_FALSE(layer.Key(Press(DesignKey::Enter)));
    EXPECT_EQ(layer.View().status, "the title comes from the reference \"$system.datetime.date\" (" + f.script +
                                       ":18); it cannot be changed here");
    EXPECT_FALSE(document.Modified());
}

TEST(DesignLayer, InsertAddsALabelAndSelectsIt) {
    DesignFolder f;
    DesignDocument document(f.script);
    DesignController layer(document);
    // Insert both adds the label and selects it.
    EXPECT_TRUE(layer.Key(Press(DesignKey::Insert)));
    EXPECT_EQ(layer.Selected(), "Label1");
    EXPECT_TRUE(layer.Key(Press(DesignKey::Right, true)));
    // The arrow with Shift moves 8 pixels, so left 8 means the new label starts at left 0.
    EXPECT_EQ(document.Place("Label1").left, 8);
}

}  // namespace
