#pragma once
// The load stage step by step: what LoadLinkedCode (load/Load.h) does in order, for the tests
// and benchmarks that check or time one step at a time.
#include <optional>
#include <string>

#include "load/Load.h"

namespace qvlc::load {

// The first part of the load: the main script read and cleaned, its include blocks still in place.
std::optional<LineList> ReadCleanScript(core::Session& session, const std::string& name);

// Cleaning steps; each returns the cleaned list (CompactLines applied).
LineList DropCommentLines(const LineList& list);
LineList StripLeadingBlanks(const LineList& list);
LineList CutLineComments(const LineList& list);
LineList RemoveBlockComments(const LineList& list);

// Every include block of a cleaned list resolved in one walk. On an error the session's
// linked code holds the list as the last block left it.
LineList ResolveIncludes(core::Session& session, const LineList& list);
// The same for a list of the caller's own, used up on the way.
LineList ResolveIncludes(core::Session& session, LineList&& list);
// Whether a line starts an include block, in any letter case.
bool HasIncludeBlock(const LineList& list);
// An entry's text (the line without its first and last two characters) as IncludeEntryFile reads it.
std::optional<std::string> FileOfEntryText(const std::string& entryText);

}  // namespace qvlc::load
