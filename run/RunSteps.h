#pragma once
// The run step by step: what RunNativeCode (run/Run.h) does with the VAR section, for the
// tests that check one step at a time.
#include <string>

#include "run/Run.h"

namespace qvlc::run {

// Applies the system variables of the VAR section and publishes the variables it declares.
void DeclareVariables(core::Session& session, const LineList& nativeCode, long long varStart, long long varEnd);
// The record of one declaration line.
TUserVars DeclareVariable(core::Session& session, const std::string& line);
// Applies a system variable line; false when the line names none.
bool ApplySystemVariable(core::Session& session, const std::string& line);

}  // namespace qvlc::run
