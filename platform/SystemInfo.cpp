// Placeholder until the system queries are built.
#include "platform/SystemInfo.h"

namespace platform {

MemoryStatus QueryMemoryStatus() { return {}; }
SystemInfo QuerySystemInfo() { return {}; }
std::optional<OsVersion> QueryOsVersion() { return std::nullopt; }
void InjectMemoryStatus(std::function<MemoryStatus()>) {}
void InjectSystemInfo(std::function<SystemInfo()>) {}
void InjectOsVersion(std::function<std::optional<OsVersion>()>) {}

}  // namespace platform
