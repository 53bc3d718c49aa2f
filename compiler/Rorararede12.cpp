// Placeholder bodies until the module is built.
#include "compiler/Rorararede12.h"

namespace Rorararede12 {

void CompileLinkedCode(const TFILELOADED&) {}
TFILELOADED BuildNativeCode(const TFILELOADED&) { return {}; }
bool HasBlockLines(const std::string&, const TFILELOADED&) { return false; }
TFILELOADED FrameBlock(const TFILELOADED&, const std::string&) { return {}; }
void BuildCreationTable(const TFILELOADED&) {}
TFILELOADED FilterDeclaredObjects(const TFILELOADED&, const TFILELOADED&) { return {}; }

}  // namespace Rorararede12
