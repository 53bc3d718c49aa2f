// Locale settings on Windows: the user's locale (GetLocaleInfoEx) and its own date and time
// formats (GetDateFormatEx, GetTimeFormatEx), which know its month and weekday names.
#include <windows.h>

#include <ctime>

#include "platform/Os.h"
#include "platform/WideText.h"

namespace qvlc::platform::os {

namespace {

std::string LocaleInfo(const wchar_t* locale, LCTYPE item) {
    wchar_t buffer[LOCALE_NAME_MAX_LENGTH * 4];
    const int n = GetLocaleInfoEx(locale, item, buffer, static_cast<int>(std::size(buffer)));
    return n > 1 ? FromWide(std::wstring_view(buffer, static_cast<size_t>(n - 1))) : std::string();
}

// A locale name as Windows writes it: "de_DE.UTF-8" (a C library name) becomes "de-DE".
std::wstring WindowsLocaleName(const std::string& name) {
    std::string out = name.substr(0, name.find_first_of(".@"));
    for (char& c : out)
        if (c == '_') c = '-';
    return ToWide(out);
}

LocaleSettings SettingsOf(const wchar_t* locale, const std::string& ownName) {
    const std::string decimal = LocaleInfo(locale, LOCALE_SDECIMAL);
    const std::string shortDate = LocaleInfo(locale, LOCALE_SSHORTDATE);
    if (shortDate.empty()) return FallbackLocaleSettings();
    LocaleSettings s = LocaleFromWindowsFormats(IsSingleSeparator(decimal) ? decimal[0] : '.', shortDate,
                                                LocaleInfo(locale, LOCALE_STIMEFORMAT),
                                                LocaleInfo(locale, LOCALE_S1159), LocaleInfo(locale, LOCALE_S2359));
    s.timeLocale = ownName;
    return s;
}

// The system's record of a date and time; false when the year is outside what it can hold.
bool ToSystemTime(const std::tm& t, SYSTEMTIME& st) {
    const int year = t.tm_year + 1900;
    if (year < 1601 || year > 30827) return false;
    st = SYSTEMTIME{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(t.tm_mon + 1);
    st.wDay = static_cast<WORD>(t.tm_mday);
    st.wHour = static_cast<WORD>(t.tm_hour);
    st.wMinute = static_cast<WORD>(t.tm_min);
    st.wSecond = static_cast<WORD>(t.tm_sec);
    // The weekday a locale's date may name: the system works it out only for valid dates.
    std::tm day = t;
    _mkgmtime(&day);
    st.wDayOfWeek = static_cast<WORD>(day.tm_wday);
    return true;
}

template <class Format>
std::string Formatted(Format format) {
    wchar_t buffer[256];
    const int n = format(buffer, static_cast<int>(std::size(buffer)));
    return n > 1 ? FromWide(std::wstring_view(buffer, static_cast<size_t>(n - 1))) : std::string();
}

}  // namespace

LocaleSettings UserLocaleSettings() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH];
    if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) <= 0) return FallbackLocaleSettings();
    // The user's own settings, changes to the locale's defaults included.
    return SettingsOf(LOCALE_NAME_USER_DEFAULT, FromWide(name));
}

LocaleSettings NamedLocaleSettings(const std::string& name) {
    const std::wstring wide = WindowsLocaleName(name);
    if (wide.empty() || !IsValidLocaleName(wide.c_str())) return FallbackLocaleSettings();
    return SettingsOf(wide.c_str(), FromWide(wide));
}

std::string OwnShortDate(const std::string& locale, const std::tm& t) {
    SYSTEMTIME st;
    if (!ToSystemTime(t, st)) return {};
    const std::wstring name = ToWide(locale);
    return Formatted([&](wchar_t* buffer, int size) {
        return GetDateFormatEx(name.c_str(), DATE_SHORTDATE, &st, nullptr, buffer, size, nullptr);
    });
}

std::string OwnLongTime(const std::string& locale, const std::tm& t) {
    SYSTEMTIME st;
    if (!ToSystemTime(t, st)) return {};
    const std::wstring name = ToWide(locale);
    return Formatted([&](wchar_t* buffer, int size) { return GetTimeFormatEx(name.c_str(), 0, &st, nullptr, buffer, size); });
}

std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_s(&local, &now);
    return local;
}

}  // namespace qvlc::platform::os
