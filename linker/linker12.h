#pragma once
// The load pipeline: read, clean, resolve includes, hand over to the compiler.
#include <string>

#include "core/MainCore12.h"

namespace linker12 {

using MainCore12::TFILELOADED;

void RunLoadPipeline(const std::string& name);

// Cleaning steps; each returns the cleaned list (CompactLines applied).
TFILELOADED DropCommentLines(const TFILELOADED& list);
TFILELOADED StripLeadingBlanks(const TFILELOADED& list);
TFILELOADED CutLineComments(const TFILELOADED& list);
TFILELOADED RemoveBlockComments(const TFILELOADED& list);
// Stores the list as the linked code and resolves the next include block or compiles.
void StoreAndDispatch(const TFILELOADED& list);

// Include resolution.
bool HasIncludeBlock(const TFILELOADED& list);
void ResolveIncludeBlock(const TFILELOADED& list);
void LoadIncludeEntry(const std::string& entryText, int k);
TFILELOADED FlattenIncludes();
TFILELOADED SpliceIncludes(const TFILELOADED& list, const TFILELOADED& included, long long i, long long j);
void RecleanSpliced(const TFILELOADED& list);

void ResetLinker();

}  // namespace linker12
