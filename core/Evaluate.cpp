// Placeholder bodies until evaluation is built.
#include "core/MainCore12.h"

namespace MainCore12 {

Variant EvaluateValue(const std::string& text) { return Variant::FromString(text); }
void EvaluateReference(const std::string&, Variant&) {}
void LookupVariable(const std::string&, Variant&) {}
Variant ValueWithoutChar(const std::string& text, char) { return Variant::FromString(text); }
std::string StripEnds(const std::string&) { return {}; }
int32_t TextToInteger(const std::string&) { return 0; }
bool ValueToBoolean(const Variant&) { return true; }
Variant TextValue(const std::string& text) { return Variant::FromString(text); }

}  // namespace MainCore12
