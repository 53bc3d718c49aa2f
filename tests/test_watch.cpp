// cmpqvl12 --watch on an X server (Xvfb; openbox where a window manager matters): an edited include file rebuilds the
// window in place; a broken script keeps the window and shows a banner across its top, which
// its close button dismisses; the fixed script rebuilds it without the banner. Also the files
// a load records for the watch, and the start-up failure on standard error.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "app/Driver.h"
#include "tests/InspectSupport.h"
#include "tests/TestSupport.h"

using namespace testing_support;

namespace {

bool Have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a bash driver on a fresh Xvfb (with openbox managing the windows when windowManager is
// set); gives its "KEY=value" lines.
std::map<std::string, std::string> DriveOnXvfb(const TempDir& dir, const std::string& body, std::string& log,
                                               bool windowManager = false) {
    std::string prelude = "set -u\ncd " + ShellQuote(dir.Path()) + "\nBIN=" + ShellQuote(BinDir()) + "\n";
    if (windowManager)
        prelude += "openbox >/dev/null 2>&1 &\n"
                   "for i in $(seq 200); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; "
                   "sleep 0.05; done\nsleep 1\n";
    prelude +=
        // Qt warns on standard error without a runtime folder of the user's own.
        "export XDG_RUNTIME_DIR=$PWD/runtime\nmkdir -p -m 700 \"$XDG_RUNTIME_DIR\"\n"
        // A search ends with an X error when a window goes while it runs (the window a reload replaces):
        // it is asked again until a window has the name, for up to 20 seconds.
        "window() { local i w; for i in $(seq 80); do w=$(xdotool search --onlyvisible --name \"$1\" 2>/dev/null | head -1); "
        "[ -n \"$w\" ] && { echo \"$w\"; return; }; sleep 0.25; done; }\n"
        "place() { [ -n \"$1\" ] || return 0; xwininfo -id \"$1\" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} "
        "END{print x, y}'; }\n"
        "ms() { echo $(( $(date +%s%N) / 1000000 )); }\n";
    dir.Write("driver.sh", prelude + body);
    const auto r = RunCommand("env -u QT_QPA_PLATFORM xvfb-run -a -s '-screen 0 1024x768x24 -br -noreset' bash driver.sh",
                              dir.Path());
    log = r.out + r.err;
    std::map<std::string, std::string> values;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

constexpr QRgb kBanner = qRgb(176, 0, 32);

std::string MainScript(const std::string& formLines) {
    return "script w;\n$VAR {\n    $INCLUDE {\n        (in \"wpart.qvs\");\n    }\n}\n$ITEMS {\n"
           "    create form [Main];\n}\n$OBJECTS {\n    Main {\n" + formLines +
           "        property left=100;\n        property top=80;\n        property color.i=16777215;\n    }\n}\n";
}

TEST(Watch, TheWindowFollowsItsFiles) {
    if (!Have("xvfb-run") || !Have("xdotool") || !Have("import") || !Have("xwininfo"))
        GTEST_SKIP() << "needs xvfb-run, xdotool, import, xwininfo";
    TempDir dir;
    dir.WriteIcon();
    dir.Write("w.qvs", MainScript("        property title=$wintitle;\n"));
    dir.Write("wpart.qvs", "script w;\nwintitle=$system.datetime.date;\n");
    dir.Write("good.qvs", MainScript("        property title=third;\n"));
    dir.Write("broken.qvs", MainScript("        property title=broken;\n        property width=abc;\n"));
    std::string log;
    const auto values = DriveOnXvfb(dir,
        "\"$BIN/cmpqvl12\" --watch --pin system.datetime.date=2026-01-01 w.qvs 2>err.txt &\npid=$!\n"
        "w=$(window '^2026-01-01$'); echo \"first=$w\"\n"
        "sleep 0.5\nxdotool windowmove \"$w\" 200 150\nsleep 0.5\n"
        // An editor's save: a new file renamed over the include file.
        "t0=$(ms)\nprintf 'script w;\\nwintitle=\"second\";\\n' > wpart.new && mv wpart.new wpart.qvs\n"
        "w=$(window '^second$'); echo \"second=$w\"; echo \"second_ms=$(( $(ms) - t0 ))\"\n"
        "echo \"second_place=$(place \"$w\")\"\n"
        // Broken in place: the window stays, with the banner.
        "cp broken.qvs w.qvs\nsleep 1.5\nimport -window root broken.png\n"
        "echo \"still=$(window '^second$')\"\n"
        // Its close button sits at the banner's right end.
        "xdotool mousemove 666 164 click 1\nsleep 0.5\nimport -window root dismissed.png\n"
        "cp broken.qvs w.qvs; touch w.qvs\nsleep 1.5\nimport -window root again.png\n"
        "cp good.qvs w.qvs\nw=$(window '^third$'); echo \"third=$w\"\nsleep 0.5\n"
        "echo \"third_place=$(place \"$w\")\"\nimport -window root fixed.png\n"
        "\"$BIN/qvlc-xwin\" close \"$w\"\n"
        "for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
        "kill -0 $pid 2>/dev/null && { kill -9 $pid; echo exit=hung; } || { wait $pid; echo \"exit=$?\"; }\n",
        log);
    const auto value = [&](const std::string& key) {
        const auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    };
    ASSERT_NE(value("first"), "") << "the pinned caption never appeared\n" << log;
    ASSERT_NE(value("second"), "") << "the edited include file rebuilt nothing\n" << log;
    EXPECT_EQ(value("second_place"), "200 150") << "the rebuilt window left the user's place";
    EXPECT_EQ(value("still"), value("second")) << "a broken script must keep the shown window";
    EXPECT_NE(value("third"), "") << log;
    EXPECT_EQ(value("third_place"), "200 150");
    EXPECT_EQ(value("exit"), "0");
    std::cout << "[ watch ] rebuilt after the include file's save in " << value("second_ms") << " ms\n";

    // The banner across the top of the client area: on the broken load, gone after its close
    // button, back with the next broken save, and gone with the fixed script.
    const auto bannerAt = [&](const char* shot) {
        const QImage image(QString::fromStdString(dir.Path() + "/" + shot));
        EXPECT_FALSE(image.isNull()) << shot;
        return image.pixel(200 + 3, 150 + 3) == kBanner && image.pixel(200 + 300, 150 + 3) == kBanner;
    };
    EXPECT_TRUE(bannerAt("broken.png"));
    EXPECT_FALSE(bannerAt("dismissed.png"));
    EXPECT_TRUE(bannerAt("again.png"));
    EXPECT_FALSE(bannerAt("fixed.png"));
    EXPECT_EQ(QImage(QString::fromStdString(dir.Path() + "/fixed.png")).pixel(203, 153), qRgb(255, 255, 255));

    // Standard error has the failure, with the script line, once per broken load; no modal box.
    const std::string err = ReadTextFile(dir.Path() + "/err.txt");
    const std::string line = "w.qvs:13: error: 'abc' is not a valid integer value (EConvertError)\n";
    EXPECT_NE(err.find(line), std::string::npos) << err;
    EXPECT_NE(err.find(line, err.find(line) + 1), std::string::npos) << err;
}

// Under a window manager (openbox), which frames the window and may place it: the rebuilt window's
// client area stands where the user moved the old one.
TEST(Watch, TheRebuiltWindowKeepsItsPlaceUnderAWindowManager) {
    if (!Have("xvfb-run") || !Have("xdotool") || !Have("xwininfo") || !Have("xprop") || !Have("openbox"))
        GTEST_SKIP() << "needs xvfb-run, xdotool, xwininfo, xprop, openbox";
    TempDir dir;
    dir.WriteIcon();
    dir.Write("w.qvs", MainScript("        property title=$wintitle;\n"));
    dir.Write("wpart.qvs", "script w;\nwintitle=\"first\";\n");
    std::string log;
    const auto values = DriveOnXvfb(dir,
        "\"$BIN/cmpqvl12\" --watch w.qvs 2>err.txt &\npid=$!\n"
        "w=$(window '^first$'); echo \"first=$w\"\nsleep 0.5\n"
        "echo \"frame=$(xprop -id \"$w\" _NET_FRAME_EXTENTS | grep -o '= .*' | tr -d '=,')\"\n"
        "xdotool windowmove \"$w\" 260 190\nsleep 0.7\necho \"moved=$(place \"$w\")\"\n"
        "printf 'script w;\\nwintitle=\"second\";\\n' > wpart.new && mv wpart.new wpart.qvs\n"
        "w=$(window '^second$'); echo \"second=$w\"\nsleep 0.7\necho \"second_place=$(place \"$w\")\"\n"
        "\"$BIN/qvlc-xwin\" close \"$w\"\n"
        "for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
        "kill -0 $pid 2>/dev/null && { kill -9 $pid; echo exit=hung; } || { wait $pid; echo \"exit=$?\"; }\n",
        log, /*windowManager=*/true);
    const auto value = [&](const std::string& key) {
        const auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    };
    ASSERT_NE(value("first"), "") << log;
    ASSERT_NE(value("frame"), "") << "no window manager framed the window\n" << log;
    EXPECT_NE(value("frame"), " 0 0 0 0") << log;
    ASSERT_NE(value("moved"), "") << log;
    ASSERT_NE(value("second"), "") << "the edited include file rebuilt nothing\n" << log;
    EXPECT_EQ(value("second_place"), value("moved")) << "the rebuilt window left the user's place\n" << log;
    EXPECT_EQ(value("exit"), "0") << log;
}

// The value of a driver's "KEY=value" line; "" when the driver printed none.
std::string ValueOf(const std::map<std::string, std::string>& values, const std::string& key) {
    const auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

// The shell lines that end the driver: close the window, wait for the program, print its exit code.
std::string CloseAndWait(const std::string& window) {
    return "\"$BIN/qvlc-xwin\" close \"" + window + "\"\n"
           "for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
           "kill -0 $pid 2>/dev/null && { kill -9 $pid; echo exit=hung; } || { wait $pid; echo \"exit=$?\"; }\n";
}

// An include file that does not exist when the script loads, created later: the load looked for
// it, so its appearance rebuilds the window. So does one in a folder that does not exist yet.
TEST(Watch, AnIncludeFileCreatedLaterRebuildsTheWindow) {
    if (!Have("xvfb-run") || !Have("xdotool")) GTEST_SKIP() << "needs xvfb-run, xdotool";
    TempDir dir;
    dir.WriteIcon();
    dir.Write("w.qvs", "script w;\n$VAR {\n    wintitle=\"before\";\n    $INCLUDE {\n        (in \"later.qvs\");\n"
                       "        (in \"sub\\deeper.qvs\");\n    }\n}\n$ITEMS {\n    create form [Main];\n}\n"
                       "$OBJECTS {\n    Main {\n        property title=$wintitle;\n    }\n}\n");
    std::string log;
    const auto values = DriveOnXvfb(dir,
        "\"$BIN/cmpqvl12\" --watch w.qvs 2>err.txt &\npid=$!\n"
        "w=$(window '^before$'); echo \"before=$w\"\nsleep 0.5\n"
        "printf 'script w;\\nwintitle=\"after\";\\n' > later.qvs\n"
        "w=$(window '^after$'); echo \"after=$w\"\nsleep 0.5\n"
        "mkdir sub\nsleep 0.5\nprintf 'script w;\\nwintitle=\"deeper\";\\n' > sub/deeper.qvs\n"
        "w=$(window '^deeper$'); echo \"deeper=$w\"\n" + CloseAndWait("$w"),
        log);
    ASSERT_NE(ValueOf(values, "before"), "") << log;
    EXPECT_NE(ValueOf(values, "after"), "") << "the include file that appeared rebuilt nothing\n" << log;
    EXPECT_NE(ValueOf(values, "deeper"), "") << "the include file in a new folder rebuilt nothing\n" << log;
    EXPECT_EQ(ValueOf(values, "exit"), "0") << log;
}

// Under openbox: a place the script changes (left and top, then center) moves the rebuilt window;
// a place the user moved the window to stays while the script's place stays as it was.
TEST(Watch, APlaceTheScriptChangesMovesTheRebuiltWindow) {
    if (!Have("xvfb-run") || !Have("xdotool") || !Have("xwininfo") || !Have("openbox"))
        GTEST_SKIP() << "needs xvfb-run, xdotool, xwininfo, openbox";
    TempDir dir;
    const auto script = [](const std::string& title, const std::string& placeLines) {
        return "script w;\n$ITEMS {\n    create form [Main];\n}\n$OBJECTS {\n    Main {\n        property title=" +
               title + ";\n" + placeLines + "        property width=300;\n        property height=200;\n    }\n}\n";
    };
    dir.WriteIcon();
    dir.Write("w.qvs", script("first", "        property left=100;\n        property top=80;\n"));
    dir.Write("moved.qvs", script("moved", "        property left=300;\n        property top=200;\n"));
    dir.Write("retitled.qvs", script("retitled", "        property left=300;\n        property top=200;\n"));
    dir.Write("centered.qvs", script("centered", "        property center=yes;\n"));
    // The client area's centre.
    const std::string centre =
        "centre() { [ -n \"$1\" ] || return 0; xwininfo -id \"$1\" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} "
        "/Width:/{w=$2} /Height:/{h=$2} END{print x + int(w / 2), y + int(h / 2)}'; }\n";
    std::string log;
    const auto values = DriveOnXvfb(dir, centre +
        "\"$BIN/cmpqvl12\" --watch w.qvs 2>err.txt &\npid=$!\n"
        "w=$(window '^first$'); sleep 0.7; echo \"first=$(place \"$w\")\"\n"
        "cp moved.qvs w.qvs\nw=$(window '^moved$'); sleep 0.7; echo \"moved=$(place \"$w\")\"\n"
        "xdotool windowmove \"$w\" 150 120\nsleep 0.7\necho \"user=$(place \"$w\")\"\n"
        "cp retitled.qvs w.qvs\nw=$(window '^retitled$'); sleep 0.7; echo \"retitled=$(place \"$w\")\"\n"
        "cp centered.qvs w.qvs\nw=$(window '^centered$'); sleep 0.7; echo \"centred=$(centre \"$w\")\"\n" +
        CloseAndWait("$w"),
        log, /*windowManager=*/true);
    const auto point = [&](const std::string& key) {
        int x = -1, y = -1;
        std::istringstream(ValueOf(values, key)) >> x >> y;
        return std::make_pair(x, y);
    };
    const auto [firstX, firstY] = point("first");
    ASSERT_GE(firstX, 0) << log;
    const auto [movedX, movedY] = point("moved");
    EXPECT_EQ(movedX - firstX, 200) << "the script's new left did not move the window\n" << log;
    EXPECT_EQ(movedY - firstY, 120) << "the script's new top did not move the window\n" << log;
    ASSERT_NE(ValueOf(values, "user"), "") << log;
    EXPECT_EQ(ValueOf(values, "retitled"), ValueOf(values, "user")) << "the rebuilt window left the user's place\n" << log;
    const auto [centreX, centreY] = point("centred");
    EXPECT_NEAR(centreX, 512, 16) << "center=yes did not centre the rebuilt window\n" << log;
    EXPECT_NEAR(centreY, 384, 16) << log;
    EXPECT_EQ(ValueOf(values, "exit"), "0") << log;
}

// Under openbox: a reload never takes the focus from another program's window (three reloads),
// and the rebuilt window keeps it when the shown one had it.
TEST(Watch, AReloadLeavesTheFocusWhereItWas) {
    if (!Have("xvfb-run") || !Have("xdotool") || !Have("openbox") || !Have("xmessage"))
        GTEST_SKIP() << "needs xvfb-run, xdotool, openbox, xmessage";
    TempDir dir;
    dir.WriteIcon();
    dir.Write("w.qvs", MainScript("        property title=$wintitle;\n"));
    dir.Write("wpart.qvs", "script w;\nwintitle=\"r0\";\n");
    std::string body =
        "\"$BIN/cmpqvl12\" --watch w.qvs 2>err.txt &\npid=$!\n"
        "w=$(window '^r0$'); echo \"r0=$w\"\nsleep 0.7\n"
        // Another program's window, which the window manager focuses as it maps it.
        "xmessage -title editor -geometry 300x100+600+500 'an editor' &\nxm=$!\n"
        "e=$(window '^editor$'); echo \"editor=$e\"\nsleep 0.7\necho \"active0=$(xdotool getactivewindow)\"\n";
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        body += "printf 'script w;\\nwintitle=\"r" + n + "\";\\n' > wpart.new && mv wpart.new wpart.qvs\n"
                "w=$(window '^r" + n + "$')\nsleep 0.7\necho \"active" + n + "=$(xdotool getactivewindow)\"\n";
    }
    body += "xdotool windowactivate --sync \"$w\"\nsleep 0.5\n"
            "printf 'script w;\\nwintitle=\"r4\";\\n' > wpart.new && mv wpart.new wpart.qvs\n"
            "w=$(window '^r4$'); echo \"r4=$w\"\nsleep 0.7\necho \"active4=$(xdotool getactivewindow)\"\n"
            "kill $xm\n" + CloseAndWait("$w");
    std::string log;
    const auto values = DriveOnXvfb(dir, body, log, /*windowManager=*/true);
    const std::string editor = ValueOf(values, "editor");
    ASSERT_NE(ValueOf(values, "r0"), "") << log;
    ASSERT_NE(editor, "") << log;
    ASSERT_EQ(ValueOf(values, "active0"), editor) << "the window manager did not focus the editor\n" << log;
    for (const char* key : {"active1", "active2", "active3"})
        EXPECT_EQ(ValueOf(values, key), editor) << key << ": the reload took the focus\n" << log;
    ASSERT_NE(ValueOf(values, "r4"), "") << log;
    EXPECT_EQ(ValueOf(values, "active4"), ValueOf(values, "r4")) << "the focused window lost it to its rebuild\n" << log;
    EXPECT_EQ(ValueOf(values, "exit"), "0") << log;
}

// A script broken from the start: the empty window "Form1" carries the banner until the script loads.
TEST(Watch, AScriptBrokenFromTheStartGetsItsWindowOnceFixed) {
    if (!Have("xvfb-run") || !Have("xdotool") || !Have("import")) GTEST_SKIP() << "needs xvfb-run, xdotool, import";
    TempDir dir;
    dir.WriteIcon();
    dir.Write("wpart.qvs", "script w;\nwintitle=\"fixed\";\n");
    dir.Write("w.qvs", MainScript("        property title=broken;\n        property width=abc;\n"));
    dir.Write("good.qvs", MainScript("        property title=$wintitle;\n"));
    std::string log;
    const auto values = DriveOnXvfb(dir,
        "\"$BIN/cmpqvl12\" --watch w.qvs 2>err.txt &\npid=$!\n"
        "w=$(window '^Form1$'); echo \"form1=$w\"\nsleep 0.5\nimport -window ${w:-root} form1.png\n"
        "cp good.qvs w.qvs\nw=$(window '^fixed$'); echo \"fixed=$w\"\nsleep 0.5\necho \"fixed_place=$(place \"$w\")\"\n"
        "\"$BIN/qvlc-xwin\" close \"$w\"\n"
        "for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
        "kill -0 $pid 2>/dev/null && { kill -9 $pid; echo exit=hung; } || { wait $pid; echo \"exit=$?\"; }\n",
        log);
    ASSERT_NE(values.count("form1") ? values.at("form1") : "", "") << log;
    const QImage form1(QString::fromStdString(dir.Path() + "/form1.png"));
    ASSERT_FALSE(form1.isNull()) << log;
    EXPECT_EQ(form1.pixel(3, 3), kBanner);
    EXPECT_NE(values.count("fixed") ? values.at("fixed") : "", "") << log << ReadTextFile(dir.Path() + "/err.txt");
    // The script's first good load puts its window where the script says, not at the empty window's place.
    EXPECT_EQ(ValueOf(values, "fixed_place"), "100 80") << log;
    EXPECT_EQ(values.count("exit") ? values.at("exit") : "", "0") << log;
}

// A load records the script, its include files and a memo's file: the files --watch follows.
TEST(Watch, ALoadRecordsTheFilesItRead) {
    TempDir dir;
    const std::string script = dir.Write("rec.qvs",
        "script rec;\n$VAR {\n    $INCLUDE {\n        (in \"recpart.qvs\");\n    }\n}\n$ITEMS {\n"
        "    create form [Main];\n    create sysmemo [infomemo];\n}\n$OBJECTS {\n    infomemo {\n"
        "        file " + dir.Path() + "/notes.txt;\n    }\n}\n");
    const std::string part = dir.Write("recpart.qvs", "script rec;\nx=1;\n");
    const std::string notes = dir.Write("notes.txt", "a note\n");
    StartTest();
    qvlc::core::Session& session = TestSession();
    qvlc::app::CreateHostForm(session, SourceDir() + "/res/icon.ico");
    qvlc::app::RunScript(session, script);
    EXPECT_EQ(session.filesRead, (std::set<std::string>{script, part, notes}));
    StartTest();
}

// The real program's start-up failure: the "Application Error" box is shown as before, and
// standard error has its line (and the argument the program ignored).
TEST(Watch, TheStartupFailureAlsoReachesStandardError) {
    if (!Have("xvfb-run") || !Have("xdotool")) GTEST_SKIP() << "needs xvfb-run, xdotool";
    TempDir dir;
    dir.WriteIcon();
    dir.Write("bad.qvs", "script bad;\n$ITEMS {\n    create form [Main];\n}\n$OBJECTS {\n    Main {\n"
                         "        property width=abc;\n    }\n}\n");
    std::string log;
    const auto values = DriveOnXvfb(dir,
        "\"$BIN/cmpqvl12\" -run bad.qvs extra 2>err.txt &\npid=$!\n"
        "echo \"box=$(window '^Application Error$')\"\nsleep 0.3\nxdotool key Return\n"
        "for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
        "kill -0 $pid 2>/dev/null && { kill -9 $pid; echo exit=hung; } || { wait $pid; echo \"exit=$?\"; }\n",
        log);
    EXPECT_NE(values.at("box"), "") << log;
    EXPECT_EQ(values.at("exit"), "1") << log;
    EXPECT_EQ(ReadTextFile(dir.Path() + "/err.txt"),
              "cmpqvl12: ignored argument \"extra\" (a script is named after -run)\n"
              "bad.qvs:7: error: 'abc' is not a valid integer value (EConvertError)\n");
}

}  // namespace

namespace {

constexpr QRgb kFindingsStrip = qRgb(255, 236, 170);

// The end of a driver: closes the window and echoes the program's exit code ("hung" when it does not end).
constexpr const char* kCloseAndWait =
    "\"$BIN/qvlc-xwin\" close \"$w\"\n"
    "for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
    "kill -0 $pid 2>/dev/null && { kill -9 $pid; echo exit=hung; } || { wait $pid; echo \"exit=$?\"; }\n";

std::string FindingsScript(const std::string& title, const std::string& extra) {
    return "script f;\n$ITEMS {\n    create form [Main];\n}\n$OBJECTS {\n    Main {\n        property title=" + title +
           ";\n" + extra + "        property left=100;\n        property top=80;\n        property color.i=16777215;\n"
           "    }\n}\n";
}

const char* const kTypoWarning =
    "f.qvs:8: warning: form \"Main\" has no property \"titel\"; the line is skipped; did you mean \"title\"?\n";

}  // namespace

// The program writes a finding as a warning on standard error, and the window opens as before.
TEST(Findings, TheProgramWarnsAndOpensItsWindow) {
    if (!Have("xvfb-run") || !Have("xdotool")) GTEST_SKIP() << "needs xvfb-run, xdotool";
    TempDir dir;
    dir.WriteIcon();
    dir.Write("f.qvs", FindingsScript("typo", "        property titel=x;\n"));
    std::string log;
    const auto values = DriveOnXvfb(dir,
        "\"$BIN/cmpqvl12\" -run f.qvs 2>err.txt &\npid=$!\n"
        "w=$(window '^typo$'); echo \"shown=$w\"\nsleep 0.3\n" + std::string(kCloseAndWait) +
        "\"$BIN/cmpqvl12\" --quiet -run f.qvs 2>quiet.txt &\npid=$!\n"
        "w=$(window '^typo$'); echo \"quiet=$w\"\nsleep 0.3\n\"$BIN/qvlc-xwin\" close \"$w\"\nwait $pid\n",
        log);
    EXPECT_NE(ValueOf(values, "shown"), "") << log;
    EXPECT_EQ(ValueOf(values, "exit"), "0") << log;
    EXPECT_EQ(ReadTextFile(dir.Path() + "/err.txt"), kTypoWarning);
    EXPECT_NE(ValueOf(values, "quiet"), "") << log;
    EXPECT_EQ(ReadTextFile(dir.Path() + "/quiet.txt"), "");
}

// --watch: an edit that adds a finding writes it once and shows the strip with its count across
// the top of the window; a click lists the findings (the strip grows); the fix clears the strip.
TEST(Findings, WatchShowsNewFindingsInAStripThatAFixClears) {
    if (!Have("xvfb-run") || !Have("xdotool") || !Have("import") || !Have("xwininfo"))
        GTEST_SKIP() << "needs xvfb-run, xdotool, import, xwininfo";
    TempDir dir;
    dir.WriteIcon();
    dir.Write("f.qvs", FindingsScript("clean", ""));
    dir.Write("typo.qvs", FindingsScript("typo", "        property titel=x;\n"));
    dir.Write("again.qvs", FindingsScript("again", "        property titel=x;\n"));
    dir.Write("fixed.qvs", FindingsScript("fixed", ""));
    std::string log;
    // Each edit is saved as editors save, a new file renamed over the old one: a file copied in
    // place can be read half written, and that load's findings would be told too.
    const auto values = DriveOnXvfb(dir,
        "\"$BIN/cmpqvl12\" --watch f.qvs 2>err.txt &\npid=$!\n"
        "w=$(window '^clean$'); echo \"clean=$w\"\nsleep 0.5\necho \"clean_place=$(place \"$w\")\"\n"
        "import -window root clean.png\n"
        "cp typo.qvs f.new && mv f.new f.qvs\nw=$(window '^typo$'); echo \"typo=$w\"\nsleep 0.7\n"
        "echo \"typo_place=$(place \"$w\")\"\nimport -window root typo.png\n"
        "set -- $(place \"$w\")\nxdotool mousemove $(( $1 + 200 )) $(( $2 + 6 )) click 1\nsleep 0.5\n"
        "import -window root listed.png\n"
        "cp again.qvs f.new && mv f.new f.qvs\nw=$(window '^again$'); echo \"again=$w\"\nsleep 0.5\n"
        "cp fixed.qvs f.new && mv f.new f.qvs\nw=$(window '^fixed$'); echo \"fixed=$w\"\nsleep 0.7\n"
        "echo \"fixed_place=$(place \"$w\")\"\nimport -window root fixed.png\n" + std::string(kCloseAndWait),
        log);
    const auto value = [&](const std::string& key) { return ValueOf(values, key); };
    ASSERT_NE(value("clean"), "") << log;
    ASSERT_NE(value("typo"), "") << "the edit rebuilt nothing\n" << log;
    ASSERT_NE(value("fixed"), "") << log;
    EXPECT_EQ(value("exit"), "0") << log;
    // The colour at a point of the client area (x, y from its top left corner) in a picture.
    const auto pixel = [&](const char* shot, const std::string& place, int x, int y) {
        const QImage image(QString::fromStdString(dir.Path() + "/" + shot));
        EXPECT_FALSE(image.isNull()) << shot;
        std::istringstream at(place);
        int left = 0, top = 0;
        at >> left >> top;
        return image.pixel(left + x, top + y);
    };
    EXPECT_EQ(pixel("clean.png", value("clean_place"), 300, 3), qRgb(255, 255, 255));
    // The strip spans the top of the client area; folded, it holds one line of text.
    EXPECT_EQ(pixel("typo.png", value("typo_place"), 3, 3), kFindingsStrip);
    EXPECT_EQ(pixel("typo.png", value("typo_place"), 470, 3), kFindingsStrip);
    EXPECT_EQ(pixel("typo.png", value("typo_place"), 470, 32), qRgb(255, 255, 255));
    // Listed, it grows by a line for the finding.
    EXPECT_EQ(pixel("listed.png", value("typo_place"), 470, 32), kFindingsStrip);
    EXPECT_EQ(pixel("fixed.png", value("fixed_place"), 3, 3), qRgb(255, 255, 255));
    EXPECT_EQ(pixel("fixed.png", value("fixed_place"), 470, 3), qRgb(255, 255, 255));
    // Standard error has the finding once: the next load with the same finding writes nothing new.
    EXPECT_EQ(ReadTextFile(dir.Path() + "/err.txt"), kTypoWarning);
}
