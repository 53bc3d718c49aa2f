// The math library: constants, functions, argument texts, random numbers and floating-point errors.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "core/Evaluate.h"
#include "core/Lint.h"
#include "core/Session.h"
#include "libs/Libraries.h"
#include "platform/Errors.h"
#include "platform/Locale.h"
#include "tests/TestSupport.h"

using namespace qvlc::core;

using testing_support::TestSession;

namespace {

// Drives the $math reference library through EvaluateValue on the shared test session and checks
// the text each reference gives, its variant kind, and the errors thrown with their messages. The
// MathLibrary fixture resets the program, sets the session's random seed to zero and pins a locale
// whose decimal separator is a full stop before each test. It restores the locale and seed
// afterwards, so fixed expected texts such as "3.14159265358979" hold. Most tests are tables
// pairing a reference with its text or message. ExpectErrors and Draws are shared helpers, and
// TextToNumber and RaiseToPower are also called directly.
class MathLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::StartTest();
        // The seed is zeroed both here and in TearDown, so every test starts from the fresh random
        // sequence and none leaves a changed seed behind.
        TestSession().randomSeed = 0;
        qvlc::platform::LocaleSettings pinned;  // a full stop as decimal separator
        qvlc::platform::OverrideLocale(pinned);
    }
    void TearDown() override {
        qvlc::platform::ResetLocaleOverride();
        TestSession().randomSeed = 0;
    }
    // The expected texts show ToText keeping 15 significant digits and dropping trailing zeros:
    // the square root of two prints as 1.4142135623731, and pi prints as 3.14159265358979.
    static std::string Text(const std::string& reference) { return ToText(EvaluateValue(TestSession(), reference)); }
};

struct TextCase {
    const char* reference;
    const char* text;
};

TEST_F(MathLibrary, ReferenceFormsGiveTheirValues) {
    const TextCase cases[] = {
        {"$math.const.pi", "3.14159265358979"},
        {"$math.const.e", "2.71828182845905"},
        {"$math.const.infinity", "INF"},
        {"$math.const.neginf", "-INF"},
        {"$math.const.!infinity", "-INF"},
        {"$math.const.random(0)", "0"},
        {"$math.exp(1)", "2.71828182845905"},
        {"$math.ln(1)", "0"},
        {"$math.log(1000)", "3"},
        {"$math.log(2,8)", "3"},
        {"$math.sqr(3)", "9"},
        {"$math.sqr(2,10)", "1024"},
        {"$math.sqrt(16)", "4"},
        {"$math.sqrt(27,3)", "3"},
        {"$math.trigonometric.sin(0)", "0"},
        {"$math.trigonometric.arccotg(0)", "1.5707963267949"},
    };
    // The reference is streamed so a failing row names itself.
    for (const auto& c : cases) EXPECT_EQ(Text(c.reference), c.text) << c.reference;
}

// An argument is cut by position, not by brackets. In "$math.exp 2x" the blank after "exp" is
// skipped and the final "x" dropped, leaving "2", so both bracket styles give e squared.
TEST_F(MathLibrary, NamesArePrefixesAndArgumentsAreCutByPosition) {
    const TextCase cases[] = {
        {"$math.const.pie", "3.14159265358979"},    // "pi" is a prefix test
        {"$math.const.euler", "2.71828182845905"},  // so is "e"
        {"$math.EXP(0)", "1"},                      // the path is lower-cased
        {"$math.exp[2]", "7.38905609893065"},
        {"$math.exp 2x", "7.38905609893065"},       // the character after the name and the last one are skipped
        {"$math.sqrt[16]", "4"},                    // "sqrt" is tested before "sqr"
        {"$math.sqr(16)", "256"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.reference), c.text) << c.reference;
}

