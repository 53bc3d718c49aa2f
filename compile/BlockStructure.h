#pragma once
// Lint of the block structure: braces as the user wrote them against what the compiler,
// which does not nest blocks, makes of them.
#include "core/Session.h"

namespace qvlc::compile {

// Reports, at the lines the user wrote: a block opened and never closed (with the blocks it
// swallows), a "}" that closes nothing, a "$" block inside another, an object block not
// closed before the next, and a second block for the same section or object. The native
// code tells which sections were lost. Does nothing while lint is off.
void ReportBlockStructure(core::Session& session, const core::LineList& linkedCode, const core::LineList& nativeCode);

}  // namespace qvlc::compile
