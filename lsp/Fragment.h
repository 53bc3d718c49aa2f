#pragma once
// An include file open in the editor with no open script that includes it: a fragment. It is
// run inside a stand-in main script of its own namespace that includes it in the block its
// lines belong to, so that its lines are read as an including script would read them; only
// what concerns the fragment's own lines is kept.
#include <string>
#include <string_view>

#include "lsp/Analysis.h"
#include "lsp/Outline.h"

namespace qvlc::lsp {

// Whether a text is an include file's rather than a main script's: it opens no block of its
// own (an include block aside) and shows no form.
bool IsFragment(const Outline& outline);

// The block a fragment's lines belong in: "ITEMS" for create lines, "OBJECTS" for object
// blocks, "VAR" for declarations.
std::string FragmentBlock(const Outline& outline);

// Runs the fragment input.path (its text in input.openTexts or on disk) through a stand-in
// script. Call on the toolkit's thread, as Analyze.
Analysis AnalyzeFragment(const AnalysisInput& input, const Outline& outline);

}  // namespace qvlc::lsp
