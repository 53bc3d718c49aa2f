// The real cmpqvl12 on an X server (Xvfb with a black root window), without and with a window
// manager (openbox): what reaches the screen is read back from the X server, as window
// attributes (title, position, size, frame) and as the pixels of the root window.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/InspectSupport.h"
#include "tests/Pictures.h"
#include "tests/ScreenDriver.h"
#include "tests/TestSupport.h"

using namespace testing_support;

namespace {

// The script's arguments are its own: Qt's options change neither title, place nor platform.
TEST_F(ScreenTest, ToolkitOptionsOnTheCommandLineChangeNothing) {
    dir.Write("probe.qvs", FormScript("probe", "property title=probe;\nproperty left=100;\nproperty top=80;\n"));
    const std::vector<std::string> rows{"-qwindowtitle Hacked", "-geometry 200x100+500+400", "-platform offscreen",
                                        "-title Hacked -display :0"};
    std::string body;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string key = "row" + std::to_string(i);
        body += "start -run probe.qvs " + rows[i] + "\nw=$(window '^probe$')\n"
                "if [ -n \"$w\" ]; then report " + key + " $w; finish " + key + "exit $w; else kill $pid; fi\n";
    }
    Drive(body);
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string key = "row" + std::to_string(i);
        const Frame f = FrameOf(key);
        EXPECT_EQ(f.x, 100) << rows[i] << log;
        EXPECT_EQ(f.y, 80) << rows[i];
        EXPECT_EQ(f.width, 480) << rows[i];
        EXPECT_EQ(f.height, 249) << rows[i];
        EXPECT_EQ(Value(key + "exit"), "0") << rows[i];
    }
}

// An empty application title gives the box an empty caption; the box shows its text as written.
TEST_F(ScreenTest, BoxWithEmptyTitleHasAnEmptyCaption) {
    dir.Write("box.qvs", FormScript("box", "property title=main;\n",
                                    "    __APPLICATIONTITLE__='';\n    __SYSMSG__='<b>bold</b>';\n"));
    Drive("start -run box.qvs\n"
          "w=$(timeout 15 xdotool search --sync --onlyvisible --class cmpqvl12 | head -1)\n"
          "echo \"netname=$(xprop -id $w _NET_WM_NAME)\"\necho \"name=$(xprop -id $w WM_NAME)\"\n"
          "kill $pid\n");
    EXPECT_EQ(Value("netname"), "_NET_WM_NAME(UTF8_STRING) = ") << log;
    EXPECT_EQ(Value("name"), "WM_NAME(STRING) = ") << log;
}

// Script bytes reach the window title as UTF-8 where they are valid UTF-8, byte by byte elsewhere.
TEST_F(ScreenTest, WindowTitlesReadValidUtf8AndSingleBrokenBytes) {
    dir.Write("cyr.qvs", FormScript("cyr", "property title=$t;\n", "    t=\"Cyrillic: Привет мир; CJK: 你好\";\n"));
    dir.Write("cafe.qvs", FormScript("cafe", "property title=Café\n"));
    Drive("start -run cyr.qvs\nw=$(window '^Cyr')\necho \"cyr=$(xprop -id $w _NET_WM_NAME)\"\nkill $pid; wait $pid\n"
          "start -run cafe.qvs\nw=$(window '^caf')\necho \"cafe=$(xprop -id $w _NET_WM_NAME)\"\nkill $pid\n");
    // The strip rules cut the value's last byte, the second half of "р": that byte alone is Latin-1.
    EXPECT_EQ(Value("cyr"), "_NET_WM_NAME(UTF8_STRING) = \"Cyrillic: Привет ми\xC3\x91\"") << log;
    EXPECT_EQ(Value("cafe"), "_NET_WM_NAME(UTF8_STRING) = \"caf\xC3\x83\"") << log;
}