// sqr(x,y) raises x to y, while sqrt(x,y) raises x to 1/y: sqrt(16,0.5) is 16 squared, 256, and
// sqrt(8,-3) is 8 to the power -1/3, 0.5. log(b,x) uses base b. Results too small for a double,
// such as 1e-400 from sqr(1e-200), come back as zero rather than an error.
TEST_F(MathLibrary, PowersRootsAndLogarithms) {
    const TextCase cases[] = {
        {"$math.sqr(2,0.5)", "1.4142135623731"},
        {"$math.sqr(-8,1)", "-8"},
        {"$math.sqr(0,0.5)", "0"},
        {"$math.sqr(0,0)", "1"},
        {"$math.sqr(2,-2)", "0.25"},
        {"$math.sqr(-2,3)", "-8"},
        {"$math.sqr(10,-5000)", "0"},  // too small for a double: zero, no error
        {"$math.sqr(1e-200)", "0"},
        {"$math.sqrt(-4,1)", "-4"},
        {"$math.sqrt(16,0.5)", "256"},
        {"$math.sqrt(8,-3)", "0.5"},
        {"$math.log(10)", "1"},
        {"$math.log(2,1024)", "10"},
        {"$math.log(10,0.001)", "-3"},
        {"$math.ln(10)", "2.30258509299405"},
        {"$math.exp(-20000)", "0"},
        {"$math.sqr( 1.5 )", "2.25"},
        {"$math.sqr(+1e1)", "100"},
        {"$math.sqr(.5)", "0.25"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.reference), c.text) << c.reference;
}

// tanh(11000) still gives 1, while tanh(11400) overflows, as the comment in FloatingPointErrors
// explains.
TEST_F(MathLibrary, TrigonometricFunctions) {
    const TextCase cases[] = {
        {"$math.trigonometric.sinh(0)", "0"},
        {"$math.trigonometric.sinh(1)", "1.1752011936438"},
        {"$math.trigonometric.cosh(0)", "1"},
        {"$math.trigonometric.cosh(1)", "1.54308063481524"},
        {"$math.trigonometric.tanh(0)", "0"},
        {"$math.trigonometric.tanh(1)", "0.761594155955765"},
        {"$math.trigonometric.tanh(11000)", "1"},
        {"$math.trigonometric.tanh(-800)", "-1"},
        {"$math.trigonometric.cotgh(11000)", "1"},
        {"$math.trigonometric.cotgh(1)", "1.31303528549933"},
        {"$math.trigonometric.sin(1)", "0.841470984807897"},
        {"$math.trigonometric.cos(1)", "0.54030230586814"},
        {"$math.trigonometric.tan(1)", "1.5574077246549"},
        {"$math.trigonometric.cotg(1)", "0.642092615934331"},
        {"$math.trigonometric.arcsin(1)", "1.5707963267949"},
        {"$math.trigonometric.arcsin(-1)", "-1.5707963267949"},
        {"$math.trigonometric.arccos(-1)", "3.14159265358979"},
        {"$math.trigonometric.arccos(1)", "0"},
        {"$math.trigonometric.arctan(1)", "0.785398163397448"},
        {"$math.trigonometric.arccotg(1)", "0.785398163397448"},
        {"$math.trigonometric.sin[$1]", "0.841470984807897"},  // a hexadecimal integer argument
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.reference), c.text) << c.reference;
}

TEST_F(MathLibrary, ResultsAreDoublesAndRandomNumbersIntegers) {
    // Even whole-number results like sqr(3) stay doubles, while random draws are integers whether
    // or not a bound is given.
    EXPECT_EQ(EvaluateValue(TestSession(), "$math.const.pi").Kind(), VariantKind::Double);
    EXPECT_EQ(EvaluateValue(TestSession(), "$math.sqr(3)").Kind(), VariantKind::Double);
    EXPECT_EQ(EvaluateValue(TestSession(), "$math.const.random").Kind(), VariantKind::Integer);
    EXPECT_EQ(EvaluateValue(TestSession(), "$math.const.random(6)").Kind(), VariantKind::Integer);
}

TEST_F(MathLibrary, NamesThatMatchNothingGiveTheEmptyValue) {
    // A name that matches nothing gives the empty value, not an error; cos needs the trigonometric
    // part of the path.
    for (const char* reference : {"$math", "$math.", "$math.const", "$math.const.x", "$math.cos(1)",
                                  "$math.trigonometric.foo(1)", "$math.trigonometric", "$math.power(2)"})
        EXPECT_TRUE(EvaluateValue(TestSession(), reference).IsEmpty()) << reference;
    EXPECT_TRUE(EvaluateValue(TestSession(), "$math.const.randomize").IsEmpty());
}

