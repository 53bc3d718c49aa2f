// Placeholder bodies until the module is built.
#include "libs/FunctionsCore.h"

namespace FunctionsCore {

// Each member here leaves `result` as the caller passed it, whatever the path or name.
void EvaluateSystemLibrary(const std::string&, Variant&) {}
void DateTimeMember(const std::string&, Variant&) {}
void WinVerMember(const std::string&, Variant&) {}
void HardwareMember(const std::string&, Variant&) {}
void ProductInfoMember(const std::string&, Variant&) {}
void EvaluateMathLibrary(const std::string&, Variant&) {}
void MathConstant(const std::string&, Variant&) {}
void TrigonometricFunction(const std::string&, Variant&) {}
void SquareOrPower(const std::string&, Variant&) {}
void RootFunction(const std::string&, Variant&) {}
void LogarithmFunction(const std::string&, Variant&) {}
// Both number functions return a value-initialized long double, zero, for any input.
long double RaiseToPower(long double, long double) { return {}; }
long double TextToNumber(const std::string&) { return {}; }
// Does nothing; this file keeps no generator state.
void ResetRandomGenerator() {}

}  // namespace FunctionsCore
