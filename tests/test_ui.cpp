// Window objects on hand-written native code: the block walk, the property
// grammar, labels, the memo, the form, and the host menu's model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/HostForm.h"
#include "app/Driver.h"
#include "core/Evaluate.h"
#include "core/Lint.h"
#include "core/Session.h"
#include "libs/WindowsVersion.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "tests/TestSupport.h"
#include "ui/HostMenu.h"
#include "ui/ScriptObjects.h"

using testing_support::TestSession;

namespace {

using namespace qvlc::platform;
using testing_support::RecordedMessages;

// A host form made as start-up makes it, and helpers to run objects on native code.
class UiTest : public ::testing::Test {
protected:
    // StartTest runs before the form is made, so the window kept in form is the one made for this
    // test; every lookup below goes through that window with FindComponent.
    void SetUp() override {
        testing_support::StartTest();
        form = &qvlc::app::CreateHostForm(testing_support::TestSession(), testing_support::SourceDir() + "/res/icon.ico");
    }

    // Native code with an object section holding the given lines.
    void SetObjects(const std::vector<std::string>& objectLines) {
        // The object lines are wrapped between a "script t;" header and the BEGIN OBJECTS and END
        // OBJECTS markers. For example, SetObjects({"OBJL START", "OBJL END"}) gives five lines,
        // with the object lines at indexes 2 and 3.
        std::vector<std::string> code{"script t;", "BEGIN OBJECTS"};
        code.insert(code.end(), objectLines.begin(), objectLines.end());
        code.push_back("END OBJECTS");
        // This replaces the session's native code outright, so a second call keeps only the newest
        // lines; the loop at the memo test that makes objects before the form relies on that.
        TestSession().nativeCode = qvlc::core::MakeNativeCode(qvlc::core::MakeLines(code));
    }

    // Runs one object as the run does: hand over the object section, then make it.
    void Create(const std::string& kind, const std::string& name) {
        const auto& code = TestSession().nativeCode;
        // The slice starts at the second line, past the "script t;" header, so the form gets the
        // object section with its BEGIN and END markers.
        const auto formSection =
            qvlc::core::BlockView::Slice(code.lines, 1, static_cast<long long>(code.lines.size()));
        // The kind is compared lower-cased, so "Form" also makes the form. Other kind words go to
        // CreateScriptObject with the whole native code, which chooses the object itself; "button"
        // makes nothing there.
        if (LowerCase(kind) == "form") qvlc::ui::SetupScriptForm(TestSession(), *form, name, formSection);
        else qvlc::ui::CreateScriptObject(TestSession(), code, kind, name);
    }

    // dynamic_cast gives null when no component has that name or when it is not a label, and the
    // tests use that null to show an object was not made.
    TLabel* Label(const std::string& name) { return dynamic_cast<TLabel*>(form->FindComponent(name)); }
    // The memo is always looked up as "infomemo", whatever name its kind word was given with.
    TMemo* Memo() { return dynamic_cast<TMemo*>(form->FindComponent("infomemo")); }

    // SetupScriptForm reuses this same window rather than making a new one, so after a second form
    // object form->Name() reads the newest name.
    qvlc::app::TForm1* form = nullptr;
};

// ---- the worked example and the property grammar ----

TEST_F(UiTest, WorkedExampleLabelHello) {
    // Each property line gives SetLabelProperty the text from "title=" on. The last character is
    // dropped and the quotes are stripped, so 'Hello, World' reaches the caption as "hello,
    // world", lower-cased.
    SetObjects({"OBJHELLO START", "property title='Hello, World';", "property left=16;", "property top=8;",
                "property color.i=65535;", "property font.color.i=255;", "property showhint=yes;",
                "property hint=Greeting;", "property *hint=second line;", "OBJHELLO END"});
    // The form is made first, so the label gets it as parent; a label made earlier has no parent,
    // as the test of objects before the form shows.
    Create("form", "Main");
    Create("label", "Hello");
    TLabel* label = Label("Hello");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Parent(), form);
    EXPECT_EQ(label->Caption(), "hello, world");
    EXPECT_EQ(label->Left(), 16);
    EXPECT_EQ(label->Top(), 8);
    EXPECT_EQ(label->Color(), 65535);
    EXPECT_EQ(label->Font().color, 255);
    EXPECT_TRUE(label->ShowHint());
    // The "*" prefix appends a carriage return and then the value: "greeting" + "\r" + "second
    // line".
    EXPECT_EQ(label->Hint(), "greeting\rsecond line");
}

