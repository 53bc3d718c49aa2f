// Line lists and their operations.
#include "core/Lines.h"

#include "platform/Text.h"

namespace qvlc::core {

// ---- building lists ----

LineList MakeLines(const std::vector<std::string>& texts) {
    LineList lines;
    lines.reserve(texts.size());
    for (const auto& t : texts) lines.emplace_back(t);
    return lines;
}

std::vector<std::string> LineTexts(const LineList& lines) {
    std::vector<std::string> texts;
    texts.reserve(lines.size());
    for (const auto& l : lines) texts.push_back(l.text.str());
    return texts;
}

// ---- line lists ----

LineList CompactLines(const LineList& list) {
    LineList out;
    out.reserve(list.size());
    for (const auto& line : list)
        if (!line.text.empty() && line.text != "\t") out.push_back(line);
    return out;
}

LineList ShiftLines(const LineList& list, int shift) {
    LineList out(list.size());
    if (shift < 0) shift = 0;
    // Moves each line down by shift: the last shift lines fall off and the first shift slots stay
    // empty, and a negative shift acts as zero. For example, four lines shifted by one give empty,
    // l0, l1, l2.
    for (size_t i = 0; i + static_cast<size_t>(shift) < list.size(); ++i) out[i + static_cast<size_t>(shift)] = list[i];
    return out;
}

LineList CutAtDoubleColon(const LineList& list) {
    LineList out = list;
    for (auto& line : out) {
        const auto at = line.text.find("::");
        // resize goes through Keep, so a text shared with another list is copied instead of cut
        // for every holder.
        if (at != std::string::npos) line.text.resize(at);
    }
    return out;
}

LineList SliceLines(const LineList& list, long long first, long long last) {
    const long long size = static_cast<long long>(list.size());
    if (size == 0) return {};
    if (last > size - 1) last = size - 1;
    if (first < 0) first = 0;
    // Example: with size 5, first 3 and last 1, the result has three entries: list[3], list[4] and
    // one empty line.
    if (first > last) {
        // Only the count is settled: first - last + 1 entries, taken from first on, empty past the end.
        LineList out(static_cast<size_t>(first - last + 1));
        for (long long i = first; i < size && i - first < static_cast<long long>(out.size()); ++i)
            out[static_cast<size_t>(i - first)] = list[static_cast<size_t>(i)];
        return out;
    }
    return LineList(list.begin() + first, list.begin() + last + 1);
}

// ---- object lines ----

bool CutObjectArgument(std::string_view line, std::string& argument) {
    const long long n = static_cast<long long>(line.size());
    // Copy positions are 1-based, as header[p - 1] pairs with Copy(header, p, ...) elsewhere, so
    // the argument starts after the keyword and one more character: "create Foo[x]" gives
    // "Foo[x]".
    if (platform::StartsWithText(line, "create")) argument = platform::Copy(line, 8, n - 8);
    else if (platform::StartsWithText(line, "new")) argument = platform::Copy(line, 5, n - 5);
    else return false;
    return true;
}

std::pair<std::string, std::string> SplitObjectLine(const std::string& argument) {
    const long long length = static_cast<long long>(argument.size());
    const auto at = argument.find('[');
    // b is the 1-based position of '[', or length + 1 without one. Kind is the text before it,
    // less one blank just before, and name is the text after it, less the last character. For
    // example, "Foo [bar]" has length 9 and b 5, giving kind "Foo" and name "bar".
    const long long b = at == std::string::npos ? length + 1 : static_cast<long long>(at) + 1;
    const bool blankBefore = b >= 2 && b - 1 <= length && argument[static_cast<size_t>(b - 2)] == ' ';
    std::string kind = platform::Copy(argument, 1, blankBefore ? b - 2 : b - 1);
    std::string name = platform::Copy(argument, b + 1, length - 1 - b);
    return {kind, name};
}

}  // namespace qvlc::core