// A memo fills the client area whatever its position and size lines say; the report agrees.
TEST_F(ScreenTest, ClientAlignedMemoIgnoresItsBoundsLines) {
    const std::string script =
        FormScript("memo", "property title=memo;\nproperty left=100;\nproperty top=80;\nproperty color.i=255;\n", "",
                   "    create sysmemo [infomemo];\n",
                   "    infomemo {\n        property left=100;\n        property top=50;\n        property width=20;\n"
                   "        property height=10;\n        property color.i=65535;\n    }\n");
    dir.Write("memo.qvs", script);
    Drive("start -run memo.qvs\nw=$(window '^memo$')\nsleep 0.7\nshot memo\nfinish exit $w\n");
    const QImage shot = Shot("memo");
    ASSERT_FALSE(shot.isNull()) << log;
    for (QPoint p : {QPoint(3, 3), QPoint(240, 120), QPoint(420, 5), QPoint(5, 240), QPoint(420, 240)})
        EXPECT_TRUE(IsYellow(shot.pixelColor(100 + p.x(), 80 + p.y()))) << p.x() << "," << p.y();

    const QJsonObject window = RunInspect({"-run", "memo.qvs"}, dir.Path()).report["window"].toObject();
    bool found = false;
    for (const auto& value : window["controls"].toArray()) {
        const QJsonObject c = value.toObject();
        if (c["class"].toString() != "TMemo") continue;
        found = true;
        EXPECT_EQ(c["left"].toInt(), 0);
        EXPECT_EQ(c["top"].toInt(), 0);
        EXPECT_EQ(c["width"].toInt(), window["client_width"].toInt());
        EXPECT_EQ(c["height"].toInt(), window["client_height"].toInt());
    }
    EXPECT_TRUE(found);
}

// A memo shows no scroll bars, whether its lines fit or not (the text is drawn in both, the long
// one laid out at the memo's whole width); the wheel and the keys scroll a long text.
TEST_F(ScreenTest, MemoShowsNoScrollBarsAndScrollsByWheelAndKeys) {
    std::string manyVars;
    for (int i = 1; i <= 150; ++i) manyVars += "    v" + std::to_string(i) + "='value " + std::to_string(i) + "' as String;\n";
    const std::string memoBlock = "    infomemo {\n        property color.i=65535;\n        clear;\n        load __LINKEDCODE__;\n    }\n";
    const auto script = [&](const std::string& name, int height, const std::string& vars) {
        return FormScript(name,
                          "property title=" + name + ";\nproperty left=100;\nproperty top=20;\nproperty width=420;\n"
                          "property height=" + std::to_string(height) + ";\n",
                          vars, "    create sysmemo [infomemo];\n", memoBlock);
    };
    dir.Write("long.qvs", script("long", 240, manyVars));
    dir.Write("short.qvs", script("short", 700, ""));
    Drive("start -run long.qvs\nw=$(window '^long$')\nsleep 0.7\nreport long $w\nshot long\n"
          "xdotool mousemove 300 100\nfor i in $(seq 5); do xdotool click 5; done\nsleep 0.5\nshot wheeled\n"
          "xdotool windowfocus $w\nxdotool click 1\nsleep 0.2\nxdotool key ctrl+Home\nsleep 0.5\nshot home\n"
          "finish exit1 $w\n"
          "start -run short.qvs\nw=$(window '^short$')\nsleep 0.7\nreport short $w\nshot short\nfinish exit2 $w\n");
    for (const char* name : {"long", "short"}) {
        SCOPED_TRACE(name);
        const Frame f = FrameOf(name);
        const QImage shot = Shot(name);
        ASSERT_FALSE(shot.isNull()) << log;
        ASSERT_GT(f.width, 100) << log;
        // The strip along the right edge, below the text of the short memo and above the icon
        // panel, is the memo's face.
        const QRect strip(f.x + f.width - 12, f.y + f.height - 120, 8, 70);
        EXPECT_GT(Count(shot, strip, IsYellow), strip.width() * strip.height() * 9 / 10);
        // The first lines are drawn at the top left.
        const QRect text(f.x + 4, f.y + 2, 120, 40);
        EXPECT_GT(text.width() * text.height() - Count(shot, text, IsYellow), 20);
    }
    // The wheel moved other lines into the top left; Ctrl+Home brought the first ones back.
    const Frame f = FrameOf("long");
    const QRect text(f.x + 4, f.y + 2, 300, 60);
    const QImage first = Shot("long").copy(text), wheeled = Shot("wheeled").copy(text), home = Shot("home").copy(text);
    EXPECT_GT(PixelsUnlike(first, wheeled), 100);
    EXPECT_LT(PixelsUnlike(first, home), 10);
    EXPECT_EQ(Value("exit1"), "0");
    EXPECT_EQ(Value("exit2"), "0");
}

