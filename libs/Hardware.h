#pragma once
// Memory and processor facts.
#include <string>

#include "core/Variant.h"

namespace qvlc::libs {

void MemoryStatusMember(const std::string& name, qvlc::core::Variant& result);
void ProcessorInfoMember(const std::string& name, qvlc::core::Variant& result);

}  // namespace qvlc::libs
