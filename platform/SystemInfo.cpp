// The three system queries, each answered by the system (platform/SystemInfoPosix.cpp,
// platform/SystemInfoWindows.cpp) unless a test has injected its record.
#include "platform/SystemInfo.h"

#include "platform/Os.h"

namespace qvlc::platform {

namespace {

struct QueryState {
    std::function<MemoryStatus()> memory;                // injected memory status, or none
    std::function<SystemInfo()> system;                  // injected system information, or none
    std::function<std::optional<OsVersion>()> version;   // injected version record, or none
};
QueryState state;

}  // namespace

MemoryStatus QueryMemoryStatus() { return state.memory ? state.memory() : os::ReadMemoryStatus(); }

SystemInfo QuerySystemInfo() { return state.system ? state.system() : os::ReadSystemInfo(); }

std::optional<OsVersion> QueryOsVersion() { return state.version ? state.version() : os::ReadOsVersion(); }

uint64_t HighResolutionCounter() { return os::HighResolutionTicks(); }

void InjectMemoryStatus(std::function<MemoryStatus()> query) { state.memory = std::move(query); }
void InjectSystemInfo(std::function<SystemInfo()> query) { state.system = std::move(query); }
void InjectOsVersion(std::function<std::optional<OsVersion>()> query) { state.version = std::move(query); }

}  // namespace qvlc::platform
