#pragma once
// The run stage: sections, variables, system variables, object creation.
#include <string>
#include <string_view>
#include <vector>

#include "core/Session.h"

namespace qvlc::run {

using core::LineList;
using core::TUserVars;

inline constexpr long long kAbsent = -1;  // a section index the scan did not find

// Runs the native code once: system variables, variables, then the objects of the ITEMS
// section in order. Errors travel to the caller naming the script line they came from.
void RunNativeCode(core::Session& session, const core::NativeCode& nativeCode);

// The name a declaration line declares (editors).
std::string DeclaredVariableName(const std::string& line);
// Whether the run applies a VAR line as a system variable instead of declaring a variable (editors).
bool IsSystemVariableLine(std::string_view line);

}  // namespace qvlc::run