struct CaptionCase {
    // "property " is nine characters long, so the text starts where the property name begins.
    const char* propertyText;  // from the tenth character of the property line
    const char* caption;       // the label "Hello" afterwards
};
// With this, gtest names a failing parameter by its property text and not by its bytes.
void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.propertyText; }

class UiLabelCaption : public UiTest, public ::testing::WithParamInterface<CaptionCase> {};

// No object lines are set here, so the cases that change nothing show the caption "Hello" that the
// label takes from its name.
TEST_P(UiLabelCaption, PropertyTextGivesCaption) {
    Create("form", "Main");
    Create("label", "Hello");
    qvlc::ui::SetLabelProperty(TestSession(), *Label("Hello"), GetParam().propertyText);
    EXPECT_EQ(Label("Hello")->Caption(), GetParam().caption);
}

// Worked cases: "title=abc" loses its last character and reads "ab"; "+title=!;" appends to
// "Hello"; each leading "*" adds one "\r" before the value.
INSTANTIATE_TEST_SUITE_P(Grammar, UiLabelCaption, ::testing::Values(
    CaptionCase{"title=abc", "ab"},            // the last character goes whatever it is
    CaptionCase{"Title=x;", "x"},              // the name is lower-cased
    CaptionCase{" title=x;", "Hello"},         // nothing is trimmed: " title" is no property
    CaptionCase{"title =x;", "Hello"},
    CaptionCase{"title=a=b;", "a=b"},          // split at the first "="
    CaptionCase{"title=Hello World;", "hello world"},
    CaptionCase{"title=\"Ab\";", "ab"},
    CaptionCase{"title=\"Hello;", "hell"},     // quotes: first and last character dropped
    CaptionCase{"+title=!;", "Hello!"},
    CaptionCase{"*title=b;", "Hello\rb"},
    CaptionCase{"**title=b;", "Hello\r\rb"},
    CaptionCase{"title=;", ""},                // an empty value is the empty text
    CaptionCase{"title;", ""},                 // no "=": all name, empty value
    CaptionCase{"colour=x;", "Hello"}));

TEST_F(UiTest, PrefixesBuildLinesOfACaption) {
    // The three lines give "a", then "\rb", then "\r\rc", so the caption is "a\rb\r\rc".
    SetObjects({"OBJL START", "property title=A;", "property *title=B;", "property **title=C;", "OBJL END"});
    Create("form", "Main");
    Create("label", "L");
    EXPECT_EQ(Label("L")->Caption(), "a\rb\r\rc");
}

TEST_F(UiTest, LabelWithoutTitleShowsItsName) {
    // With no block the caption is the declared name, letter case kept, and the label sizes
    // itself.
    Create("form", "Main");
    Create("label", "Greeting");
    EXPECT_EQ(Label("Greeting")->Caption(), "Greeting");
    EXPECT_TRUE(Label("Greeting")->AutoSize());
}

struct ErrorCase {
    const char* propertyText;
    const char* message;
};
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.propertyText; }

class UiLabelError : public UiTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(UiLabelError, ConversionFailsWithItsMessage) {
    // The caught type is the base Exception, so only the message text is checked here, not which
    // subclass was thrown.
    Create("form", "Main");
    Create("label", "Hello");
    try {
        qvlc::ui::SetLabelProperty(TestSession(), *Label("Hello"), GetParam().propertyText);
        FAIL() << "no error for " << GetParam().propertyText;
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), GetParam().message);
    }
}

// Whole-number properties fail through integer conversion even on an empty value, or when there is
// no "=". "false" is not accepted for visible, and an unknown word is not accepted for
// parentcolor.
INSTANTIATE_TEST_SUITE_P(Conversions, UiLabelError, ::testing::Values(
    ErrorCase{"top=abc;", "'abc' is not a valid integer value"},
    ErrorCase{"top=;", "'' is not a valid integer value"},
    ErrorCase{"left;", "'' is not a valid integer value"},
    ErrorCase{"visible=false;", "Could not convert variant of type (String) into type (Double)"},
    ErrorCase{"showhint=;", "Could not convert variant of type (String) into type (Double)"},
    ErrorCase{"parentcolor=maybe;", "Could not convert variant of type (String) into type (Boolean)"}));

