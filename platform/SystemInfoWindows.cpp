// System facts on Windows, from the system's own calls.
#include <windows.h>

#include <cstring>

#include "platform/Os.h"

namespace qvlc::platform::os {

namespace {

constexpr uint32_t kMemoryStatusLength = 32;  // the length of the classic record scripts read

// The version record from ntdll, which every process has loaded; asked only when GetVersionExA
// fails, as it tells newer versions than the classic record scripts were written against.
std::optional<OsVersion> VersionFromNtdll() {
    using RtlGetVersionCall = LONG(WINAPI*)(OSVERSIONINFOW*);
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll) return std::nullopt;
    const auto call = reinterpret_cast<RtlGetVersionCall>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!call || call(&info) != 0) return std::nullopt;
    OsVersion v;
    v.majorVersion = info.dwMajorVersion;
    v.minorVersion = info.dwMinorVersion;
    v.buildNumber = info.dwBuildNumber;
    v.platformId = info.dwPlatformId;
    // Service pack names are plain ASCII ("Service Pack 1").
    for (const wchar_t* c = info.szCSDVersion; *c && v.servicePack.size() < 128; ++c)
        v.servicePack += static_cast<char>(*c < 0x80 ? *c : '?');
    return v;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::optional<OsVersion> VersionFromKernel32() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExA(&info)) return std::nullopt;
    OsVersion v;
    v.majorVersion = info.dwMajorVersion;
    v.minorVersion = info.dwMinorVersion;
    v.buildNumber = info.dwBuildNumber;
    v.platformId = info.dwPlatformId;
    v.servicePack.assign(info.szCSDVersion, strnlen(info.szCSDVersion, sizeof info.szCSDVersion));
    return v;
}
#pragma GCC diagnostic pop

}  // namespace

MemoryStatus ReadMemoryStatus() {
    MEMORYSTATUSEX ex{};
    ex.dwLength = sizeof ex;
    MemoryStatus status;
    status.length = kMemoryStatusLength;
    if (!GlobalMemoryStatusEx(&ex)) return status;
    status.memoryLoad = ex.dwMemoryLoad;
    status.totalPhys = ex.ullTotalPhys;
    status.availPhys = ex.ullAvailPhys;
    status.totalPageFile = ex.ullTotalPageFile;
    status.availPageFile = ex.ullAvailPageFile;
    status.totalVirtual = ex.ullTotalVirtual;
    status.availVirtual = ex.ullAvailVirtual;
    return status;
}

SystemInfo ReadSystemInfo() {
    SYSTEM_INFO si{};
    GetNativeSystemInfo(&si);
    SystemInfo info;
    info.processorArchitecture = si.wProcessorArchitecture;
    info.reserved = si.wReserved;
    info.pageSize = si.dwPageSize;
    // The record scripts read keeps 32 bits of the mask: the first 32 processors.
    info.activeProcessorMask = static_cast<uint32_t>(si.dwActiveProcessorMask);
    info.numberOfProcessors = si.dwNumberOfProcessors;
    info.processorType = si.dwProcessorType;
    info.processorLevel = si.wProcessorLevel;
    info.processorRevision = si.wProcessorRevision;
    return info;
}

// The classic record (GetVersionExA) as the system gives it to a program without a compatibility
// manifest: Windows 8 and later report 6.2 there, and the version names scripts test were written
// for that record.
std::optional<OsVersion> ReadOsVersion() {
    if (auto version = VersionFromKernel32()) return version;
    return VersionFromNtdll();
}

uint64_t HighResolutionTicks() {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return static_cast<uint64_t>(counter.QuadPart);
}

}  // namespace qvlc::platform::os
