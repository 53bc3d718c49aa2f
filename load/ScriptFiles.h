#pragma once
// Finding and reading script files: the main script, included files, the namespace rule.
#include <string>
#include <string_view>

#include "core/Session.h"

namespace qvlc::load {

// The source name that reads the main script (the session's script path).
inline constexpr std::string_view ScriptLoadMarker = "@SCRIPTLOAD";

// Finds the script next to the executable, in its samples folder, or as written, and stores
// its path in the session; shows a message when it finds none.
void LocateScript(core::Session& session, const std::string& name);
// LocateScript, then ReadScriptFile of the main script.
core::LineList LoadScript(core::Session& session, const std::string& name);
// The main script (source ScriptLoadMarker: records its header and namespace) or an
// included file (records the name it declares; gives nothing outside the namespace).
core::LineList ReadScriptFile(core::Session& session, const std::string& source);
// The text of a script file: without a leading UTF-8 byte-order mark, cut at a Ctrl-Z;
// ELoadError for a file holding NUL characters.
std::string ReadScriptText(const std::string& path);
// The same for a file of the session: an editor's unsaved text of it when the session holds one.
std::string ScriptText(const core::Session& session, const std::string& path);
// The key of a file in the session's open texts: its absolute, normalised path.
std::string OpenTextKey(const std::string& path);
// Whether the script's file name is its namespace plus ".qvs", in any letter case.
bool CheckNamespace(const core::Session& session);
// Finds an include file and stores its path in the session; false when there is none. The places
// looked at before it are recorded as files read: the file may appear there later.
bool LocateInclude(core::Session& session, const std::string& name);

}  // namespace qvlc::load
