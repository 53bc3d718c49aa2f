// The one reader of numbers in script text: decimal numbers in the locale's format and whole numbers.
#include "core/NumberReader.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

#include "platform/Locale.h"

namespace qvlc::core {

namespace {

// An exponent this large already overflows or underflows every format; more digits change nothing.
constexpr long long kExponentCap = 1000000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
unsigned DigitValue(char c) {
    if (IsDigit(c)) return static_cast<unsigned>(c - '0');
    return static_cast<unsigned>((c | 0x20) - 'a' + 10);
}
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads a text from the left, one part of a number after the other.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}
    bool AtEnd() const { return at_ == text_.size(); }
    char Peek(size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }
    void Skip(size_t count = 1) { at_ += count; }
    template <class Test>
    std::string_view Run(Test test) {
        const size_t from = at_;
        while (at_ < text_.size() && test(text_[at_])) ++at_;
        return text_.substr(from, at_ - from);
    }
    // An optional "+" or "-"; true after a minus.
    bool Sign() {
        if (Peek() != '+' && Peek() != '-') return false;
        Skip();
        return text_[at_ - 1] == '-';
    }

private:
    std::string_view text_;
    size_t at_ = 0;
};

// Decimal exponent of the leading significant digit (a value in [1, 10) gives 1), or 0 when every
// digit is zero: tells an overflow from an underflow when a format refuses the value.
long long LeadingMagnitude(std::string_view whole, std::string_view fraction, long long exponent) {
    const auto firstWhole = whole.find_first_not_of('0');
    if (firstWhole != std::string_view::npos) return static_cast<long long>(whole.size() - firstWhole) + exponent;
    const auto firstFraction = fraction.find_first_not_of('0');
    if (firstFraction != std::string_view::npos) return -static_cast<long long>(firstFraction) + exponent;
    return 0;
}

// Reads a number in the C++ form ("-12.50e3"). MinGW's std::from_chars reads a long double only
// within double's range, so there the C library's strtold (MinGW's own, with the full 80-bit range)
// reads it instead, reporting a result beyond the range as from_chars does.
template <class Float>
std::errc ReadNormalForm(const std::string& normal, Float& out) {
#ifdef _WIN32
    if constexpr (std::is_same_v<Float, long double>) {
        errno = 0;
        char* end = nullptr;
        const long double value = std::strtold(normal.c_str(), &end);
        if (end != normal.c_str() + normal.size()) return std::errc::invalid_argument;
        if (errno == ERANGE && (std::isinf(value) || value == 0)) return std::errc::result_out_of_range;
        out = value;
        return std::errc();
    }
#endif
    return std::from_chars(normal.data(), normal.data() + normal.size(), out).ec;
}

template <class Float>
NumberReading ReadDecimal(std::string_view text, Float& out) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    Cursor cursor(text);
    cursor.Run(IsBlank);
    const bool negative = cursor.Sign();
    const std::string_view whole = cursor.Run(IsDigit);
    std::string_view fraction;
    if (cursor.Peek() == DecimalSeparator()) {
        cursor.Skip();
        fraction = cursor.Run(IsDigit);
    }
    if (whole.empty() && fraction.empty()) return NumberReading::NotANumber;
    long long exponent = 0;
    if (cursor.Peek() == 'e' || cursor.Peek() == 'E') {
        cursor.Skip();
        const bool negativeExponent = cursor.Sign();
        const std::string_view digits = cursor.Run(IsDigit);
        if (digits.empty()) return NumberReading::NotANumber;
        for (char d : digits)
            if (exponent < kExponentCap) exponent = exponent * 10 + (d - '0');
        if (negativeExponent) exponent = -exponent;
    }
    if (!cursor.AtEnd()) return NumberReading::NotANumber;

    // The C++ reader takes a full stop and always a whole part.
    std::string normal = negative ? "-" : "";
    normal.append(whole.empty() ? std::string_view("0") : whole).append(".").append(fraction);
    normal.append("0e").append(std::to_string(exponent));
    const std::errc read = ReadNormalForm(normal, out);
    if (read == std::errc::result_out_of_range) {
        if (LeadingMagnitude(whole, fraction, exponent) > 0) return NumberReading::Overflow;
        out = negative ? -Float(0) : Float(0);
    } else if (read != std::errc()) {
        return NumberReading::NotANumber;
    }
    return NumberReading::Number;
}

// The length of a hexadecimal prefix at the cursor ("$", "x", "X", "0x", "0X"), or 0.
size_t HexPrefixLength(const Cursor& cursor) {
    const char c = cursor.Peek();
    if (c == '$' || c == 'x' || c == 'X') return 1;
    if (c == '0' && (cursor.Peek(1) == 'x' || cursor.Peek(1) == 'X')) return 2;
    return 0;
}

// The value of a run of digits of the base; none when it is empty or exceeds the limit.
std::optional<uint64_t> DigitsValue(std::string_view digits, unsigned base, uint64_t limit) {
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char d : digits) {
        value = value * base + DigitValue(d);
        if (value > limit) return std::nullopt;
    }
    return value;
}

}  // namespace

char DecimalSeparator() {
    const char separator = platform::CurrentLocale().decimalSeparator;
    return separator == '\0' ? '.' : separator;
}

NumberReading ReadDecimalNumber(std::string_view text, double& out) { return ReadDecimal(text, out); }
NumberReading ReadDecimalNumber(std::string_view text, long double& out) { return ReadDecimal(text, out); }

std::optional<int32_t> ReadInteger(std::string_view text) {
    Cursor cursor(text);
    cursor.Run([](char c) { return c == ' '; });
    const bool negative = cursor.Sign();
    if (const size_t prefix = HexPrefixLength(cursor)) {
        cursor.Skip(prefix);
        const auto bits = DigitsValue(cursor.Run(IsHexDigit), 16, 0xFFFFFFFFull);
        if (!bits || !cursor.AtEnd()) return std::nullopt;
        // The bit pattern of a signed 32-bit number, negated after a minus sign.
        const uint32_t pattern = static_cast<uint32_t>(*bits);
        return static_cast<int32_t>(negative ? 0u - pattern : pattern);
    }
    const auto magnitude = DigitsValue(cursor.Run(IsDigit), 10, negative ? 2147483648ull : 2147483647ull);
    if (!magnitude || !cursor.AtEnd()) return std::nullopt;
    return static_cast<int32_t>(negative ? -static_cast<int64_t>(*magnitude) : static_cast<int64_t>(*magnitude));
}

}  // namespace qvlc::core
