// Values: the Variant kinds and conversions, value texts, references and variable lookup.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "core/Evaluate.h"
#include "core/Lint.h"
#include "core/Session.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/Locale.h"
#include "tests/TestSupport.h"

using namespace qvlc::core;

using testing_support::TestSession;

namespace {

// Fixture for every test here. Each test starts with testing_support::StartTest and a
// LocaleSettings override, so float texts and number parsing never follow the machine's locale.
class Values : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::StartTest();
        qvlc::platform::OverrideLocale(qvlc::platform::LocaleSettings{});  // a full stop as decimal separator
    }
    // Drops the override so a test that installs CommaLocale does not leak it into the next test.
    void TearDown() override { qvlc::platform::ResetLocaleOverride(); }

    // Default settings with only the decimal separator changed to a comma. Tests install it
    // through OverrideLocale and rely on TearDown to undo it.
    static qvlc::platform::LocaleSettings CommaLocale() {
        qvlc::platform::LocaleSettings settings;
        settings.decimalSeparator = ',';
        return settings;
    }
};

// Runs f and returns the kind and message of the platform error it raises ("" when none).
template <class F>
std::string ErrorOf(F&& f) {
    // Only qvlc::platform::Exception is caught; any other exception escapes and fails the test.
    // Comparing against the full "Kind: Message" text checks both the error class and its exact
    // wording.
    try {
        f();
    } catch (const qvlc::platform::Exception& e) {
        return e.Kind() + ": " + e.Message();
    }
    return {};
}

// Shorthand for ToText so the case tables below stay compact.
std::string Text(const Variant& v) { return ToText(v); }

// ---- Variant ----

TEST_F(Values, TypeNamesAreTheToolkitNames) {
    EXPECT_EQ(Variant().TypeName(), "Empty");
    EXPECT_EQ(Variant::FromString("x").TypeName(), "String");
    EXPECT_EQ(Variant::FromInteger(1).TypeName(), "Integer");
    EXPECT_EQ(Variant::FromWord(1).TypeName(), "Word");
    EXPECT_EQ(Variant::FromLongWord(1).TypeName(), "LongWord");
    EXPECT_EQ(Variant::FromDouble(1).TypeName(), "Double");
}

// Strings come back unchanged, blanks included. The Integer minimum is written as -2147483647 - 1
// because the literal 2147483648 does not fit an int before negation.
TEST_F(Values, TextFormOfTheNonFloatKinds) {
    EXPECT_EQ(Text(Variant()), "");
    EXPECT_EQ(Text(Variant::FromString(" a b ")), " a b ");
    EXPECT_EQ(Text(Variant::FromInteger(-2147483647 - 1)), "-2147483648");
    EXPECT_EQ(Text(Variant::FromInteger(42)), "42");
    EXPECT_EQ(Text(Variant::FromWord(65535)), "65535");
    EXPECT_EQ(Text(Variant::FromLongWord(4294967295u)), "4294967295");
}