// Traced: -1 and -0.5 hide the label, while 0 and 12 show it; visible is true for any number of
// zero or more.
TEST_F(UiTest, TruthValuesOfVisible) {
    Create("form", "Main");
    Create("label", "Hello");
    TLabel& label = *Label("Hello");
    qvlc::ui::SetLabelProperty(TestSession(), label, "visible=-1;");
    EXPECT_FALSE(label.Visible());
    qvlc::ui::SetLabelProperty(TestSession(), label, "visible=0;");  // "0" counts as true
    EXPECT_TRUE(label.Visible());
    qvlc::ui::SetLabelProperty(TestSession(), label, "visible=-0.5;");
    EXPECT_FALSE(label.Visible());
    qvlc::ui::SetLabelProperty(TestSession(), label, "visible=12;");  // a number of zero or more
    EXPECT_TRUE(label.Visible());
}

TEST_F(UiTest, LabelFollowsWindowColourFontAndHintsUntilItSetsItsOwn) {
    // OBJA sets nothing, so label A takes the form's colour 255, its hints and its font. OBJB sets
    // its own colour, hint and font, which cuts those links until "parentcolor=1" takes the form's
    // colour 255 again.
    SetObjects({"OBJMAIN START", "property color.i=255;", "property showhint=yes;", "OBJMAIN END",
                "OBJA START", "OBJA END", "OBJB START", "property color.i=65535;", "property showhint=-1;",
                "property font.name=Courier;", "OBJB END"});
    Create("form", "Main");
    Create("label", "A");
    Create("label", "B");
    EXPECT_EQ(Label("A")->Color(), 255);
    EXPECT_TRUE(Label("A")->ShowHint());
    EXPECT_TRUE(Label("A")->ParentFont());
    EXPECT_EQ(Label("B")->Color(), 65535);
    EXPECT_FALSE(Label("B")->ShowHint());
    EXPECT_FALSE(Label("B")->ParentFont());
    EXPECT_EQ(Label("B")->Font().name, "courier");  // label values are lower-cased
    qvlc::ui::SetLabelProperty(TestSession(), *Label("B"), "parentcolor=1;");
    EXPECT_EQ(Label("B")->Color(), 255);
}

// ---- the block walk, on the indexed object lines and on a plain list ----

struct WalkCase {
    // Names the case in failure output and through PrintTo.
    const char* what;
    // The lines go both into the native object section and into a plain list.
    std::vector<std::string> objectLines;
    const char* caption;  // of the label "L"
};
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.what; }

class UiBlockWalk : public UiTest, public ::testing::WithParamInterface<WalkCase> {};

// The same lines are walked twice, once from the native code and once from a plain list, and both
// walks must give the same caption.
TEST_P(UiBlockWalk, FirstEndMarkerEndsTheWalk) {
    SetObjects(GetParam().objectLines);
    Create("form", "Main");
    Create("label", "L");
    EXPECT_EQ(Label("L")->Caption(), GetParam().caption) << GetParam().what << " (indexed)";

    // The same walk over a list that is not the collected one.
    TLabel probe(nullptr);
    // The block markers are "OBJ" plus the name upper-cased, so the probe named "L" reads "OBJL
    // START" and "OBJL END" but not "OBJLL". It has no parent and is not the test form's.
    probe.SetName("L");
    const qvlc::core::LineList plain = qvlc::core::MakeLines(GetParam().objectLines);
    qvlc::ui::ApplyLabelBlock(TestSession(), probe, qvlc::core::BlockView(plain));
    EXPECT_EQ(probe.Caption(), GetParam().caption) << GetParam().what << " (plain list)";
}

// The walk starts at the first START and stops at the first END, even one that comes before any
// START ("end before start" keeps "L"). A repeated START does not restart it, and with no END it
// runs to the end of the list. Only the lower-case word "property" is applied.
INSTANTIATE_TEST_SUITE_P(Markers, UiBlockWalk, ::testing::Values(
    WalkCase{"lines outside", {"property title=before;", "OBJL START", "property title=in;", "OBJL END",
                               "property title=after;"}, "in"},
    WalkCase{"second block ignored", {"OBJL START", "property title=one;", "OBJL END", "OBJL START",
                                      "property title=two;", "OBJL END"}, "one"},
    WalkCase{"end before start", {"OBJL END", "OBJL START", "property title=x;", "OBJL END"}, "L"},
    WalkCase{"repeated start", {"OBJL START", "property title=a;", "OBJL START", "property +title=b;",
                                "OBJL END"}, "ab"},
    WalkCase{"no end marker", {"OBJL START", "property title=open;"}, "open"},
    WalkCase{"other names", {"OBJLL START", "property title=no;", "OBJLL END"}, "L"},
    WalkCase{"case of kinds", {"OBJL START", "PROPERTY title=x;", "Property title=y;", "event x;",
                               "OBJL END"}, "L"}));

