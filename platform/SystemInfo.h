#pragma once
// The three system queries: memory status, system information, OS version.
// A Windows build answers them from the real API; on Linux they come from the kernel and the
// version query fails, as Linux keeps no Windows version record.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qvlc::platform {

struct MemoryStatus {
    uint32_t length = 32;       // record length
    uint32_t memoryLoad = 0;    // percent of physical memory in use
    // Byte counts: 64 bits, as machines hold more than 4 GiB.
    uint64_t totalPhys = 0, availPhys = 0;
    uint64_t totalPageFile = 0, availPageFile = 0;
    uint64_t totalVirtual = 0, availVirtual = 0;
};

struct SystemInfo {
    uint16_t processorArchitecture = 0;
    uint16_t reserved = 0;
    uint32_t pageSize = 0;
    uint32_t activeProcessorMask = 0;
    uint32_t numberOfProcessors = 0;
    uint32_t processorType = 0;
    uint16_t processorLevel = 0;
    uint16_t processorRevision = 0;
    uint32_t OemId() const { return static_cast<uint32_t>(processorArchitecture) | (static_cast<uint32_t>(reserved) << 16); }
};

struct OsVersion {
    uint32_t majorVersion = 0, minorVersion = 0, buildNumber = 0, platformId = 0;
    std::string servicePack;    // at most 128 characters
};

MemoryStatus QueryMemoryStatus();
SystemInfo QuerySystemInfo();
// Fails (no value) where the system has no such record.
std::optional<OsVersion> QueryOsVersion();

// A counter that only goes up, at the system's highest resolution (QueryPerformanceCounter on
// Windows, the monotonic clock on Linux).
uint64_t HighResolutionCounter();

// Tests inject records; an empty function restores the real query.
void InjectMemoryStatus(std::function<MemoryStatus()> query);
void InjectSystemInfo(std::function<SystemInfo()> query);
void InjectOsVersion(std::function<std::optional<OsVersion>()> query);

}  // namespace qvlc::platform