// Colour keying: the key colour's pixels show what lies behind the window (the black root);
// the label and the icon stay.
TEST_F(ScreenTest, ColourKeyMakesTheKeyColourSeeThrough) {
    dir.Write("key.qvs", FormScript("key",
                                    "property title=key;\nproperty left=100;\nproperty top=80;\nproperty color.i=255;\n"
                                    "property transparent=yes;\nproperty transparentcolor=255;\n",
                                    "", "    create label [L];\n",
                                    "    L {\n        property title=Hello;\n        property left=20;\n"
                                    "        property top=20;\n        property color.i=65535;\n    }\n"));
    Drive("start -run key.qvs\nw=$(window '^key$')\nsleep 1\nshot key\nfinish exit $w\n");
    const QImage shot = Shot("key");
    ASSERT_FALSE(shot.isNull()) << log;
    const auto at = [&](int x, int y) { return shot.pixelColor(100 + x, 80 + y); };
    EXPECT_TRUE(IsBlack(at(2, 2)));
    EXPECT_TRUE(IsBlack(at(300, 150)));
    EXPECT_TRUE(IsYellow(at(21, 21)));
    EXPECT_EQ(Count(shot, QRect(100, 80, 480, 249), IsRed), 0);
    // The icon inside the panel in the bottom-right corner is drawn.
    EXPECT_GT(Count(shot, QRect(100 + 444, 80 + 213, 32, 32), [](QColor c) { return !IsBlack(c); }), 32 * 32 / 2);
    EXPECT_EQ(Value("exit"), "0");
}

// The form paints its labels (faces, transparency, overlaps in creation order, a fixed size that
// cuts the caption, a hidden label, several lines, accelerators, fonts, a label below the icon
// panel) as in the stored picture. Glyph edges may be rasterised a little differently by another
// FreeType, so a few pixels may differ; a missing or misplaced face differs in hundreds.
TEST_F(ScreenTest, LabelsLookAsTheReferencePicture) {
    const std::string script = SourceDir() + "/tests/gui/labels.qvs";
    Drive("start -run " + ShellQuote(script) + "\nw=$(window '^labels$')\nsleep 0.7\n"
          "import -window $w labels.png\nfinish exit $w\n");
    const QImage shot = Shot("labels");
    const QImage reference(QString::fromStdString(SourceDir() + "/tests/gui/labels.png"));
    ASSERT_FALSE(shot.isNull()) << log;
    ASSERT_FALSE(reference.isNull());
    ASSERT_EQ(shot.size(), reference.size());
    const int differing = PixelsUnlike(shot, reference);
    EXPECT_LE(differing, 60) << "pixels unlike the reference: " << differing;
    EXPECT_EQ(Value("exit"), "0");
}

