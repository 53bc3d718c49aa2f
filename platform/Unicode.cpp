/*
 * Turns script bytes into UTF-16 and UTF-16 into UTF-8. ScriptBytesToUtf16 walks the bytes and
 * asks Utf8SequenceLength, at each position, whether a well-formed sequence starts there. If one
 * does, its bits are gathered into a code point, and AppendCodePoint writes that as one unit or as
 * a surrogate pair. If none does, the single byte stands for itself. Utf16ToUtf8 joins surrogate
 * pairs back into code points and encodes them in one to four bytes.
 */
#include "platform/Unicode.h"

namespace qvlc::platform {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

void AppendCodePoint(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
        return;
    }
    // Example: U+1F600 less 0x10000 is 0xF600, giving 0xD83D (0xD800 + 0x3D) and 0xDE00 (0xDC00 +
    // 0x200).
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

}  // namespace

size_t Utf8SequenceLength(std::string_view s, size_t i) {
    // Past the end this gives 0, which fails every range check below, so a sequence cut short at
    // the end has length 0.
    const auto at = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
    const unsigned char b0 = at(0);
    if (b0 < 0x80) return 1;
    // C0, C1 and F5 to FF never start a sequence. After E0 and F0 the raised low bound shuts out
    // overlong forms. ED's cap of 9F shuts out the surrogates, and F4's cap of 8F shuts out
    // anything past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    size_t length = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) length = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF) length = 3, low = b0 == 0xE0 ? 0xA0 : 0x80, high = b0 == 0xED ? 0x9F : 0xBF;
    else if (b0 >= 0xF0 && b0 <= 0xF4) length = 4, low = b0 == 0xF0 ? 0x90 : 0x80, high = b0 == 0xF4 ? 0x8F : 0xBF;
    else return 0;
    if (at(1) < low || at(1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (!IsContinuation(at(k))) return 0;
    return length;
}

std::u16string ScriptBytesToUtf16(std::string_view bytes) {
    std::u16string out;
    // Each byte gives at most one unit (a four-byte sequence gives two), so this never has to
    // grow.
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = Utf8SequenceLength(bytes, i);
        const auto byte = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[i + k])); };
        if (length == 0) {
            out += static_cast<char16_t>(byte(0));  // Latin-1
            ++i;
            continue;
        }
        // The lead byte keeps 7 - length bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        char32_t c = length == 1 ? byte(0) : byte(0) & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) c = (c << 6) | (byte(k) & 0x3F);
        AppendCodePoint(out, c);
        i += length;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Only a high surrogate followed at once by a low one counts as a pair.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace qvlc::platform
