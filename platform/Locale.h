#pragma once
// The user's locale settings: decimal separator, short date and long time formats.
#include <ctime>
#include <string>

namespace platform {

struct LocaleSettings {
    char decimalSeparator = '.';      // a full stop when the settings give none
    std::string shortDateFormat;      // e.g. "dd/MM/yyyy" (the toolkit's pattern letters)
    char dateSeparator = '/';
    char timeSeparator = ':';
    bool hourLeadingZero = true;      // "HH" rather than "H"
    bool twelveHour = false;
    std::string amDesignator, pmDesignator;
    bool designatorFirst = false;     // the designator stands before the time
};

// The settings of the user's locale (LC_ALL, LC_NUMERIC/LC_TIME, LANG), read once.
const LocaleSettings& CurrentLocale();
// Tests pin a locale; an empty optional-like call with reset=true returns to the user's.
void OverrideLocale(const LocaleSettings& settings);
void ResetLocaleOverride();

std::string FormatShortDate(const std::tm& t);
std::string FormatLongTime(const std::tm& t);

}  // namespace platform
