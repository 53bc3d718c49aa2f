// The run: section scan, declarations, system variables and their failures.
#include <gtest/gtest.h>

#include "app/HostForm.h"
#include "core/Evaluate.h"
#include "core/Lint.h"
#include "core/Session.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/Locale.h"
#include "run/RunSteps.h"
#include "tests/TestSupport.h"

using namespace qvlc::core;

using testing_support::TestSession;

namespace {

// Each test calls StartTest and then sets the session's title, host form and script namespace,
// which the expectations below read back: $script.namespace gives "demo", and a title no line
// changes stays "QVLC".
class Run : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::StartTest();
        // The default LocaleSettings stay in force for the whole test and TearDown lifts the
        // override, so numbers and conversion messages are read under the same settings whatever
        // the machine's locale.
        qvlc::platform::OverrideLocale(qvlc::platform::LocaleSettings{});
        TestSession().settings.title = "QVLC";
        // The session owns the form through the unique_ptr; form_ only borrows it, so it stays
        // valid only while the session keeps this form.
        TestSession().hostForm = std::make_unique<qvlc::app::TForm1>(nullptr);
        form_ = TestSession().hostForm.get();
        TestSession().scriptNamespace = "demo";
    }
    void TearDown() override { qvlc::platform::ResetLocaleOverride(); }

    // A native code with one VAR section around the lines.
    static LineList VarSection(const std::vector<std::string>& lines) {
        // With n lines the result reads "script demo;", "BEGIN VAR", the n lines, "END VAR": BEGIN
        // VAR sits at index 1, END VAR at n + 2, and the list holds n + 3 lines, none with a
        // source file, so errors raised on them name no place.
        std::vector<std::string> code{"script demo;", "BEGIN VAR"};
        code.insert(code.end(), lines.begin(), lines.end());
        code.push_back("END VAR");
        return MakeLines(code);
    }

    // The texts that __SYSMSG__ lines have shown, in the order shown; the tests read the whole
    // list or its back().
    static std::vector<std::string>& Messages() { return testing_support::RecordedMessages(); }

    qvlc::platform::TForm* form_ = nullptr;
};

// Runs f and returns its error as "Kind: Message", the form of the expected strings below, or an
// empty string when f throws nothing; exceptions not derived from qvlc::platform::Exception pass
// through.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const qvlc::platform::Exception& e) {
        return e.Kind() + ": " + e.Message();
    }
    return {};
}

TEST_F(Run, DeclarationsAreCutByTheLastEqualsSignAndTheLastAs) {
    struct Case {
        std::string line;
        TUserVars record;
    };
    // Worked cuts: "a=b=c;" splits at the last '=' into name "a=b" and value "c"; "greeting=Hello
    // as String;" takes "String" as the type, and a line with no " as " part gets "Variant".
    // Spaces around '=' are kept ("count = 10;" gives "count " and " 10"), a $reference right
    // after '=' or after one space resolves to "demo", after two spaces it stays literal text, and
    // an unknown reference gives "".
    const std::vector<Case> cases = {
        {"greeting=Hello as String;", {"greeting", "Hello", "String"}},
        {"count = 10;", {"count ", " 10", "Variant"}},
        {"title=$script.namespace;", {"title", "demo", "Variant"}},
        {"flag as Boolean;", {"flag ", "", "Boolean"}},
        {"base = 5;", {"base ", "", " = 5"}},
        {"a=b=c;", {"a=b", "c", "Variant"}},
        {"town=Alaska;", {"town", "A", "a"}},
        {"up=$Script.NameSpace as String;", {"up", "demo", "String"}},
        {"one= $script.namespace;", {"one", "demo", "Variant"}},
        {"two=  $script.namespace;", {"two", "  $script.namespace", "Variant"}},
        {"none=$nothing.here;", {"none", "", "Variant"}},
        {"q=\"Quoted\";", {"q", "\"Quoted\"", "Variant"}},
        {"AS=1 AS Integer;", {"AS", "1 AS Integer", "Variant"}},
        {"plain", {"plain", "", "Variant"}},
        {"x=a;b;", {"x", "ab", "Variant"}},
    };
    std::vector<std::string> lines;
    for (const auto& c : cases) lines.push_back(c.line);
    // The bounds are the BEGIN VAR index (1) and the list's length (15 lines give 18), the same
    // pair the next test passes for two lines (1, 5).
    qvlc::run::DeclareVariables(TestSession(), VarSection(lines), 1, static_cast<long long>(lines.size()) + 3);
    // Records come one per line, in line order; asserting the count first keeps the indexed loop
    // below inside the table.
    ASSERT_EQ(TestSession().variables.Table().size(), cases.size());
    for (size_t k = 0; k < cases.size(); ++k) EXPECT_EQ(TestSession().variables.Table()[k], cases[k].record) << cases[k].line;
}

