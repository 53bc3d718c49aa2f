#pragma once
// Memory and processor facts.
#include <string>
#include <vector>

#include "core/Variant.h"

namespace qvlc::libs {

void MemoryStatusMember(const std::string& name, qvlc::core::Variant& result);
void ProcessorInfoMember(const std::string& name, qvlc::core::Variant& result);
// The member names of each, from their tables (editor completion).
std::vector<std::string> MemoryMemberNames();
std::vector<std::string> ProcessorMemberNames();

}  // namespace qvlc::libs
