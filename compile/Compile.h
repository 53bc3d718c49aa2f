#pragma once
// The compile stage: linked code in, native code out, with its creation table and the
// index of its object blocks built once.
#include <optional>
#include <string>
#include <string_view>

#include "core/Session.h"

namespace qvlc::compile {

using core::LineList;

// The blocks whose lines the program reads, as their opener names them ("$VAR {"); the
// include block is the load stage's.
inline constexpr std::string_view kKnownBlocks[] = {"VAR", "ITEMS", "OBJECTS", "OBJECT", "CODE", "FORM", "USES"};

// The block a linked-code line opens ("$VAR {" opens "VAR"); none for a line that opens no block.
std::optional<std::string> OpenedBlockName(std::string_view line);
// Whether a linked-code line closes the current block or unit.
bool ClosesBlock(std::string_view line);

// The native code of the linked code (compacted first when it holds blank lines).
core::NativeCode CompileLinkedCode(core::Session& session, const LineList& linkedCode);

}  // namespace qvlc::compile
