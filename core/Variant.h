#pragma once
// The dynamically typed value that evaluation and the libraries produce.
#include <cstdint>
#include <string>
#include <variant>

namespace qvlc::core {

enum class VariantKind { Empty, String, Integer, Word, LongWord, Double };

class Variant {
public:
    Variant() = default;
    static Variant FromString(std::string s);
    static Variant FromInteger(int32_t v);
    static Variant FromWord(uint16_t v);
    static Variant FromLongWord(uint32_t v);
    static Variant FromDouble(double v);

    VariantKind Kind() const;
    bool IsEmpty() const { return Kind() == VariantKind::Empty; }
    // The toolkit's type name of the kind ("String", "Integer", "Double", ...), used in conversion errors.
    std::string TypeName() const;

    std::string AsString() const;   // the string content; "" for other kinds
    int32_t AsInteger() const;      // the integer content (integer kinds)
    double AsDouble() const;        // the floating-point content (Double kind)

    friend bool operator==(const Variant&, const Variant&) = default;

private:
    std::variant<std::monostate, std::string, int32_t, uint16_t, uint32_t, double> value_;
};

// The text form: "" for empty, the text, decimal digits, or the general float form.
std::string ToText(const Variant& v);
// The general float form: 15 significant digits, fixed notation for exponents -3..15.
std::string FloatToText(double value);
// The toolkit's conversion to a double: a string is read as a number in the user's locale
// format; a text that is none raises EVariantTypeCastError, one beyond a double's range
// EVariantOverflowError (both naming the kinds "String" and "Double").
double ToDouble(const Variant& v);
// Rounds half to even into a signed 32-bit integer; "Range check error" outside it.
int32_t ToInteger(const Variant& v);
// Concatenation of two string values.
Variant Concat(const Variant& a, const Variant& b);
// The toolkit's string-to-truth conversion: "true"/"false" in any case, or a number.
bool ToPlatformBoolean(const Variant& v);

}  // namespace qvlc::core