// Labels have no windows of their own, yet the hint of the label under the pointer appears in
// the hint colour with the label's text, and goes when the pointer leaves the label.
TEST_F(ScreenTest, HintsAppearOverLabels) {
    const std::string label = "        property left=20;\n        property showhint=yes;\n";
    dir.Write("hints.qvs",
              FormScript("hints", "property title=hints;\nproperty left=100;\nproperty top=80;\nproperty color.i=255;\n",
                         "    __HINTCOLORINT__=65280;\n", "    create label [Short];\n    create label [Long];\n",
                         "    Short {\n        property title=Short hint;\n        property top=20;\n" + label +
                             "        property hint=a;\n    }\n"
                             "    Long {\n        property title=Long hint;\n        property top=80;\n" + label +
                             "        property hint=a hint of many more words;\n    }\n"));
    // Qt shows hints in the active window only; without a window manager the focus makes it so.
    Drive("start -run hints.qvs\nw=$(window '^hints$')\nsleep 0.7\nxdotool windowfocus $w\nsleep 0.3\n"
          "xdotool mousemove 125 105\nsleep 1.5\nshot short\n"
          "xdotool mousemove 400 250\nsleep 1\nshot none\n"
          "xdotool mousemove 125 165\nsleep 1.5\nshot long\nfinish exit $w\n");
    const auto isGreen = [](QColor c) { return c.green() > 220 && c.red() < 40 && c.blue() < 40; };
    // The hint's box: the bounding box of its green pixels.
    const auto hintBox = [&](const QImage& shot) {
        QRect box;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (isGreen(shot.pixelColor(x, y))) box |= QRect(x, y, 1, 1);
        return box;
    };
    const QImage shortShot = Shot("short"), noneShot = Shot("none"), longShot = Shot("long");
    ASSERT_FALSE(shortShot.isNull() || noneShot.isNull() || longShot.isNull()) << log;
    const QRect shortBox = hintBox(shortShot), longBox = hintBox(longShot);
    ASSERT_FALSE(shortBox.isEmpty()) << log;
    ASSERT_FALSE(longBox.isEmpty()) << log;
    EXPECT_TRUE(hintBox(noneShot).isEmpty());
    // Near the pointer, below it.
    EXPECT_LT(std::abs(shortBox.left() - 125), 40);
    EXPECT_GT(shortBox.top(), 100);
    EXPECT_LT(shortBox.top(), 150);
    EXPECT_GT(longBox.top(), 160);
    // Its own text, drawn dark on the hint colour: the longer text makes a wider box.
    EXPECT_GT(longBox.width(), shortBox.width() + 60);
    const auto isDark = [](QColor c) { return c.red() < 96 && c.green() < 96 && c.blue() < 96; };
    EXPECT_GT(Count(longShot, longBox, isDark), 40);
    EXPECT_EQ(Value("exit"), "0");
}

// Auto size fits the client area to a control beyond it.
TEST_F(ScreenTest, AutoSizeFitsTheClientAreaToTheControls) {
    dir.Write("fit.qvs", FormScript("fit",
                                    "property title=fit;\nproperty width=200;\nproperty height=150;\n"
                                    "property color.i=255;\nproperty autosize=yes;\n",
                                    "", "    create label [L];\n",
                                    "    L {\n        property title=Far from the corner;\n        property left=400;\n"
                                    "        property top=300;\n        property color.i=65535;\n    }\n"));
    Drive("start -run fit.qvs\nw=$(window '^fit$')\nsleep 0.7\nreport fit $w\nshot fit\nfinish exit $w\n");
    const Frame f = FrameOf("fit");
    EXPECT_GT(f.width, 480) << log;
    EXPECT_LT(f.width, 620);
    EXPECT_GT(f.height, 305);
    EXPECT_LT(f.height, 340);
    const QImage shot = Shot("fit");
    // The label's left part (the icon panel covers the corner it reaches into).
    EXPECT_TRUE(IsYellow(shot.pixelColor(f.x + 401, f.y + 301)));
    EXPECT_TRUE(IsRed(shot.pixelColor(f.x + 300, f.y + 200)));
}

// Auto scroll: a control beyond the client area brings scroll bars, and the user reaches it (all
// but its end, over which the icon panel stays in the corner).
TEST_F(ScreenTest, AutoScrollShowsBarsAndReachesTheControls) {
    dir.Write("far.qvs", FormScript("far",
                                    "property title=far;\nproperty left=100;\nproperty top=80;\nproperty color.i=255;\n",
                                    "", "    create label [L];\n",
                                    "    L {\n        property title=Far away from the window;\n        property left=700;\n"
                                    "        property top=500;\n        property color.i=65535;\n    }\n"));
    Drive("start -run far.qvs\nw=$(window '^far$')\nsleep 0.7\nshot before\n"
          "xdotool mousemove --window $w 200 100\nfor i in $(seq 40); do xdotool click 5; done\n"
          "for i in $(seq 8); do xdotool mousemove --window $w 400 241 click 1; sleep 0.05; done\n"
          "sleep 0.5\nshot after\nfinish exit $w\n");
    const QImage before = Shot("before"), after = Shot("after");
    ASSERT_FALSE(before.isNull()) << log;
    const QRect client(100, 80, 480, 249);
    EXPECT_EQ(Count(before, client, IsYellow), 0);
    // The bars along the right and bottom edges are not the window's red.
    EXPECT_FALSE(IsRed(before.pixelColor(100 + 475, 80 + 100)));
    EXPECT_FALSE(IsRed(before.pixelColor(100 + 200, 80 + 245)));
    EXPECT_GT(Count(after, client, IsYellow), 100) << log;
    EXPECT_EQ(Value("exit"), "0");
}

