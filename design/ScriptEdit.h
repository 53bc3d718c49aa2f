#pragma once
// Design edits: a change made on the window becomes the smallest text edit of the script as
// written. The line that set a property is changed in place, in the file it came from, and
// every other byte of the file (indentation, remarks, line endings, a byte-order mark) stays;
// a property no line set gets a line at the end of its object's block, in the block's style.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/Session.h"

namespace qvlc::design {

// One line of one file replaced, or one line put before it.
struct TextEdit {
    std::string file;     // the file as the session names it (as in a FILE:LINE origin)
    uint32_t line = 0;    // 1-based line of the file
    bool insert = false;  // true: `text` becomes a new line before `line`; false: it replaces `line`
    std::string text;     // the line's new bytes, without the line ending
};

// An edit that cannot be written back; the message names the line that prevents it.
class RefusedEdit : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The edit that makes `property` of `object` read `value` (the text as the user typed it).
// The session is the one whose run made the object. RefusedEdit when the value comes from a
// library reference or is built by several lines (+title, *hint, ...).
TextEdit PlanPropertyEdit(const core::Session& session, const platform::TControl& object, std::string_view property,
                          std::string_view value);

// The bytes of a file with the edit applied; the line ending of a new line is the file's own.
std::string ApplyEdit(const std::string& bytes, const TextEdit& edit);

// Writes the new bytes through a temporary file and a rename, so the file is never half
// written. `expected` is what the file held when the edit was planned: when the file on disk
// now holds something else, nothing is written and the answer is false (reload, then edit).
bool SaveAtomically(const std::string& path, const std::string& expected, const std::string& bytes);

}  // namespace qvlc::design