TEST_F(Run, DeclareVariableGivesTheRecordOfItsLine) {
    qvlc::run::DeclareVariables(TestSession(), VarSection({"a=1;", "b=2;"}), 1, 5);
    EXPECT_EQ(qvlc::run::DeclareVariable(TestSession(), "c=3 as Integer;"), (TUserVars{"c", "3", "Integer"}));
    // Declaring c on its own returns its record and leaves the section's first record, a, where it
    // was.
    EXPECT_EQ(TestSession().variables.Table()[0], (TUserVars{"a", "1", "Variant"}));
}

TEST_F(Run, SystemVariablesTakeEffectBeforeAnyDeclaration) {
    const auto code = VarSection({"before=$application.title;", "__APPLICATIONTITLE__='My script';",
                                  "__SYSMSG__='Welcome';", "after=$application.title;", "__HINTTIME__=5000;"});
    // System variable lines take effect before any declaration: "before" already reads the new
    // title although __APPLICATIONTITLE__ comes after it, and the system lines never enter the
    // table, which holds only before and after.
    testing_support::RunLines(code);
    // The run keeps the native code as given, system variable lines included.
    EXPECT_EQ(TestSession().nativeCode.lines, code);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Welcome"}));
    EXPECT_EQ(TestSession().settings.title, "My script");
    EXPECT_EQ(TestSession().settings.hintHidePause, 5000);
    EXPECT_EQ(TestSession().variables.Table(),
              (std::vector<TUserVars>{{"before", "My script", "Variant"}, {"after", "My script", "Variant"}}));
}

TEST_F(Run, ASectionOfSystemVariablesOnlyDeclaresNothing) {
    // The old table is replaced, not added to: a section of only system variables leaves it empty
    // while the message and the hint colour still take effect.
    TestSession().variables = qvlc::core::PublishedVariables({{"old", "1", "Variant"}});
    testing_support::RunLines(VarSection({"__SYSMSG__='once';", "__HINTCOLORINT__=255;"}));
    EXPECT_TRUE(TestSession().variables.Table().empty());
    EXPECT_TRUE(TestSession().variables.Table().empty());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"once"}));
    EXPECT_EQ(TestSession().settings.hintColor, 255);
}

TEST_F(Run, SystemVariableEffects) {
    const auto& app = TestSession().settings;
    struct Case {
        std::string line;
        std::function<bool()> holds;
    };
    // The rows run in order on one session and form, so each sees the state the previous row left:
    // the "-1" rows set Ctl3D back to false so that the next row proves its own value turns it on.
    // As the rows show, a value loses its last character (normally ';'), and text values then lose
    // their first and last ones, so "Demo;" gives "em", a $reference is not resolved, and
    // "__HINTTIME__=5000" without ';' reads as 500.
    const std::vector<Case> cases = {
        {"__HINTCOLORINT__=255;", [&] { return app.hintColor == 255; }},
        {"__HINTTIME__=5000;", [&] { return app.hintHidePause == 5000; }},
        {"__HINTTIME__=5000", [&] { return app.hintHidePause == 500; }},
        {"__FORMCOLOR__=255;", [&] { return form_->Color() == 255; }},
        {"__FORMCOLOR__=$FF0000;", [&] { return form_->Color() == 0xFF0000; }},
        {"__FORM3DSTYLE__=-1;", [&] { return !form_->Ctl3D(); }},
        {"__FORM3DSTYLE__=true;", [&] { return form_->Ctl3D(); }},
        {"__FORM3DSTYLE__=-0.5;", [&] { return !form_->Ctl3D(); }},
        {"__FORM3DSTYLE__=yes;", [&] { return form_->Ctl3D(); }},
        {"__FORM3DSTYLE__=-1;", [&] { return !form_->Ctl3D(); }},
        {"__FORM3DSTYLE__=accept;", [&] { return form_->Ctl3D(); }},
        {"__FORM3DSTYLE__=-1;", [&] { return !form_->Ctl3D(); }},
        {"__FORM3DSTYLE__=0;", [&] { return form_->Ctl3D(); }},
        {"__FORM3DSTYLE__=-1;", [&] { return !form_->Ctl3D(); }},
        {"__FORM3DSTYLE__=1;", [&] { return form_->Ctl3D(); }},
        {"__APPLICATIONTITLE__='My script';", [&] { return app.title == "My script"; }},
        {"__APPLICATIONTITLE__=Demo;", [&] { return app.title == "em"; }},
        {"__SYSMSG__=\"Hi\";", [&] { return Messages().back() == "Hi"; }},
        {"__SYSMSG__", [&] { return Messages().back().empty(); }},
        {"__SYSMSG__=$script.namespace;", [&] { return Messages().back() == "script.namespac"; }},  // no reference
    };
    for (const auto& c : cases) {
        // ApplySystemVariable answers true for every one of these recognised lines, even the one
        // with no '=' at all.
        EXPECT_TRUE(qvlc::run::ApplySystemVariable(TestSession(), c.line)) << c.line;
        EXPECT_TRUE(c.holds()) << c.line;
    }
}

