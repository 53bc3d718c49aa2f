#pragma once
// The user's locale settings: decimal separator, short date and long time formats.
#include <ctime>
#include <functional>
#include <string>

namespace qvlc::platform {

struct LocaleSettings {
    char decimalSeparator = '.';      // a full stop when the settings give none
    std::string shortDateFormat;      // e.g. "dd/MM/yyyy": d, M, y runs; "/" stands for dateSeparator; '...' literal
    char dateSeparator = '/';
    char timeSeparator = ':';
    bool hourLeadingZero = true;      // "HH" rather than "H"
    bool twelveHour = false;
    std::string amDesignator, pmDesignator;
    bool designatorFirst = false;     // the designator stands before the time
    // The system locale whose own date and time formats, month and weekday names and era years the
    // date and time are written in (a C library locale on Linux, a locale name such as "en-US" on
    // Windows); "" when the patterns above are the whole rule.
    std::string timeLocale;
};

// The settings of the user's locale, read once: on Linux from LC_ALL, LC_NUMERIC/LC_TIME and LANG,
// on Windows from the user's locale settings.
const LocaleSettings& CurrentLocale();
// Settings from the C library's locale data: the radix character, D_FMT, T_FMT, T_FMT_AMPM,
// AM_STR and PM_STR (strftime formats turned into the toolkit's patterns).
LocaleSettings LocaleFromPosixFormats(char decimalSeparator, const std::string& dateFormat,
                                      const std::string& timeFormat, const std::string& ampmFormat,
                                      const std::string& am, const std::string& pm);
// The patterns of Windows' locale settings: the decimal separator, the short date ("dd/MM/yyyy",
// literals in single quotes), the long time ("h:mm:ss tt") and the designators.
LocaleSettings LocaleFromWindowsFormats(char decimalSeparator, const std::string& shortDate,
                                        const std::string& longTime, const std::string& am, const std::string& pm);
// A C library time format (T_FMT) as the long time: time zone fields left out, and seconds after
// the minutes where it shows none.
std::string PosixLongTimeFormat(const std::string& timeFormat, const std::string& ampmFormat);
// The settings without a locale: a full stop, an ISO-ordered short date and 24-hour time.
LocaleSettings FallbackLocaleSettings();
// Whether a text can be a one-character separator: one ASCII character other than a blank.
bool IsSingleSeparator(const std::string& literal);
// The settings of a named system locale (a C library locale on Linux, a locale name on Windows),
// numbers and time alike, as a user of it has them; the fallback settings when the system lacks it.
LocaleSettings SettingsOfLocale(const std::string& name);
// Tests pin a locale; ResetLocaleOverride returns to the user's.
void OverrideLocale(const LocaleSettings& settings);
void ResetLocaleOverride();

// The date in the short date pattern, and the long time pattern: hours, minutes and
// seconds with the time separator, 12-hour locales with their designator. With a C library
// locale, the date is that locale's own short date (its %x) and the time its own time format
// (its %X) without a time zone and always with seconds.
std::string FormatShortDate(const std::tm& t);
std::string FormatLongTime(const std::tm& t);

// The current local date and time. Tests pin the clock; an empty function restores it.
std::tm LocalNow();
void InjectClock(std::function<std::tm()> clock);

}  // namespace qvlc::platform
