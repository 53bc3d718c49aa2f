// cmpqvl12 --design on an X server (Xvfb): the real window with the design layer, driven by the
// pointer and by the keyboard alone (xdotool). Saved files are compared byte for byte: only the
// lines of the values changed differ, the include file's line changes in the include file, and
// saving replaces the file in one step (a new file renamed over it).
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "tests/InspectSupport.h"
#include "tests/TestSupport.h"

using namespace testing_support;

namespace {

bool Have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The script: its window at (100, 80) on a screen without a window manager, where the X window is
// the client area.
const std::string kScript =
    "#PROJECT REF=\"demo\" VERSION=\"1.0\"\n"   // 1
    "script demo;\n"                            // 2
    "$VAR {\n"                                  // 3
    "    greeting=\"Hello\" as String;\n"       // 4
    "}\n"                                       // 5
    "$ITEMS {\n"                                // 6
    "    create form [Main];\n"                 // 7
    "    create label [Greeting];\n"            // 8
    "    create label [Note];\n"                // 9
    "    create label [Extra];\n"               // 10
    "    create label [Today];\n"               // 11
    "}\n"                                       // 12
    "$OBJECTS {\n"                              // 13
    "    Main {\n"                              // 14
    "        property title=Design me;\n"       // 15
    "        property left=100;\n"              // 16
    "        property top=80;\n"                // 17
    "        property width=400;\n"             // 18
    "        property height=300;\n"            // 19
    "        property color.i=16777215;\n"      // 20
    "    }\n"                                   // 21
    "    Greeting {\n"                          // 22
    "        property title=$greeting;\n"       // 23
    "        property left=20;\n"               // 24
    "        property top=20;\n"                // 25
    "        property color.i=65535;\n"         // 26
    "    }\n"                                   // 27
    "    Note {\n"                              // 28
    "        property title=a note;\n"          // 29
    "        property left=20;  // beside\n"    // 30
    "        property top=100;\n"               // 31
    "        property width=100;\n"             // 32
    "        property height=30;\n"             // 33
    "        property autosize=-1;\n"           // 34
    "        property color.i=255;\n"           // 35
    "    }\n"                                   // 36
    "    Extra {\n"                             // 37
    "        $INCLUDE {\n"                      // 38
    "            (in \"parts.qvs\");\n"         // 39
    "        }\n"                               // 40
    "    }\n"                                   // 41
    "    Today {\n"                             // 42
    "        property title=$system.datetime.date;\n"  // 43
    "        property left=200;\n"              // 44
    "        property top=20;\n"                // 45
    "    }\n"                                   // 46
    "}\n";                                      // 47

const std::string kParts = "script demo;\nproperty left=20;\nproperty top=200;\n";

std::string WithLine(std::string text, int number, const std::string& line) {
    size_t begin = 0;
    for (int n = 1; n < number; ++n) begin = text.find('\n', begin) + 1;
    return text.replace(begin, text.find('\n', begin) - begin, line);
}

// Runs the driver on a fresh Xvfb with cmpqvl12 --design demo.qvs started; gives its KEY=value lines.
std::map<std::string, std::string> DriveDesign(const TempDir& dir, const std::string& body, std::string& log,
                                               bool windowManager = false) {
    // A window manager gives the keyboard to a new window; on a bare X server keys go to the
    // window under the pointer.
    const std::string manager =
        !windowManager ? "" : "openbox >/dev/null 2>&1 &\n"
                              "for i in $(seq 200); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window "
                              "&& break; sleep 0.05; done\nsleep 1\n";
    // Under a window manager the keys wait until it has given the window the keyboard (a loaded
    // machine can take longer than a fixed pause).
    const std::string focused =
        !windowManager ? "" : "for i in $(seq 100); do [ \"$(xdotool getwindowfocus 2>/dev/null)\" = \"$w\" ] && break; "
                              "sleep 0.1; done\n";
    const std::string driver =
        "set -u\ncd " + ShellQuote(dir.Path()) + "\n" + manager +
        "export XDG_RUNTIME_DIR=$PWD/runtime\nmkdir -p -m 700 \"$XDG_RUNTIME_DIR\"\n"
        "settle() { sleep 0.7; }\n"
        "drag() { xdotool mousemove $1 $2 mousedown 1; sleep 0.1; xdotool mousemove $(( ($1 + $3) / 2 )) $(( ($2 + $4) / 2 )); "
        "sleep 0.1; xdotool mousemove $3 $4; sleep 0.1; xdotool mouseup 1; settle; }\n" +
        ShellQuote(BinDir() + "/cmpqvl12") + " --design demo.qvs 2>err.txt &\npid=$!\n"
        "w=$(timeout 20 xdotool search --sync --onlyvisible --name '^Design me$' 2>/dev/null | head -1)\n"
        "echo \"window=$w\"\n" + focused + "settle\nino_before=$(stat -c %i demo.qvs)\n" +
        body +
        "echo \"inode_changed=$([ \"$(stat -c %i demo.qvs)\" != \"$ino_before\" ] && echo yes || echo no)\"\n"
        "w=$(xdotool search --onlyvisible --name '^Design me$' | head -1)\n" +
        ShellQuote(BinDir() + "/qvlc-xwin") + " close \"$w\"\n"
        "for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
        "kill -0 $pid 2>/dev/null && { kill -9 $pid; echo exit=hung; } || { wait $pid; echo \"exit=$?\"; }\n";
    dir.Write("driver.sh", driver);
    const auto r = RunCommand("env -u QT_QPA_PLATFORM xvfb-run -a -s '-screen 0 1024x768x24 -br -noreset' bash driver.sh",
                              dir.Path());
    log = r.out + r.err + ReadTextFile(dir.Path() + "/err.txt");
    std::map<std::string, std::string> values;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

// The yellow pixels (Greeting's colour) of a label's first 25 x 12 at (left, top) of a picture.
int YellowIn(const QImage& picture, int left, int top) {
    int count = 0;
    for (int y = top; y < top + 12; ++y)
        for (int x = left; x < left + 25; ++x) count += picture.pixel(x, y) == qRgb(255, 255, 0);
    return count;
}

class DesignWindow : public testing::Test {
protected:
    void SetUp() override {
        if (!Have("xvfb-run") || !Have("xdotool") || !Have("import")) GTEST_SKIP() << "needs xvfb-run, xdotool, import";
        dir.WriteIcon();
        dir.Write("demo.qvs", kScript);
        dir.Write("parts.qvs", kParts);
    }
    QImage Shot(const char* name) const { return QImage(QString::fromStdString(dir.Path() + "/" + name)); }
    TempDir dir;
};

// A drag moves a label by the pointer's way; a corner handle sizes another; Ctrl+S saves exactly those lines.
TEST_F(DesignWindow, ThePointerMovesAndSizesLabels) {
    std::string log;
    const auto values = DriveDesign(dir,
        // Greeting's text starts at (20, 20) of the client area, at (120, 100) on the screen.
        "drag 125 105 155 125\n"
        "import -window root moved.png\n"
        // Note is 100 x 30 at (20, 100): its bottom-right handle is centred on (120, 130).
        "xdotool mousemove 130 190 click 1\nsettle\n"
        "drag 220 210 240 220\n"
        "xdotool key ctrl+s\nsettle\n"
        "import -window root saved.png\n",
        log);
    ASSERT_NE(values.count("window") ? values.at("window") : "", "") << log;
    EXPECT_EQ(ReadTextFile(dir.Path() + "/demo.qvs"),
              WithLine(WithLine(WithLine(WithLine(kScript, 24, "        property left=50;"), 25, "        property top=40;"),
                                32, "        property width=120;"),
                       33, "        property height=40;"))
        << log;
    EXPECT_EQ(ReadTextFile(dir.Path() + "/parts.qvs"), kParts);
    EXPECT_EQ(values.at("inode_changed"), "yes") << "saving must rename a new file over the script";
    EXPECT_EQ(values.at("exit"), "0");

    // The rebuilt window shows the label where it was dragged: its yellow at the new place, the
    // form's white at the old one; the selection's dashed outline is drawn around it.
    const QImage moved = Shot("moved.png");
    ASSERT_FALSE(moved.isNull());
    EXPECT_GT(YellowIn(moved, 100 + 50, 80 + 40), 100) << log;
    EXPECT_EQ(YellowIn(moved, 100 + 20, 80 + 20), 0);
    // The red Note label is 120 x 40 after the resize.
    const QImage saved = Shot("saved.png");
    EXPECT_EQ(saved.pixel(100 + 20 + 115, 80 + 100 + 35), qRgb(255, 0, 0));
    EXPECT_NE(saved.pixel(100 + 20 + 125, 80 + 100 + 35), qRgb(255, 0, 0));
}

// Keyboard alone, under a window manager (openbox) that gives the new window the keyboard: Tab
// selects, arrows nudge, F2 retitles through the variable, Ctrl+Z and Ctrl+Shift+Z undo and redo,
// Insert adds a label, Ctrl+S saves; a refused edit names its line.
TEST_F(DesignWindow, TheKeyboardAloneSelectsMovesRetitlesAndSaves) {
    if (!Have("openbox") || !Have("xprop")) GTEST_SKIP() << "needs openbox, xprop";
    std::string log;
    const auto values = DriveDesign(dir,
        "xdotool key Tab Tab\nsettle\n"                   // Greeting
        "xdotool key Right\nsettle\nxdotool key shift+Down\nsettle\n"  // (21, 28); each rebuilds the window
        "xdotool key F2\nsettle\n"
        "xdotool key BackSpace BackSpace BackSpace BackSpace BackSpace\n"
        "xdotool type --delay 30 'Welcome'\nxdotool key Return\nsettle\n"
        "xdotool key Tab\nsettle\nxdotool key Up\nsettle\n"       // Note, one up
        "xdotool key ctrl+z\nsettle\nxdotool key ctrl+shift+z\nsettle\n"
        "xdotool key Tab\nsettle\nxdotool key shift+Down\nsettle\n"  // Extra, in the include file
        "xdotool key Tab\nsettle\nxdotool key F2\nxdotool type x\nxdotool key Return\nsettle\n"  // Today: refused
        "xdotool key Escape Insert\nsettle\n"
        "xdotool key ctrl+s\nsettle\n",
        log, true);
    ASSERT_NE(values.count("window") ? values.at("window") : "", "") << log;
    std::string expected = WithLine(kScript, 4, "    greeting=\"Welcome\" as String;");
    expected = WithLine(expected, 24, "        property left=21;");
    expected = WithLine(expected, 25, "        property top=28;");
    expected = WithLine(expected, 31, "        property top=99;");
    expected = WithLine(expected, 11, "    create label [Today];\n    create label [Label1];");
    expected = WithLine(expected, 48, "    Label1 {\n        property title=Label1;\n    }\n}");
    EXPECT_EQ(ReadTextFile(dir.Path() + "/demo.qvs"), expected) << log;
    EXPECT_EQ(ReadTextFile(dir.Path() + "/parts.qvs"), WithLine(kParts, 3, "property top=208;"));
    EXPECT_NE(log.find("cmpqvl12: design: the title comes from the reference \"$system.datetime.date\" ("), std::string::npos)
        << log;
    EXPECT_NE(log.find("demo.qvs:43); it cannot be changed here"), std::string::npos) << log;
    EXPECT_EQ(values.at("exit"), "0");
}

// Closing with unsaved edits asks: Cancel keeps the window, Save writes the script and closes.
TEST_F(DesignWindow, ClosingWithUnsavedEditsAsks) {
    if (!Have("openbox") || !Have("xprop")) GTEST_SKIP() << "needs openbox, xprop";
    std::string log;
    const auto values = DriveDesign(dir,
        "xdotool key Tab Tab Right\nsettle\n"
        "w=$(xdotool search --onlyvisible --name '^Design me$' | head -1)\n" +
            ShellQuote(BinDir() + "/qvlc-xwin") + " close \"$w\"\n"
        "q=$(timeout 10 xdotool search --sync --onlyvisible --name '^QVLC$' 2>/dev/null | head -1); echo \"asked=$q\"\n"
        "xdotool key Escape\nsettle\n"
        "echo \"kept=$(xdotool search --onlyvisible --name '^Design me$' | head -1)\"\n"
        "echo \"unsaved=$(grep -c 'left=21;' demo.qvs)\"\n"
        "w=$(xdotool search --onlyvisible --name '^Design me$' | head -1)\n" +
            ShellQuote(BinDir() + "/qvlc-xwin") + " close \"$w\"\n"
        "timeout 10 xdotool search --sync --onlyvisible --name '^QVLC$' >/dev/null 2>&1\nsettle\n"
        "xdotool key Return\nsettle\n",
        log, true);
    ASSERT_NE(values.count("window") ? values.at("window") : "", "") << log;
    EXPECT_NE(values.at("asked"), "") << "closing with unsaved edits must ask\n" << log;
    EXPECT_NE(values.at("kept"), "") << "Cancel must keep the window\n" << log;
    EXPECT_EQ(values.at("unsaved"), "0");
    EXPECT_EQ(ReadTextFile(dir.Path() + "/demo.qvs"), WithLine(kScript, 24, "        property left=21;")) << log;
    EXPECT_EQ(values.at("exit"), "0") << log;
}

// The shown design window, and a wait for an edit's new window to take its place (the next key
// goes to the new one; under a sanitizer a run takes longer than a fixed pause).
const std::string kShownAndReplaced =
    "shown() { xdotool search --onlyvisible --name '^Design me$' 2>/dev/null | head -1; }\n"
    "replaced() { for i in $(seq 100); do n=$(shown); [ -n \"$n\" ] && [ \"$n\" != \"$1\" ] && break; sleep 0.1; done; settle; }\n";

// A save that finds the script broken on disk reads it again and keeps the shown window, through
// an edit of the broken text too; once the file is fixed, the next save reads it and the new
// window shows it.
TEST_F(DesignWindow, AScriptBrokenOnDiskKeepsTheWindowUntilItIsFixed) {
    if (!Have("openbox") || !Have("xprop")) GTEST_SKIP() << "needs openbox, xprop";
    dir.Write("broken.qvs", WithLine(kScript, 24, "        property left=abc;"));
    dir.Write("fixed.qvs", WithLine(kScript, 24, "        property left=60;"));
    std::string log;
    const auto values = DriveDesign(dir,
        kShownAndReplaced +
        "w=$(shown)\nxdotool key Tab Tab Right\nreplaced \"$w\"\n"
        "cp broken.qvs demo.new && mv demo.new demo.qvs\n"
        "xdotool key ctrl+s\nsettle\necho \"read_broken=$(shown)\"\n"
        "xdotool key Right\nsettle\necho \"edited_broken=$(shown)\"\n"
        "cp fixed.qvs demo.new && mv demo.new demo.qvs\n"
        "w=$(shown)\nxdotool key ctrl+s\nreplaced \"$w\"\nw=$(shown)\necho \"read_fixed=$w\"\n"
        "[ -z \"$w\" ] || import -window \"$w\" fixed.png\n",
        log, true);
    ASSERT_NE(values.count("window") ? values.at("window") : "", "") << log;
    EXPECT_NE(values.at("read_broken"), "") << "the broken file took the window away\n" << log;
    EXPECT_NE(values.at("edited_broken"), "") << "an edit of the broken text took the window away\n" << log;
    ASSERT_NE(values.at("read_fixed"), "") << log;
    EXPECT_EQ(ReadTextFile(dir.Path() + "/demo.qvs"), ReadTextFile(dir.Path() + "/fixed.qvs"));
    // Greeting's yellow where the fixed file puts it in the client area, none at its old place.
    const QImage fixed = Shot("fixed.png");
    ASSERT_FALSE(fixed.isNull());
    EXPECT_GT(YellowIn(fixed, 60, 20), 100) << log;
    EXPECT_EQ(YellowIn(fixed, 20, 20), 0) << log;
    EXPECT_EQ(values.at("exit"), "0") << log;
}

// A script read back broken from disk is told on standard error and in the status strip; Ctrl+Z
// steps back to the last text that ran, and Ctrl+S writes that text over the broken file.
TEST_F(DesignWindow, UndoStepsBackFromAScriptBrokenOnDisk) {
    if (!Have("openbox") || !Have("xprop")) GTEST_SKIP() << "needs openbox, xprop";
    dir.Write("broken.qvs", WithLine(kScript, 24, "        property left=abc;"));
    std::string log;
    const auto values = DriveDesign(dir,
        kShownAndReplaced +
        "w=$(shown)\nxdotool key Tab Tab Right\nreplaced \"$w\"\n"
        "cp broken.qvs demo.new && mv demo.new demo.qvs\n"
        "xdotool key ctrl+s\nsettle\n"
        "w=$(shown)\nxdotool key ctrl+z\nreplaced \"$w\"\n"
        "xdotool key ctrl+s\nsettle\nw=$(shown)\necho \"stepped_back=$w\"\n"
        "[ -z \"$w\" ] || import -window \"$w\" back.png\n",
        log, true);
    ASSERT_NE(values.count("window") ? values.at("window") : "", "") << log;
    ASSERT_NE(values.at("stepped_back"), "") << log;
    EXPECT_NE(log.find("demo.qvs:24: error: 'abc' is not a valid integer value"), std::string::npos) << log;
    // The text before the nudge, byte for byte, over the broken file; Greeting back at (20, 20).
    EXPECT_EQ(ReadTextFile(dir.Path() + "/demo.qvs"), kScript);
    const QImage back = Shot("back.png");
    ASSERT_FALSE(back.isNull());
    EXPECT_GT(YellowIn(back, 20, 20), 100) << log;
    EXPECT_EQ(values.at("exit"), "0") << log;
}

}  // namespace
