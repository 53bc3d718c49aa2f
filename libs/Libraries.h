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

// A "$system." (or "$libs.") reference: the path after the head and its dot, in any letter case.
void EvaluateSystemLibrary(const std::string& path, Variant& result);
// A "$math." reference: the path after the head and its dot; the random members draw from the
// session's generator.
void EvaluateMathLibrary(core::Session& session, std::string_view path, Variant& result);

// The math library's number rules: a power as the library raises it, and a number text read in
// the extended format (EConvertError for none).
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
