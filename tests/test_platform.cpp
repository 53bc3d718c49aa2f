// The platform's system services on the system the suite runs on: text as UTF-16, locale patterns,
// file names, and the memory, processor, version and counter figures. Where a figure can only
// differ by platform, the test says so and checks each platform's value for what it must be.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

#include "libs/WindowsVersion.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Locale.h"
#include "platform/SystemInfo.h"
#include "platform/Text.h"
#include "platform/Unicode.h"
#include "tests/TestSupport.h"

namespace {

using qvlc::platform::LocaleSettings;

TEST(PlatformText, ScriptBytesAsUtf16) {
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"plain", u"plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC", u"caf\u00E9 \u20AC"},           // valid UTF-8
        {"\xF0\x9F\x98\x80", u"\U0001F600"},                           // beyond the BMP: a surrogate pair
        {"caf\xE9", u"caf\u00E9"},                                     // a lone Latin-1 byte
        {"\xC0\xAF", u"\u00C0\u00AF"},                                 // an overlong form is two Latin-1 bytes
        {"\xED\xA0\x80", u"\u00ED\u00A0\u0080"},                       // an encoded surrogate is no character
        {"\xE2\x82", u"\u00E2\u0082"},                                 // a cut sequence at the end
        {"a\xFF\xC3\xA9z", u"a\u00FF\u00E9z"},                         // both kinds mixed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qvlc::platform::ScriptBytesToUtf16(c.bytes), c.text) << c.bytes;
        // Back to UTF-8, every text reads as itself.
        EXPECT_EQ(qvlc::platform::ScriptBytesToUtf16(qvlc::platform::Utf16ToUtf8(c.text)), c.text) << c.bytes;
    }
    // A surrogate without its partner cannot be written as UTF-8.
    EXPECT_EQ(qvlc::platform::Utf16ToUtf8(std::u16string(1, u'\xD800') + u"x"), "\xEF\xBF\xBDx");
}

TEST(PlatformLocale, WindowsFormatsBecomePatterns) {
    struct Case {
        std::string shortDate, longTime;
        std::string pattern;
        char dateSeparator, timeSeparator;
        bool twelveHour, leadingZero, designatorFirst;
        std::string date, time;  // 5 March 2024, 14:07:09
    };
    const Case cases[] = {
        {"dd/MM/yyyy", "HH:mm:ss", "dd/MM/yyyy", '/', ':', false, true, false, "05/03/2024", "14:07:09"},
        {"d.M.yyyy", "H:mm:ss", "d/M/yyyy", '.', ':', false, false, false, "5.3.2024", "14:07:09"},
        {"M/d/yyyy", "h:mm:ss tt", "M/d/yyyy", '/', ':', true, false, false, "3/5/2024", "2:07:09 PM"},
        {"yyyy-MM-dd", "tt hh.mm.ss", "yyyy/MM/dd", '-', '.', true, true, true, "2024-03-05", "PM 02.07.09"},
        {"yyyy'\xE5\xB9\xB4'M'\xE6\x9C\x88'd'\xE6\x97\xA5'", "H:mm:ss",
         "yyyy'\xE5\xB9\xB4'M'\xE6\x9C\x88'd'\xE6\x97\xA5'", '-', ':', false, false, false,
         "2024\xE5\xB9\xB4" "3\xE6\x9C\x88" "5\xE6\x97\xA5", "14:07:09"},
        {"dd MM yy", "HH:mm:ss", "dd' 'MM' 'yy", '-', ':', false, true, false, "05 03 24", "14:07:09"},
    };
    std::tm t{};
    t.tm_year = 124, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 14, t.tm_min = 7, t.tm_sec = 9;
    for (const Case& c : cases) {
        const LocaleSettings s = qvlc::platform::LocaleFromWindowsFormats(',', c.shortDate, c.longTime, "AM", "PM");
        EXPECT_EQ(s.shortDateFormat, c.pattern) << c.shortDate;
        EXPECT_EQ(s.dateSeparator, c.dateSeparator) << c.shortDate;
        EXPECT_EQ(s.timeSeparator, c.timeSeparator) << c.longTime;
        EXPECT_EQ(s.twelveHour, c.twelveHour) << c.longTime;
        EXPECT_EQ(s.hourLeadingZero, c.leadingZero) << c.longTime;
        EXPECT_EQ(s.designatorFirst, c.designatorFirst) << c.longTime;
        EXPECT_EQ(s.decimalSeparator, ',');
        qvlc::platform::OverrideLocale(s);
        EXPECT_EQ(qvlc::platform::FormatShortDate(t), c.date) << c.shortDate;
        EXPECT_EQ(qvlc::platform::FormatLongTime(t), c.time) << c.longTime;
    }
    qvlc::platform::ResetLocaleOverride();
}

