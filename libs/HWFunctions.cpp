// Placeholder bodies until the module is built.
#include "libs/HWFunctions.h"

namespace HWFunctions {

void MemoryStatusMember(const std::string&, MainCore12::Variant&) {}
void ProcessorInfoMember(const std::string&, MainCore12::Variant&) {}

}  // namespace HWFunctions