TEST_F(MathLibrary, RootPartsAreValueTextsThroughVariables) {
    // Each variable is given as name, value text and type.
    TestSession().variables = qvlc::core::PublishedVariables({{"side", "9", "Integer"}, {"quoted", "\"16\"", "String"}, {"three", "3", "Integer"}});
    // sqrt evaluates its argument texts as values, so $side resolves to 9, the quoted string "16"
    // converts to 16, and '81' is read as a literal.
    EXPECT_EQ(Text("$math.sqrt($side)"), "3");
    EXPECT_EQ(Text("$math.sqrt($quoted)"), "4");
    EXPECT_EQ(Text("$math.sqrt(27,$three)"), "3");
    EXPECT_EQ(Text("$math.sqrt('81')"), "9");
    // The other functions read their text as a number, so a reference is no number there.
    try {
        Text("$math.exp($side)");
        FAIL() << "no error";
    } catch (const qvlc::platform::EConvertError& e) {
        EXPECT_STREQ(e.what(), "'$side' is not a valid floating point value");
    }
}

struct ErrorCase {
    const char* reference;
    const char* message;
};

// Any exception that is not a platform Exception escapes and ends the test. ADD_FAILURE, unlike
// FAIL, lets the loop go on to the remaining cases.
void ExpectErrors(const std::vector<ErrorCase>& cases, const std::function<void(const std::string&)>& evaluate) {
    for (const auto& c : cases) {
        try {
            evaluate(c.reference);
            ADD_FAILURE() << c.reference << ": no error";
        } catch (const qvlc::platform::Exception& e) {
            EXPECT_EQ(e.Message(), c.message) << c.reference;
        }
    }
}

// "exp(2)x" drops the last character "x", leaving "2)". log splits at the first comma, so "100,5"
// is left as the number. The trigonometric functions and random read integers. 1e5000 lies beyond
// even the extended range that TextToNumber reaches.
TEST_F(MathLibrary, ConversionErrorsNameTheArgumentText) {
    ExpectErrors(
        {
            {"$math.exp(abc)", "'abc' is not a valid floating point value"},
            {"$math.exp(2)x", "'2)' is not a valid floating point value"},
            {"$math.log(10,100,5)", "'100,5' is not a valid floating point value"},
            {"$math.ln()", "'' is not a valid floating point value"},
            {"$math.exp(1e5000)", "'1e5000' is not a valid floating point value"},
            {"$math.expo(2)", "'(2' is not a valid floating point value"},  // "o" is the skipped character
            {"$math.trigonometric.sin(0.5)", "'0.5' is not a valid integer value"},
            {"$math.trigonometric.sin()", "'' is not a valid integer value"},
            {"$math.const.random(x)", "'x' is not a valid integer value"},
            {"$math.sqrt(abc)", "'abc' is not a valid floating point value"},
            {"$math.sqrt()", "'' is not a valid floating point value"},  // the empty value is no number
        },
        [](const std::string& r) { EvaluateValue(TestSession(), r); });
}