// "TLabel" and "LABEL" both make labels. "button" makes nothing and shows no message. "SysMemo"
// makes a memo named "infomemo", not "Log".
TEST_F(UiTest, KindWordsChooseTheObject) {
    SetObjects({});
    Create("form", "Main");
    Create("TLabel", "A");
    Create("LABEL", "B");
    Create("button", "C");
    Create("SysMemo", "Log");
    EXPECT_NE(Label("A"), nullptr);
    EXPECT_NE(Label("B"), nullptr);
    EXPECT_EQ(form->FindComponent("C"), nullptr);
    EXPECT_EQ(form->FindComponent("Log"), nullptr);
    ASSERT_NE(Memo(), nullptr);
    EXPECT_TRUE(RecordedMessages().empty());
}

// Names are compared without letter case, so "a" clashes with "A". A name that starts with a digit
// is refused, and its message wraps the name in doubled quotes.
TEST_F(UiTest, NamingRuleRefusesBadAndDuplicateNames) {
    Create("form", "Main");
    Create("label", "A");
    EXPECT_THROW(
        {
            try {
                Create("label", "a");
            } catch (const EComponentError& e) {
                EXPECT_EQ(e.Message(), "A component named a already exists");
                throw;
            }
        },
        EComponentError);
    try {
        Create("label", "1abc");
        FAIL();
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "''1abc'' is not a valid component name");
    }
}

// A label made before any form goes to the session's unparented list with a null parent. It still
// gets its block but cannot be found on the window made later.
TEST_F(UiTest, ObjectsBeforeTheFormHaveNoWindow) {
    SetObjects({"OBJEARLY START", "property title=x;", "OBJEARLY END"});
    Create("label", "Early");
    Create("form", "Main");
    Create("label", "Late");
    const auto& unparented = TestSession().objects.unparented;
    ASSERT_EQ(unparented.size(), 1u);
    EXPECT_EQ(unparented[0]->Name(), "Early");
    EXPECT_EQ(unparented[0]->Parent(), nullptr);
    EXPECT_EQ(dynamic_cast<TLabel*>(unparented[0])->Caption(), "x");  // it still gets its block
    EXPECT_EQ(form->FindComponent("Early"), nullptr);
    EXPECT_NE(Label("Late"), nullptr);
}

// ---- the memo ----

TEST_F(UiTest, MemoFillsTheWindowBehindTheIconPanel) {
    // An empty object section, so the memo shows only its defaults.
    SetObjects({});
    Create("form", "Main");
    Create("sysmemo", "infomemo");
    TMemo* memo = Memo();
    ASSERT_NE(memo, nullptr);
    // A new memo holds one line, its own name.
    EXPECT_EQ(memo->Lines(), std::vector<std::string>{"infomemo"});
    EXPECT_EQ(memo->Align(), TAlign::alClient);
    // The memo is first among the window's controls, behind the icon panel that start-up placed.
    EXPECT_EQ(form->Controls().front(), memo);
    EXPECT_EQ(memo->Width(), 480);
    EXPECT_EQ(memo->Height(), 249);
    EXPECT_TRUE(memo->WordWrap());
    // Only one memo may exist, because every memo takes the name "infomemo".
    EXPECT_THROW(Create("sysmemo", "Other"), EComponentError);
}

TEST_F(UiTest, MemoClearThenNativeCodeHoldsExactlyTheNativeCode) {
    // "clear;" removes the starting "infomemo" line, so the loaded native code is all the memo
    // holds.
    SetObjects({"OBJINFOMEMO START", "clear;", "load __NATIVECODE__;", "OBJINFOMEMO END"});
    Create("form", "Main");
    Create("sysmemo", "infomemo");
    EXPECT_EQ(Memo()->Lines(), qvlc::core::LineTexts(TestSession().nativeCode.lines));
}

