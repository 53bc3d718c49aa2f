// How a caption reads on screen: its lines, its accelerator marks and what the model shows of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Caption.h"

namespace {

using qvlc::platform::CaptionLines;
using qvlc::platform::ShownCaption;

// A caption's lines as "text" or "te[x]t" with the accelerator in brackets.
std::vector<std::string> Lines(const std::string& caption) {
    // Each line's accelerator is an index into its text, or npos when the line has none; the
    // closing bracket goes in first so the index still points at the marked character when the
    // opening bracket is inserted.
    std::vector<std::string> out;
    for (const auto& line : CaptionLines(std::string_view(caption))) {
        std::string shown = line.text;
        if (line.accelerator != std::string::npos) {
            // Example: "&File" gives text "File" with accelerator 0; inserting "]" at 1 makes
            // "F]ile", then "[" at 0 makes "[F]ile".
            shown.insert(line.accelerator + 1, "]");
            shown.insert(line.accelerator, "[");
        }
        out.push_back(shown);
    }
    return out;
}

struct CaptionCase {
    const char* name;
    std::string caption;
    std::vector<std::string> lines;
};

TEST(Caption, MarksAndLineBreaksReadAsTheLabelShowsThem) {
    // An empty caption still yields one empty line, and a break always ends the current line, so a
    // trailing break yields one more empty line after it.
    const CaptionCase cases[] = {
        {"plain", "Hello", {"Hello"}},
        {"empty", "", {""}},
        {"a mark underlines the next character", "&File", {"[F]ile"}},
        {"a mark inside a word", "Sa&ve as", {"Sa[v]e as"}},
        {"a doubled mark is one ampersand", "Salt && pepper", {"Salt & pepper"}},
        {"three marks: an ampersand, then an accelerator", "a&&&bc", {"a&[b]c"}},
        {"four marks are two ampersands", "a&&&&b", {"a&&b"}},
        {"the last of two accelerators counts", "&a&b", {"a[b]"}},
        {"a final mark shows nothing", "Wide W&", {"Wide W"}},
        {"a caption of one mark shows nothing", "&", {""}},
        {"CR ends a line", "one\rtwo", {"one", "two"}},
        {"LF ends a line", "one\ntwo", {"one", "two"}},
        {"CR LF is one break", "one\r\ntwo", {"one", "two"}},
        {"LF CR is two breaks", "one\n\rtwo", {"one", "", "two"}},
        {"a final break adds an empty line", "line\r", {"line", ""}},
        {"a mark before CR LF marks nothing", "first&\r\nsecond", {"first", "second"}},
        {"a mark before LF marks nothing", "first&\nsecond", {"first", "second"}},
        {"a mark starts each line anew", "&one\rt&wo", {"[o]ne", "t[w]o"}},
        {"a mark takes a UTF-8 lead byte", "&\xC3\xA9t\xC3\xA9", {"[\xC3]\xA9t\xC3\xA9"}},
    };
    for (const CaptionCase& c : cases) EXPECT_EQ(Lines(c.caption), c.lines) << c.name;
}

TEST(Caption, Utf16TextReadsTheSameWay) {
    // The same rules over UTF-16 code units: the mark before CR LF and the final mark mark
    // nothing, and the doubled mark in "b&&c" becomes one ampersand.
    const std::u16string caption = u"\u00e9t\u00e9 &\u00e0\r\nb&&c&";
    const auto lines = CaptionLines(std::u16string_view(caption));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, u"\u00e9t\u00e9 \u00e0");
    // The accelerator counts code units of the shown text: é, t, é and the blank come first, so à
    // sits at index 4.
    EXPECT_EQ(lines[0].accelerator, 4u);
    EXPECT_EQ(lines[1].text, u"b&c");
    EXPECT_EQ(lines[1].accelerator, std::u16string::npos);
}

TEST(Caption, ShownCaptionDropsTheMarksAndKeepsTheBreaksAsWritten) {
    // The marks go, including the one before CR LF and the final one, but CR LF itself stays in
    // the text instead of splitting it.
    EXPECT_EQ(ShownCaption("&Open && close&\r\nnext&"), "Open & close\r\nnext");
    EXPECT_EQ(ShownCaption("a\rb\nc"), "a\rb\nc");
    EXPECT_EQ(ShownCaption(""), "");
}

}  // namespace
