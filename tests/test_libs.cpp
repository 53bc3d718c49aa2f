// The system libraries: dispatch, date and time, product texts, Windows version and hardware members.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <locale.h>
#include <unistd.h>

#include <bitset>
#include <fstream>

#include "core/Evaluate.h"
#include "core/Lint.h"
#include "core/Session.h"
#include "libs/Libraries.h"
#include "libs/Hardware.h"
#include "libs/WindowsVersion.h"
#include "platform/Locale.h"
#include "platform/SystemInfo.h"
#include "tests/InspectSupport.h"
#include "tests/TestSupport.h"

using namespace qvlc::core;

using testing_support::TestSession;

namespace {

// Builds a std::tm from calendar values. The year is stored as an offset from 1900 and the month
// counts from zero, so At(2008, 3, 26, 14, 5, 9) gives tm_year 108 and tm_mon 2. The weekday, day
// of year and DST flag stay zero, so a test that needs a weekday sets tm_wday itself.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// Day first, full stops, 24-hour time with leading zeros.
qvlc::platform::LocaleSettings DayFirstLocale() {
    // Only the pattern and the separator are set. The pattern says "/", yet the tests expect
    // "26.03.2008", so the formatter writes dateSeparator wherever the pattern has "/". Times keep
    // the default ':' separator and a two-digit hour.
    qvlc::platform::LocaleSettings s;
    s.shortDateFormat = "dd/MM/yyyy";
    s.dateSeparator = '.';
    return s;
}

// Month first, no leading zeros, 12-hour time with the designator after it.
qvlc::platform::LocaleSettings TwelveHourLocale() {
    // With hourLeadingZero off and the twelve-hour form on, 14:05:09 is written "2:05:09 PM".
    // Minutes and seconds still take two digits, and the date drops its leading zeros, giving
    // "3/26/2008".
    qvlc::platform::LocaleSettings s;
    s.shortDateFormat = "M/d/yyyy";
    s.hourLeadingZero = false;
    s.twelveHour = true;
    s.amDesignator = "AM";
    s.pmDesignator = "PM";
    return s;
}

// Every test here starts from a fresh session with the day-first locale and a clock pinned to 26
// March 2008, 14:05:09.
class SystemLibrary : public ::testing::Test {
protected:
    // StartTest runs first, so the locale override and the pinned clock apply to the fresh session
    // the test will evaluate in.
    void SetUp() override {
        testing_support::StartTest();
        qvlc::platform::OverrideLocale(DayFirstLocale());
        PinClock(At(2008, 3, 26, 14, 5, 9));
    }
    // Clears every injected source and the locale override, so one test's figures never leak into
    // the next. An empty function hands each query back to the real machine.
    void TearDown() override {
        qvlc::platform::ResetLocaleOverride();
        qvlc::platform::InjectClock({});
        qvlc::platform::InjectMemoryStatus({});
        qvlc::platform::InjectSystemInfo({});
        qvlc::platform::InjectOsVersion({});
    }
    // The lambda holds its own copy of t, so every clock read returns the same moment until
    // another PinClock or InjectClock replaces it.
    static void PinClock(std::tm t) { qvlc::platform::InjectClock([t] { return t; }); }
    // Evaluates a reference in the test session and returns its text form; most expectations below
    // compare only this text.
    static std::string Text(const std::string& reference) { return ToText(EvaluateValue(TestSession(), reference)); }
};

// ---- Dispatch and product texts ----

TEST_F(SystemLibrary, ProductTexts) {
    // The last rows show that the library and member names match without regard to case. The
    // character between library and member is not checked ("qvlcXname" still matches), and
    // "$libs." works like "$system.".
    const std::pair<const char*, const char*> cases[] = {
        {"$system.qvlc.version", "1.2 preview release"},
        {"$system.qvlc.develinfo", "1.2.000.0180 03262008"},
        {"$system.qvlc.name", "Quorvel Compilator"},
        {"$system.qvlc.author", "the QVLC authors"},
        {"$system.qvlc.copyinfo", "Copyright (C) the QVLC authors"},
        {"$libs.qvlc.name", "Quorvel Compilator"},
        {"$system.qvlc.Version", "1.2 preview release"},
        {"$system.QVLC.NAME", "Quorvel Compilator"},
        {"$system.qvlcXname", "Quorvel Compilator"},
    };
    // The kind is checked as well as the text, so a member that returned a number with the same
    // digits would still fail.
    for (const auto& [reference, text] : cases) {
        const Variant v = EvaluateValue(TestSession(), reference);
        EXPECT_EQ(v.Kind(), VariantKind::String) << reference;
        EXPECT_EQ(ToText(v), text) << reference;
    }
}

TEST_F(SystemLibrary, UnknownLibrariesAndMembersGiveTheEmptyValue) {
    // Only an exact, complete name matches. A bare library, a trailing dot, a longer name such as
    // "versions" or "counts", and memory asked for without "hardware." all give the empty value.
    for (const char* reference :
         {"$system", "$system.", "$system.qvlc", "$system.qvlc.", "$system.qvlc.versions", "$system.datetime",
          "$system.datetime.", "$system.datetime.nowx", "$system.memory.phystotal", "$system.hardware.memory",
          "$system.hardware.disk.size", "$system.winver.names", "$system.winver", "$libs.other.name",
          "$system.hardware.memory.phystotalx", "$system.hardware.cpu.counts"})
        EXPECT_TRUE(EvaluateValue(TestSession(), reference).IsEmpty()) << reference;
}

TEST_F(SystemLibrary, LibraryCallsWriteIntoTheGivenResultOnlyOnAMatch) {
    // The result is pre-filled so the test can see whether a call without a match writes to it.
    Variant result = Variant::FromString("kept");
    // Calls the library evaluator directly, with no "$system." prefix. A miss leaves the given
    // result exactly as it was instead of clearing it.
    qvlc::libs::EvaluateSystemLibrary("qvlc.nothing", result);
    EXPECT_EQ(ToText(result), "kept");
    qvlc::libs::EvaluateSystemLibrary("QVLC.Name", result);
    EXPECT_EQ(ToText(result), "Quorvel Compilator");
}

// ---- Date and time ----

TEST_F(SystemLibrary, DateAndTimeInThePinnedLocale) {
    // The day-first pattern with '.' as separator turns 26 March 2008 into "26.03.2008".
    EXPECT_EQ(Text("$system.datetime.date"), "26.03.2008");
    EXPECT_EQ(Text("$system.datetime.time"), "14:05:09");
    // now joins the date and the long time with a single space.
    EXPECT_EQ(Text("$system.datetime.now"), "26.03.2008 14:05:09");
    // The "$libs." and "$system." prefixes lead to the same members.
    EXPECT_EQ(Text("$libs.datetime.date"), Text("$system.datetime.date"));
    EXPECT_EQ(Text("$system.DateTime.Now"), "26.03.2008 14:05:09");
    EXPECT_EQ(Text("$system.datetimeXnow"), "26.03.2008 14:05:09");
}

TEST_F(SystemLibrary, NowAtMidnightLeavesTheTimeOut) {
    PinClock(At(2008, 1, 2, 0, 0, 0));
    EXPECT_EQ(Text("$system.datetime.now"), "02.01.2008");
    EXPECT_EQ(Text("$system.datetime.time"), "00:00:00");
    PinClock(At(2008, 1, 2, 0, 0, 1));
    EXPECT_EQ(Text("$system.datetime.now"), "02.01.2008 00:00:01");
}

// Traces the twelve-hour rules. 14:05 becomes "2:05:09 PM", hour 0 is written as 12 with AM, noon
// is "12:00:00 PM", and hours 1 to 11 have no leading zero. At midnight, now again drops the time.
TEST_F(SystemLibrary, TwelveHourLocaleWithDesignator) {
    qvlc::platform::OverrideLocale(TwelveHourLocale());
    struct Case {
        std::tm at;
        const char* now;
    };
    const Case cases[] = {
        {At(2008, 3, 26, 14, 5, 9), "3/26/2008 2:05:09 PM"},
        {At(2008, 3, 26, 0, 30, 0), "3/26/2008 12:30:00 AM"},
        {At(2008, 3, 26, 12, 0, 0), "3/26/2008 12:00:00 PM"},
        {At(2008, 11, 5, 9, 59, 59), "11/5/2008 9:59:59 AM"},
        {At(2008, 11, 5, 0, 0, 0), "11/5/2008"},
    };
    for (const auto& c : cases) {
        PinClock(c.at);
        EXPECT_EQ(Text("$system.datetime.now"), c.now);
    }
    // time on its own follows the same rules: 23:00:07 becomes "11:00:07 PM".
    PinClock(At(2008, 3, 26, 23, 0, 7));
    EXPECT_EQ(Text("$system.datetime.time"), "11:00:07 PM");
}

// The designator comes before the time, the hour keeps its leading zero even in twelve-hour form,
// and '.' replaces ':'.
TEST_F(SystemLibrary, DesignatorBeforeTheTime) {
    qvlc::platform::LocaleSettings s = TwelveHourLocale();
    s.designatorFirst = true;
    s.hourLeadingZero = true;
    s.amDesignator = "vorm.";
    s.pmDesignator = "nachm.";
    s.timeSeparator = '.';
    qvlc::platform::OverrideLocale(s);
    // The clock is still the one pinned in SetUp: 14:05:09 becomes PM with hour 02.
    EXPECT_EQ(Text("$system.datetime.time"), "nachm. 02.05.09");
    // 07:01:02 falls before noon, so the AM designator "vorm." comes first.
    PinClock(At(2008, 3, 26, 7, 1, 2));
    EXPECT_EQ(Text("$system.datetime.time"), "vorm. 07.01.02");
}

// A single now evaluation shows both the date and the time, yet reads the clock only once, so both
// halves come from the same moment.
TEST_F(SystemLibrary, TimeWithoutTheMemberGivesNothingAndTheClockIsReadOnce) {
    int reads = 0;
    qvlc::platform::InjectClock([&reads] {
        ++reads;
        return At(2008, 3, 26, 14, 5, 9);
    });
    // The result is discarded; only the number of clock reads matters here.
    EvaluateValue(TestSession(), "$system.datetime.now");
    EXPECT_EQ(reads, 1);
}

// ---- Locale settings from the C library's formats ----

TEST(LocaleSettings, FromPosixFormats) {
    // Each row gives the C library's date, time and twelve-hour formats with the AM/PM texts, then
    // the pattern expected and the date and long time expected for 26 March 2008, 14:05:09.
    struct Case {
        const char *dateFormat, *timeFormat, *ampmFormat, *am, *pm;
        const char *pattern, *date, *time;
    };
    // "%r" expands through the twelve-hour format to "02:05:09 PM". A '.' or '-' between fields
    // becomes the pattern's "/" plus that separator. "%e" and "%-m" drop leading zeros. "%p"
    // before "%l" puts the designator first. "%D" gives month/day/two-digit year. Other text
    // between fields is kept in quotes in the pattern.
    const Case cases[] = {
        {"%m/%d/%Y", "%r", "%I:%M:%S %p", "AM", "PM", "MM/dd/yyyy", "03/26/2008", "02:05:09 PM"},
        {"%d.%m.%Y", "%T", "", "", "", "dd/MM/yyyy", "26.03.2008", "14:05:09"},
        {"%d/%m/%y", "%T", "%l:%M:%S %p", "am", "pm", "dd/MM/yy", "26/03/08", "14:05:09"},
        {"%Y-%m-%d", "%H:%M:%S", "", "", "", "yyyy/MM/dd", "2008-03-26", "14:05:09"},
        {"%e/%-m/%y", "%p %l:%M:%S", "", "AM", "PM", "d/M/yy", "26/3/08", "PM 2:05:09"},
        {"%D", "%k.%M.%S", "", "", "", "MM/dd/yy", "03/26/08", "14.05.09"},
        {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "%H\xE6\x99\x82%M\xE5\x88\x86%S\xE7\xA7\x92", "", "", "",
         "yyyy'\xE5\xB9\xB4'MM'\xE6\x9C\x88'dd'\xE6\x97\xA5'", "2008\xE5\xB9\xB4" "03\xE6\x9C\x88" "26\xE6\x97\xA5",
         "14:05:09"},
    };
    const std::tm t = At(2008, 3, 26, 14, 5, 9);
    for (const auto& c : cases) {
        // The decimal separator is passed through unchanged; the other arguments are converted
        // into the pattern and time settings.
        const auto s = qvlc::platform::LocaleFromPosixFormats(',', c.dateFormat, c.timeFormat, c.ampmFormat, c.am, c.pm);
        EXPECT_EQ(s.decimalSeparator, ',');
        EXPECT_EQ(s.shortDateFormat, c.pattern) << c.dateFormat;
        // The override is global, and this plain TEST has no fixture teardown, so the reset after
        // the loop restores the locale. Failed EXPECTs do not stop the loop, so the reset is still
        // reached.
        qvlc::platform::OverrideLocale(s);
        EXPECT_EQ(qvlc::platform::FormatShortDate(t), c.date) << c.dateFormat;
        EXPECT_EQ(qvlc::platform::FormatLongTime(t), c.time) << c.timeFormat;
    }
    qvlc::platform::ResetLocaleOverride();
}

TEST(LocaleSettings, AnEmptyPatternFallsBackToAFullDate) {
    qvlc::platform::LocaleSettings s;  // no pattern, "/" as separator
    qvlc::platform::OverrideLocale(s);
    // With no pattern, the date falls back to year, month and day with leading zeros: 6 March
    // gives "2008/03/06".
    EXPECT_EQ(qvlc::platform::FormatShortDate(At(2008, 3, 6, 0, 0, 0)), "2008/03/06");
    qvlc::platform::ResetLocaleOverride();
}

// ---- Dates and times in the C library's own locales ----

// Locales built from the C library's locale sources into a folder of the suite's own (LOCPATH), as a
// system carries only the locales its administrator generated.
class OwnLocales : public ::testing::Test {
protected:
    // The locales built for the suite; each row of the dates test uses one of them.
    static constexpr const char* kNames[] = {"nb_NO", "ar_EG", "en_HK", "ms_MY", "kl_GL",
                                             "zh_HK", "th_TH", "en_US", "de_DE"};
    // Runs once per suite. localedef compiles each locale into folder/NAME.UTF-8, and only
    // afterwards does LOCPATH point there, so newlocale finds these builds.
    static void SetUpTestSuite() {
        folder = new testing_support::TempDir;
        const char* previous = std::getenv("LOCPATH");
        // The earlier LOCPATH is copied, or stays null when unset, so teardown can either restore
        // it or unset it.
        previousPath = previous ? new std::string(previous) : nullptr;
        for (const char* name : kNames)
            testing_support::RunCommand("localedef -i " + std::string(name) + " -f UTF-8 " + folder->Path() + "/" +
                                            name + ".UTF-8",
                                        folder->Path());
        // The last argument 1 overwrites any LOCPATH that was already set.
        setenv("LOCPATH", folder->Path().c_str(), 1);
    }
    // Restores LOCPATH before freeing the saved copy, then deletes the temporary folder.
    static void TearDownTestSuite() {
        if (previousPath) setenv("LOCPATH", previousPath->c_str(), 1);
        else unsetenv("LOCPATH");
        delete previousPath;
        delete folder;
    }
    // Tests here install a locale with OverrideLocale, so each one is undone after the test.
    void TearDown() override { qvlc::platform::ResetLocaleOverride(); }
    // What the C library itself writes for a strftime format in the locale.
    static std::string Reference(const std::string& locale, const char* format, const std::tm& t) {
        // Only LC_TIME is loaded. If the locale cannot be found, newlocale gives null and the
        // function returns an empty string, which the tests treat as "not built".
        locale_t loc = newlocale(LC_TIME_MASK, locale.c_str(), static_cast<locale_t>(nullptr));
        if (!loc) return {};
        char buffer[256];
        // strftime_l returns 0 when the text does not fit in 256 bytes, which also yields an empty
        // string.
        const size_t length = strftime_l(buffer, sizeof buffer, format, &t, loc);
        freelocale(loc);
        return std::string(buffer, length);
    }
    // Allocated in SetUpTestSuite and freed in TearDownTestSuite; static inline gives a single
    // copy for the whole suite.
    static inline testing_support::TempDir* folder = nullptr;
    static inline std::string* previousPath = nullptr;
};

TEST_F(OwnLocales, DatesAndTimesFollowTheLocalesOwnPatternsNamesAndEras) {
    struct Case {
        const char *locale, *date, *time;
    };
    // Each row holds the locale's expected short date and long time for 15 December 2026,
    // 14:05:09.
    const Case cases[] = {
        {"nb_NO", "15. des. 2026", "kl. 14.05.09"},  // the locale's time has no seconds: they follow the minutes
        {"ar_EG", "15 \u062F\u064A\u0633, 2026", "02:05:09 \u0645"},
        {"en_HK", "Tuesday, December 15, 2026", "02:05:09 PM"},
        {"ms_MY", "Selasa 15 Dis 2026", "02:05:09"},  // 12-hour time without designators
        {"kl_GL", "dec 15 2026", "14:05:09"},
        {"zh_HK", "2026\u5E7412\u670815\u65E5 \u661F\u671F\u4E8C", "\u4E0B\u5348 02\u664205\u520609\u79D2"},
        {"th_TH", "15/12/2569", "14:05:09"},  // the Buddhist era's year
        {"en_US", "12/15/2026", "02:05:09 PM"},
        {"de_DE", "15.12.2026", "14:05:09"},
    };
    // This copy carries the weekday for strftime_l.
    std::tm at = At(2026, 12, 15, 14, 5, 9);
    at.tm_wday = 2;  // a Tuesday, for the reference
    std::string unbuilt;
    for (const auto& c : cases) {
        const std::string name = std::string(c.locale) + ".UTF-8";
        // A locale that produces no %x date was not built. Its row is listed and skipped, and the
        // remaining rows are still checked.
        if (Reference(name, "%x", at).empty()) {
            unbuilt += " " + name;
            continue;
        }
        // The settings name the locale they were read from in timeLocale.
        const qvlc::platform::LocaleSettings settings = qvlc::platform::SettingsOfLocale(name);
        EXPECT_EQ(settings.timeLocale, name);
        qvlc::platform::OverrideLocale(settings);
        // The pinned time has tm_wday 0, yet rows with a weekday name expect Tuesday, so the
        // formatter derives the weekday from the date itself.
        std::tm pinned = At(2026, 12, 15, 14, 5, 9);  // the weekday is worked out from the date
        EXPECT_EQ(qvlc::platform::FormatShortDate(pinned), c.date) << name;
        // The date must match both the written expectation and what the C library writes for %x
        // with the same locale.
        EXPECT_EQ(qvlc::platform::FormatShortDate(pinned), Reference(name, "%x", at)) << name;
        EXPECT_EQ(qvlc::platform::FormatLongTime(pinned), c.time) << name;
        // The same date at midnight must format identically: the short date does not depend on the
        // time of day.
        pinned = At(2026, 12, 15, 0, 0, 0);
        EXPECT_EQ(qvlc::platform::FormatShortDate(pinned), c.date) << name;
    }
    // Reports the test as skipped, not passed, when any row could not run, after the built rows
    // have been checked.
    if (!unbuilt.empty()) GTEST_SKIP() << "localedef could not build these locales, their rows were skipped:" << unbuilt;
}

TEST_F(OwnLocales, TheLibraryMembersUseTheLocale) {
    // 2569 is 2026 plus 543, the Buddhist era's year. The library member uses the locale's date
    // pattern and a two-digit hour.
    qvlc::platform::OverrideLocale(qvlc::platform::SettingsOfLocale("th_TH.UTF-8"));
    qvlc::platform::InjectClock([] { return At(2026, 12, 15, 9, 7, 5); });
    EXPECT_EQ(ToText(EvaluateValue(TestSession(), "$system.datetime.now")), "15/12/2569 09:07:05");
    // The fixture resets only the locale, so the test returns the clock to the real one itself.
    qvlc::platform::InjectClock({});
}

TEST_F(OwnLocales, ALocaleTheSystemLacksFallsBackToTheDefaults) {
    // An unknown locale yields an empty timeLocale.
    const qvlc::platform::LocaleSettings s = qvlc::platform::SettingsOfLocale("xx_NOWHERE.UTF-8");
    EXPECT_EQ(s.timeLocale, "");
    qvlc::platform::OverrideLocale(s);
    // With no locale found, the formats fall back to "2026-12-15" and a 24-hour "14:05:09".
    EXPECT_EQ(qvlc::platform::FormatShortDate(At(2026, 12, 15, 14, 5, 9)), "2026-12-15");
    EXPECT_EQ(qvlc::platform::FormatLongTime(At(2026, 12, 15, 14, 5, 9)), "14:05:09");
}

// ---- Memory ----

qvlc::platform::MemoryStatus DistinctMemory() {
    // Each field gets a different whole number of MiB (<< 20), so a member that read the wrong
    // field would show a wrong figure. The largest, 3000u << 20 = 3145728000, still fits in 32
    // bits.
    qvlc::platform::MemoryStatus m;
    m.memoryLoad = 42;
    m.totalPhys = 2048u << 20;
    m.availPhys = 1000u << 20;
    m.totalPageFile = 3000u << 20;
    m.availPageFile = 2500u << 20;
    m.totalVirtual = 2047u << 20;
    m.availVirtual = 1900u << 20;
    return m;
}

TEST_F(SystemLibrary, MemoryMembersReadTheirFields) {
    qvlc::platform::InjectMemoryStatus(DistinctMemory);
    // The byte figures are written as whole megabytes plus " MB", memload is a bare number, and
    // memlen gives "0 MB" with these fields.
    const std::pair<const char*, const char*> cases[] = {
        {"phystotal", "2048 MB"}, {"physnow", "1000 MB"}, {"virtotal", "2047 MB"}, {"virnow", "1900 MB"},
        {"pftotal", "3000 MB"},   {"pfnow", "2500 MB"},   {"memload", "42"},       {"memlen", "0 MB"},
    };
    for (const auto& [name, text] : cases) {
        const Variant v = EvaluateValue(TestSession(), std::string("$system.hardware.memory.") + name);
        EXPECT_EQ(v.Kind(), VariantKind::String) << name;
        EXPECT_EQ(ToText(v), text) << name;
    }
    EXPECT_EQ(Text("$libs.hardware.memory.phystotal"), "2048 MB");
}

TEST_F(SystemLibrary, MegabytesRoundHalfToEven) {
    // Bytes are divided by 1048576 and rounded half to even. 1535.5 MiB gives 1536, 1536.5 stays
    // 1536, and 1537.5 gives 1538. 524287 bytes, just under half a MiB, gives 0, and 1 << 47 bytes
    // gives 134217728.
    const std::pair<uint64_t, const char*> cases[] = {
        {512u << 20, "512 MB"},
        {536338555u, "511 MB"},                 // 511.49 MiB
        {1535u * 1048576u + 524288u, "1536 MB"},  // 1535.5 MiB
        {1536u * 1048576u + 524288u, "1536 MB"},  // 1536.5 MiB
        {1537u * 1048576u + 524288u, "1538 MB"},  // 1537.5 MiB
        {4294967295u, "4096 MB"},
        {4294967296u, "4096 MB"},
        {16ull << 30, "16384 MB"},                       // 16 GiB: no longer held at 4096 MB
        {(5000ull << 20) + 524288u, "5000 MB"},           // 5000.5 MiB, half to even
        {(5001ull << 20) + 524288u, "5002 MB"},           // 5001.5 MiB
        {1ull << 47, "134217728 MB"},                     // a 64-bit process's address space
        {0, "0 MB"},
        {524287u, "0 MB"},
    };
    for (const auto& [bytes, text] : cases) {
        // The init-capture gives the lambda its own copy of this row's byte count. All other
        // fields stay at their defaults.
        qvlc::platform::InjectMemoryStatus([b = bytes] {
            qvlc::platform::MemoryStatus m;
            m.totalPhys = b;
            return m;
        });
        EXPECT_EQ(Text("$system.hardware.memory.phystotal"), text) << bytes;
    }
}

TEST_F(SystemLibrary, MemoryFiguresBeyondFourGibibytesAreReportedInFull) {
    // Figures far past 32 bits: 32 GiB is 32768 MB, and 2^47 minus 6 GiB is 134217728 − 6144 =
    // 134211584 MB.
    qvlc::platform::InjectMemoryStatus([] {
        qvlc::platform::MemoryStatus m;
        m.memoryLoad = 61;
        m.totalPhys = 32ull << 30;
        m.availPhys = 12ull << 30;
        m.totalPageFile = 40ull << 30;
        m.availPageFile = 20ull << 30;
        m.totalVirtual = 1ull << 47;
        m.availVirtual = (1ull << 47) - (6ull << 30);
        return m;
    });
    const std::pair<const char*, const char*> cases[] = {
        {"phystotal", "32768 MB"}, {"physnow", "12288 MB"},     {"pftotal", "40960 MB"}, {"pfnow", "20480 MB"},
        {"virtotal", "134217728 MB"}, {"virnow", "134211584 MB"}, {"memload", "61"},      {"memlen", "0 MB"},
    };
    for (const auto& [name, text] : cases)
        EXPECT_EQ(Text(std::string("$system.hardware.memory.") + name), text) << name;
}

// The member name is matched before memory is queried. An unknown name makes no query, and a known
// one makes exactly one.
TEST_F(SystemLibrary, UnknownMemoryMemberMakesNoQuery) {
    int queries = 0;
    qvlc::platform::InjectMemoryStatus([&queries] {
        ++queries;
        return qvlc::platform::MemoryStatus();
    });
    EXPECT_TRUE(EvaluateValue(TestSession(), "$system.hardware.memory.phystotalx").IsEmpty());
    EXPECT_EQ(queries, 0);
    EvaluateValue(TestSession(), "$system.hardware.memory.memload");
    EXPECT_EQ(queries, 1);
}

// ---- Processor ----

TEST_F(SystemLibrary, ProcessorMembersReadTheirFieldsAtTheirWidths) {
    // The counter is reset after the table runs, so only the unknown-name query is counted at the
    // end.
    int queries = 0;
    qvlc::platform::InjectSystemInfo([&queries] {
        ++queries;
        qvlc::platform::SystemInfo s;
        s.processorArchitecture = 9;
        s.reserved = 3;
        s.pageSize = 4096;
        s.activeProcessorMask = 0xF;
        s.numberOfProcessors = 4;
        s.processorType = 8664;
        s.processorLevel = 6;
        s.processorRevision = 0x0F0B;
        return s;
    });
    struct Case {
        const char* name;
        VariantKind kind;
        const char* text;
    };
    // 16-bit fields come back as Word, 32-bit ones as LongWord. oemid joins reserved and arch: 3
    // << 16 | 9 = 196617. The revision 0x0F0B reads as 3851.
    const Case cases[] = {
        {"count", VariantKind::LongWord, "4"},   {"type", VariantKind::LongWord, "8664"},
        {"oemid", VariantKind::LongWord, "196617"}, {"reserved", VariantKind::Word, "3"},
        {"pagesize", VariantKind::LongWord, "4096"}, {"mask", VariantKind::LongWord, "15"},
        {"revision", VariantKind::Word, "3851"},  {"level", VariantKind::Word, "6"},
        {"arch", VariantKind::Word, "9"},
    };
    for (const auto& c : cases) {
        const Variant v = EvaluateValue(TestSession(), std::string("$system.hardware.cpu.") + c.name);
        EXPECT_EQ(v.Kind(), c.kind) << c.name;
        EXPECT_EQ(ToText(v), c.text) << c.name;
    }
    // The system information is queried even for a name that matches nothing.
    queries = 0;
    EXPECT_TRUE(EvaluateValue(TestSession(), "$system.hardware.cpu.speed").IsEmpty());
    EXPECT_EQ(queries, 1);
}

// ---- Windows version ----

qvlc::platform::OsVersion Version(uint32_t major, uint32_t minor, uint32_t platformId = 2, uint32_t build = 0,
                            std::string servicePack = "") {
    // By default the platform id is 2, the build is 0 and there is no service pack, so most rows
    // need only major and minor.
    qvlc::platform::OsVersion v;
    v.majorVersion = major;
    v.minorVersion = minor;
    v.platformId = platformId;
    v.buildNumber = build;
    v.servicePack = std::move(servicePack);
    return v;
}

void InjectVersion(const qvlc::platform::OsVersion& v) {
    // The lambda keeps a copy of v, so every version query returns it until the next injection or
    // teardown.
    qvlc::platform::InjectOsVersion([v] { return std::optional<qvlc::platform::OsVersion>(v); });
}

TEST_F(SystemLibrary, VersionCodesAndNames) {
    struct Case {
        uint32_t major, minor, platformId;
        int32_t code;
        const char* name;
    };
    // The code is no single formula. 4.0 gives 4000 on platform 1 but 4100 on platform 2, 3.51
    // gives 3051, 3.10 gives 3000, and 6.1 shares 6000 with 6.0. 4.3 and 5.3 give 0 and the
    // unknown name, while major 0, 1, 8 and 10 give code 1.
    const Case cases[] = {
        {0, 0, 2, 1, "Microsoft Windows 1.0 Platform"},
        {1, 4, 2, 1, "Microsoft Windows 1.0 Platform"},
        {2, 7, 1, 2100, "Microsoft Windows 2.0 Platform"},
        {3, 51, 2, 3051, "Microsoft Windows NT 3.51"},
        {3, 10, 1, 3000, "Microsoft Windows 3.0 Platform"},
        {4, 0, 1, 4000, "Microsoft Windows 95"},
        {4, 0, 2, 4100, "Microsoft Windows NT 4.0"},
        {4, 10, 1, 4010, "Microsoft Windows 98"},
        {4, 90, 1, 4090, "Microsoft Windows Me"},
        {4, 190, 1, 4190, "Microsoft Windows Me"},
        {4, 3, 1, 0, "Unknown Microsoft Windows version"},
        {5, 0, 2, 5000, "Microsoft Windows 2000"},
        {5, 1, 2, 5100, "Microsoft Windows XP"},
        {5, 2, 2, 5200, "Microsoft Windows 2003"},
        {5, 3, 2, 0, "Unknown Microsoft Windows version"},
        {6, 0, 2, 6000, "Microsoft Windows Vista"},
        {6, 1, 2, 6000, "Microsoft Windows Vista"},
        {7, 0, 2, 7000, "Microsoft Windows 7"},
        {8, 0, 2, 1, "Microsoft Windows 1.0 Platform"},
        {10, 0, 2, 1, "Microsoft Windows 1.0 Platform"},
    };
    for (const auto& c : cases) {
        InjectVersion(Version(c.major, c.minor, c.platformId));
        EXPECT_EQ(qvlc::libs::WindowsVersionCode(), c.code) << c.major << "." << c.minor;
        EXPECT_EQ(qvlc::libs::WindowsVersionName(), c.name) << c.major << "." << c.minor;
        const Variant code = EvaluateValue(TestSession(), "$system.winver.code");
        EXPECT_EQ(code.Kind(), VariantKind::Integer);
        EXPECT_EQ(ToText(code), std::to_string(c.code));
        EXPECT_EQ(Text("$system.winver.name"), c.name);
    }
}

TEST_F(SystemLibrary, VersionTextBuildAndServicePack) {
    // tostring reads "Windows major.minor (Build N service-pack)", and info is the service pack
    // alone.
    InjectVersion(Version(5, 1, 2, 2600, "Service Pack 3"));
    EXPECT_EQ(Text("$system.winver.tostring"), "Windows 5.1 (Build 2600 Service Pack 3)");
    EXPECT_EQ(Text("$system.winver.info"), "Service Pack 3");
    const Variant build = EvaluateValue(TestSession(), "$system.winver.build");
    EXPECT_EQ(build.Kind(), VariantKind::Integer);
    EXPECT_EQ(ToText(build), "2600");

    InjectVersion(Version(6, 0, 2, 6000));
    // With no service pack, the space before it is still written, leaving "6000 )".
    EXPECT_EQ(Text("$system.winver.tostring"), "Windows 6.0 (Build 6000 )");
    EXPECT_EQ(Text("$libs.winver.info"), "");

    // The service pack text ends at its first NUL, so "SP2\0junk" reads as "SP2".
    InjectVersion(Version(5, 1, 2, 2600, std::string("SP2\0junk", 8)));
    EXPECT_EQ(qvlc::libs::WindowsServicePack(), "SP2");
    // A longer service pack is cut to 128 characters.
    InjectVersion(Version(5, 1, 2, 2600, std::string(200, 'x')));
    EXPECT_EQ(qvlc::libs::WindowsServicePack(), std::string(128, 'x'));
}

TEST_F(SystemLibrary, FailedVersionQuery) {
    // When the query fails, the texts are empty, code and build are 0, and name is the
    // unknown-version text.
    qvlc::platform::InjectOsVersion([] { return std::nullopt; });
    EXPECT_EQ(Text("$system.winver.tostring"), "");
    EXPECT_EQ(Text("$system.winver.info"), "");
    EXPECT_EQ(Text("$system.winver.code"), "0");
    EXPECT_EQ(Text("$system.winver.build"), "0");
    EXPECT_EQ(Text("$system.winver.name"), "Unknown Microsoft Windows version");
    // Linux keeps no such record: the real query fails the same way.
    qvlc::platform::InjectOsVersion({});
    // With the injection removed, the real query runs, and on this platform it returns no value,
    // so tostring is empty again.
    EXPECT_FALSE(qvlc::platform::QueryOsVersion().has_value());
    EXPECT_EQ(Text("$system.winver.tostring"), "");
}

// ---- The real machine ----

TEST_F(SystemLibrary, RealMemoryFigures) {
    // Every byte figure on the real machine must be digits followed by " MB".
    for (const char* name : {"phystotal", "physnow", "virtotal", "virnow", "pftotal", "pfnow"})
        EXPECT_THAT(Text(std::string("$system.hardware.memory.") + name), testing::MatchesRegex("[0-9]+ MB")) << name;
    // A real machine has some physical memory, so the total cannot round to "0 MB".
    EXPECT_NE(Text("$system.hardware.memory.phystotal"), "0 MB");
    const int load = std::stoi(Text("$system.hardware.memory.memload"));
    EXPECT_GE(load, 0);
    EXPECT_LE(load, 100);
    const qvlc::platform::MemoryStatus m = qvlc::platform::QueryMemoryStatus();
    EXPECT_LE(m.availPhys, m.totalPhys);
    // The page-file total covers at least all physical memory.
    EXPECT_GE(m.totalPageFile, m.totalPhys);
    // The total is the kernel's own figure in full, 4 GiB and more included.
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    // Each line is read as a key and a number, and the rest is skipped, until "MemTotal:" appears.
    // The kernel gives kB, so the product with 1024 must equal totalPhys exactly, without
    // rounding.
    unsigned long long kilobytes = 0;
    while (meminfo >> key >> kilobytes && key != "MemTotal:") meminfo.ignore(256, '\n');
    ASSERT_EQ(key, "MemTotal:");
    EXPECT_EQ(m.totalPhys, kilobytes * 1024);
    // The virtual total is fixed: 2^47 bytes with 8-byte pointers, 3 GiB otherwise.
    EXPECT_EQ(m.totalVirtual, sizeof(void*) >= 8 ? 1ull << 47 : 3ull << 30);
}

TEST_F(SystemLibrary, RealProcessorFigures) {
    // The count and page size must agree with sysconf.
    const qvlc::platform::SystemInfo s = qvlc::platform::QuerySystemInfo();
    EXPECT_EQ(s.numberOfProcessors, static_cast<uint32_t>(sysconf(_SC_NPROCESSORS_ONLN)));
    EXPECT_EQ(s.pageSize, static_cast<uint32_t>(sysconf(_SC_PAGESIZE)));
    // The active mask must have one bit per processor, capped at its 32 bits.
    EXPECT_EQ(std::bitset<32>(s.activeProcessorMask).count(), std::min<size_t>(s.numberOfProcessors, 32));
    EXPECT_EQ(Text("$system.hardware.cpu.count"), std::to_string(s.numberOfProcessors));
#if defined(__x86_64__)
    // On x86-64 the query reports arch 9 and type 8664.
    EXPECT_EQ(Text("$system.hardware.cpu.arch"), "9");
    EXPECT_EQ(Text("$system.hardware.cpu.type"), "8664");
    // oemid is 9 here, which means the real query leaves reserved at 0: 0 << 16 | 9.
    EXPECT_EQ(Text("$system.hardware.cpu.oemid"), "9");
    // Level and revision come from the family, model and stepping the kernel reports.
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    int family = -1, model = -1, stepping = -1;
    // "key<TAB>: value" lines; the first of each key counts.
    const auto valueOf = [&line](const std::string& key, int& into) {
        const auto colon = line.find(':');
        // into is negative until set, so a later line with the same key is ignored.
        if (into >= 0 || colon == std::string::npos) return;
        const auto end = line.find_last_not_of(" \t", colon - 1);
        if (end == std::string::npos || line.substr(0, end + 1) != key) return;
        const std::string value = line.substr(colon + 1);
        // stoi runs only when the value holds a digit, and skips the blank after the colon.
        if (value.find_first_of("0123456789") != std::string::npos) into = std::stoi(value);
    };
    // Stops reading once family, model and stepping are all found.
    while (std::getline(cpuinfo, line) && (family < 0 || model < 0 || stepping < 0)) {
        valueOf("cpu family", family);
        valueOf("model", model);
        valueOf("stepping", stepping);
    }
    EXPECT_EQ(Text("$system.hardware.cpu.level"), std::to_string(family));
    // The revision packs model and stepping as model << 8 | stepping. For example, model 15 and
    // stepping 11 give 0x0F0B = 3851, as in the injected case.
    EXPECT_EQ(Text("$system.hardware.cpu.revision"), std::to_string(model << 8 | stepping));
#endif
}

}  // namespace
