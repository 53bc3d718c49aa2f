// What the real cmpqvl12 shows on an X server where the window system's own rules decide: the
// colour key and alpha, scroll bars, the window icon, windows larger than the screen, message box
// widths, memo scroll bars, hint pauses and the frames of the border styles.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <string>

#include "tests/InspectSupport.h"
#include "tests/ScreenDriver.h"
#include "tests/TestSupport.h"

using namespace testing_support;

namespace {

// The see-through shape follows what the window draws after it is shown: text typed into a memo in
// the key colour is see-through at once, and the icon panel's highlight shows in full.
TEST_F(ScreenTest, ColourKeyFollowsEveryRepaint) {
    const std::string keyed = "property left=100;\nproperty top=80;\nproperty color.i=255;\n"
                              "property transparent=yes;\nproperty transparentcolor=255;\n";
    dir.Write("typed.qvs", FormScript("typed", "property title=typed;\nproperty font.size=20;\n" + keyed, "", "    create sysmemo [infomemo];\n",
                                      "    infomemo {\n        property color.i=65535;\n        property font.color.i=255;\n"
                                      "        clear;\n    }\n"));
    dir.Write("hover.qvs", FormScript("hover", "property title=hover;\n" + keyed));
    Drive("start -run typed.qvs\nw=$(window '^typed$')\nsleep 0.7\nxdotool windowfocus $w\n"
          "xdotool mousemove 300 150 click 1\nsleep 0.3\nxdotool type --delay 30 'WWWWWWWW'\nsleep 0.7\nshot typed\n"
          "finish typedexit $w\n"
          "start -run hover.qvs\nw=$(window '^hover$')\nsleep 0.7\nxdotool mousemove 560 309\nsleep 0.2\n"
          "xdotool mousemove 562 310\nsleep 0.7\nshot hover\nfinish hoverexit $w\n");
    const QImage typed = Shot("typed"), hover = Shot("hover");
    ASSERT_FALSE(typed.isNull() || hover.isNull()) << log;
    // The typed letters: a row of large glyphs at the memo's top left, see-through to the black root.
    const QRect letters(100 + 4, 80 + 4, 160, 26);
    const auto reddish = [](QColor c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; };
    EXPECT_EQ(Count(typed, letters, reddish), 0) << log;
    EXPECT_GT(Count(typed, letters, IsBlack), 200);
    EXPECT_GT(Count(typed, letters, IsYellow), 200);
    // The highlighted panel: a yellow margin around the icon, inside a one-pixel border.
    const QRect panel(100 + 440, 80 + 209, 40, 40);
    const int margin = 40 * 40 - 32 * 32 - 4 * 39;
    EXPECT_GT(Count(hover, panel, IsYellow), margin * 9 / 10) << log;
    EXPECT_EQ(Value("typedexit"), "0");
    EXPECT_EQ(Value("hoverexit"), "0");
}

}  // namespace