// exp(710) overflows because e to the 710 exceeds the largest double, about 1.8e308. Base 1 has a
// zero logarithm, so log(1,5) divides by zero, while log(1,1) is zero over zero and counts as
// invalid. A zero base with a negative exponent divides by zero even when the exponent is beyond
// the 32-bit range, as in -2147483648 and -1e300.
TEST_F(MathLibrary, FloatingPointErrors) {
    const char* invalid = "Invalid floating point operation";
    const char* zero = "Floating point division by zero";
    const char* overflow = "Floating point overflow";
    ExpectErrors(
        {
            {"$math.ln(-1)", invalid},
            {"$math.log(-1)", invalid},
            {"$math.log(10,-1)", invalid},
            {"$math.log(-2,8)", invalid},
            {"$math.sqrt(-4)", invalid},
            {"$math.trigonometric.arcsin(2)", invalid},
            {"$math.trigonometric.arccos(-2)", invalid},
            {"$math.sqr(-8,0.5)", invalid},
            {"$math.sqrt(-8,2)", invalid},
            {"$math.log(1,1)", invalid},
            {"$math.ln(0)", zero},
            {"$math.log(0)", zero},
            {"$math.log(10,0)", zero},
            {"$math.log(0,5)", zero},
            {"$math.log(1,5)", zero},
            {"$math.trigonometric.cotg(0)", zero},
            {"$math.trigonometric.cotgh(0)", zero},
            {"$math.sqrt(8,0)", zero},
            {"$math.sqr(0,-1)", zero},
            {"$math.sqr(0,-0.5)", zero},
            {"$math.sqr(0,-2147483648)", zero},
            {"$math.sqr(0,-1e300)", zero},
            {"$math.sqrt(0,-2)", zero},
            {"$math.exp(710)", overflow},
            {"$math.exp(20000)", overflow},
            {"$math.sqr(1e200)", overflow},
            {"$math.sqr(10,400)", overflow},
            {"$math.sqr(10,400.5)", overflow},
            {"$math.trigonometric.cosh(800)", overflow},
            {"$math.trigonometric.sinh(-800)", overflow},
            // The tangents are the sine over the cosine in extended precision, which overflow there.
            {"$math.trigonometric.sinh(11400)", overflow},
            {"$math.trigonometric.tanh(11400)", overflow},
            {"$math.trigonometric.tanh(-11400)", overflow},
            {"$math.trigonometric.cotgh(11400)", overflow},
            {"$math.trigonometric.cotgh(-20000)", overflow},
        },
        [](const std::string& r) { EvaluateValue(TestSession(), r); });
}

// The root function evaluates its arguments, so references nest; the nesting stops at 256 levels.
TEST_F(MathLibrary, NestedReferencesStopAtTheDepthLimit) {
    // The mixed case "$Math.Sqrt(" still matches because the path is lower-cased. nested(2, "81")
    // gives sqrt(sqrt(81)), which is 3.
    const auto nested = [](int depth, const char* inner) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "$Math.Sqrt(";
        return text + inner + std::string(static_cast<size_t>(depth), ')');
    };
    EXPECT_EQ(Text(nested(2, "81")), "3");
    EXPECT_EQ(Text(nested(256, "1")), "1");
    // The outer reference adds one level to 255, reaching exactly 256. Its second argument 2 takes
    // a square root of 1.
    EXPECT_EQ(Text("$math.sqrt(" + nested(255, "1") + ",2)"), "1");
    // 257 is one level over the limit, and 20000 checks that a far deeper nesting gives the same
    // error.
    for (int depth : {257, 20000}) {
        try {
            EvaluateValue(TestSession(), nested(depth, "16"));
            ADD_FAILURE() << depth << ": no error";
        } catch (const qvlc::platform::ENestingError& e) {
            EXPECT_EQ(e.Message(), "References are nested more than 256 levels deep (the limit)") << depth;
        }
    }
    // The limit counts the levels under way, not the references met before.
    EXPECT_EQ(Text(nested(256, "1")), "1");
}

TEST_F(MathLibrary, ErrorsHaveTheirKinds) {
    EXPECT_THROW(EvaluateValue(TestSession(), "$math.ln(-1)"), qvlc::platform::EInvalidOp);
    EXPECT_THROW(EvaluateValue(TestSession(), "$math.ln(0)"), qvlc::platform::EZeroDivide);
    EXPECT_THROW(EvaluateValue(TestSession(), "$math.exp(710)"), qvlc::platform::EOverflow);
    EXPECT_THROW(EvaluateValue(TestSession(), "$math.exp(x)"), qvlc::platform::EConvertError);
    EXPECT_THROW(EvaluateValue(TestSession(), "$math.trigonometric.sin(x)"), qvlc::platform::EConvertError);
}