TEST_F(Values, GeneralFloatForm) {
    const double inf = std::numeric_limits<double>::infinity();
    // Fixed notation is used for decimal exponents -4 through 14: 0.0001 stays fixed while 0.00001
    // becomes 1E-5, and 1e14 stays fixed while 1e15 becomes 1E15. Exponents carry no plus sign or
    // leading zeros, and trailing zeros are dropped. Rounding can carry across the boundary:
    // 999999999999999.5 rounds up to sixteen digits and so prints as 1E15.
    const std::vector<std::pair<double, std::string>> cases = {
        // the documented examples
        {std::numbers::pi, "3.14159265358979"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {1536, "1536"},
        {0.1, "0.1"},
        // fixed notation ends at exponents -3 and 15
        {0.001, "0.001"},
        {0.00012345678901234567, "0.000123456789012346"},
        {9.999999999999e-05, "9.999999999999E-5"},
        {100, "100"},
        {1e14, "100000000000000"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1e21, "1E21"},
        {1.23e-100, "1.23E-100"},
        {1.5e300, "1.5E300"},
        // rounding to fifteen digits, halves away from zero, carries across a notation boundary
        {999999999999999.4, "999999999999999"},
        {999999999999999.5, "1E15"},
        {999999999999998.5, "999999999999999"},
        {9999999999999998.0, "1E16"},
        {99999999999999.98, "100000000000000"},
        {123456789012345.67, "123456789012346"},
        {9.999999999999999e-05, "0.0001"},
        {9.999999999999995e-05, "0.0001"},
        {0.0009999999999999998, "0.001"},
        {9.999999999999995, "9.99999999999999"},  // the double lies just below the half
        {0.30000000000000004, "0.3"},
        {2.675, "2.675"},
        // signs, zero, extremes
        {-2.5, "-2.5"},
        {-0.00001, "-1E-5"},
        {-1e15, "-1E15"},
        {0.0, "0"},
        {-0.0, "0"},
        {5e-324, "4.94065645841247E-324"},
        {2.2250738585072014e-308, "2.2250738585072E-308"},
        {1.7976931348623157e308, "1.79769313486232E308"},
        {inf, "INF"},
        {-inf, "-INF"},
        {std::nan(""), "NAN"},
    };
    // The streamed value names the failing input when an expectation misses.
    for (const auto& [value, want] : cases) EXPECT_EQ(Text(Variant::FromDouble(value)), want) << value;
}

// The separator comes from the overridden locale at call time. A '\0' separator falls back to a
// full stop, so 0.5 still prints "0.5".
TEST_F(Values, FloatFormUsesTheLocaleDecimalSeparator) {
    qvlc::platform::OverrideLocale(CommaLocale());
    EXPECT_EQ(FloatToText(std::numbers::pi), "3,14159265358979");
    EXPECT_EQ(FloatToText(1.5e20), "1,5E20");
    EXPECT_EQ(FloatToText(0.0001), "0,0001");
    qvlc::platform::LocaleSettings none;
    none.decimalSeparator = '\0';
    qvlc::platform::OverrideLocale(none);
    EXPECT_EQ(FloatToText(0.5), "0.5");
}

TEST_F(Values, IntegerConversionRoundsHalfToEvenAndChecksTheRange) {
    // Halves go to the even neighbour (1536.5→1536, 1537.5→1538, -2.5→-2). 0.49999999999999994,
    // the largest double below one half, must give 0. 2147483647.4 rounds into range, and
    // -2147483648.5 rounds to the even -2147483648, which fits.
    const std::vector<std::pair<double, int32_t>> rounded = {
        {1536.5, 1536}, {1537.5, 1538}, {2.5, 2}, {-2.5, -2}, {-1.5, -2}, {0.49999999999999994, 0},
        {-0.5, 0}, {2.6, 3}, {2147483647.4, 2147483647}, {-2147483648.5, -2147483647 - 1}};
    for (const auto& [value, want] : rounded) EXPECT_EQ(ToInteger(Variant::FromDouble(value)), want) << value;
    // Each of these rounds outside Int32, or has no integer at all: 2147483647.5 goes to
    // 2147483648 and -2147483648.6 to -2147483649. Each raises ERangeError instead of wrapping.
    for (double bad : {2147483647.5, -2147483648.6, 1e300, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_EQ(ErrorOf([&] { ToInteger(Variant::FromDouble(bad)); }), "ERangeError: Range check error") << bad;
    EXPECT_EQ(ToInteger(Variant::FromInteger(-7)), -7);
    EXPECT_EQ(ToInteger(Variant::FromWord(65535)), 65535);
    EXPECT_EQ(ToInteger(Variant::FromLongWord(2147483647u)), 2147483647);
    // A LongWord one past the Int32 maximum is rejected the same way as an out-of-range double.
    EXPECT_EQ(ErrorOf([] { ToInteger(Variant::FromLongWord(2147483648u)); }), "ERangeError: Range check error");
}

TEST_F(Values, ConcatJoinsTwoStrings) {
    EXPECT_EQ(Concat(Variant::FromString("ab"), Variant::FromString("cd")), Variant::FromString("abcd"));
    EXPECT_EQ(Concat(Variant::FromString(""), Variant::FromString("")), Variant::FromString(""));
}

TEST_F(Values, PlatformTruthOfStrings) {
    // The words true and false match in any case; any other text is read as a number, and only
    // zero is false. Surrounding blanks are accepted. "1e-400" underflows to zero and so is false.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"true", true}, {"TRUE", true}, {"False", false}, {"1", true}, {"0", false}, {"0.0", false},
        {"-2.5", true}, {" 3 ", true}, {"1e-400", false}};
    for (const auto& [text, want] : cases) EXPECT_EQ(ToPlatformBoolean(Variant::FromString(text)), want) << text;
    // With the full-stop locale "1,5" is not a number. The empty text also fails rather than
    // counting as false.
    for (const std::string bad : {"yes", "", "truex", "1,5"})
        EXPECT_EQ(ErrorOf([&] { ToPlatformBoolean(Variant::FromString(bad)); }),
                  "EVariantTypeCastError: Could not convert variant of type (String) into type (Boolean)")
            << bad;
}

// ---- conversions of value texts ----

TEST_F(Values, TextToInteger) {
    // Leading blanks are allowed, but trailing ones and tabs are not. Hex takes $, 0x or x in
    // either case, with the sign before the prefix ("-x10" → -16). Hex keeps 32 bits and wraps
    // into the signed range ("$FFFFFFFF" → -1). Decimal text outside Int32 fails instead.
    const std::vector<std::pair<std::string, int32_t>> good = {
        {"  42", 42}, {"$1F", 31}, {"0x1f", 31}, {"0X1F", 31}, {"x1f", 31}, {"X1F", 31}, {"-x10", -16},
        {"+7", 7}, {"0", 0}, {"007", 7}, {"-0", 0}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"$FFFFFFFF", -1}, {"$7fffffff", 2147483647}, {"$000000001", 1}, {"-$80000000", -2147483647 - 1},
        {"$FF0000", 16711680}, {"255", 255}};
    for (const auto& [text, want] : good) EXPECT_EQ(TextToInteger(text), want) << text;
    // The message quotes the input exactly as given, blanks included.
    for (const std::string bad : {"42 ", "", " ", "-", "+", "$", "0x", "x", "- 5", "\t5", "1e3", "12a", "2147483648",
                                  "-2147483649", "$100000000", "$1G", "red", "++1", "0x-1", "1.0"})
        EXPECT_EQ(ErrorOf([&] { TextToInteger(bad); }), "EConvertError: '" + bad + "' is not a valid integer value")
            << bad;
}

TEST_F(Values, ValueToBoolean) {
    // Only the lower-case words true, yes and accept are taken as words; anything else is read as
    // a Double that is true when not negative. So "0" is true, "-0.5" is false, and "-0" and
    // "-1e-400" (an underflow to negative zero) are true.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"true", true}, {"yes", true}, {"0", true}, {"accept", true}, {"0.0", true}, {"12", true},
        {"1", true}, {"-0.5", false}, {"-1", false}, {"-0", true}, {"1e5", true}, {"-1e-400", true}};
    for (const auto& [text, want] : cases) EXPECT_EQ(ValueToBoolean(Variant::FromString(text)), want) << text;
    for (const std::string bad : {"false", "no", "True", "", "Accept", "1,5"})
        EXPECT_EQ(ErrorOf([&] { ValueToBoolean(Variant::FromString(bad)); }),
                  "EVariantTypeCastError: Could not convert variant of type (String) into type (Double)")
            << bad;
    // Overflow is reported as its own error kind, separate from the cast error for non-numbers.
    EXPECT_EQ(ErrorOf([] { ValueToBoolean(Variant::FromString("-1e999")); }),
              "EVariantOverflowError: Overflow while converting variant of type (String) into type (Double)");
}