TEST_F(Run, LinesThatOnlyResembleSystemVariablesAreDeclarations) {
    // Only an exact upper-case name directly followed by '=' counts: a space before '=', lower
    // case, or the name after '=' makes the line an ordinary one, and ApplySystemVariable returns
    // false with no effect.
    for (const std::string line : {"__HINTTIME__ = 5000;", "__sysmsg__='x';", "__SYSMSG__ ='x';", "greeting=Hello;",
                                   "", "=__SYSMSG__;"})
        EXPECT_FALSE(qvlc::run::ApplySystemVariable(TestSession(), line)) << line;
    EXPECT_TRUE(Messages().empty());
    // 2500 is the pause before any __HINTTIME__ applies, so none of the rejected lines changed it.
    EXPECT_EQ(TestSession().settings.hintHidePause, 2500);
    testing_support::RunLines(VarSection({"__HINTTIME__ = 5000;"}));
    // Run through a section, such a line is declared like any other, with the spaces on both sides
    // of '=' kept.
    EXPECT_EQ(TestSession().variables.Table(), (std::vector<TUserVars>{{"__HINTTIME__ ", " 5000", "Variant"}}));
}

TEST_F(Run, UnreadableSystemValuesRaiseTheConversionErrors) {
    // Values are not trimmed: "5000 " keeps its space and fails the integer conversion, and the
    // colour takes no names such as "red".
    EXPECT_EQ(ErrorOf([] { qvlc::run::ApplySystemVariable(TestSession(), "__FORMCOLOR__=red;"); }),
              "EConvertError: 'red' is not a valid integer value");
    EXPECT_EQ(ErrorOf([] { qvlc::run::ApplySystemVariable(TestSession(), "__HINTTIME__=5000 ;"); }),
              "EConvertError: '5000 ' is not a valid integer value");
    // The 3-D style value goes through a variant conversion to Double; text that conversion can't
    // read raises EVariantTypeCastError.
    EXPECT_EQ(ErrorOf([] { qvlc::run::ApplySystemVariable(TestSession(), "__FORM3DSTYLE__=false;"); }),
              "EVariantTypeCastError: Could not convert variant of type (String) into type (Double)");
}

TEST_F(Run, AFailingSystemVariableEndsTheRunAndNamesItsLine) {
    const uint32_t file = TestSession().sourceFiles.Register("/scripts/demo.qvs");
    // Each line carries the registered file's id and its own line number; the error reports that
    // path and the number of the failing line, 5, not its index in the list.
    LineList code{Line("script demo;", {file, 1}),           Line("BEGIN VAR", {file, 2}),
                     Line("__HINTTIME__=4000;", {file, 3}),     Line("x=1;", {file, 4}),
                     Line("__FORMCOLOR__=red;", {file, 5}),     Line("__HINTCOLORINT__=1;", {file, 6}),
                     Line("END VAR", {file, 7}),                Line("BEGIN ITEMS", {file, 8}),
                     Line("create label [Label1];", {file, 9}), Line("END ITEMS", {file, 10})};
    try {
        testing_support::RunLines(code);
        // Reached only if RunLines returns normally; FAIL then ends the test.
        FAIL() << "no error";
    } catch (const qvlc::platform::EConvertError& e) {
        EXPECT_EQ(e.Message(), "'red' is not a valid integer value");
        EXPECT_EQ(e.SourceFile(), "/scripts/demo.qvs");
        EXPECT_EQ(e.SourceLine(), 5);
    }
    // The run stops at the failing line: the system variable above it (4000) has taken effect, the
    // one below it (1) never ran, and since declarations come after all system variables, x was
    // never published.
    EXPECT_EQ(TestSession().settings.hintHidePause, 4000);
    EXPECT_NE(TestSession().settings.hintColor, 1);
    EXPECT_TRUE(TestSession().variables.Table().empty());
    EXPECT_TRUE(TestSession().variables.Table().empty());
}

