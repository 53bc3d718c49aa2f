// Placeholder bodies until the module is built.
#include "libs/WinFunctions.h"

namespace WinFunctions {

int32_t WindowsVersionCode() { return 0; }
std::string WindowsVersionName() { return {}; }
std::string WindowsVersionText() { return {}; }
int32_t WindowsBuildNumber() { return 0; }
std::string WindowsServicePack() { return {}; }

}  // namespace WinFunctions