TEST_F(Values, ValueToBooleanReadsNumbersInTheLocaleFormat) {
    qvlc::platform::OverrideLocale(CommaLocale());
    EXPECT_FALSE(ValueToBoolean(Variant::FromString("-0,5")));
    EXPECT_TRUE(ValueToBoolean(Variant::FromString("2,5")));
    // Under a comma locale a full-stop number no longer parses; only the presence of some error is
    // checked.
    EXPECT_NE(ErrorOf([] { ValueToBoolean(Variant::FromString("-0.5")); }), "");
}

TEST_F(Values, StripEndsValueWithoutCharAndTextValue) {
    // StripEnds drops the first and last character; texts shorter than three characters give ""
    // without error.
    EXPECT_EQ(StripEnds(""), "");
    EXPECT_EQ(StripEnds("ab"), "");
    EXPECT_EQ(StripEnds("abc"), "b");
    EXPECT_EQ(StripEnds("'My script'"), "My script");
    EXPECT_EQ(ValueWithoutChar("a;b;;c;", ';'), Variant::FromString("abc"));
    EXPECT_EQ(ValueWithoutChar(";;", ';'), Variant::FromString(""));
    // The result stays a String even when nothing remains, never Empty.
    EXPECT_EQ(ValueWithoutChar("", ';').Kind(), VariantKind::String);
    EXPECT_EQ(TextValue(" As Is "), Variant::FromString(" As Is "));
}

