#pragma once
// The include resolution the load stage replaced with one walk, kept as the oracle of
// the differential test: one include block per pass, each pass cleaning the spliced
// list again. It follows the same rules as the walk but finds no cycles and counts no
// limit; the tests that use it stay within both.
#include "core/Session.h"

namespace testing_support {

// One pass: the first include block (the last start line before the first closing
// line) replaced by the included lines, and the spliced list cleaned again.
qvlc::core::LineList ResolveIncludeBlock(qvlc::core::Session& session, const qvlc::core::LineList& list);

}  // namespace testing_support
