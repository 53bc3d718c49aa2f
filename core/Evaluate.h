#pragma once
// Value texts and references: evaluation, variable lookup, the project header's facts
// and the small conversions.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Session.h"
#include "core/Variant.h"

namespace qvlc::core {

// ---- Evaluation ----
// Both read their text in place: a reference nested in another is a view into the outer text.
Variant EvaluateValue(Session& session, std::string_view text);
void EvaluateReference(Session& session, std::string_view text, Variant& result);
void LookupVariable(const Session& session, const std::string& text, Variant& result);
// Whether a "script." or "application." reference (lower-cased, without "$") names one of the
// facts of the running script or the application, whatever their values are now.
bool NamesScriptFact(std::string_view reference);
// Whether a reference (lower-cased, without "$") gives an empty value by design.
bool IsEmptyOnPurpose(std::string_view reference);

// The member paths "$script." and "$application." references name, from their tables (editors).
std::vector<std::string> ScriptMemberPaths();
std::vector<std::string> ApplicationMemberPaths();

// ---- The project header's facts ----
std::string GetProjectRef(const Session& session);
std::string GetProjectVersion(const Session& session);

// ---- Conversions ----
Variant ValueWithoutChar(const std::string& text, char c);
std::string StripEnds(const std::string& text);
int32_t TextToInteger(const std::string& text);
bool ValueToBoolean(const Variant& value);
Variant TextValue(const std::string& text);

}  // namespace qvlc::core