// The user's locale differs by platform: Windows keeps it as the user's settings, Linux reads the
// C library's locale named in the environment (the suites run under C.UTF-8, the fallback).
TEST(PlatformLocale, UserSettingsComeFromTheSystem) {
    std::tm t{};
    t.tm_year = 124, t.tm_mon = 2, t.tm_mday = 5, t.tm_hour = 14, t.tm_min = 7, t.tm_sec = 9;
    const LocaleSettings& s = qvlc::platform::CurrentLocale();
#ifdef _WIN32
    wchar_t decimal[8];
    ASSERT_GT(GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, decimal, 8), 1);
    EXPECT_EQ(s.decimalSeparator, static_cast<char>(decimal[0]));
    EXPECT_FALSE(s.timeLocale.empty()) << "the user's locale name";
    // The date and time are the system's own writing in the user's formats, names included.
    SYSTEMTIME st{};
    st.wYear = 2024, st.wMonth = 3, st.wDay = 5, st.wDayOfWeek = 2, st.wHour = 14, st.wMinute = 7, st.wSecond = 9;
    wchar_t date[128], time[128];
    ASSERT_GT(GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 128, nullptr), 1);
    ASSERT_GT(GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, nullptr, time, 128), 1);
    const auto narrow = [](const wchar_t* w) {
        return qvlc::platform::Utf16ToUtf8(std::u16string(w, w + std::char_traits<wchar_t>::length(w)));
    };
    EXPECT_EQ(qvlc::platform::FormatShortDate(t), narrow(date));
    EXPECT_EQ(qvlc::platform::FormatLongTime(t), narrow(time));
    // A C library locale name is read as the Windows name it stands for.
    EXPECT_EQ(qvlc::platform::SettingsOfLocale("de_DE.UTF-8").decimalSeparator, ',');
    EXPECT_EQ(qvlc::platform::SettingsOfLocale("de_DE.UTF-8").timeLocale, "de-DE");
#else
    EXPECT_EQ(s.decimalSeparator, '.');
    EXPECT_EQ(qvlc::platform::FormatShortDate(t), "2024-03-05");
    EXPECT_EQ(qvlc::platform::FormatLongTime(t), "14:07:09");
#endif
    // A locale the system does not know gives the fallback settings on both.
    EXPECT_EQ(qvlc::platform::SettingsOfLocale("xx_NOWHERE.UTF-8").shortDateFormat,
              qvlc::platform::FallbackLocaleSettings().shortDateFormat);
}

TEST(PlatformFiles, NonAsciiNamesAreReached) {
    testing_support::TempDir dir;
    const std::string utf8Name = "\xC3\xBCn\xC3\xAF-\xE2\x82\xAC.qvs";  // "ünï-€.qvs"
    std::ofstream(std::filesystem::path(dir.Path()) / std::filesystem::path(std::u8string(utf8Name.begin(), utf8Name.end())),
                  std::ios::binary)
        << "script x;";
    const std::string full = dir.Path() + "/" + utf8Name;
    EXPECT_TRUE(qvlc::platform::FileExists(full));
    EXPECT_EQ(qvlc::platform::ReadWholeFile(full), "script x;");
#ifdef _WIN32
    // Windows names are UTF-16: a byte that is no UTF-8 is its Latin-1 character, so "caf\xE9" is
    // "café", and names differ in case only are one file.
    std::ofstream(std::filesystem::path(dir.Path()) / std::filesystem::path(u8"caf\u00E9.qvs"), std::ios::binary) << "latin";
    EXPECT_EQ(qvlc::platform::ReadWholeFile(dir.Path() + "\\caf\xE9.qvs"), "latin");
    EXPECT_EQ(qvlc::platform::CanonicalPath(dir.Path() + "\\CAF\xC3\x89.QVS"), qvlc::platform::CanonicalPath(dir.Path() + "/caf\xE9.qvs"));
#else
    // Linux names are bytes: the link and the file it names are one file.
    std::filesystem::create_symlink(full, dir.Path() + "/link.qvs");
    EXPECT_EQ(qvlc::platform::CanonicalPath(dir.Path() + "/link.qvs"), qvlc::platform::CanonicalPath(full));
#endif
    EXPECT_NE(qvlc::platform::CanonicalPath(full), qvlc::platform::CanonicalPath(dir.Path() + "/other.qvs"));
}

// A watch looks at the files that exist and at the folders where the others would appear: the
// nearest folder that exists, each place once. Names written with "\\" count as folders too.
TEST(PlatformFiles, AWatchLooksWhereItsFilesAreOrWouldAppear) {
    namespace fs = std::filesystem;
    testing_support::TempDir dir;
    const std::string file = dir.Write("a.qvs", "script a;");
    fs::create_directories(fs::path(dir.Path()) / "sub");
    const qvlc::platform::WatchPlaces places = qvlc::platform::WatchPlacesOf(
        {file, dir.Path() + "/sub\\b.qvs", dir.Path() + "/deep/er/c.qvs", file});
    const auto normal = [](const fs::path& p) { return p.lexically_normal().string(); };
    ASSERT_EQ(places.files.size(), 1u);
    EXPECT_EQ(normal(places.files[0]), normal(file));
    ASSERT_EQ(places.folders.size(), 2u);
    EXPECT_EQ(normal(places.folders[0]), normal(dir.Path()));
    EXPECT_EQ(normal(places.folders[1]), normal(fs::path(dir.Path()) / "sub"));
}

