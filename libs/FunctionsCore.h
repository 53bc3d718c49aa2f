#pragma once
// Library dispatch (system/libs) and the math library.
#include <string>

#include "core/Variant.h"

namespace FunctionsCore {

using MainCore12::Variant;

void EvaluateSystemLibrary(const std::string& path, Variant& result);
void DateTimeMember(const std::string& name, Variant& result);
void WinVerMember(const std::string& name, Variant& result);
void HardwareMember(const std::string& path, Variant& result);
void ProductInfoMember(const std::string& name, Variant& result);

void EvaluateMathLibrary(const std::string& path, Variant& result);
void MathConstant(const std::string& name, Variant& result);
void TrigonometricFunction(const std::string& path, Variant& result);
void SquareOrPower(const std::string& argument, Variant& result);
void RootFunction(const std::string& argument, Variant& result);
void LogarithmFunction(const std::string& argument, Variant& result);
long double RaiseToPower(long double base, long double exponent);
long double TextToNumber(const std::string& text);

// The program-wide random generator (tests start it afresh).
void ResetRandomGenerator();

}  // namespace FunctionsCore