// ---- evaluation ----

class Evaluation : public Values {
protected:
    // Runs the base SetUp first, then fills the session facts that the $script and $application
    // references read.
    void SetUp() override {
        Values::SetUp();
        TestSession().scriptNamespace = "demo";
        TestSession().scriptPath = "/scripts/demo.qvs";
        TestSession().projectHeader = "#PROJECT REF=\"demo-ref\" VERSION=\"1.2.3\"";
        TestSession().settings.title = "QVLC";
    }
    static std::string Eval(const std::string& text) { return ToText(EvaluateValue(TestSession(), text)); }
};

TEST_F(Evaluation, LiteralsAndQuotedTextsAreLowerCased) {
    // Plain and quoted texts are lower-cased. A lone leading double quote still costs the last
    // character, so "Hello → hell. Digits stay a String.
    EXPECT_EQ(EvaluateValue(TestSession(), "Hello World"), Variant::FromString("hello world"));
    EXPECT_EQ(EvaluateValue(TestSession(), "'Hello'"), Variant::FromString("hello"));
    EXPECT_EQ(EvaluateValue(TestSession(), "\"Hello"), Variant::FromString("hell"));
    EXPECT_EQ(EvaluateValue(TestSession(), "\"Hi\""), Variant::FromString("hi"));
    EXPECT_EQ(EvaluateValue(TestSession(), ""), Variant::FromString(""));
    EXPECT_EQ(EvaluateValue(TestSession(), "12"), Variant::FromString("12"));
}

TEST_F(Evaluation, ScriptAndApplicationFacts) {
    const std::string exe = qvlc::platform::Application().ExeName();
    // Reference names match in any case. A truncated last part still matches ("namespac"), but a
    // longer one does not ("titles"). The namespace may stand in for "script".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"$script.namespace", "demo"},
        {"$Script.NameSpace", "demo"},
        {"$script.namespac", "demo"},
        {"$script.filename", "/scripts/demo.qvs"},
        {"$script.filenam", "/scripts/demo.qvs"},
        {"$demo.filename", "/scripts/demo.qvs"},
        {"$script.cmp.filename", exe},
        {"$script.copyright", "Copyright (c) the QVLC authors"},
        {"$application.exename", exe},
        {"$application.title", "QVLC"},
        {"$application.titles", ""},
        {"$script.nothing", ""},
    };
    for (const auto& [text, want] : cases) EXPECT_EQ(Eval(text), want) << text;
}

TEST_F(Evaluation, ProjectHeaderFacts) {
    EXPECT_EQ(ToText(EvaluateValue(TestSession(), "$script.ref")), "demo-ref");
    EXPECT_EQ(ToText(EvaluateValue(TestSession(), "$script.cmp.version")), "1.2.3");
    // The character between cmp and version is not checked, so "cmpxversion" reads the same as
    // "cmp.version".
    EXPECT_EQ(ToText(EvaluateValue(TestSession(), "$script.cmpxversion")), "1.2.3");
    EXPECT_TRUE(EvaluateValue(TestSession(), "$script.cmp.ref").IsEmpty());
}

