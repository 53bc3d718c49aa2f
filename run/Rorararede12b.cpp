// Placeholder bodies until the module is built.
#include "run/Rorararede12b.h"

namespace Rorararede12b {

void RunNativeCode(const TFILELOADED&) {}
void CreateObjects(const TFILELOADED&, long long, long long, long long, long long) {}
void CreateObject(const std::string&, const std::string&, const TFILELOADED&, long long, long long) {}
void DeclareVariables(const TFILELOADED&, long long, long long) {}
void DeclareVariable(const std::string&, size_t) {}
bool ApplySystemVariable(const std::string&) { return false; }
const std::vector<TUserVars>& GetVariableTable() { static std::remove_cvref_t<const std::vector<TUserVars>&> empty; return empty; }
void ResetRun() {}

}  // namespace Rorararede12b