TEST(PlatformFiles, TheExecutableKnowsItsPath) {
    const std::string path = qvlc::platform::ExecutablePath();
#ifdef _WIN32
    EXPECT_TRUE(qvlc::platform::EndsWith(path, "\\qvlc_tests.exe")) << path;
#else
    EXPECT_TRUE(qvlc::platform::EndsWith(path, "/qvlc_tests")) << path;
#endif
    EXPECT_TRUE(qvlc::platform::FileExists(path)) << path;
}

// Memory and processor figures are the machine's own on either platform; on Windows they are what
// the system's calls report, on Linux what the kernel's files say.
TEST(PlatformFacts, MemoryAndProcessor) {
    const qvlc::platform::MemoryStatus m = qvlc::platform::QueryMemoryStatus();
    EXPECT_GT(m.totalPhys, 0u);
    EXPECT_LE(m.availPhys, m.totalPhys);
    EXPECT_LE(m.memoryLoad, 100u);
    EXPECT_GE(m.totalPageFile, m.availPageFile);
    EXPECT_GT(m.totalVirtual, 0u);
    EXPECT_EQ(m.length, 32u);
    const qvlc::platform::SystemInfo s = qvlc::platform::QuerySystemInfo();
    EXPECT_GE(s.numberOfProcessors, 1u);
    EXPECT_NE(s.activeProcessorMask, 0u);
    EXPECT_EQ(s.pageSize, 4096u);
#if defined(__x86_64__)
    EXPECT_EQ(s.processorArchitecture, 9);  // AMD64
    EXPECT_EQ(s.processorType, 8664u);
#endif
#ifdef _WIN32
    MEMORYSTATUSEX ex{};
    ex.dwLength = sizeof ex;
    ASSERT_TRUE(GlobalMemoryStatusEx(&ex));
    EXPECT_EQ(m.totalPhys, ex.ullTotalPhys);
    EXPECT_EQ(m.totalVirtual, ex.ullTotalVirtual);
    SYSTEM_INFO si{};
    GetNativeSystemInfo(&si);
    EXPECT_EQ(s.numberOfProcessors, si.dwNumberOfProcessors);
    EXPECT_EQ(s.processorLevel, si.wProcessorLevel);
    EXPECT_EQ(s.processorRevision, si.wProcessorRevision);
#endif
}

// Only Windows keeps a version record; Linux has none, and the winver members say so.
TEST(PlatformFacts, WindowsVersion) {
    const auto version = qvlc::platform::QueryOsVersion();
#ifdef _WIN32
    ASSERT_TRUE(version.has_value());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
#pragma GCC diagnostic pop
    EXPECT_EQ(version->majorVersion, info.dwMajorVersion);
    EXPECT_EQ(version->minorVersion, info.dwMinorVersion);
    EXPECT_EQ(version->buildNumber, info.dwBuildNumber);
    EXPECT_EQ(version->platformId, 2u);  // the NT platform
    EXPECT_EQ(version->servicePack, info.szCSDVersion);
    EXPECT_EQ(qvlc::libs::WindowsVersionText(), "Windows " + std::to_string(info.dwMajorVersion) + "." +
                                                     std::to_string(info.dwMinorVersion) + " (Build " +
                                                     std::to_string(info.dwBuildNumber) + " " + info.szCSDVersion + ")");
    EXPECT_EQ(qvlc::libs::WindowsBuildNumber(), static_cast<int32_t>(info.dwBuildNumber));
    EXPECT_EQ(qvlc::libs::WindowsServicePack(), info.szCSDVersion);
    EXPECT_NE(qvlc::libs::WindowsVersionCode(), 0);
    EXPECT_NE(qvlc::libs::WindowsVersionName(), "Unknown Microsoft Windows version");
#else
    EXPECT_FALSE(version.has_value());
    EXPECT_EQ(qvlc::libs::WindowsVersionCode(), 0);
    EXPECT_EQ(qvlc::libs::WindowsVersionName(), "Unknown Microsoft Windows version");
    EXPECT_EQ(qvlc::libs::WindowsVersionText(), "");
#endif
}

TEST(PlatformFacts, CounterGoesUp) {
    const uint64_t first = qvlc::platform::HighResolutionCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GT(qvlc::platform::HighResolutionCounter(), first);
}

}  // namespace
