#pragma once
// The wire of the Language Server Protocol: messages framed by a Content-Length header,
// JSON bodies (nlohmann::json), file URIs and the client's column units.
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qvlc::lsp {

using Json = nlohmann::json;

// One message body: header lines up to an empty line, then Content-Length bytes. None at the
// end of the input or when the header names no length.
std::optional<std::string> ReadMessage(std::istream& in);
// Writes one message with its header and flushes.
void WriteMessage(std::ostream& out, const Json& message);

// "file:///a%20b/c.qvs" <-> "/a b/c.qvs"; a URI of another scheme gives "".
std::string PathFromUri(std::string_view uri);
std::string UriFromPath(std::string_view path);

// Columns: the protocol counts UTF-16 code units unless the client agreed to UTF-8 bytes.
// Script text is UTF-8 where valid; any other byte counts as one unit, as the window shows
// it as one Latin-1 character.
size_t ColumnOfByte(std::string_view line, size_t byte, bool utf8);
size_t ByteOfColumn(std::string_view line, size_t column, bool utf8);

}  // namespace qvlc::lsp