TEST_F(Run, AFailingObjectLineNamesItsLine) {
    const uint32_t file = TestSession().sourceFiles.Register("/scripts/demo.qvs");
    const LineList code{Line("BEGIN ITEMS", {file, 3}), Line("new label [Fine];", {file, 4}),
                           Line("create label [1abc];", {file, 5}), Line("END ITEMS", {file, 6})};
    try {
        testing_support::RunLines(code);
        FAIL() << "no error";
    } catch (const qvlc::platform::Exception& e) {
        EXPECT_EQ(e.Kind(), "EComponentError");
        EXPECT_EQ(e.SourceFile(), "/scripts/demo.qvs");
        EXPECT_EQ(e.SourceLine(), 5);
    }
}

TEST_F(Run, ALineTheProgramMadeItselfNamesNoPlace) {
    try {
        // Lines from MakeLines have no source file, so the error carries no place at all.
        testing_support::RunLines(VarSection({"__FORMCOLOR__=red;"}));
        FAIL() << "no error";
    } catch (const qvlc::platform::Exception& e) {
        EXPECT_FALSE(e.HasSource());
    }
}

TEST_F(Run, TheLastOccurrenceOfEachMarkerWins) {
    // BEGIN VAR and END VAR are each taken at their last occurrence, so only the second section's
    // record is declared.
    testing_support::RunLines(
        MakeLines({"BEGIN VAR", "first=1;", "END VAR", "BEGIN VAR", "second=2;", "END VAR"}));
    EXPECT_EQ(TestSession().variables.Table(), (std::vector<TUserVars>{{"second", "2", "Variant"}}));

    // The last BEGIN VAR after the last END VAR: nothing is declared.
    testing_support::RunLines(MakeLines({"BEGIN VAR", "a=1;", "END VAR", "BEGIN VAR", "b=2;"}));
    EXPECT_TRUE(TestSession().variables.Table().empty());

    // A section without its BEGIN or END line is empty.
    testing_support::RunLines(MakeLines({"a=1;", "END VAR"}));
    EXPECT_TRUE(TestSession().variables.Table().empty());
    testing_support::RunLines(MakeLines({"BEGIN VAR", "a=1;"}));
    EXPECT_TRUE(TestSession().variables.Table().empty());
}

TEST_F(Run, NoVarSectionEmptiesThePublishedTable) {
    TestSession().variables = qvlc::core::PublishedVariables({{"old", "1", "Variant"}});
    // A run with no VAR section still publishes an empty table, dropping the old record.
    testing_support::RunLines(MakeLines({"script demo;", "BEGIN ITEMS", "END ITEMS"}));
    EXPECT_TRUE(TestSession().variables.Table().empty());
    EXPECT_TRUE(TestSession().variables.Table().empty());
}

TEST_F(Run, ADeclarationDoesNotSeeItsOwnSection) {
    // Declarations are evaluated against the table published before the section, so $x inside the
    // same section reads empty, with or without a space after '='.
    testing_support::RunLines(VarSection({"x=1;", "y=$x;", "z= $x;", "x=2;"}));
    EXPECT_EQ(TestSession().variables.Table()[1], (TUserVars{"y", "", "Variant"}));
    EXPECT_EQ(TestSession().variables.Table()[2], (TUserVars{"z", "", "Variant"}));
    EXPECT_EQ(ToText(EvaluateValue(TestSession(), "$x")), "2");  // later, the last record of the name wins
}

TEST_F(Run, LinesOutsideTheSectionsAreIgnored) {
    // Only VAR section lines are read as system variables; __SYSMSG__ outside the sections, in
    // CODE or in ITEMS shows nothing, and "something else;" inside ITEMS raises no error.
    testing_support::RunLines(MakeLines({"__SYSMSG__='outside';", "BEGIN USES", "END USES", "BEGIN FORM",
                                            "END FORM", "BEGIN CODE", "__SYSMSG__='code';", "END CODE",
                                            "BEGIN SHOWFORM END", "BEGIN ITEMS", "__SYSMSG__='items';",
                                            "something else;", "END ITEMS"}));
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