// Under a window manager, every position the script gives is kept, 0,0 included.
TEST_F(ScreenTest, ScriptPositionsAreKeptByAWindowManager) {
    const std::vector<std::pair<int, int>> rows{{0, 0}, {100, 80}, {0, 200}};
    std::string body;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string name = "pos" + std::to_string(i);
        dir.Write(name + ".qvs", FormScript(name, "property title=" + name + ";\nproperty left=" +
                                                      std::to_string(rows[i].first) + ";\nproperty top=" +
                                                      std::to_string(rows[i].second) + ";\n"));
        body += "start -run " + name + ".qvs\nw=$(window '^" + name + "$')\nsleep 0.5\nreport " + name +
                " $w\nfinish " + name + "exit $w\n";
    }
    Drive(body, /*windowManager=*/true);
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string name = "pos" + std::to_string(i);
        const Frame f = FrameOf(name);
        EXPECT_GT(f.top, 0) << "no frame: " << log;
        EXPECT_EQ(f.x - f.left, rows[i].first) << name;
        EXPECT_EQ(f.y - f.top, rows[i].second) << name;
        EXPECT_EQ(Value(name + "exit"), "0") << name;
    }
}

// Tiny and negative sizes still give a window with a client area that can be closed.
class TinySizeTest : public ScreenTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TinySizeTest, WindowStaysVisibleAndClosable) {
    const std::vector<std::string> rows{"height=39", "height=-50", "width=16", "width=0", "width=-5;\nproperty height=0"};
    std::string body;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string name = "tiny" + std::to_string(i);
        dir.Write(name + ".qvs", FormScript(name, "property title=" + name + ";\nproperty left=50;\nproperty top=50;\n"
                                                      "property " + rows[i] + ";\n"));
        body += "start -run " + name + ".qvs\nw=$(window '^" + name + "$')\n"
                "if [ -n \"$w\" ]; then report " + name + " $w; finish " + name + "exit $w; else kill $pid; fi\n";
    }
    Drive(body, GetParam());
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string name = "tiny" + std::to_string(i);
        const Frame f = FrameOf(name);
        EXPECT_GE(f.width, 1) << rows[i] << log;
        EXPECT_GE(f.height, 1) << rows[i];
        EXPECT_EQ(Value(name + "exit"), "0") << rows[i];
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindowManager, TinySizeTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Openbox" : "NoWindowManager"; });

// A code view of a long script stays inside the screen under a window manager: its text scrolls.
TEST_F(ScreenTest, TallCodeViewStaysOnTheScreen) {
    std::string blocks = "    L {\n";
    for (int i = 0; i < 600; ++i) blocks += "        property hint=line " + std::to_string(i) + ";\n";
    blocks += "    }\n";
    dir.Write("tall.qvs", FormScript("tall", "property title=tall;\n", "    __APPLICATIONTITLE__='BigBox';\n",
                                     "    create label [L];\n", blocks));
    Drive("start -run tall.qvs\nw=$(window '^tall$')\nsleep 0.5\n"
          "xdotool mousemove --window $w 460 229 click 1\nsleep 0.5\nxdotool key Down Down Down Right Return\n"
          "b=$(window '^BigBox$')\nsleep 0.5\nreport box $b\nshot tall\nxdotool key Return\nsleep 0.3\nfinish exit $w\n",
          /*windowManager=*/true);
    const Frame f = FrameOf("box");
    ASSERT_GT(f.height, 100) << log;
    EXPECT_GE(f.y - f.top, 0);
    EXPECT_LE(f.y + f.height + f.bottom, kScreenHeight);
    EXPECT_GE(f.x - f.left, 0);
    EXPECT_LE(f.x + f.width + f.right, kScreenWidth);
    EXPECT_EQ(Value("exit"), "0");
}

}  // namespace