TEST_F(UiTest, MemoLoadAppendsAfterWhatItHolds) {
    // Without "clear;", each load appends after the starting name line. The keyword matches
    // without letter case, so __nativecode__ loads the native code a second time, and
    // __LINKEDCODE__ adds the session's linked code.
    SetObjects({"OBJINFOMEMO START", "load __NATIVECODE__;", "load __nativecode__;", "load __LINKEDCODE__;",
                "OBJINFOMEMO END"});
    TestSession().linkedCode = qvlc::core::MakeLines({"linked 1", "linked 2"});
    Create("form", "Main");
    Create("sysmemo", "infomemo");
    std::vector<std::string> expected{"infomemo"};
    for (const auto& l : TestSession().nativeCode.lines) expected.push_back(l.text.str());
    expected.push_back("linked 1");
    expected.push_back("linked 2");
    EXPECT_EQ(Memo()->Lines(), expected);
}

TEST_F(UiTest, MemoFileReplacesTheText) {
    testing_support::TempDir dir;
    // "\r\n", "\r" and "\n" each end a line, and the final "\n" gives no empty fifth line.
    const std::string path = dir.Write("notes.txt", "one\r\ntwo\rthree\nfour\n");
    SetObjects({"OBJINFOMEMO START", "file " + path + ";", "OBJINFOMEMO END"});
    Create("form", "Main");
    Create("sysmemo", "infomemo");
    EXPECT_EQ(Memo()->Lines(), (std::vector<std::string>{"one", "two", "three", "four"}));
}

TEST_F(UiTest, MemoFileThatCannotBeOpened) {
    SetObjects({"OBJINFOMEMO START", "file /no/such/notes.txt;", "OBJINFOMEMO END"});
    Create("form", "Main");
    try {
        Create("sysmemo", "infomemo");
        FAIL();
    } catch (const EFOpenError& e) {
        // The full path as the system writes it ("Z:\\no\\such\\notes.txt" under Wine).
        const std::string full = qvlc::platform::ExpandFileName("/no/such/notes.txt");
        // rfind with position 0 checks only that the message starts with the quoted full path.
        EXPECT_EQ(e.Message().rfind("Cannot open file \"" + full + "\". ", 0), 0u) << e.Message();
    }
}

TEST_F(UiTest, MemoBeforeTheFormNeedsAWindowForItsLines) {
    // For each command the objects are reset, so the memo from the first turn does not collide
    // with the second.
    for (const char* command : {"clear;", "load __NATIVECODE__;"}) {
        TestSession().objects = qvlc::core::WindowObjects();
        SetObjects({"OBJINFOMEMO START", "property hint=x;", command, "OBJINFOMEMO END"});
        try {
            Create("sysmemo", "infomemo");
            FAIL() << command;
        } catch (const EInvalidOperation& e) {
            EXPECT_EQ(e.Message(), "Control 'infomemo' has no parent window");
        }
        ASSERT_EQ(TestSession().objects.unparented.size(), 1u);
        // Properties before the failing command were already applied, and the memo stays in the
        // unparented list after the throw.
        EXPECT_EQ(TestSession().objects.unparented[0]->Hint(), "x");
    }
}

TEST_F(UiTest, MemoValuesKeepTheirLetterCase) {
    // Published variables for the "$name" references below; "quoted" holds a value wrapped in
    // double quotes.
    TestSession().variables = qvlc::core::PublishedVariables({{"greeting", "Hi There", "String"}, {"quoted", "\"abc\"", "String"}});
    Create("form", "Main");
    Create("sysmemo", "infomemo");
    TMemo& memo = *Memo();
    const struct {
        const char* text;
        const char* hint;
    } cases[] = {
        {"hint=\"Ab\";", "Ab"},        {"hint='Ab';", "'Ab'"},         {"hint=$greeting;", "Hi There"},
        {"hint=$GREETING;", "Hi There"}, {"hint=$quoted;", "abc"},     {"hint=$nobody;", ""},
        {"hint=$script.namespace;", ""}, {"hint=@Plain Text;", "@Plain Text"}, {"+hint=!;", "@Plain Text!"},
    };
    for (const auto& c : cases) {
        qvlc::ui::SetMemoProperty(TestSession(), memo, c.text);
        EXPECT_EQ(memo.Hint(), c.hint) << c.text;
    }
    // "TRUE" converts for parentcolor, while "Yes" for visible throws; title and autosize leave
    // the memo's lines alone.
    qvlc::ui::SetMemoProperty(TestSession(), memo, "parentcolor=TRUE;");
    EXPECT_TRUE(memo.ParentColor());
    qvlc::ui::SetMemoProperty(TestSession(), memo, "title=Log;");
    qvlc::ui::SetMemoProperty(TestSession(), memo, "autosize=yes;");
    EXPECT_EQ(memo.Lines(), std::vector<std::string>{"infomemo"});
    EXPECT_THROW(qvlc::ui::SetMemoProperty(TestSession(), memo, "visible=Yes;"), Exception);
}