TEST_F(Evaluation, ReferencesThatMatchNothingStayEmpty) {
    for (const std::string text : {"$script", "$script.", "$nothing", "$nothing.at.all", "$application"})
        EXPECT_TRUE(EvaluateValue(TestSession(), text).IsEmpty()) << text;
    Variant kept = Variant::FromString("before");
    // With no match the out argument keeps its old value, so callers must clear it themselves.
    EvaluateReference(TestSession(), "$script.unknown", kept);
    EXPECT_EQ(kept, Variant::FromString("before"));
}

TEST_F(Evaluation, NamespaceHeadIsComparedAsStored) {
    // The stored namespace is compared without lower-casing, so "Demo" never matches the
    // lower-cased "$demo". A matching namespace only reaches the script facts, not other names
    // such as const.pi.
    TestSession().scriptNamespace = "Demo";
    EXPECT_TRUE(EvaluateValue(TestSession(), "$demo.filename").IsEmpty());
    TestSession().scriptNamespace = "math";
    EXPECT_TRUE(EvaluateValue(TestSession(), "$math.const.pi").IsEmpty());
    EXPECT_EQ(Eval("$math.filename"), "/scripts/demo.qvs");
}

TEST_F(Evaluation, ReferenceIgnoresWhatStandsBeforeTheMark) {
    Variant result;
    EvaluateReference(TestSession(), " $script.namespace", result);
    EXPECT_EQ(result, Variant::FromString("demo"));
}

TEST_F(Evaluation, VariableLookupLastMatchWinsWithoutRegardToCase) {
    // Entries are name, value and type. Names match without regard to case, and the later of "x"
    // and "X" wins. Values keep their case; the String entry loses its double quotes while the
    // Variant entry keeps its apostrophes.
    TestSession().variables = qvlc::core::PublishedVariables({{"x", "1", "Variant"},
                      {"Greeting", "\"Hello\"", "String"},
                      {"X", "2", "Variant"},
                      {"apos", "'abc'", "Variant"},
                      {"blank", "", "Variant"}});
    EXPECT_EQ(Eval("$x"), "2");
    EXPECT_EQ(Eval("$GREETING"), "Hello");  // the stored value keeps its case
    EXPECT_EQ(Eval("$apos"), "'abc'");
    // A blank value gives an empty String, not Empty.
    EXPECT_EQ(EvaluateValue(TestSession(), "$blank"), Variant::FromString(""));
    Variant viaLookup;
    LookupVariable(TestSession(), "#X", viaLookup);  // the first character is dropped unseen
    EXPECT_EQ(viaLookup, Variant::FromString("2"));
    Variant none = Variant::FromString("kept");
    // An unknown name leaves the out argument untouched, as with unmatched references.
    LookupVariable(TestSession(), "$y", none);
    EXPECT_EQ(none, Variant::FromString("kept"));
    Variant blankFirst;
    EvaluateReference(TestSession(), " $x", blankFirst);  // the key is "$x": no variable has that name
    EXPECT_TRUE(blankFirst.IsEmpty());
}

// Each lookup reads the current publication, so reassigning variables takes effect at once and an
// empty publication clears every name.
TEST_F(Evaluation, LookupFollowsEveryPublication) {
    TestSession().variables = qvlc::core::PublishedVariables({{"x", "1", "Variant"}});
    EXPECT_EQ(Eval("$x"), "1");
    TestSession().variables = qvlc::core::PublishedVariables({{"x", "3", "Variant"}, {"y", "4", "Variant"}});
    EXPECT_EQ(Eval("$x"), "3");
    EXPECT_EQ(Eval("$y"), "4");
    TestSession().variables = qvlc::core::PublishedVariables();
    EXPECT_TRUE(EvaluateValue(TestSession(), "$x").IsEmpty());
    TestSession().variables = qvlc::core::PublishedVariables({{"x", "5", "Variant"}});
    // After FreshProgram a name published just before is no longer found.
    testing_support::FreshProgram();
    EXPECT_TRUE(EvaluateValue(TestSession(), "$x").IsEmpty());
}

}  // namespace
