/*
 * Builds JSON text incrementally in one string. Each value method first calls Separate, which puts
 * ", " between siblings using a stack with one "nothing written yet" flag per open container.
 * Separate also skips the comma right after a key. Begin calls push a flag and End calls pop it,
 * so calls must nest properly. String escapes quotes, backslashes and control characters, and
 * keeps text as UTF-8 when the whole value is valid. Otherwise it treats each byte as a code point
 * and re-encodes it.
 */
#include "tools/Json.h"

#include <cstdio>

namespace qvlc::tools {

namespace {

// Length of the valid UTF-8 sequence starting at i, or 0.
size_t Utf8Length(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    // The lead byte picks the length: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4. For
    // example, 0xE2 >> 4 is 0xE, so 3.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    // Lead bytes 0xC0 and 0xC1 would only start overlong encodings of ASCII, so they are rejected.
    if (n == 2 && c < 0xC2) return 0;
    return n;
}

// An empty view counts as valid.
bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = Utf8Length(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// A character written as it is: no quote, backslash or control character, and
// a byte over 0x7F only within valid UTF-8.
bool IsPlain(unsigned char c, bool utf8) {
    return c >= 0x20 && c != '"' && c != '\\' && c != 0x7F && (c < 0x80 || utf8);
}

// Produces at most two bytes, which covers every byte value passed in. For example, 0xE9 becomes
// 0xC3 0xA9.
void AppendCodePoint(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

void JsonWriter::Separate() {
    // A value right after a key clears the flag and gets no comma.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        // The first value in a container only clears its flag; later ones get a comma first.
        if (!first_.back()) out_ += ", ";
        first_.back() = false;
    }
}

JsonWriter& JsonWriter::BeginObject() { Separate(); out_ += '{'; first_.push_back(true); return *this; }
// The End calls skip Separate, so closing never adds a comma.
JsonWriter& JsonWriter::EndObject() { out_ += '}'; first_.pop_back(); return *this; }
JsonWriter& JsonWriter::BeginArray() { Separate(); out_ += '['; first_.push_back(true); return *this; }
JsonWriter& JsonWriter::EndArray() { out_ += ']'; first_.pop_back(); return *this; }

JsonWriter& JsonWriter::Key(const std::string& key) {
    // String calls Separate, so any comma is placed before the key, not after it.
    String(key);
    out_ += ": ";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view value) {
    Separate();
    // Validity is decided for the whole value. One stray byte makes every byte over 0x7F in it get
    // re-encoded, valid sequences included.
    const bool utf8 = IsValidUtf8(value);
    out_ += '"';
    for (size_t i = 0; i < value.size(); ++i) {
        // Characters that go out as they are, appended as one run.
        size_t plain = i;
        while (plain < value.size() && IsPlain(static_cast<unsigned char>(value[plain]), utf8)) ++plain;
        if (plain > i) {
            out_.append(value.substr(i, plain - i));
            // When the run reaches the end, the loop stops. Otherwise i now points at the
            // character that needs escaping.
            if (plain == value.size()) break;
            i = plain;
        }
        const char ch = value[i];
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out_ += buf;
                } else if (c >= 0x80 && !utf8) {
                    AppendCodePoint(out_, c);
                } else {
                    out_ += ch;
                }
        }
    }
    out_ += '"';
    return *this;
}

JsonWriter& JsonWriter::Int(long long value) { Separate(); out_ += std::to_string(value); return *this; }
JsonWriter& JsonWriter::Bool(bool value) { Separate(); out_ += value ? "true" : "false"; return *this; }
JsonWriter& JsonWriter::Null() { Separate(); out_ += "null"; return *this; }

JsonWriter& JsonWriter::StringArray(const std::vector<std::string>& values) {
    BeginArray();
    for (const auto& v : values) String(v);
    // Strings inside get commas through the array's own first-flag.
    return EndArray();
}

}  // namespace qvlc::tools