// ---- the form ----

TEST_F(UiTest, FormExampleMain) {
    // "event onclick;" shows the recorded message "This future is under development", and
    // center=yes places the window at the desktop centre.
    SetObjects({"OBJMAIN START", "property title=Demo;", "property type=dialog;", "property width=300;",
                "property center=yes;", "event onclick;", "OBJMAIN END"});
    Create("form", "Main");
    EXPECT_EQ(form->Name(), "Main");
    EXPECT_EQ(form->Caption(), "demo");
    EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsDialog);
    EXPECT_EQ(form->Width(), 300);
    EXPECT_EQ(form->Position(), TPosition::poDesktopCenter);
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"This future is under development"});
    // The session keeps this window as the form window for later objects.
    EXPECT_EQ(TestSession().objects.formWindow, form);
}

TEST_F(UiTest, FormWithoutBlockShowsItsDeclaredName) {
    SetObjects({});
    Create("form", "myWindow");
    // With no block, the caption is the declared name with its letter case, and the client width
    // stays 480.
    EXPECT_EQ(form->Caption(), "myWindow");
    EXPECT_EQ(form->ClientWidth(), 480);
}

TEST_F(UiTest, FormBorderStyleNames) {
    const struct {
        const char* value;
        TFormBorderStyle style;
    } cases[] = {
        {"fsnone", TFormBorderStyle::bsNone},           {"none", TFormBorderStyle::bsNone},
        {"Dialog", TFormBorderStyle::bsDialog},         {"fsdialog", TFormBorderStyle::bsDialog},
        {"fstoolwin", TFormBorderStyle::bsToolWindow},  {"toolwindow", TFormBorderStyle::bsToolWindow},
        {"fstoolwindow", TFormBorderStyle::bsSizeable}, {"fssizetoolwin", TFormBorderStyle::bsSizeToolWin},
        {"sizetoolwin", TFormBorderStyle::bsSizeToolWin}, {"SINGLE", TFormBorderStyle::bsSingle},
        {"fssingle", TFormBorderStyle::bsSingle},       {"frame", TFormBorderStyle::bsSizeable},
        {"", TFormBorderStyle::bsSizeable},
    };
    Create("form", "Main");
    for (const auto& c : cases) {
        // Each case first resets the style to single, so a value that gives bsSizeable is seen as
        // a change. The "fs" prefix is optional, but "fstoolwindow" gives bsSizeable, as do
        // "frame" and "".
        qvlc::ui::SetFormProperty(TestSession(), "type=single;");
        qvlc::ui::SetFormProperty(TestSession(), std::string("type=") + c.value + ";");
        EXPECT_EQ(form->BorderStyle(), c.style) << c.value;
    }
}

