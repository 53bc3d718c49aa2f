#pragma once
// The block compiler: linked code in, native code out, handed to the run.
#include <string>

#include "core/MainCore12.h"

namespace Rorararede12 {

using MainCore12::TFILELOADED;

void CompileLinkedCode(const TFILELOADED& linkedCode);
// The native code for the linked code, without running it.
TFILELOADED BuildNativeCode(const TFILELOADED& linkedCode);
bool HasBlockLines(const std::string& blockName, const TFILELOADED& marked);
TFILELOADED FrameBlock(const TFILELOADED& block, const std::string& prefix);
void BuildCreationTable(const TFILELOADED& framedItems);
TFILELOADED FilterDeclaredObjects(const TFILELOADED& framedObjects, const TFILELOADED& creationTable);

}  // namespace Rorararede12
