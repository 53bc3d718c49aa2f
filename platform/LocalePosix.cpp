// Locale settings on Linux: the C library's locale data (LC_ALL, LC_NUMERIC, LC_TIME, LANG).
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

#include "platform/Os.h"

namespace qvlc::platform::os {

namespace {

// The locale name that applies to a category: LC_ALL, then the category's variable, then LANG.
std::string LocaleNameFor(const char* categoryVariable) {
    for (const char* name : {"LC_ALL", categoryVariable, "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return "C";
}

// The C and POSIX locales are the absence of user settings.
bool IsPlainLocale(const std::string& name) {
    return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// Reads one nl_langinfo item of a locale, or "" when the locale is not available.
std::string LangInfo(const std::string& name, int mask, nl_item item) {
    locale_t loc = newlocale(mask, name.c_str(), static_cast<locale_t>(nullptr));
    if (!loc) return {};
    std::string value = nl_langinfo_l(item, loc);
    freelocale(loc);
    return value;
}

LocaleSettings SettingsOfLocales(const std::string& numeric, const std::string& time) {
    LocaleSettings s = FallbackLocaleSettings();
    if (!IsPlainLocale(numeric)) {
        const std::string radix = LangInfo(numeric, LC_NUMERIC_MASK, RADIXCHAR);
        if (IsSingleSeparator(radix)) s.decimalSeparator = radix[0];
    }
    if (!IsPlainLocale(time)) {
        const std::string dateFormat = LangInfo(time, LC_TIME_MASK, D_FMT);
        if (!dateFormat.empty()) {
            s = LocaleFromPosixFormats(s.decimalSeparator, dateFormat, LangInfo(time, LC_TIME_MASK, T_FMT),
                                       LangInfo(time, LC_TIME_MASK, T_FMT_AMPM), LangInfo(time, LC_TIME_MASK, AM_STR),
                                       LangInfo(time, LC_TIME_MASK, PM_STR));
            s.timeLocale = time;
        }
    }
    return s;
}

// A copy with the weekday and the day of the year worked out from the date: a pinned clock gives
// only the date and time, and a locale's date may name the weekday.
std::tm WithWeekday(const std::tm& t) {
    std::tm day = t;
    timegm(&day);
    std::tm out = t;
    out.tm_wday = day.tm_wday;
    out.tm_yday = day.tm_yday;
    return out;
}

// A date or time written by the C library in a locale, which knows the locale's month and weekday
// names and its era years; "" when the system lacks the locale.
std::string FormatInLocale(const std::string& name, const std::string& format, const std::tm& t) {
    locale_t loc = newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (!loc) return {};
    const std::tm filled = WithWeekday(t);
    char buffer[512];
    const size_t length = strftime_l(buffer, sizeof buffer, format.c_str(), &filled, loc);
    freelocale(loc);
    // An empty designator (a locale with 12-hour time and no AM/PM texts) leaves a blank at an end.
    std::string text(buffer, length);
    const auto first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

LocaleSettings UserLocaleSettings() { return SettingsOfLocales(LocaleNameFor("LC_NUMERIC"), LocaleNameFor("LC_TIME")); }

LocaleSettings NamedLocaleSettings(const std::string& name) { return SettingsOfLocales(name, name); }

std::string OwnShortDate(const std::string& locale, const std::tm& t) { return FormatInLocale(locale, "%x", t); }

std::string OwnLongTime(const std::string& locale, const std::tm& t) {
    const std::string format = PosixLongTimeFormat(LangInfo(locale, LC_TIME_MASK, T_FMT), LangInfo(locale, LC_TIME_MASK, T_FMT_AMPM));
    return FormatInLocale(locale, format, t);
}

std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace qvlc::platform::os