TEST_F(MathLibrary, TextToNumberReadsLocaleDecimals) {
    // TextToNumber accepts blanks and tabs around the number, a missing integer or fraction part,
    // and leading zeros. 1e-5000 underflows to zero rather than failing.
    const std::pair<const char*, long double> good[] = {
        {"1.5", 1.5L}, {"  -2.25  ", -2.25L}, {"+3", 3}, {"1.", 1}, {".5", 0.5L}, {"1e3", 1000},
        {"1E+3", 1000}, {"25e-1", 2.5L}, {"007", 7}, {"1e-5000", 0}, {"\t1", 1}, {" \t-2.5\t ", -2.5L},
    };
    for (const auto& [text, value] : good) EXPECT_EQ(qvlc::libs::TextToNumber(text), value) << text;
    // 1.18e4932 lies past the double range, so the result is a long double near the top of the
    // extended range.
    EXPECT_GT(qvlc::libs::TextToNumber("1.18e4932"), 1e4931L);
    // Rejected texts include inner blanks, a vertical tab, hexadecimal, a comma under this locale,
    // and the words inf and nan. The message quotes the text exactly as given.
    for (const char* bad : {"", " ", "abc", "1e", "e5", ".", "-", "+-1", "1 2", "0x10", "1,5", "inf", "nan",
                            "1e5000", "1.5.5", "1\t2", "\v1"}) {
        try {
            qvlc::libs::TextToNumber(bad);
            ADD_FAILURE() << "no error for '" << bad << "'";
        } catch (const qvlc::platform::EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + bad + "' is not a valid floating point value");
        }
    }
}

// Library arguments and value conversions read numbers alike: what one takes, the other takes as
// the same number (the extended format only reaches further before it overflows).
TEST_F(MathLibrary, ArgumentsAndValueConversionsReadNumbersAlike) {
    const char* numbers[] = {"2", "\t2", "2\t", " \t+2.5e1 \t", "-.5", "7.", "1e-400", "-1e-5000", "0e999999999"};
    for (const char* text : numbers) {
        // Each text is read both ways, and the $math.sqr(x,1) result, which raises x to the power
        // 1, must print the same as the variant's double.
        EXPECT_EQ(static_cast<double>(qvlc::libs::TextToNumber(text)), ToDouble(Variant::FromString(text))) << text;
        EXPECT_EQ(Text(std::string("$math.sqr(") + text + ",1)"), FloatToText(ToDouble(Variant::FromString(text))))
            << text;
    }
    // Both readers refuse the same texts, but each throws its own exception type.
    for (const char* text : {"", "\t", "1 2", "1e", "+-1", "0x10", "1,5", "\n2"}) {
        EXPECT_THROW(qvlc::libs::TextToNumber(text), qvlc::platform::EConvertError) << text;
        EXPECT_THROW(ToDouble(Variant::FromString(text)), qvlc::platform::EVariantTypeCastError) << text;
    }
    // 1e400 is too large for a double, so the value conversion overflows, while TextToNumber
    // returns the long double it reaches.
    EXPECT_THROW(ToDouble(Variant::FromString("1e400")), qvlc::platform::EVariantOverflowError);
    EXPECT_GT(qvlc::libs::TextToNumber("1e400"), 1e399L);
    // Tabs around an argument are blanks, as they are for a value.
    EXPECT_EQ(Text("$math.exp(\t2)"), Text("$math.exp(2)"));
    EXPECT_EQ(Text("$math.log(\t10\t,\t1000\t)"), "3");
    EXPECT_EQ(Text("$math.sqrt(\t16\t)"), "4");
}

TEST_F(MathLibrary, TextToNumberFollowsTheLocaleSeparator) {
    qvlc::platform::LocaleSettings comma;
    comma.decimalSeparator = ',';
    qvlc::platform::OverrideLocale(comma);
    EXPECT_EQ(qvlc::libs::TextToNumber("1,5"), 1.5L);
    EXPECT_THROW(qvlc::libs::TextToNumber("1.5"), qvlc::platform::EConvertError);
    // With a comma separator, "1,5" is split into two arguments before either is read as a number.
    EXPECT_EQ(Text("$math.sqr(1,5)"), "1");  // split at the comma first: 1 to the power 5
    EXPECT_EQ(Text("$math.sqrt(2)"), "1,4142135623731");
}