TEST_F(UiTest, FormPropertyEffects) {
    Create("form", "Main");
    const auto apply = [](const char* text) { qvlc::ui::SetFormProperty(TestSession(), text); };
    apply("title=x;");
    apply("+title=!;");
    // On the form the "*" prefix changes nothing for title, so the caption stays "x!", while for
    // hint it adds a "\r": "a\rbc".
    apply("*title=no;");
    EXPECT_EQ(form->Caption(), "x!");
    apply("hint=a;");
    apply("*hint=b;");
    apply("+hint=c;");
    EXPECT_EQ(form->Hint(), "a\rbc");
    // Traced: 255 turns blending off and 254 turns it on. -1 leaves the value at 255, and 0 is
    // kept as 0.
    apply("alpha=255;");
    EXPECT_FALSE(form->AlphaBlend());
    apply("alpha=254;");
    EXPECT_TRUE(form->AlphaBlend());
    EXPECT_EQ(form->AlphaBlendValue(), 254);
    apply("alpha=-1;");
    EXPECT_EQ(form->AlphaBlendValue(), 255);
    apply("alpha=0;");
    EXPECT_EQ(form->AlphaBlendValue(), 0);
    // -1 keeps the designed position, and "no" is refused here although "yes" centres.
    apply("center=-1;");
    EXPECT_EQ(form->Position(), TPosition::poDesigned);
    EXPECT_THROW(apply("center=no;"), Exception);
    apply("transparent=yes;");
    apply("transparentcolor=0xff;");
    EXPECT_TRUE(form->TransparentColor());
    EXPECT_EQ(form->TransparentColorValue(), 255);
    apply("font.size=12;");
    apply("font.name=Arial;");
    apply("font.color.i=x00ff00;");
    EXPECT_EQ(form->Font(), (TFont{"arial", 12, 0x00ff00}));
    apply("color.i=16711680;");
    EXPECT_EQ(form->Color(), 16711680);
    apply("colour.i=255;");
    apply("visible=-1;");
    EXPECT_TRUE(form->Visible());
    // -1 turns autoscroll off, and "yes" turns autosize on.
    apply("autoscroll=-1;");
    apply("autosize=yes;");
    EXPECT_FALSE(form->AutoScroll());
    EXPECT_TRUE(form->AutoSize());
    apply("left=10;");
    apply("top=20;");
    apply("height=100;");
    EXPECT_EQ(form->Left(), 10);
    EXPECT_EQ(form->Top(), 20);
    EXPECT_EQ(form->Height(), 100);
    // A bad number on the form throws EConvertError with the integer message.
    try {
        apply("top=abc;");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
    }
}

TEST_F(UiTest, FormTitleThroughAReferenceKeepsItsCase) {
    TestSession().variables = qvlc::core::PublishedVariables({{"greeting", "My Window", "String"}});
    // A "$greeting" reference keeps the variable's letter case, where a written title is
    // lower-cased.
    SetObjects({"OBJMAIN START", "property title=$greeting;", "OBJMAIN END"});
    Create("form", "Main");
    EXPECT_EQ(form->Caption(), "My Window");
}

TEST_F(UiTest, FormSectionAbsentGivesNoBlock) {
    SetObjects({"OBJMAIN START", "property title=x;", "OBJMAIN END"});
    // An empty block view gives no block, so the OBJMAIN lines in the native code are not used and
    // the caption stays "Main".
    qvlc::ui::SetupScriptForm(TestSession(), *form, "Main", qvlc::core::BlockView());
    EXPECT_EQ(form->Caption(), "Main");
}

// ---- the host menu's model ----

std::vector<std::string> Captions(const std::vector<TMenuItem*>& items) {
    // Collects the captions in menu order.
    std::vector<std::string> out;
    for (const auto* item : items) out.push_back(item->Caption());
    return out;
}

TEST_F(UiTest, HostMenuPanelAndEntries) {
    // The block's colour 255 reaches the panel as well as the window.
    SetObjects({"OBJMAIN START", "property color.i=255;", "OBJMAIN END"});
    Create("form", "Main");
    TPanel* panel = TestSession().objects.menuPanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Parent(), form);
    // The panel sits 40 pixels in from the right and bottom of the client area: 480 - 40 = 440 and
    // 249 - 40 = 209.
    EXPECT_EQ(panel->Left(), 440);
    EXPECT_EQ(panel->Top(), 209);
    EXPECT_EQ(panel->Width(), 40);
    EXPECT_EQ(panel->Color(), 255);
    EXPECT_EQ(panel->BorderStyle(), TBorderStyle::bsNone);
    EXPECT_EQ(panel->BevelOuter(), TBevelCut::bvNone);
    EXPECT_FALSE(panel->Ctl3D());
    ASSERT_EQ(panel->Controls().size(), 1u);
    const auto* image = dynamic_cast<const TImage*>(panel->Controls()[0]);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Left(), 4);
    EXPECT_EQ(image->Top(), 4);
    EXPECT_EQ(image->Width(), 32);
    EXPECT_TRUE(image->Stretch());
    // The image shows the same icon data the session settings hold, inset 4 pixels and stretched
    // to 32.
    EXPECT_EQ(image->Picture().Data(), TestSession().settings.icon.Data());

    const TPopupMenu* menu = TestSession().objects.hostMenu;
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Captions(menu->Items()),
              (std::vector<std::string>{"Update form", "Stop script", "Script Code", "About Quorvel"}));
    EXPECT_EQ(Captions(menu->Items()[2]->Items()),
              (std::vector<std::string>{"Show procceded code", "Show native code"}));
}

