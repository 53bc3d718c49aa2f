#pragma once
// The compile stage step by step: what CompileLinkedCode (compile/Compile.h) does, for the
// tests that check one step at a time.
#include <string>

#include "compile/Compile.h"

namespace qvlc::compile {

// The native code of a list taken as it is (CompileLinkedCode compacts it first).
core::NativeCode BuildNativeCode(core::Session& session, const LineList& linkedCode);
// The block list with every unit between prefix + NAME + " START" and prefix + NAME + " END".
LineList FrameBlock(const LineList& block, const std::string& prefix);
// "Name::Tkind" for each create and new line.
LineList BuildCreationTable(const LineList& framedItems);
// The frames of the objects that the creation table names, in order.
LineList FilterDeclaredObjects(const LineList& framedObjects, const LineList& creationTable);

}  // namespace qvlc::compile
