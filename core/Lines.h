#pragma once
// Script lines and line lists: the values that pass from one stage to the next.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/LineText.h"

namespace qvlc::core {

// Where a line came from: a script file (index into the session's source file table)
// and its 1-based line number. Rides along with the text; never changes a result.
struct LineOrigin {
    uint32_t file = 0;  // 0: no file (a line the program made itself)
    uint32_t line = 0;  // 1-based line in that file
    friend bool operator==(const LineOrigin&, const LineOrigin&) = default;
};

struct Line {
    LineText text;      // the 8-bit text every operation works on, shared between copies
    LineOrigin origin;  // where it came from
    Line() = default;
    Line(LineText t, LineOrigin o = {}) : text(std::move(t)), origin(o) {}
    Line(const char* t, LineOrigin o = {}) : text(t), origin(o) {}
    friend bool operator==(const Line& a, const Line& b) { return a.text == b.text; }
};

// The unit of exchange between all stages: an ordered list of lines, a value.
using LineList = std::vector<Line>;

// Builds a line list from plain texts (no origins), and the texts of a list.
LineList MakeLines(const std::vector<std::string>& texts);
std::vector<std::string> LineTexts(const LineList& lines);

// A variable record: name, value text, type name.
using TUserVars = std::array<std::string, 3>;

// ---- Line-list operations ----
LineList CompactLines(const LineList& list);
LineList ShiftLines(const LineList& list, int shift);
LineList CutAtDoubleColon(const LineList& list);
LineList SliceLines(const LineList& list, long long first, long long last);

// The argument of an object line: "create" or "new" in any letter case, one separating
// character, the argument, the terminator. False when the line is no object line.
bool CutObjectArgument(std::string_view line, std::string& argument);
// Splits the argument of an object line ("KIND [NAME]") into kind and name.
std::pair<std::string, std::string> SplitObjectLine(const std::string& argument);

}  // namespace qvlc::core
