#pragma once
// Library dispatch (system/libs) and the math library.
#include <string>
#include <string_view>

#include "core/Variant.h"

namespace FunctionsCore {

using MainCore12::Variant;

void EvaluateSystemLibrary(const std::string& path, Variant& result);
void DateTimeMember(const std::string& name, Variant& result);
void WinVerMember(const std::string& name, Variant& result);
void HardwareMember(const std::string& path, Variant& result);
void ProductInfoMember(const std::string& name, Variant& result);

// Reads the path in place; the root function evaluates its arguments, which may nest references.
void EvaluateMathLibrary(std::string_view path, Variant& result);
void MathConstant(std::string_view name, Variant& result);
void TrigonometricFunction(std::string_view path, Variant& result);
void SquareOrPower(std::string_view argument, Variant& result);
void RootFunction(std::string_view argument, Variant& result);
void LogarithmFunction(std::string_view argument, Variant& result);
long double RaiseToPower(long double base, long double exponent);
long double TextToNumber(std::string_view text);

// The program-wide random generator (tests start it afresh).
void ResetRandomGenerator();

}  // namespace FunctionsCore
