#pragma once
// The system libraries (date and time, Windows version, hardware, product texts) and the
// math library, as "$system." / "$libs." and "$math." references reach them.
#include <string>
#include <string_view>
#include <vector>

#include "core/LibraryInterface.h"
#include "core/Session.h"
#include "core/Variant.h"

namespace qvlc::libs {

using core::Variant;

// The libraries for a session (core::Session::libraries).
const core::Libraries& StandardLibraries();

void EvaluateSystemLibrary(const std::string& path, Variant& result);
void DateTimeMember(const std::string& name, Variant& result);
void WinVerMember(const std::string& name, Variant& result);
void HardwareMember(const std::string& path, Variant& result);
void ProductInfoMember(const std::string& name, Variant& result);

// The math library; the random members draw from the session's generator. Paths are read in
// place; the root function evaluates its arguments, which may nest references.
void EvaluateMathLibrary(core::Session& session, std::string_view path, Variant& result);
void MathConstant(core::Session& session, std::string_view name, Variant& result);
void TrigonometricFunction(std::string_view path, Variant& result);
void SquareOrPower(std::string_view argument, Variant& result);
void RootFunction(core::Session& session, std::string_view argument, Variant& result);
void LogarithmFunction(std::string_view argument, Variant& result);
long double RaiseToPower(long double base, long double exponent);
long double TextToNumber(std::string_view text);

// A member path a reference can name after "$system." (or "$libs.") or "$math.", from the
// dispatch tables, for editors: "datetime.date", "sqrt" with its arguments "(X) or (X,DEGREE)".
struct MemberPath {
    std::string path;   // below the library word, lower case
    std::string shape;  // the arguments of a function as written after its name; "" for a value
};
std::vector<MemberPath> SystemMemberPaths();
std::vector<MemberPath> MathMemberPaths();

}  // namespace qvlc::libs
