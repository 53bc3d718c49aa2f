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
// Stores the cleaned list as the linked code, resolves every include block left,
// one per pass, and hands the final list to the compiler.
void StoreAndDispatch(const TFILELOADED& list);
// Every include block of a cleaned list resolved, one per pass; the list the last
// pass leaves. On an error the linked code holds the list of the last pass.
TFILELOADED ResolveIncludes(const TFILELOADED& list);

// Include resolution.
bool HasIncludeBlock(const TFILELOADED& list);
// One pass: replaces the include block by the included lines and cleans the
// spliced list again; the result is the list the next pass starts from.
TFILELOADED ResolveIncludeBlock(const TFILELOADED& list);
void LoadIncludeEntry(const std::string& entryText, int k);
TFILELOADED FlattenIncludes();
TFILELOADED SpliceIncludes(const TFILELOADED& list, const TFILELOADED& included, long long i, long long j);
// Cleans a spliced list from the indentation step on and returns it.
TFILELOADED RecleanSpliced(const TFILELOADED& list);
// The lists of the include block resolved last, one per entry.
const std::vector<TFILELOADED>& GetIncludedFiles();

// The most lines that include blocks may bring into one load; beyond it the load
// ends with ELoadError (runaway growth without a cycle, such as files that each
// include the next one twice).
inline constexpr size_t kMaxIncludedLines = 1'000'000;

void ResetLinker();

}  // namespace linker12
