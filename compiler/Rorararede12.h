#pragma once
// The block compiler: linked code in, native code out, handed to the run.
#include <string>

#include "core/MainCore12.h"

namespace Rorararede12 {

using MainCore12::TFILELOADED;

// Compiles the linked code and hands the native code to the run.
void CompileLinkedCode(const TFILELOADED& linkedCode);
// The native code for the linked code, without running it; replaces the creation table.
TFILELOADED BuildNativeCode(const TFILELOADED& linkedCode);
// Whether a line of the marked list begins with the upper-case block name and "%".
bool HasBlockLines(const std::string& blockName, const TFILELOADED& marked);
// The block list with every unit between prefix + NAME + " START" and prefix + NAME + " END".
TFILELOADED FrameBlock(const TFILELOADED& block, const std::string& prefix);
// Replaces the creation table with "Name::Tkind" for each create and new line.
void BuildCreationTable(const TFILELOADED& framedItems);
// The frames of the objects that the creation table names, in order.
TFILELOADED FilterDeclaredObjects(const TFILELOADED& framedObjects, const TFILELOADED& creationTable);

}  // namespace Rorararede12
