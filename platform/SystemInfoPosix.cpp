// System facts on Linux: the figures come from the kernel; a 32-bit field saturates at
// 4294967295, as a 32-bit program sees on a large machine.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "platform/Os.h"

namespace qvlc::platform::os {

namespace {

// Windows' architecture and processor type codes.
constexpr uint16_t ArchitectureIntel = 0;
constexpr uint16_t ArchitectureArm = 5;
constexpr uint16_t ArchitectureAmd64 = 9;
constexpr uint16_t ArchitectureArm64 = 12;
constexpr uint16_t ArchitectureUnknown = 0xFFFF;
constexpr uint32_t ProcessorIntelPentium = 586;
constexpr uint32_t ProcessorAmdX8664 = 8664;

uint32_t Saturate(unsigned long long value) {
    return static_cast<uint32_t>(std::min<unsigned long long>(value, std::numeric_limits<uint32_t>::max()));
}

// The "Name: value kB" lines of a /proc file, in bytes.
std::map<std::string, unsigned long long> ReadKilobyteFields(const char* path) {
    std::map<std::string, unsigned long long> fields;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::istringstream value(line.substr(colon + 1));
        unsigned long long kb = 0;
        if (value >> kb) fields[line.substr(0, colon)] = kb * 1024ULL;
    }
    return fields;
}

MemoryStatus MemoryFromKernel() {
    auto mem = ReadKilobyteFields("/proc/meminfo");
    auto self = ReadKilobyteFields("/proc/self/status");
    const unsigned long long total = mem["MemTotal"];
    const unsigned long long avail = mem.count("MemAvailable") ? mem["MemAvailable"] : mem["MemFree"];
    MemoryStatus status;
    status.memoryLoad = total ? static_cast<uint32_t>(((total - std::min(avail, total)) * 100 + total / 2) / total) : 0;
    status.totalPhys = total;
    status.availPhys = avail;
    // The page file figures are the commit limit: memory plus swap, as Windows counts them.
    status.totalPageFile = total + mem["SwapTotal"];
    status.availPageFile = avail + mem["SwapFree"];
    // The user part of the process's address space: 128 TiB for a 64-bit process, 3 GiB for a 32-bit one.
    const unsigned long long space = sizeof(void*) >= 8 ? (1ULL << 47) : (3ULL << 30);
    status.totalVirtual = space;
    status.availVirtual = space - std::min(space, self["VmSize"]);
    return status;
}

// The fields of the first processor in /proc/cpuinfo ("cpu family", "model", "stepping", ...).
std::map<std::string, std::string> ReadFirstCpuInfo() {
    std::map<std::string, std::string> fields;
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) {
            if (!fields.empty()) break;
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        auto key = line.substr(0, colon);
        key.erase(key.find_last_not_of(" \t") + 1);
        auto value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(" \t"));
        fields.emplace(key, value);
    }
    return fields;
}

uint32_t NumberField(const std::map<std::string, std::string>& fields, const std::string& key, int base = 10) {
    const auto it = fields.find(key);
    if (it == fields.end()) return 0;
    return static_cast<uint32_t>(std::strtoul(it->second.c_str(), nullptr, base));
}

// The active processor mask: one bit per online processor among the first 32.
uint32_t ReadActiveMask() {
    std::ifstream in("/sys/devices/system/cpu/online");
    std::string list;
    uint32_t mask = 0;
    if (std::getline(in, list)) {
        std::istringstream ranges(list);
        std::string range;
        while (std::getline(ranges, range, ',')) {
            const auto dash = range.find('-');
            const unsigned long first = std::strtoul(range.c_str(), nullptr, 10);
            const unsigned long last = dash == std::string::npos ? first : std::strtoul(range.c_str() + dash + 1, nullptr, 10);
            for (unsigned long cpu = first; cpu <= last && cpu < 32; ++cpu) mask |= 1u << cpu;
        }
    }
    if (mask == 0) {
        const long count = std::clamp(sysconf(_SC_NPROCESSORS_ONLN), 1L, 32L);
        mask = count == 32 ? 0xFFFFFFFFu : (1u << count) - 1;
    }
    return mask;
}

#if defined(__x86_64__) || defined(__i386__)
// Level and revision as Windows gives them on x86: the family, and model << 8 | stepping.
void FillX86Identity(SystemInfo& info, const std::map<std::string, std::string>& cpu) {
    info.processorLevel = static_cast<uint16_t>(NumberField(cpu, "cpu family"));
    info.processorRevision = static_cast<uint16_t>((NumberField(cpu, "model") & 0xFF) << 8 | (NumberField(cpu, "stepping") & 0xFF));
}

#endif

#if defined(__aarch64__) || defined(__arm__)
// On ARM Windows gives the architecture version as the level and variant/revision as the revision.
void FillArmIdentity(SystemInfo& info, const std::map<std::string, std::string>& cpu) {
    info.processorLevel = static_cast<uint16_t>(NumberField(cpu, "CPU architecture"));
    info.processorRevision = static_cast<uint16_t>((NumberField(cpu, "CPU variant", 16) & 0xFF) << 8 | (NumberField(cpu, "CPU revision") & 0xFF));
}
#endif

}  // namespace

SystemInfo ReadSystemInfo() {
    SystemInfo info;
    info.pageSize = Saturate(static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)));
    info.numberOfProcessors = Saturate(static_cast<unsigned long long>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN))));
    info.activeProcessorMask = ReadActiveMask();
    const auto cpu = ReadFirstCpuInfo();
#if defined(__x86_64__)
    info.processorArchitecture = ArchitectureAmd64;
    info.processorType = ProcessorAmdX8664;
    FillX86Identity(info, cpu);
#elif defined(__i386__)
    info.processorArchitecture = ArchitectureIntel;
    info.processorType = ProcessorIntelPentium;
    FillX86Identity(info, cpu);
#elif defined(__aarch64__)
    info.processorArchitecture = ArchitectureArm64;
    FillArmIdentity(info, cpu);
#elif defined(__arm__)
    info.processorArchitecture = ArchitectureArm;
    FillArmIdentity(info, cpu);
#else
    info.processorArchitecture = ArchitectureUnknown;
    (void)cpu;
#endif
    return info;
}


MemoryStatus ReadMemoryStatus() { return MemoryFromKernel(); }

// Linux keeps no Windows version record.
std::optional<OsVersion> ReadOsVersion() { return std::nullopt; }

uint64_t HighResolutionTicks() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace qvlc::platform::os
