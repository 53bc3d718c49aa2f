// The user's locale settings, read from the C library's locale data (LC_ALL,
// LC_NUMERIC, LC_TIME, LANG), and the date and time formats built on them.
#include "platform/Locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <optional>

namespace qvlc::platform {

namespace {

struct LocaleState {
    std::optional<LocaleSettings> user;       // the user's settings, read on first use
    std::optional<LocaleSettings> override;   // settings pinned by a test
    std::function<std::tm()> clock;           // a pinned clock, or none for the real one
};
LocaleState state;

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

// The fallback: a full stop, an ISO-ordered short date and 24-hour time.
LocaleSettings FallbackSettings() {
    LocaleSettings s;
    s.shortDateFormat = "yyyy/MM/dd";
    s.dateSeparator = '-';
    return s;
}

// Reads one nl_langinfo item of a locale, or "" when the locale is not available.
std::string LangInfo(const std::string& name, int mask, nl_item item) {
    locale_t loc = newlocale(mask, name.c_str(), static_cast<locale_t>(nullptr));
    if (!loc) return {};
    std::string value = nl_langinfo_l(item, loc);
    freelocale(loc);
    return value;
}

bool IsSingleSeparator(const std::string& literal) {
    return literal.size() == 1 && static_cast<unsigned char>(literal[0]) < 0x80 && literal[0] != ' ';
}

// Replaces the composite directives %D, %F, %T, %R, %r by their parts.
std::string ExpandComposites(const std::string& format, const std::string& ampmFormat) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) { out += format[i]; continue; }
        const char d = format[++i];
        if (d == 'D') out += "%m/%d/%y";
        else if (d == 'F') out += "%Y-%m-%d";
        else if (d == 'T') out += "%H:%M:%S";
        else if (d == 'R') out += "%H:%M";
        else if (d == 'r') out += ampmFormat.empty() ? "%I:%M:%S %p" : ampmFormat;
        else { out += '%'; out += d; }
    }
    return out;
}

// One strftime directive with its flag: the conversion letter and whether "-" asked for no padding.
struct Directive {
    char conversion = 0;
    bool unpadded = false;
    size_t next = 0;  // index after the directive
};

Directive ReadDirective(const std::string& format, size_t at) {
    Directive d;
    size_t i = at + 1;
    while (i < format.size() && (format[i] == '-' || format[i] == '_' || format[i] == '0' || format[i] == '^' ||
                                 format[i] == '#' || format[i] == 'E' || format[i] == 'O')) {
        if (format[i] == '-' || format[i] == '_') d.unpadded = true;
        ++i;
    }
    d.conversion = i < format.size() ? format[i] : 0;
    d.next = i + 1;
    return d;
}

void AppendQuotedLiteral(std::string& pattern, const std::string& literal) {
    if (!literal.empty()) pattern += "'" + literal + "'";
}

// Turns the C library's date format into the toolkit's pattern letters.
void ReadDateFormat(const std::string& format, LocaleSettings& s) {
    std::string pattern, literal;
    bool haveSeparator = false;
    auto flushLiteral = [&] {
        if (!haveSeparator && IsSingleSeparator(literal)) {
            s.dateSeparator = literal[0];
            haveSeparator = true;
        }
        if (haveSeparator && literal.size() == 1 && literal[0] == s.dateSeparator) pattern += '/';
        else AppendQuotedLiteral(pattern, literal);
        literal.clear();
    };
    for (size_t i = 0; i < format.size();) {
        if (format[i] != '%') { literal += format[i++]; continue; }
        const Directive d = ReadDirective(format, i);
        i = d.next;
        const char* letters = nullptr;
        switch (d.conversion) {
            case 'd': letters = d.unpadded ? "d" : "dd"; break;
            case 'e': letters = "d"; break;
            case 'm': letters = d.unpadded ? "M" : "MM"; break;
            case 'y': letters = "yy"; break;
            case 'Y': letters = "yyyy"; break;
            default: break;  // names and other fields are not part of a short date
        }
        if (!letters) continue;
        flushLiteral();
        pattern += letters;
    }
    flushLiteral();
    if (pattern.find_first_of("dMy") != std::string::npos) s.shortDateFormat = pattern;
}

// Reads the hour style, separator and designator position from the C library's time format.
void ReadTimeFormat(const std::string& format, LocaleSettings& s) {
    bool seenHour = false, seenDesignator = false, separatorTaken = false;
    std::string literal;
    for (size_t i = 0; i < format.size();) {
        if (format[i] != '%') { literal += format[i++]; continue; }
        const Directive d = ReadDirective(format, i);
        i = d.next;
        if (seenHour && !separatorTaken) {
            if (IsSingleSeparator(literal)) s.timeSeparator = literal[0];
            separatorTaken = true;
        }
        literal.clear();
        const char c = d.conversion;
        if (c == 'p' || c == 'P') {
            seenDesignator = true;
        } else if (!seenHour && (c == 'H' || c == 'k' || c == 'I' || c == 'l')) {
            seenHour = true;
            s.twelveHour = (c == 'I' || c == 'l');
            s.hourLeadingZero = (c == 'H' || c == 'I') && !d.unpadded;
            s.designatorFirst = seenDesignator;
        }
    }
}

