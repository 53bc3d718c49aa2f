#include "lsp/Protocol.h"

#include <cctype>
#include <cstdio>
#include <optional>

#include "platform/Text.h"

namespace qvlc::lsp {

namespace {

constexpr std::string_view kLengthHeader = "content-length:";
// A larger message is refused rather than allocated: no editor sends a script of that size.
constexpr long long kMaxMessageBytes = 1LL << 30;
constexpr std::string_view kFileScheme = "file://";

bool IsUnreserved(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The length of the valid UTF-8 sequence at `at`, or 0 when the byte starts none.
size_t Utf8SequenceLength(std::string_view text, size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || at + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(text[at + k]) >> 6) != 0x2) return 0;
    return n;
}

// UTF-16 units of the character at `at` and its byte length.
std::pair<size_t, size_t> CharacterAt(std::string_view text, size_t at) {
    const size_t n = Utf8SequenceLength(text, at);
    if (n == 0) return {1, 1};
    return {n == 4 ? 2 : 1, n};
}

std::string Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// A length is decimal digits and nothing else.
std::optional<long long> LengthOf(const std::string& text) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

// After a header that names no length, the body's end is unknown: the input is read up to and
// including the next "Content-Length:" (any letter case). False at the end of the input.
bool SkipToNextHeader(std::istream& in) {
    size_t matched = 0;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        const int lower = std::tolower(c);
        matched = lower == kLengthHeader[matched] ? matched + 1 : (lower == kLengthHeader[0] ? 1 : 0);
        if (matched == kLengthHeader.size()) return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> MessageReader::Next() {
    if (skip_) {
        skip_ = false;
        resumed_ = SkipToNextHeader(in_);
        if (!resumed_) return std::nullopt;
    }
    std::optional<std::string> lengthText;
    std::string header;
    bool any = resumed_;
    bool first = true;
    while (std::getline(in_, header)) {
        any = true;
        if (!header.empty() && header.back() == '\r') header.pop_back();
        if (first && resumed_) {
            // The rest of the header line whose name the skip read.
            resumed_ = false;
            first = false;
            lengthText = Trimmed(header);
            continue;
        }
        first = false;
        if (header.empty()) break;
        if (platform::LowerCase(header).starts_with(kLengthHeader)) lengthText = Trimmed(header.substr(kLengthHeader.size()));
    }
    if (!in_) {
        if (!any) return std::nullopt;  // the input ended between messages
        throw FrameError("the input ended inside a message header");
    }
    const std::optional<long long> length = lengthText ? LengthOf(*lengthText) : std::nullopt;
    if (!length || *length > kMaxMessageBytes) {
        skip_ = true;  // on the next read, so that the error is told at once
        if (!lengthText) throw FrameError("a message header without Content-Length");
        throw FrameError("a message header with the Content-Length \"" + *lengthText + "\"" +
                         (length ? " (larger than any message taken)" : ""));
    }
    std::string body(static_cast<size_t>(*length), '\0');
    in_.read(body.data(), *length);
    if (in_.gcount() != *length)
        throw FrameError("the input ended inside a message (" + std::to_string(in_.gcount()) + " of " +
                         std::to_string(*length) + " bytes)");
    return body;
}

void WriteMessage(std::ostream& out, const Json& message) {
    // Invalid UTF-8 in a script's text goes out replaced, never as an exception.
    const std::string body = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    out << "Content-Length: " << body.size() << "\r\n\r\n" << body;
    out.flush();
}

std::string PathFromUri(std::string_view uri) {
    if (!uri.starts_with(kFileScheme)) return {};
    uri.remove_prefix(kFileScheme.size());
    // "file://host/path": only the local host is ours.
    const auto slash = uri.find('/');
    if (slash == std::string_view::npos) return {};
    uri.remove_prefix(slash);
    std::string path;
    for (size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size() && HexValue(uri[i + 1]) >= 0 && HexValue(uri[i + 2]) >= 0) {
            path += static_cast<char>(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    return path;
}

std::string UriFromPath(std::string_view path) {
    std::string uri(kFileScheme);
    for (char c : path) {
        if (IsUnreserved(static_cast<unsigned char>(c))) {
            uri += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        }
    }
    return uri;
}

size_t ColumnOfByte(std::string_view line, size_t byte, bool utf8) {
    if (byte > line.size()) byte = line.size();
    if (utf8) return byte;
    size_t column = 0;
    for (size_t at = 0; at < byte;) {
        const auto [units, bytes] = CharacterAt(line, at);
        column += units;
        at += bytes;
    }
    return column;
}

size_t ByteOfColumn(std::string_view line, size_t column, bool utf8) {
    if (utf8) return column < line.size() ? column : line.size();
    size_t at = 0;
    for (size_t units = 0; at < line.size() && units < column;) {
        const auto [u, bytes] = CharacterAt(line, at);
        units += u;
        at += bytes;
    }
    return at;
}

}  // namespace qvlc::lsp
