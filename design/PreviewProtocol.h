#pragma once
// What the language server and its preview window (cmpqvl12 --design --preview) tell each other:
// one JSON object a line on the preview's standard input and output.
//   server -> preview  {"texts": {FILE: TEXT, ...}, "versions": {FILE: VERSION, ...}}
//                                                      the editor's texts of the open files (and their
//                                                      versions), after each change
//                      {"select": OBJECT}              the editor's cursor entered the object's block
//                      {"raise": true}                 the preview was asked for again: to the front
//   preview -> server  {"edits": [{"file", "startLine", "startColumn", "endLine", "endColumn", "text"}, ...],
//                       "versions": {FILE: VERSION, ...}}  planned on the texts of those versions
//                      {"selected": {"object", "file", "line"}}   the user selected an object with a block
//                      {"failed": MESSAGE}              the texts give no window to show (it ends)
// Lines are 0-based; columns count bytes of the line as the editor holds it (after a byte-order
// mark, before a line's "\r"); the server turns them into the editor's units. FILE is a file key
// (load::OpenTextKey). The preview's edits are the design layer's minimal text edits, all planned
// on the same text, as the editor applies them: against the text before any of them.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "design/ScriptEdit.h"

namespace qvlc::design {

// A range of one file's text replaced by new text.
struct RangeEdit {
    std::string file;
    uint32_t startLine = 0, startColumn = 0;
    uint32_t endLine = 0, endColumn = 0;
    std::string text;
    bool operator==(const RangeEdit&) const = default;
};

// The smallest range edit of the file's bytes that does what the line edit does: for a changed
// line the bytes between what the old and new line share at their start and at their end (never
// inside a UTF-8 character); a new line is inserted with the file's own line ending.
RangeEdit ToRangeEdit(const std::string& bytes, const TextEdit& edit);

struct PreviewMessage {
    enum class Kind { kTexts, kSelect, kRaise, kEdits, kSelected, kFailed, kUnknown };
    Kind kind = Kind::kUnknown;
    std::map<std::string, std::string> texts;  // kTexts
    std::map<std::string, long long> versions; // kTexts: the editor's versions; kEdits: those planned on
    std::string object;                        // kSelect, kSelected
    std::string file;                          // kSelected: the file of the object's block
    uint32_t line = 0;                         // kSelected: its opener's 0-based line
    std::vector<RangeEdit> edits;              // kEdits
    std::string message;                       // kFailed
};

// One line of the protocol, with its "\n".
std::string WritePreviewMessage(const PreviewMessage& message);
// The message of a line; kUnknown for a line that is none.
PreviewMessage ReadPreviewMessage(std::string_view line);

}  // namespace qvlc::design