LocaleSettings SettingsOfLocales(const std::string& numeric, const std::string& time) {
    LocaleSettings s = FallbackSettings();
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

LocaleSettings ReadUserSettings() { return SettingsOfLocales(LocaleNameFor("LC_NUMERIC"), LocaleNameFor("LC_TIME")); }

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

// A locale's own time format made the long time: its time zone fields (%Z, %z) are left out with a
// blank next to them, as the time is the local time of day, and where it shows no seconds they follow
// the minutes, after the separator the format puts between hours and minutes.
std::string LongTimeFormatOf(const std::string& timeFormat, const std::string& ampmFormat) {
    const std::string format = ExpandComposites(timeFormat.empty() ? "%H:%M:%S" : timeFormat, ampmFormat);
    std::string out, hourMinuteSeparator;
    size_t hourEnd = std::string::npos, minuteEnd = std::string::npos;
    bool seconds = false;
    for (size_t i = 0; i < format.size();) {
        if (format[i] != '%') { out += format[i++]; continue; }
        const Directive d = ReadDirective(format, i);
        size_t next = d.next;
        if (d.conversion == 'Z' || d.conversion == 'z') {
            if (!out.empty() && out.back() == ' ') out.pop_back();
            else if (next < format.size() && format[next] == ' ') ++next;
            i = next;
            continue;
        }
        if (d.conversion == 'M' && hourEnd != std::string::npos && minuteEnd == std::string::npos)
            hourMinuteSeparator = out.substr(hourEnd);
        out.append(format, i, next - i);
        i = next;
        const char c = d.conversion;
        if ((c == 'H' || c == 'k' || c == 'I' || c == 'l') && hourEnd == std::string::npos) hourEnd = out.size();
        if (c == 'M' && minuteEnd == std::string::npos) minuteEnd = out.size();
        if (c == 'S') seconds = true;
    }
    if (!seconds && minuteEnd != std::string::npos) out.insert(minuteEnd, hourMinuteSeparator + "%S");
    return out;
}

std::string TwoDigits(int value) {
    std::string out = std::to_string(value % 100);
    return out.size() < 2 ? "0" + out : out;
}

// Appends one run of a pattern letter: one letter without padding, more with it.
void AppendDateField(std::string& out, char letter, size_t run, const std::tm& t) {
    const int day = t.tm_mday, month = t.tm_mon + 1, year = t.tm_year + 1900;
    if (letter == 'd') out += run == 1 ? std::to_string(day) : TwoDigits(day);
    else if (letter == 'M' || letter == 'm') out += run == 1 ? std::to_string(month) : TwoDigits(month);
    else out += run <= 2 ? TwoDigits(year) : std::to_string(year);
}

}  // namespace

LocaleSettings LocaleFromPosixFormats(char decimalSeparator, const std::string& dateFormat,
                                      const std::string& timeFormat, const std::string& ampmFormat,
                                      const std::string& am, const std::string& pm) {
    LocaleSettings s = FallbackSettings();
    s.decimalSeparator = decimalSeparator;
    ReadDateFormat(ExpandComposites(dateFormat, ampmFormat), s);
    ReadTimeFormat(ExpandComposites(timeFormat.empty() ? "%H:%M:%S" : timeFormat, ampmFormat), s);
    s.amDesignator = am;
    s.pmDesignator = pm;
    return s;
}

LocaleSettings SettingsOfLocale(const std::string& name) { return SettingsOfLocales(name, name); }

const LocaleSettings& CurrentLocale() {
    if (state.override) return *state.override;
    if (!state.user) state.user = ReadUserSettings();
    return *state.user;
}

void OverrideLocale(const LocaleSettings& settings) { state.override = settings; }
void ResetLocaleOverride() { state.override.reset(); }

std::string FormatShortDate(const std::tm& t) {
    const LocaleSettings& s = CurrentLocale();
    if (!s.timeLocale.empty()) {
        const std::string own = FormatInLocale(s.timeLocale, "%x", t);
        if (!own.empty()) return own;
    }
    const std::string& pattern = s.shortDateFormat.empty() ? FallbackSettings().shortDateFormat : s.shortDateFormat;
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\'' || c == '"') {
            const size_t close = pattern.find(c, i + 1);
            const size_t end = close == std::string::npos ? pattern.size() : close;
            out += pattern.substr(i + 1, end - i - 1);
            i = end + 1;
        } else if (c == 'd' || c == 'M' || c == 'm' || c == 'y') {
            size_t run = 1;
            while (i + run < pattern.size() && pattern[i + run] == c) ++run;
            AppendDateField(out, c, run, t);
            i += run;
        } else {
            out += c == '/' ? s.dateSeparator : c;
            ++i;
        }
    }
    return out;
}

std::string FormatLongTime(const std::tm& t) {
    const LocaleSettings& s = CurrentLocale();
    if (!s.timeLocale.empty()) {
        const std::string format = LongTimeFormatOf(LangInfo(s.timeLocale, LC_TIME_MASK, T_FMT),
                                                    LangInfo(s.timeLocale, LC_TIME_MASK, T_FMT_AMPM));
        const std::string own = FormatInLocale(s.timeLocale, format, t);
        if (!own.empty()) return own;
    }
    int hour = t.tm_hour;
    if (s.twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
    std::string time = s.hourLeadingZero ? TwoDigits(hour) : std::to_string(hour);
    time += s.timeSeparator + TwoDigits(t.tm_min) + s.timeSeparator + TwoDigits(t.tm_sec);
    if (!s.twelveHour) return time;
    const std::string& designator = t.tm_hour < 12 ? s.amDesignator : s.pmDesignator;
    if (designator.empty()) return time;
    return s.designatorFirst ? designator + " " + time : time + " " + designator;
}

std::tm LocalNow() {
    if (state.clock) return state.clock();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

void InjectClock(std::function<std::tm()> clock) { state.clock = std::move(clock); }

}  // namespace qvlc::platform
