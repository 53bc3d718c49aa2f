// Text measuring by the backend this build ships (Qt on Linux, Win32 on Windows): both read a
// caption's accelerator marks and line breaks by the same rules as the labels draw them.
#include <gtest/gtest.h>

#include <string>

#include "platform/Backend.h"
#include "platform/Graphics.h"

namespace {

using qvlc::platform::CurrentBackend;
using qvlc::platform::TFont;

struct Size {
    int width = 0, height = 0;
};

Size Measure(const std::string& text) {
    Size s;
    CurrentBackend()->MeasureText(TFont{}, text, s.width, s.height);
    return s;
}

// A caption and a text without marks or breaks as wide as its widest line, and its lines.
struct CaptionCase {
    const char* name;
    std::string caption;
    std::string widestLine;  // as shown
    int lines;
};

TEST(BackendMeasure, AcceleratorMarksAndLineBreaksAreReadAsTheLabelDrawsThem) {
    if (!CurrentBackend()) GTEST_SKIP() << "no window-system backend in this build";
    const CaptionCase cases[] = {
        {"plain", "Hello Colors", "Hello Colors", 1},
        {"an accelerator is not shown", "Hello &Colors", "Hello Colors", 1},
        {"a final mark shows nothing", "Wide W&", "Wide W", 1},
        {"CR starts a line", "short\rthe longer line", "the longer line", 2},
        {"CR LF is one break", "the longer line\r\nshort", "the longer line", 2},
        {"LF starts a line", "one\ntwo\nthree", "three", 3},
        {"a mark before a break marks nothing", "first&\rsecond", "second", 2},
        {"a final break adds a line", "line\r", "line", 2},
    };
    const int lineHeight = Measure("X").height;
    ASSERT_GT(lineHeight, 0);
    for (const CaptionCase& c : cases) {
        const Size shown = Measure(c.caption);
        EXPECT_EQ(shown.width, Measure(c.widestLine).width) << c.name;
        EXPECT_EQ(shown.height, c.lines * lineHeight) << c.name;
    }
}

}  // namespace
