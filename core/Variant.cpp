// The dynamically typed value: its kinds, text form and conversions.
#include "core/Variant.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

#include "core/NumberReader.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace qvlc::core {

namespace {

constexpr const char* kTypeCastMessage = "Could not convert variant of type (%s) into type (%s)";
constexpr const char* kOverflowMessage = "Overflow while converting variant of type (%s) into type (%s)";
constexpr const char* kRangeCheckMessage = "Range check error";
constexpr int kSignificantDigits = 15;     // digits of the general float form
constexpr int kLowestFixedExponent = -3;   // 0.0001 is still written in fixed notation
constexpr int kHighestFixedExponent = 15;  // so is every whole number of fifteen digits

// The toolkit's names of the kinds, in the order of VariantKind.
constexpr const char* kTypeNames[] = {"Empty", "String", "Integer", "Word", "LongWord", "Double"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ---- the general float form ----

// The exact decimal digits of a finite positive value and the exponent of its
// first digit (value = d1.d2d3... times ten to the power of the exponent).
void ExactDigits(double value, std::string& digits, int& exponent) {
    char buffer[1100];
    // With 800 digits after the first, scientific to_chars writes the exact decimal expansion of
    // any finite double, padded with zeros; the buffer holds those digits plus the point and the
    // exponent.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 800);
    const std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    const auto e = text.find('e');
    digits.clear();
    // Only the digits before the 'e' are kept, so the point drops out: "1.25e+02" gives "125"
    // followed by zeros, with exponent 2.
    for (char c : text.substr(0, e))
        if (IsDigit(c)) digits += c;
    // from_chars takes no leading '+', so it is skipped for positive exponents, while a '-' is
    // left for from_chars to read.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
}

// Rounds the digits to the significant count, halves away from zero; a carry out of the first
// digit raises the exponent. Trailing zeros are dropped.
void RoundDigits(std::string& digits, int& exponent) {
    // Only the sixteenth digit decides the rounding; digits further right are not looked at.
    if (static_cast<int>(digits.size()) > kSignificantDigits) {
        const bool up = digits[kSignificantDigits] >= '5';
        digits.resize(kSignificantDigits);
        if (up) {
            int i = kSignificantDigits - 1;
            while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
            if (i >= 0) {
                ++digits[static_cast<size_t>(i)];
            } else {
                // If all fifteen were nines, as for 9.999999999999999, the digits become "1" plus
                // fourteen zeros and the exponent goes from 0 to 1, that is 10; pop_back keeps the
                // length at fifteen.
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++exponent;
            }
        }
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

// digits is d1d2..., the value 0.d1d2... times ten to the power e.
std::string FixedNotation(const std::string& digits, int e) {
    const char separator = DecimalSeparator();
    // Here digits "1" with e = -3 gives "0.0001".
    if (e <= 0) return std::string("0") + separator + std::string(static_cast<size_t>(-e), '0') + digits;
    // A whole number pads with zeros: digits "15" with e = 3 gives "150".
    if (static_cast<int>(digits.size()) <= e) return digits + std::string(static_cast<size_t>(e) - digits.size(), '0');
    // Otherwise the separator splits the digits: "12345" with e = 2 gives "12.345".
    return digits.substr(0, static_cast<size_t>(e)) + separator + digits.substr(static_cast<size_t>(e));
}

std::string ScientificNotation(const std::string& digits, int e) {
    std::string text(1, digits[0]);
    if (digits.size() > 1) text += DecimalSeparator() + digits.substr(1);
    // The printed exponent is one lower because the mantissa shown is d1.d2..., not 0.d1d2...:
    // "15" with e = 21 gives "1.5E20".
    return text + "E" + std::to_string(e - 1);
}

// Round half to even without depending on the floating-point rounding mode.
double RoundHalfEven(double x) {
    const double below = std::floor(x);
    const double fraction = x - below;
    if (fraction > 0.5) return below + 1;
    if (fraction < 0.5) return below;
    // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2
    // because floor -3 is odd.
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

int32_t CheckedInteger(double x) {
    // NaN fails every comparison, so without this test it would pass the range check below; an
    // infinity comes out of RoundHalfEven infinite and fails that check.
    if (std::isnan(x)) throw platform::ERangeError(kRangeCheckMessage);
    const double rounded = RoundHalfEven(x);
    // Rounding comes before the test, so 2147483647.4 passes but 2147483647.5, which rounds to
    // 2147483648, is rejected.
    if (rounded < -2147483648.0 || rounded > 2147483647.0) throw platform::ERangeError(kRangeCheckMessage);
    return static_cast<int32_t>(rounded);
}

}  // namespace

// Each factory picks the alternative by its argument's exact type, so FromWord stores a uint16_t
// and FromLongWord a uint32_t, even for equal numbers.
Variant Variant::FromString(std::string s) { Variant v; v.value_ = std::move(s); return v; }
Variant Variant::FromInteger(int32_t x) { Variant v; v.value_ = x; return v; }
Variant Variant::FromWord(uint16_t x) { Variant v; v.value_ = x; return v; }
Variant Variant::FromLongWord(uint32_t x) { Variant v; v.value_ = x; return v; }
Variant Variant::FromDouble(double x) { Variant v; v.value_ = x; return v; }

// The alternatives of value_ are declared in VariantKind's order, and kTypeNames follows it too;
// the casts here and in TypeName rely on that.
VariantKind Variant::Kind() const { return static_cast<VariantKind>(value_.index()); }

std::string Variant::TypeName() const { return kTypeNames[value_.index()]; }

std::string Variant::AsString() const {
    return Kind() == VariantKind::String ? std::get<std::string>(value_) : std::string();
}

int32_t Variant::AsInteger() const {
    switch (Kind()) {
        case VariantKind::Integer: return std::get<int32_t>(value_);
        case VariantKind::Word: return std::get<uint16_t>(value_);
        // LongWord values above 2147483647 wrap, so 4294967295 comes out as -1; ToText casts back
        // to print them, and ToInteger does not use this method for LongWord.
        case VariantKind::LongWord: return static_cast<int32_t>(std::get<uint32_t>(value_));
        // Empty, String and Double all give 0 here.
        default: return 0;
    }
}

double Variant::AsDouble() const {
    switch (Kind()) {
        case VariantKind::Double: return std::get<double>(value_);
        case VariantKind::Integer: return std::get<int32_t>(value_);
        case VariantKind::Word: return std::get<uint16_t>(value_);
        case VariantKind::LongWord: return std::get<uint32_t>(value_);
        default: return 0;
    }
}

std::string FloatToText(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";  // negative zero included: it is no negative value
    std::string digits;
    int exponent = 0;
    ExactDigits(std::fabs(value), digits, exponent);
    RoundDigits(digits, exponent);
    // ExactDigits gives d1.d2... times ten to the exponent, and adding one gives the 0.d1d2...
    // form the notations take: 123.45 has exponent 2 and e = 3, giving "123.45".
    const int e = exponent + 1;  // as 0.d1d2... times ten to the power e
    // 999999999999999 (e = 15) and 0.0001 (e = -3) stay fixed, while 1e15 (e = 16) becomes "1E15"
    // and 0.00001 becomes "1E-5".
    const std::string text = e >= kLowestFixedExponent && e <= kHighestFixedExponent ? FixedNotation(digits, e)
                                                                                     : ScientificNotation(digits, e);
    // The digits come from the magnitude, so the sign is put back here.
    return value < 0 ? "-" + text : text;
}

std::string ToText(const Variant& v) {
    switch (v.Kind()) {
        case VariantKind::Empty: return {};
        case VariantKind::String: return v.AsString();
        case VariantKind::Integer: return std::to_string(v.AsInteger());
        case VariantKind::Word:
        // Word and LongWord print unsigned: a LongWord 4294967295, read by AsInteger as -1, prints
        // as "4294967295" again.
        case VariantKind::LongWord: return std::to_string(static_cast<uint32_t>(v.AsInteger()));
        case VariantKind::Double: return FloatToText(v.AsDouble());
    }
    return {};
}

double ToDouble(const Variant& v) {
    // Non-string kinds never throw here, and Empty gives 0.
    if (v.Kind() != VariantKind::String) return v.AsDouble();
    double number = 0;
    switch (ReadDecimalNumber(v.AsString(), number)) {
        case NumberReading::Number: return number;
        case NumberReading::NotANumber:
            throw platform::EVariantTypeCastError(platform::FormatMessage(kTypeCastMessage, "String", "Double"));
        case NumberReading::Overflow:
            throw platform::EVariantOverflowError(platform::FormatMessage(kOverflowMessage, "String", "Double"));
    }
    return number;
}

int32_t ToInteger(const Variant& v) {
    switch (v.Kind()) {
        case VariantKind::Empty: return 0;
        case VariantKind::Integer:
        // Integer and Word always fit and are returned as stored; LongWord goes through a double,
        // so values above 2147483647 raise the range check error rather than wrapping.
        case VariantKind::Word: return v.AsInteger();
        case VariantKind::LongWord:
        // Doubles round half to even: 2.5 gives 2, 3.5 gives 4.
        case VariantKind::Double: return CheckedInteger(v.AsDouble());
        case VariantKind::String: return CheckedInteger(ToDouble(v));
    }
    return 0;
}

// Each side goes through ToText, so kinds mix: Integer 1 with String "a" gives "1a", and an Empty
// side adds nothing.
Variant Concat(const Variant& a, const Variant& b) { return Variant::FromString(ToText(a) + ToText(b)); }

bool ToPlatformBoolean(const Variant& v) {
    // Non-strings are true when nonzero, and Empty is false.
    if (v.Kind() != VariantKind::String) return v.AsDouble() != 0;
    const std::string& text = v.AsString();
    // Letter case is ignored, and "TRUE" or "False" is taken before any number reading.
    if (platform::SameText(text, "true")) return true;
    if (platform::SameText(text, "false")) return false;
    double number = 0;
    // Otherwise the text must read as a number: "0" is false and "2" is true; errors name
    // "Boolean" as the target.
    switch (ReadDecimalNumber(text, number)) {
        case NumberReading::Number: return number != 0;
        case NumberReading::NotANumber:
            throw platform::EVariantTypeCastError(platform::FormatMessage(kTypeCastMessage, "String", "Boolean"));
        case NumberReading::Overflow:
            throw platform::EVariantOverflowError(platform::FormatMessage(kOverflowMessage, "String", "Boolean"));
    }
    return false;
}

}  // namespace qvlc::core
