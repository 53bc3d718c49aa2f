// Placeholder bodies until script files are built.
#include "core/MainCore12.h"

namespace MainCore12 {

void LocateScript(const std::string&) {}
TFILELOADED LoadScript(const std::string&) { return {}; }
TFILELOADED ReadScriptFile(const std::string&) { return {}; }
bool CheckNamespace() { return true; }
bool LocateInclude(const std::string&) { return false; }
std::string GetProjectRef() { return {}; }
std::string GetProjectVersion() { return {}; }

}  // namespace MainCore12
