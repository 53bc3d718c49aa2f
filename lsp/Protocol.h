#pragma once
// The wire of the Language Server Protocol: messages framed by a Content-Length header,
// JSON bodies (nlohmann::json), file URIs and the client's column units.
#include <istream>
#include <optional>
#include <stdexcept>
#include <ostream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qvlc::lsp {

using Json = nlohmann::json;

// A message whose frame cannot be read: a header without a usable Content-Length, or an input
// that ends inside a message. The reader has skipped to the next header it can find.
struct FrameError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the messages of an input one after another: header lines up to an empty line, then
// Content-Length bytes.
class MessageReader {
public:
    explicit MessageReader(std::istream& in) : in_(in) {}
    // The next message body; none at the end of the input between messages. FrameError for a
    // message that cannot be framed, after which the input is read on from the next header.
    std::optional<std::string> Next();

private:
    std::istream& in_;
    bool skip_ = false;     // the last header named no length: read on to the next one first
    bool resumed_ = false;  // the next header's "Content-Length:" has been read already
};
// One message of the input (a reader of one message).
inline std::optional<std::string> ReadMessage(std::istream& in) { return MessageReader(in).Next(); }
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
