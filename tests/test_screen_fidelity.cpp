// What the real cmpqvl12 shows on an X server where the window system's own rules decide: the
// colour key and alpha, scroll bars, the window icon, windows larger than the screen, message box
// widths, memo scroll bars, hint pauses and the frames of the border styles.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include <QColor>
#include <QImage>

#include <string>
#include <utility>
#include <vector>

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

// The icon's blue face: its box on a picture, searched in an area.
QRect IconBox(const QImage& shot, QRect area) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 100) box |= QRect(x, y, 1, 1);
        }
    return box;
}

// Auto-scroll bars sit outside the client area: the icon panel stays whole in the client area's
// corner, left of and above the bars, when the content scrolls and when the window grows; a memo
// ends above the horizontal bar with its own bottom edge.
TEST_F(ScreenTest, AutoScrollBarsLeaveTheClientAreaAndTheIconPanelInView) {
    const std::string far = "    L {\n        property title=Far away;\n        property left=700;\n"
                            "        property top=500;\n        property color.i=65535;\n    }\n";
    const std::string form = "property left=100;\nproperty top=80;\nproperty color.i=255;\n";
    dir.Write("far.qvs", FormScript("far", "property title=far;\n" + form, "", "    create label [L];\n", far));
    dir.Write("memo.qvs", FormScript("memo", "property title=memo;\n" + form, "",
                                     "    create label [L];\n    create sysmemo [infomemo];\n",
                                     far + "    infomemo {\n        property color.i=65535;\n    }\n"));
    Drive("start -run far.qvs\nw=$(window '^far$')\nsleep 0.7\nshot shown\n"
          "xdotool mousemove --window $w 200 100\nfor i in $(seq 40); do xdotool click 5; done\nsleep 0.5\nshot scrolled\n"
          "xdotool windowsize $w 600 400\nsleep 0.7\nshot grown\nfinish exit $w\n"
          "start -run memo.qvs\nw=$(window '^memo$')\nsleep 0.7\nshot memo\nfinish memoexit $w\n");
    const QImage shown = Shot("shown"), scrolled = Shot("scrolled"), grown = Shot("grown"), memo = Shot("memo");
    ASSERT_FALSE(shown.isNull() || scrolled.isNull() || grown.isNull() || memo.isNull()) << log;
    const QRect client(100, 80, 480, 249), grownClient(100, 80, 600, 400);
    const QRect icon = IconBox(shown, client);
    ASSERT_GE(icon.width(), 30) << log;
    ASSERT_GE(icon.height(), 30);
    // The bars: along the right and bottom edges, not the window's red; the icon's margin of 4
    // pixels lies between them and the icon.
    const int bar = client.right() - icon.right() - 4;
    EXPECT_GE(bar, 8);
    EXPECT_EQ(client.bottom() - icon.bottom() - 4, bar);
    EXPECT_FALSE(IsRed(shown.pixelColor(client.right() - bar / 2, 150)));
    EXPECT_FALSE(IsRed(shown.pixelColor(200, client.bottom() - bar / 2)));
    EXPECT_EQ(IconBox(scrolled, client), icon) << "the panel scrolled away";
    const QRect grownIcon = IconBox(grown, grownClient);
    EXPECT_EQ(grownIcon.size(), icon.size());
    EXPECT_EQ(grownClient.right() - grownIcon.right(), client.right() - icon.right());
    EXPECT_EQ(grownClient.bottom() - grownIcon.bottom(), client.bottom() - icon.bottom());
    // The memo's lowest yellow row lies above its bottom edge, which lies above the bar.
    int lowest = 0;
    for (int y = client.top(); y <= client.bottom(); ++y)
        if (IsYellow(memo.pixelColor(200, y))) lowest = y;
    EXPECT_LT(lowest, client.bottom() - bar);
    EXPECT_FALSE(IsYellow(memo.pixelColor(200, client.bottom() - bar)));
    EXPECT_EQ(Value("exit"), "0");
    EXPECT_EQ(Value("memoexit"), "0");
}

// The application icon is the main window's icon (window managers and task bars read it).
TEST_F(ScreenTest, MainWindowCarriesTheApplicationIcon) {
    dir.Write("icon.qvs", FormScript("icon", "property title=icon;\n"));
    Drive("start -run icon.qvs\nw=$(window '^icon$')\nsleep 0.3\n"
          "echo \"icons=$(xprop -id $w _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | tr '\\n' ' ')\"\n"
          "finish exit $w\n");
    EXPECT_NE(Value("icons").find("Icon (32 x 32)"), std::string::npos) << log;
    EXPECT_EQ(Value("exit"), "0");
}

