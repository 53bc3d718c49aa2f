#pragma once
// How a caption reads on screen, the one rule the model's measuring, both backends' measuring and
// their labels' drawing share: CR LF, a lone CR and a lone LF each end a line; "&" is not shown and
// marks the character after it as the accelerator (underlined); "&&" shows one "&"; an "&" before
// a line break marks nothing; a final lone "&" shows nothing. Line breaks and "&" are single
// units in every reading of the script's bytes (as bytes, UTF-8 or UTF-16), so the rule walks any
// of them alike.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qvlc::platform {

// Length of the line break at a position of a text: 2 for CR LF, 1 for a lone CR or LF, 0 for none.
template <class Char> size_t BreakLength(std::basic_string_view<Char> text, size_t i) {
    if (text[i] == Char('\n')) return 1;
    if (text[i] != Char('\r')) return 0;
    return i + 1 < text.size() && text[i + 1] == Char('\n') ? 2 : 1;
}

// Walks a caption by the rule: shown(c, accelerator) for each shown character, in order, with
// whether it is an accelerator; lineBreak(breakText) at each line break, with the break as written.
template <class Char, class Shown, class LineBreak>
void ReadCaption(std::basic_string_view<Char> text, Shown&& shown, LineBreak&& lineBreak) {
    for (size_t i = 0; i < text.size();) {
        if (text[i] == Char('&')) {
            if (i + 1 >= text.size()) return;
            if (BreakLength(text, i + 1) == 0) {
                const Char next = text[i + 1];
                shown(next, next != Char('&'));
                i += 2;
                continue;
            }
            ++i;
        }
        if (const size_t brk = BreakLength(text, i)) {
            lineBreak(text.substr(i, brk));
            i += brk;
            continue;
        }
        shown(text[i++], false);
    }
}

// One line of a caption as shown: its characters without the marks, and where its accelerator is.
template <class Char> struct CaptionLine {
    std::basic_string<Char> text;
    size_t accelerator = std::basic_string<Char>::npos;  // the last marked character, npos for none
};

// A caption's lines by the rule; a caption always has one line, an empty one for an empty caption.
template <class Char> std::vector<CaptionLine<Char>> CaptionLines(std::basic_string_view<Char> caption) {
    std::vector<CaptionLine<Char>> lines(1);
    ReadCaption(
        caption,
        [&](Char c, bool accelerator) {
            if (accelerator) lines.back().accelerator = lines.back().text.size();
            lines.back().text += c;
        },
        [&](std::basic_string_view<Char>) { lines.emplace_back(); });
    return lines;
}

// A caption as shown, the marks taken out and the line breaks kept as written.
std::string ShownCaption(std::string_view caption);

}  // namespace qvlc::platform