TEST_F(MathLibrary, RaiseToPowerRules) {
    using qvlc::libs::RaiseToPower;
    // Zero to the power zero gives 1. A negative base needs a whole exponent, and zero to a
    // negative exponent divides by zero.
    EXPECT_EQ(RaiseToPower(0, 0), 1);
    EXPECT_EQ(RaiseToPower(5, 0), 1);
    EXPECT_EQ(RaiseToPower(2, 10), 1024);
    EXPECT_EQ(RaiseToPower(2, -1), 0.5L);
    EXPECT_EQ(RaiseToPower(-3, 3), -27);
    EXPECT_EQ(RaiseToPower(0, 0.5L), 0);
    EXPECT_EQ(RaiseToPower(1, 2147483647.0L), 1);
    EXPECT_NEAR(static_cast<double>(RaiseToPower(2, 0.5L)), 1.4142135623730951, 1e-15);
    EXPECT_THROW(RaiseToPower(-2, 0.5L), qvlc::platform::EInvalidOp);
    EXPECT_THROW(RaiseToPower(0, -2), qvlc::platform::EZeroDivide);
    EXPECT_THROW(RaiseToPower(0, -0.5L), qvlc::platform::EZeroDivide);
    // The exponent 2147483648 is one past the 32-bit range, and zero to that power still gives 0.
    EXPECT_EQ(RaiseToPower(0, 2147483648.0L), 0);
}

// ---- The program-wide random generator ----

std::vector<std::string> Draws(int count, const char* reference) {
    std::vector<std::string> out;
    // Each evaluation advances the session's generator, so consecutive calls continue one
    // sequence.
    for (int i = 0; i < count; ++i) out.push_back(ToText(EvaluateValue(TestSession(), reference)));
    return out;
}

TEST_F(MathLibrary, FreshProgramDrawsTheSameSequence) {
    // Draws from seed zero: random with no bound gives the same first six as random(1000).
    const std::vector<std::string> fresh{"0", "31", "861", "202", "272", "671"};
    EXPECT_EQ(Draws(6, "$math.const.random"), fresh);
    TestSession().randomSeed = 0;
    EXPECT_EQ(Draws(6, "$math.const.random(1000)"), fresh);
    TestSession().randomSeed = 0;
    EXPECT_EQ(Draws(6, "$math.const.random(6)"), (std::vector<std::string>{"0", "0", "5", "1", "1", "4"}));
}

TEST_F(MathLibrary, ProgramResetRestartsTheSequence) {
    Draws(3, "$math.const.random");
    // Restarting the program alone brings back the first draw of the fresh sequence.
    testing_support::StartTest();
    EXPECT_EQ(Text("$math.const.random"), "0");
}

TEST_F(MathLibrary, RandomizeChangesWhatFollows) {
    const std::vector<std::string> fresh{"0", "31", "861", "202", "272", "671"};
    EXPECT_TRUE(EvaluateValue(TestSession(), "$math.const.randomize").IsEmpty());
    // After randomize, the draws no longer follow the fresh sequence.
    EXPECT_NE(Draws(6, "$math.const.random"), fresh);
    // Two reseeds a moment apart start two different sequences.
    TestSession().randomSeed = 0;
    EvaluateValue(TestSession(), "$math.const.randomize");
    const auto first = Draws(6, "$math.const.random");
    std::set<std::vector<std::string>> seen{first};
    for (int i = 0; i < 5; ++i) {
        EvaluateValue(TestSession(), "$math.const.randomize");
        seen.insert(Draws(6, "$math.const.random"));
    }
    // Reseeds close together may repeat a sequence, so the check asks only that the six sequences
    // are not all equal.
    EXPECT_GT(seen.size(), 1u);
}

TEST_F(MathLibrary, DrawsStayBelowTheirBound) {
    EvaluateValue(TestSession(), "$math.const.randomize");
    for (int i = 0; i < 200; ++i) {
        // 200 reseeded draws must each fall in the range 0 to 6.
        const int32_t d = EvaluateValue(TestSession(), "$math.const.random(7)").AsInteger();
        EXPECT_GE(d, 0);
        EXPECT_LT(d, 7);
    }
}

}  // namespace
