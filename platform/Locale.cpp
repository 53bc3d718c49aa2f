// The user's locale settings and the date and time formats built on them. The system gives the
// settings (platform/LocalePosix.cpp, platform/LocaleWindows.cpp); the patterns are read here.
#include "platform/Locale.h"

#include <optional>

#include "platform/Os.h"

namespace qvlc::platform {

namespace {

struct LocaleState {
    std::optional<LocaleSettings> user;       // the user's settings, read on first use
    std::optional<LocaleSettings> override;   // settings pinned by a test
    std::function<std::tm()> clock;           // a pinned clock, or none for the real one
};
LocaleState state;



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

// The text between two fields of a short date: the first one-character literal is the date
// separator, written "/" wherever it stands; every other literal is quoted.
struct DateLiteral {
    std::string text;
    bool haveSeparator = false;

    void FlushInto(std::string& pattern, LocaleSettings& s) {
        if (!haveSeparator && IsSingleSeparator(text)) {
            s.dateSeparator = text[0];
            haveSeparator = true;
        }
        if (haveSeparator && text.size() == 1 && text[0] == s.dateSeparator) pattern += '/';
        else AppendQuotedLiteral(pattern, text);
        text.clear();
    }
};

// Turns the C library's date format into the toolkit's pattern letters.
void ReadDateFormat(const std::string& format, LocaleSettings& s) {
    std::string pattern;
    DateLiteral literal;
    const auto flushLiteral = [&] { literal.FlushInto(pattern, s); };
    for (size_t i = 0; i < format.size();) {
        if (format[i] != '%') { literal.text += format[i++]; continue; }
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

bool IsSingleSeparator(const std::string& literal) {
    return literal.size() == 1 && static_cast<unsigned char>(literal[0]) < 0x80 && literal[0] != ' ';
}

LocaleSettings FallbackLocaleSettings() {
    LocaleSettings s;
    s.shortDateFormat = "yyyy/MM/dd";
    s.dateSeparator = '-';
    return s;
}

// A locale's own time format made the long time: its time zone fields (%Z, %z) are left out with a
// blank next to them, as the time is the local time of day, and where it shows no seconds they follow
// the minutes, after the separator the format puts between hours and minutes.
std::string PosixLongTimeFormat(const std::string& timeFormat, const std::string& ampmFormat) {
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

LocaleSettings LocaleFromPosixFormats(char decimalSeparator, const std::string& dateFormat,
                                      const std::string& timeFormat, const std::string& ampmFormat,
                                      const std::string& am, const std::string& pm) {
    LocaleSettings s = FallbackLocaleSettings();
    s.decimalSeparator = decimalSeparator;
    ReadDateFormat(ExpandComposites(dateFormat, ampmFormat), s);
    ReadTimeFormat(ExpandComposites(timeFormat.empty() ? "%H:%M:%S" : timeFormat, ampmFormat), s);
    s.amDesignator = am;
    s.pmDesignator = pm;
    return s;
}

LocaleSettings LocaleFromWindowsFormats(char decimalSeparator, const std::string& shortDate,
                                        const std::string& longTime, const std::string& am, const std::string& pm) {
    LocaleSettings s = FallbackLocaleSettings();
    s.decimalSeparator = decimalSeparator;
    s.amDesignator = am;
    s.pmDesignator = pm;
    // The short date: its letters as they are, the first one-character literal between fields is the
    // date separator (written "/"), other literals quoted. Era letters (g) are no part of our dates.
    std::string pattern;
    DateLiteral literal;
    const auto flushLiteral = [&] { literal.FlushInto(pattern, s); };
    for (size_t i = 0; i < shortDate.size(); ++i) {
        const char c = shortDate[i];
        if (c == '\'') {
            const size_t close = shortDate.find('\'', i + 1);
            const size_t end = close == std::string::npos ? shortDate.size() : close;
            literal.text += shortDate.substr(i + 1, end - i - 1);
            i = end;
        } else if (c == 'd' || c == 'M' || c == 'y') {
            flushLiteral();
            pattern += c;
        } else if (c != 'g') {
            literal.text += c;
        }
    }
    flushLiteral();
    if (pattern.find_first_of("dMy") != std::string::npos) s.shortDateFormat = pattern;
    // The long time: the first hour run gives the clock and its padding, the literal after it the
    // separator, a "t" before it puts the designator first.
    bool seenDesignator = false;
    for (size_t i = 0; i < longTime.size(); ++i) {
        const char c = longTime[i];
        if (c == '\'') {
            const size_t close = longTime.find('\'', i + 1);
            i = close == std::string::npos ? longTime.size() : close;
        } else if (c == 't') {
            seenDesignator = true;
        } else if (c == 'h' || c == 'H') {
            size_t run = 1;
            while (i + run < longTime.size() && longTime[i + run] == c) ++run;
            s.twelveHour = c == 'h';
            s.hourLeadingZero = run >= 2;
            s.designatorFirst = seenDesignator;
            const size_t next = longTime.find_first_of("msht", i + run);
            const std::string between = longTime.substr(i + run, next == std::string::npos ? 0 : next - i - run);
            if (IsSingleSeparator(between)) s.timeSeparator = between[0];
            break;
        }
    }
    return s;
}

LocaleSettings SettingsOfLocale(const std::string& name) { return os::NamedLocaleSettings(name); }

const LocaleSettings& CurrentLocale() {
    if (state.override) return *state.override;
    if (!state.user) state.user = os::UserLocaleSettings();
    return *state.user;
}

void OverrideLocale(const LocaleSettings& settings) { state.override = settings; }
void ResetLocaleOverride() { state.override.reset(); }

std::string FormatShortDate(const std::tm& t) {
    const LocaleSettings& s = CurrentLocale();
    if (!s.timeLocale.empty()) {
        const std::string own = os::OwnShortDate(s.timeLocale, t);
        if (!own.empty()) return own;
    }
    const std::string& pattern = s.shortDateFormat.empty() ? FallbackLocaleSettings().shortDateFormat : s.shortDateFormat;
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
        const std::string own = os::OwnLongTime(s.timeLocale, t);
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
    return state.clock ? state.clock() : os::LocalTimeNow();
}

void InjectClock(std::function<std::tm()> clock) { state.clock = std::move(clock); }

}  // namespace qvlc::platform
