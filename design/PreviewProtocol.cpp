/*
 * Converts the design layer's line edits into byte ranges in the editor's coordinates, and writes
 * and reads the one-line JSON messages of the preview protocol. ToRangeEdit splits the file into
 * editor lines with EditorLines, then narrows a changed line to the span between what the old and
 * new text share at their start and end. IsContinuation keeps both ends of that span off UTF-8
 * continuation bytes. WritePreviewMessage writes one key for each message kind, and
 * ReadPreviewMessage picks the kind from the first key it finds in a fixed order.
 */
#include "design/PreviewProtocol.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "load/ScriptFiles.h"
#include "platform/Text.h"

namespace qvlc::design {

namespace {

using Json = nlohmann::json;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// True for a byte of the form 10xxxxxx; false past the end, so the end of a string counts as the
// start of a character.
bool IsContinuation(const std::string& text, size_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// The editor's lines of a file's bytes: where each starts and ends (before its "\r\n" or "\n").
struct EditorLine {
    size_t begin = 0, end = 0;
};

// A line is always pushed when the end of the bytes is reached, so the result is never empty: ""
// gives one empty line, and "a\n" gives "a" and an empty line at offset 2.
std::vector<EditorLine> EditorLines(const std::string& bytes) {
    std::vector<EditorLine> lines;
    size_t start = bytes.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    for (size_t i = start;; ++i) {
        if (i == bytes.size() || bytes[i] == '\n') {
            const size_t end = i > start && bytes[i - 1] == '\r' ? i - 1 : i;
            lines.push_back({start, end});
            if (i == bytes.size()) break;
            start = i + 1;
        }
    }
    return lines;
}

}  // namespace

RangeEdit ToRangeEdit(const std::string& bytes, const TextEdit& edit) {
    const std::vector<EditorLine> lines = EditorLines(bytes);
    // Only the first line decides the ending: the byte at its end is '\r' only before "\r\n". A
    // one-line file uses "\n".
    const bool crlf = lines.size() > 1 && bytes[lines[0].end] == '\r';
    const std::string ending = crlf ? "\r\n" : "\n";
    RangeEdit range{load::OpenTextKey(edit.file), 0, 0, 0, 0, {}};
    // The editor's last line is the empty one after a final line ending.
    const uint32_t last = static_cast<uint32_t>(lines.size() - 1);
    if (edit.insert) {
        // Past the last line of a file without a final line ending: at the end of that line.
        const bool past = edit.line - 1 > last;
        const size_t column = past ? lines[last].end - lines[last].begin : 0;
        range.startLine = range.endLine = std::min(edit.line - 1, last);
        range.startColumn = range.endColumn = static_cast<uint32_t>(column);
        range.text = (past ? ending : "") + edit.text + ending;
        return range;
    }
    const uint32_t at = std::min(edit.line - 1, last);
    const std::string old = bytes.substr(lines[at].begin, lines[at].end - lines[at].begin);
    const std::string& now = edit.text;
    size_t prefix = 0;
    while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix]) ++prefix;
    while (prefix > 0 && (IsContinuation(old, prefix) || IsContinuation(now, prefix))) --prefix;
    size_t suffix = 0;
    // This cap keeps the prefix and suffix from overlapping in the shorter string.
    const size_t room = std::min(old.size(), now.size()) - prefix;
    while (suffix < room && old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix]) ++suffix;
    while (suffix > 0 && (IsContinuation(old, old.size() - suffix) || IsContinuation(now, now.size() - suffix))) --suffix;
    // Example: old "caption=Hi;" and new "caption=Hello;" share a prefix of 9 and a suffix of 1
    // (";"), giving columns 9 to 10 and the text "ello".
    range.startLine = range.endLine = at;
    range.startColumn = static_cast<uint32_t>(prefix);
    range.endColumn = static_cast<uint32_t>(old.size() - suffix);
    range.text = now.substr(prefix, now.size() - suffix - prefix);
    return range;
}

std::string WritePreviewMessage(const PreviewMessage& message) {
    using Kind = PreviewMessage::Kind;
    Json json;
    switch (message.kind) {
        case Kind::kTexts:
            json["texts"] = message.texts;
            json["versions"] = message.versions;
            break;
        case Kind::kSelect: json["select"] = message.object; break;
        case Kind::kRaise: json["raise"] = true; break;
        case Kind::kEdits:
            json["edits"] = Json::array();
            for (const RangeEdit& e : message.edits)
                json["edits"].push_back({{"file", e.file}, {"startLine", e.startLine}, {"startColumn", e.startColumn},
                                         {"endLine", e.endLine}, {"endColumn", e.endColumn}, {"text", e.text}});
            json["versions"] = message.versions;
            break;
        case Kind::kSelected:
            json["selected"] = {{"object", message.object}, {"file", message.file}, {"line", message.line}};
            break;
        case Kind::kFailed: json["failed"] = message.message; break;
        // An empty object reads back as kUnknown.
        case Kind::kUnknown: return "{}\n";
    }
    // A byte that is no UTF-8 goes out replaced: the editor's texts are UTF-8 already.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

PreviewMessage ReadPreviewMessage(std::string_view line) {
    using Kind = PreviewMessage::Kind;
    PreviewMessage message;
    // Malformed JSON yields a discarded value rather than an exception, and the object check below
    // turns it away as kUnknown.
    const Json json = Json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!json.is_object()) return message;
    // at() and get() throw on a missing field or a wrong type. The catch then returns a default
    // kUnknown message, so a half-read line is dropped whole.
    try {
        // Versions are taken for any kind that carries them, before the kind is chosen.
        if (json.contains("versions")) message.versions = json["versions"].get<std::map<std::string, long long>>();
        if (json.contains("texts")) {
            message.texts = json["texts"].get<std::map<std::string, std::string>>();
            message.kind = Kind::kTexts;
        } else if (json.contains("select")) {
            message.object = json["select"].get<std::string>();
            message.kind = Kind::kSelect;
        } else if (json.contains("raise")) {
            message.kind = Kind::kRaise;
        } else if (json.contains("edits")) {
            for (const Json& e : json["edits"])
                message.edits.push_back({e.at("file").get<std::string>(), e.at("startLine").get<uint32_t>(),
                                         e.at("startColumn").get<uint32_t>(), e.at("endLine").get<uint32_t>(),
                                         e.at("endColumn").get<uint32_t>(), e.at("text").get<std::string>()});
            message.kind = Kind::kEdits;
        } else if (json.contains("selected")) {
            const Json& s = json["selected"];
            message.object = s.at("object").get<std::string>();
            message.file = s.at("file").get<std::string>();
            message.line = s.at("line").get<uint32_t>();
            message.kind = Kind::kSelected;
        } else if (json.contains("failed")) {
            message.message = json["failed"].get<std::string>();
            message.kind = Kind::kFailed;
        }
    } catch (const Json::exception&) {
        return PreviewMessage{};
    }
    return message;
}

}  // namespace qvlc::design
