// Placeholder bodies until the module is built.
#include "linker/linker12.h"

namespace linker12 {

void RunLoadPipeline(const std::string&) {}
// These four cleaning steps return an empty list for any input, so any chain of them ends empty.
TFILELOADED DropCommentLines(const TFILELOADED&) { return {}; }
TFILELOADED StripLeadingBlanks(const TFILELOADED&) { return {}; }
TFILELOADED CutLineComments(const TFILELOADED&) { return {}; }
TFILELOADED RemoveBlockComments(const TFILELOADED&) { return {}; }
void StoreAndDispatch(const TFILELOADED&) {}
// Always false, so a loop resolving blocks while any remain runs no pass.
bool HasIncludeBlock(const TFILELOADED&) { return false; }
void ResolveIncludeBlock(const TFILELOADED&) {}
void LoadIncludeEntry(const std::string&, int) {}
TFILELOADED FlattenIncludes() { return {}; }
// Returns an empty list whatever the indices i and j.
TFILELOADED SpliceIncludes(const TFILELOADED&, const TFILELOADED&, long long, long long) { return {}; }
void RecleanSpliced(const TFILELOADED&) {}
void ResetLinker() {}

}  // namespace linker12