// A captioned window larger than the screen is kept within it, with its caption bar, close box
// and icon panel in reach; a window without a caption keeps the size it was given.
class LargeFormTest : public ScreenTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LargeFormTest, CaptionedWindowIsKeptWithinTheWorkArea) {
    const std::string big = "property left=200;\nproperty top=100;\nproperty width=3000;\nproperty height=2000;\n"
                            "property color.i=255;\n";
    dir.Write("big.qvs", FormScript("big", "property title=big;\n" + big));
    dir.Write("bare.qvs", FormScript("bare", "property title=bare;\nproperty type=none;\n" + big));
    // Under the window manager the frame comes a moment after the map: wait for it.
    const std::string framed = GetParam() ? "for i in $(seq 50); do xprop -id $w _NET_FRAME_EXTENTS 2>/dev/null | "
                                            "grep -q '=' && break; sleep 0.1; done\n"
                                          : "";
    Drive("start -run big.qvs\nw=$(window '^big$')\n" + framed + "sleep 0.7\nreport big $w\nshot big\nfinish exit $w\n"
          "start -run bare.qvs\nw=$(window '^bare$')\nsleep 0.5\nreport bare $w\nkill $pid\n",
          GetParam());
    const Frame f = FrameOf("big");
    ASSERT_GT(f.width, 100) << log;
    EXPECT_GE(f.x - f.left, 0);
    EXPECT_GE(f.y - f.top, 0);
    EXPECT_LE(f.x + f.width + f.right, kScreenWidth);
    EXPECT_LE(f.y + f.height + f.bottom, kScreenHeight);
    if (GetParam()) {
        EXPECT_GT(f.top, 0) << "no caption bar";
    }
    // The icon panel in the client area's bottom-right corner, on the screen.
    const QImage shot = Shot("big");
    ASSERT_FALSE(shot.isNull());
    const QRect icon = IconBox(shot, QRect(f.x, f.y, f.width, f.height));
    EXPECT_GE(icon.width(), 30);
    EXPECT_EQ(icon.right(), f.x + f.width - 1 - 4);
    EXPECT_EQ(icon.bottom(), f.y + f.height - 1 - 4);
    EXPECT_EQ(Value("exit"), "0");
    // Without a caption the script's size stands: no caption bar to keep in reach.
    EXPECT_EQ(FrameOf("bare").width, 3000) << log;
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindowManager, LargeFormTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Openbox" : "NoWindowManager"; });

// A message box's long line wraps at about half the screen's width, at word boundaries; a word
// wider than that is broken where it must be; a short text keeps a small box.
TEST_F(ScreenTest, MessageBoxWrapsLongLinesAtHalfTheScreen) {
    std::string words;
    for (int i = 0; i < 400; ++i) words += (i ? " word" : "word") + std::to_string(i);
    const std::vector<std::pair<std::string, std::string>> rows{
        {"words", words}, {"oneword", std::string(600, 'x')}, {"short", "Welcome"}};
    std::string body;
    for (const auto& [name, text] : rows) {
        dir.Write(name + ".qvs", FormScript(name, "property title=" + name + ";\n",
                                            "    __APPLICATIONTITLE__='Box';\n    __SYSMSG__='" + text + "';\n"));
        body += "start -run " + name + ".qvs\nb=$(window '^Box$')\nsleep 0.3\nreport " + name + " $b\nkill $pid; wait $pid; true\n";
    }
    Drive(body);
    for (const auto& [name, text] : rows) {
        const Frame box = FrameOf(name);
        ASSERT_GT(box.width, 0) << name << log;
        if (name == "short") {
            EXPECT_LT(box.width, 300) << name;
        } else {
            EXPECT_GE(box.width, kScreenWidth / 2 - 60) << name;
            EXPECT_LE(box.width, kScreenWidth / 2 + 100) << name;
            EXPECT_LE(box.y + box.height, kScreenHeight) << name;
        }
    }
}

// A hint appears half a second after the pointer comes to rest on a label, not later: the time
// from the pointer's move to the hint's window on the screen, over three tries.
TEST_F(ScreenTest, HintAppearsAfterHalfASecond) {
    dir.Write("pause.qvs", FormScript("pause", "property title=pause;\nproperty left=100;\nproperty top=80;\n", "",
                                      "    create label [L];\n",
                                      "    L {\n        property title=Rest here;\n        property left=20;\n"
                                      "        property top=20;\n        property showhint=yes;\n"
                                      "        property hint=a hint;\n    }\n"));
    std::string body = "start -run pause.qvs\nw=$(window '^pause$')\nsleep 0.7\nxdotool windowfocus $w\nsleep 0.3\n";
    for (int i = 0; i < 3; ++i)
        body += "xdotool mousemove 400 600\nsleep 2.5\nxdotool mousemove 129 105\nxdotool mousemove 130 105\n"
                "t0=$(date +%s%N)\nfor i in $(seq 1000); do\n"
                "  [ $(xdotool search --onlyvisible --class cmpqvl12 2>/dev/null | wc -l) -ge 2 ] && break\ndone\n"
                "echo pause" + std::to_string(i) + "=$(( ($(date +%s%N) - t0) / 1000000 ))\n";
    Drive(body + "finish exit $w\n");
    // A busy machine only makes a try slower: no try may be early, and the fastest shows the pause
    // (a 700 ms pause could never give less than 700).
    int fastest = INT_MAX;
    for (int i = 0; i < 3; ++i) {
        const std::string key = "pause" + std::to_string(i);
        ASSERT_FALSE(Value(key).empty()) << log;
        const int pause = std::stoi(Value(key));
        EXPECT_GE(pause, 420) << key << log;
        fastest = std::min(fastest, pause);
    }
    EXPECT_LT(fastest, 660) << log;
    EXPECT_EQ(Value("exit"), "0");
}

struct BorderCase {
    const char* name;  // of the script, named after none of the samples
    const char* type;
    bool maximisable, resizedByBorder;
};

// Under a window manager: a single-border window cannot be resized by its border but can be
// maximised (a double click on its caption bar) and restored; a sizeable one is resized by its
// border; a dialog frame is neither.
TEST_F(ScreenTest, BorderStylesDecideResizeAndMaximise) {
    const std::vector<BorderCase> cases{
        {"single", "single", true, false}, {"sizeable", "sizeable", true, true}, {"dlg", "dialog", false, false}};
    std::string body;
    for (const BorderCase& c : cases) {
        const std::string name = c.name;
        dir.Write(name + ".qvs", FormScript(name, "property title=" + name + ";\nproperty type=" + c.type +
                                                      ";\nproperty left=100;\nproperty top=80;\n"));
        body += "start -run " + name + ".qvs\nw=$(window '^" + name + "$')\nsleep 0.7\nreport " + name + " $w\n"
                "echo \"" + name + "actions=$(xprop -id $w _NET_WM_ALLOWED_ACTIONS)\"\n"
                "set -- $(xwininfo -id $w | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} "
                "/Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')\n"
                "xdotool mousemove $(($1 + $3 - 2)) $(($2 + $4 + 2))\nsleep 0.3\nxdotool mousedown 1\nsleep 0.2\n"
                "for d in 10 20 40 60 80; do xdotool mousemove $(($1 + $3 + d)) $(($2 + $4 + d * 3 / 4)); sleep 0.05; done\n"
                "sleep 0.2\nxdotool mouseup 1\nsleep 0.7\nreport " + name + "dragged $w\n"
                "xdotool mousemove $(($1 + 60)) $(($2 - 10)) click --repeat 2 --delay 100 1\nsleep 1\nreport " + name +
                "maximised $w\nxdotool mousemove 300 10 click --repeat 2 --delay 100 1\nsleep 1\nreport " + name +
                "restored $w\nfinish " + name + "exit $w\n";
    }
    Drive(body, /*windowManager=*/true);
    for (const BorderCase& c : cases) {
        const std::string name = c.name;
        SCOPED_TRACE(name);
        const Frame shown = FrameOf(name), dragged = FrameOf(name + "dragged"), maximised = FrameOf(name + "maximised"),
                    restored = FrameOf(name + "restored");
        ASSERT_GT(shown.width, 100) << log;
        EXPECT_EQ(Value(name + "actions").find("_NET_WM_ACTION_MAXIMIZE_HORZ") != std::string::npos, c.maximisable);
        EXPECT_EQ(dragged.width > shown.width + 40 && dragged.height > shown.height + 40, c.resizedByBorder)
            << dragged.width << "x" << dragged.height;
        if (!c.resizedByBorder) {
            EXPECT_EQ(dragged.width, shown.width);
            EXPECT_EQ(dragged.height, shown.height);
        }
        if (c.maximisable) {
            EXPECT_GT(maximised.width, kScreenWidth - 20) << log;
            EXPECT_EQ(restored.width, dragged.width);
            EXPECT_EQ(restored.height, dragged.height);
        } else {
            EXPECT_EQ(maximised.width, shown.width);
        }
        EXPECT_EQ(Value(name + "exit"), "0");
    }
}

}  // namespace
