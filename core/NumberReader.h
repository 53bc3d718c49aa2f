#pragma once
// The one reader of numbers written in script text. The math library's arguments, the Variant
// conversions of strings and the whole-number property values all read their numbers here, so a
// text that is a number in one place is the same number in every other.
#include <cstdint>
#include <optional>
#include <string_view>

namespace qvlc::core {

enum class NumberReading { Number, NotANumber, Overflow };

// The user's decimal separator, a full stop when the locale settings give none.
char DecimalSeparator();

// A decimal number: blanks (spaces and tabs) around it, an optional "+" or "-", digits with an
// optional fraction after the decimal separator, an optional exponent ("e" or "E", an optional
// sign, digits); at least one digit and nothing else. A value too small for the target format
// reads as a zero of its sign; one too large for it is an overflow, never a number.
NumberReading ReadDecimalNumber(std::string_view text, double& out);
NumberReading ReadDecimalNumber(std::string_view text, long double& out);

// A signed 32-bit whole number: blanks before it (spaces only, none after), an optional sign,
// then decimal digits or a hexadecimal prefix ("$", "x", "X", "0x", "0X") and hexadecimal
// digits, read as the bit pattern of a signed 32-bit number. No value when the text is none.
std::optional<int32_t> ReadInteger(std::string_view text);

}  // namespace qvlc::core
