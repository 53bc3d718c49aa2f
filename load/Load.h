#pragma once
// The load stage: read the main script, clean it, resolve its include blocks.
#include <optional>
#include <string>
#include <string_view>

#include "core/Session.h"

namespace qvlc::load {

using core::LineList;

// The start of an include block's opener line, in capitals.
inline constexpr std::string_view kIncludeBlockStart = "$INCLUDE";

// The linked code of the script: read, cleaned, every include block resolved. Empty (no
// value) when the namespace does not match the file name: the message is shown and
// nothing is to run. Errors travel to the caller; the session's linked code then holds the
// list as the last include block left it.
std::optional<LineList> LoadLinkedCode(core::Session& session, const std::string& name);

// The file an include entry line names ((in "FILE");); none when it names none.
std::optional<std::string> IncludeEntryFile(std::string_view line);
// Whether a cleaned line of an included file is one of its script lines, which splicing leaves out.
bool IsScriptLineOfInclude(std::string_view line);
// Every cleaning step of the main script in order (comment lines, indentation, remarks, block comments).
LineList CleanLines(LineList list);

// The most lines that include blocks may bring into one load; beyond it the load
// ends with ELoadError (runaway growth without a cycle, such as files that each
// include the next one twice).
inline constexpr size_t kMaxIncludedLines = 1'000'000;

}  // namespace qvlc::load
