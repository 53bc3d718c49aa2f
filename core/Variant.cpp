// Placeholder bodies until Variant is built.
#include "core/Variant.h"

namespace MainCore12 {

Variant Variant::FromString(std::string s) { Variant v; v.value_ = std::move(s); return v; }
Variant Variant::FromInteger(int32_t x) { Variant v; v.value_ = x; return v; }
Variant Variant::FromWord(uint16_t x) { Variant v; v.value_ = x; return v; }
Variant Variant::FromLongWord(uint32_t x) { Variant v; v.value_ = x; return v; }
Variant Variant::FromDouble(double x) { Variant v; v.value_ = x; return v; }
VariantKind Variant::Kind() const { return static_cast<VariantKind>(value_.index()); }
std::string Variant::TypeName() const { return {}; }
std::string Variant::AsString() const { return Kind() == VariantKind::String ? std::get<std::string>(value_) : std::string(); }
int32_t Variant::AsInteger() const { return 0; }
double Variant::AsDouble() const { return 0; }
std::string ToText(const Variant& v) { return v.AsString(); }
std::string FloatToText(double) { return {}; }
int32_t ToInteger(const Variant&) { return 0; }
Variant Concat(const Variant& a, const Variant& b) { return Variant::FromString(a.AsString() + b.AsString()); }
bool ToPlatformBoolean(const Variant&) { return false; }

}  // namespace MainCore12
