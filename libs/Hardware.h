#pragma once
// Memory and processor facts.
#include <string>
#include <vector>

#include "core/Variant.h"

namespace qvlc::libs {

void MemoryStatusMember(const std::string& name, qvlc::core::Variant& result);
// The member paths below "hardware.": "memory.phystotal", "cpu.count", ...
std::vector<std::string> HardwareMemberPaths();
void ProcessorInfoMember(const std::string& name, qvlc::core::Variant& result);

}  // namespace qvlc::libs
