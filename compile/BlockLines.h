#pragma once
// How the block compiler reads a linked-code line: its kind by the first character, the
// block name of a "$" opener, and the frame openers of object and code units. The compiler
// and the block structure check read lines by these rules alone.
#include <string>
#include <string_view>

#include "platform/Text.h"

namespace qvlc::compile {

// A linked-code line's kind, by its first character.
enum class LineKind { Show, Opener, Closer, Reset, Body };

inline LineKind ClassifyLine(std::string_view s) {
    if (s.empty()) return LineKind::Body;
    switch (s[0]) {
    case '$':
        // "$SHOWFORM" and a terminator; without the terminator it opens a block.
        return s.size() >= 2 && s.substr(1, s.size() - 2) == "SHOWFORM" ? LineKind::Show : LineKind::Opener;
    case '}':
        return LineKind::Closer;
    case '!':
        return LineKind::Reset;
    default:
        return LineKind::Body;
    }
}

// "$" + name + one separator + "{": the name is characters 2 to n-2.
inline std::string BlockNameOf(std::string_view opener) {
    return platform::Copy(opener, 2, static_cast<long long>(opener.size()) - 3);
}

inline bool IsObjectBlock(std::string_view block) { return block == "OBJECT" || block == "OBJECTS"; }

// A line whose last character is "{", whose five characters before the last
// read "BEGIN", or which is exactly "BEGIN".
inline bool IsOpenerLine(std::string_view s) {
    const size_t n = s.size();
    if (n == 0) return false;
    return s.back() == '{' || s == "BEGIN" || (n >= 6 && s.substr(n - 6, 5) == "BEGIN");
}

// The frame name of an opener line: the line without its last two characters.
inline std::string FrameNameOf(std::string_view opener) {
    return platform::Copy(opener, 1, static_cast<long long>(opener.size()) - 2);
}

// A line ending in "{" that holds a value: a property or declaration line cut at a "{"
// inside its value. The compiler frames it as an object opener; the load reports the cut.
inline bool IsCutValue(std::string_view line) {
    return !line.empty() && line.back() == '{' &&
           (line.find('=') != std::string_view::npos || platform::StartsWith(line, "property"));
}

}  // namespace qvlc::compile
