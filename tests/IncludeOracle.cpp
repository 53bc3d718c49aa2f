/*
 * Resolves one include block of a line list per call, as the oracle the load stage's single walk
 * is checked against. ResolveIncludeBlock finds the block, and EntryLines reads the file that each
 * entry line names through the load stage's LocateInclude and ReadScriptFile. The spliced list
 * then goes through the load stage's cleaning steps again. A list with no start line comes back
 * unchanged.
 */
#include "tests/IncludeOracle.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "load/LoadSteps.h"
#include "load/ScriptFiles.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace testing_support {

using qvlc::core::Line;
using qvlc::core::LineList;
using qvlc::core::Session;

namespace {

// Only the exact capital form opens a block; the any-case test below serves only to reject other
// spellings with an error.
bool IsStartLine(std::string_view t) { return qvlc::platform::StartsWith(t, "$INCLUDE"); }
bool IsAnyCaseStartLine(std::string_view t) { return qvlc::platform::StartsWithText(t, "$include"); }
// Script lines of an included file are dropped from the splice, with or without a leading '!'.
bool IsScriptLineOfInclude(std::string_view t) {
    return qvlc::platform::StartsWith(t, "script") || qvlc::platform::StartsWith(t, "!script");
}

qvlc::platform::ELoadError BlockError(const std::string& pattern, std::string_view line) {
    return qvlc::platform::ELoadError(qvlc::platform::FormatMessage(pattern, std::string(line)));
}

// The lines one entry line brings in: none when it names no file, the file is not found,
// or the file declares another namespace.
LineList EntryLines(Session& session, std::string_view entryLine) {
    // The entry line's ends are trimmed with Copy, and the text after the in " mark is taken as
    // the file name; an entry without that mark brings no lines.
    const std::string entry = qvlc::platform::Copy(entryLine, 2, static_cast<long long>(entryLine.size()) - 3);
    const auto mark = entry.find("in \"");
    if (mark == std::string::npos) return {};
    const long long from = static_cast<long long>(mark) + 5;
    const std::string name = qvlc::platform::Copy(entry, from, static_cast<long long>(entry.size()) - from);
    // LocateInclude leaves the found file's path in session.includePath, which ReadScriptFile then
    // reads; the lines read are compacted before they are spliced.
    if (!qvlc::load::LocateInclude(session, name)) return {};
    return qvlc::core::CompactLines(qvlc::load::ReadScriptFile(session, session.includePath));
}

}  // namespace

LineList ResolveIncludeBlock(Session& session, const LineList& list) {
    size_t i = 0, j = 0;
    bool started = false;
    // Each start line moves i, so the block taken runs from the last start line before the first
    // closing line after it; a closing line is one whose text begins with '}'.
    for (size_t index = 0; index < list.size(); ++index) {
        const std::string_view text = list[index].text;
        if (IsStartLine(text)) {
            i = index;
            started = true;
        } else if (started && !text.empty() && text[0] == '}') {
            j = index;
            break;
        }
    }
    if (!started) {
        for (const auto& line : list)
            if (IsAnyCaseStartLine(line.text))
                throw BlockError("Include block \"%s\" cannot be resolved: its start line must begin with "
                                 "\"$INCLUDE\" in capitals",
                                 line.text);
        return list;
    }
    // A found closing line lies after a start line, so its index is above zero; j still 0 means
    // none was found.
    if (j == 0) throw BlockError("Include block \"%s\" has no closing line \"}\"", list[i].text);
    // Example: [a, $INCLUDE {, e1, }, b] gives i = 1 and j = 3, and the result is a, then the
    // lines e1 brings in, then b.
    LineList spliced(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i));
    for (size_t k = i + 1; k < j; ++k)
        for (Line& line : EntryLines(session, list[k].text))
            if (!IsScriptLineOfInclude(line.text)) spliced.push_back(std::move(line));
    spliced.insert(spliced.end(), list.begin() + static_cast<std::ptrdiff_t>(j) + 1, list.end());
    // The splice is cleaned innermost first: compacted, leading blanks stripped, line comments
    // cut, then block comments removed, so lines brought in get the same cleaning as the rest.
    return qvlc::load::RemoveBlockComments(
        qvlc::load::CutLineComments(qvlc::load::StripLeadingBlanks(qvlc::core::CompactLines(spliced))));
}

}  // namespace testing_support
