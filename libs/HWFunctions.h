#pragma once
// Memory and processor facts.
#include <string>

#include "core/Variant.h"

namespace HWFunctions {

void MemoryStatusMember(const std::string& name, MainCore12::Variant& result);
void ProcessorInfoMember(const std::string& name, MainCore12::Variant& result);

}  // namespace HWFunctions
