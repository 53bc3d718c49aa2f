// Windows version facts: the version code, its name, the version text, build and service pack.
// Every operation queries the system afresh.
#include "libs/WindowsVersion.h"

#include <algorithm>
#include <optional>

#include "platform/SystemInfo.h"

namespace qvlc::libs {

namespace {

constexpr uint32_t AnyMinor = 0xFFFFFFFF;
constexpr uint32_t PlatformNT = 2;
// When the system keeps no version record, the code names no release and the build is 0.
constexpr int32_t NoVersionCode = 0;
constexpr int32_t NoBuildNumber = 0;

// Major and minor version to code; the first matching row wins.
struct VersionRow {
    uint32_t major;
    uint32_t minor;   // AnyMinor matches every minor version
    int32_t code;
    int32_t ntCode;   // the code on the NT platform
};
constexpr VersionRow versionRows[] = {
    {2, AnyMinor, 2100, 2100},
    {3, 51, 3051, 3051},       {3, AnyMinor, 3000, 3000},
    {4, 0, 4000, 4100},        {4, 10, 4010, 4010},       {4, 90, 4090, 4090},
    {4, 190, 4190, 4190},      {4, AnyMinor, 0, 0},
    {5, 0, 5000, 5000},        {5, 1, 5100, 5100},        {5, 2, 5200, 5200},   {5, AnyMinor, 0, 0},
    {6, AnyMinor, 6000, 6000},
    {7, AnyMinor, 7000, 7000},
};
// Unrecognised major versions (0, 1, 8 and above).
constexpr int32_t OtherMajorCode = 1;

// Code ranges to names; the first matching row wins.
struct NameRow {
    int32_t first, last;
    const char* name;
};
constexpr NameRow nameRows[] = {
    {1, 999, "Microsoft Windows 1.0 Platform"},
    {1000, 2999, "Microsoft Windows 2.0 Platform"},
    {3051, 3051, "Microsoft Windows NT 3.51"},
    {3000, 3999, "Microsoft Windows 3.0 Platform"},
    {4000, 4000, "Microsoft Windows 95"},
    {4010, 4010, "Microsoft Windows 98"},
    {4090, 4090, "Microsoft Windows Me"},
    {4190, 4190, "Microsoft Windows Me"},
    {4100, 4100, "Microsoft Windows NT 4.0"},
    {5000, 5089, "Microsoft Windows 2000"},
    {5100, 5100, "Microsoft Windows XP"},
    {5200, 5200, "Microsoft Windows 2003"},
    {6000, 6000, "Microsoft Windows Vista"},
    {7000, 7000, "Microsoft Windows 7"},
};
constexpr const char* UnknownName = "Unknown Microsoft Windows version";

constexpr size_t ServicePackLimit = 128;

int32_t CodeOf(const platform::OsVersion& v) {
    for (const VersionRow& row : versionRows)
        if (row.major == v.majorVersion && (row.minor == AnyMinor || row.minor == v.minorVersion))
            return v.platformId == PlatformNT ? row.ntCode : row.code;
    return OtherMajorCode;
}

// The service pack text up to its first zero character, at most 128 characters.
std::string ServicePackOf(const platform::OsVersion& v) {
    const std::string& text = v.servicePack;
    return text.substr(0, std::min(text.find('\0'), ServicePackLimit));
}

}  // namespace

int32_t WindowsVersionCode() {
    const auto version = platform::QueryOsVersion();
    return version ? CodeOf(*version) : NoVersionCode;
}

std::string WindowsVersionName() {
    const int32_t code = WindowsVersionCode();
    for (const NameRow& row : nameRows)
        if (code >= row.first && code <= row.last) return row.name;
    return UnknownName;
}

std::string WindowsVersionText() {
    const auto v = platform::QueryOsVersion();
    if (!v) return {};
    return "Windows " + std::to_string(v->majorVersion) + "." + std::to_string(v->minorVersion) + " (Build " +
           std::to_string(v->buildNumber) + " " + ServicePackOf(*v) + ")";
}

int32_t WindowsBuildNumber() {
    const auto version = platform::QueryOsVersion();
    return version ? static_cast<int32_t>(version->buildNumber) : NoBuildNumber;
}

std::string WindowsServicePack() {
    const auto version = platform::QueryOsVersion();
    return version ? ServicePackOf(*version) : std::string();
}

}  // namespace qvlc::libs