TEST_F(UiTest, HostMenuHandlers) {
    SetObjects({"OBJMAIN START", "property color.i=255;", "OBJMAIN END"});
    // Linked code whose lines the "Script Code" submenu shows.
    TestSession().linkedCode = qvlc::core::MakeLines({"script t;", "$ITEMS {"});
    Create("form", "Main");
    TPanel& panel = *TestSession().objects.menuPanel;

    form->SetClientWidth(600);
    form->SetClientHeight(300);
    // A resize keeps the 40-pixel offset: 600 - 40 = 560 and 300 - 40 = 260.
    EXPECT_EQ(panel.Left(), 560);
    EXPECT_EQ(panel.Top(), 260);

    // Entering turns the panel yellow with a single border; leaving brings back the window's
    // colour 255 and no border.
    qvlc::ui::MenuPanelEnter(TestSession());
    EXPECT_EQ(panel.Color(), clYellow);
    EXPECT_EQ(panel.BorderStyle(), TBorderStyle::bsSingle);
    qvlc::ui::MenuPanelLeave(TestSession());  // no pointer over the panel
    EXPECT_EQ(panel.Color(), 255);
    EXPECT_EQ(panel.BorderStyle(), TBorderStyle::bsNone);

    const TPopupMenu& menu = *TestSession().objects.hostMenu;
    menu.Items()[0]->Click();  // "Update form" does nothing
    // The two "Script Code" entries show the linked code and then the native code, each as one
    // message of lines joined by "\r".
    menu.Items()[2]->Items()[0]->Click();
    menu.Items()[2]->Items()[1]->Click();
    std::string native;
    // Joins with "\r" between lines and none before the first, matching how the message is built.
    for (const auto& l : TestSession().nativeCode.lines) native += (native.empty() ? "" : "\r") + l.text;
    EXPECT_EQ(RecordedMessages(), (std::vector<std::string>{"script t;\r$ITEMS {", native}));
    EXPECT_FALSE(form->Closed());
    // "Stop script" closes the form.
    menu.Items()[1]->Click();
    EXPECT_TRUE(form->Closed());
}

TEST_F(UiTest, AboutTextPiecesInOrder) {
    Create("form", "Main");
    TestSession().objects.hostMenu->Items()[3]->Click();
    ASSERT_EQ(RecordedMessages().size(), 1u);
    // A 52-dash rule separates the parts of the About text.
    const std::string rule(52, '-');
    // The platform's name and details come from the same functions the About text uses, so the
    // expected text follows the machine the test runs on.
    const std::string expected =
        "This is sample of Quorvel program.\rProject is in beta state. Please dont real use!\r" + rule +
        "\rUsing Quorvel Language version 1.2 or beta of this version\rWork platform " +
        qvlc::libs::WindowsVersionName() + " \rPlatform details: " + qvlc::libs::WindowsVersionText() + "\r" +
        rule + "\rCompiler written by the QVLC authors\r"
        "Copyright (C) the QVLC authors. Free to use, copy and change; no warranty.\r" +
        rule + "\rFound an error? Please report it to the QVLC authors.";
    EXPECT_EQ(RecordedMessages()[0], expected);
}

TEST_F(UiTest, SecondFormObjectBuildsANewestPanel) {
    SetObjects({"OBJA START", "property color.i=255;", "OBJA END", "OBJB START", "property color.i=65535;",
                "property width=400;", "OBJB END"});
    // Each form object builds a new menu panel, and the session keeps the newest one.
    Create("form", "A");
    TPanel* first = TestSession().objects.menuPanel;
    Create("form", "B");
    TPanel* second = TestSession().objects.menuPanel;
    EXPECT_NE(first, second);
    EXPECT_EQ(form->Name(), "B");
    EXPECT_EQ(second->Color(), 65535);
    // The first panel still moved when the second block set the width, and stayed 40 pixels in
    // from the right edge.
    EXPECT_EQ(first->Left(), form->ClientWidth() - 40);  // moved by the resize of the second block
    // After this resize only the newest panel moves: 500 - 40 = 460.
    form->SetClientWidth(500);
    EXPECT_EQ(second->Left(), 460);
    EXPECT_NE(first->Left(), 460);
}

}  // namespace
