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
        "window() { timeout 20 xdotool search --sync --onlyvisible --name \"$1\" 2>/dev/null | head -1; }\n"
        "place() { [ -n \"$1\" ] || return 0; xwininfo -id \"$1\" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} "
        "END{print x, y}'; }\n"
        "ms() { echo $(( $(date +%s%N) / 1000000 )); }\n";
    dir.Write("driver.sh", prelude + body);
    const auto r = RunCommand("env -u QT_QPA_PLATFORM xvfb-run -a -s '-screen 0 1024x768x24 -br' bash driver.sh",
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
        "cp good.qvs w.qvs\nw=$(window '^fixed$'); echo \"fixed=$w\"\n"
        "\"$BIN/qvlc-xwin\" close \"$w\"\n"
        "for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
        "kill -0 $pid 2>/dev/null && { kill -9 $pid; echo exit=hung; } || { wait $pid; echo \"exit=$?\"; }\n",
        log);
    ASSERT_NE(values.count("form1") ? values.at("form1") : "", "") << log;
    const QImage form1(QString::fromStdString(dir.Path() + "/form1.png"));
    ASSERT_FALSE(form1.isNull()) << log;
    EXPECT_EQ(form1.pixel(3, 3), kBanner);
    EXPECT_NE(values.count("fixed") ? values.at("fixed") : "", "") << log << ReadTextFile(dir.Path() + "/err.txt");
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
    session.objects.hostForm = qvlc::app::CreateHostForm(SourceDir() + "/res/icon.ico");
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

std::string ValueOf(const std::map<std::string, std::string>& values, const std::string& key) {
    const auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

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
    const auto values = DriveOnXvfb(dir,
        "\"$BIN/cmpqvl12\" --watch f.qvs 2>err.txt &\npid=$!\n"
        "w=$(window '^clean$'); echo \"clean=$w\"\nsleep 0.5\necho \"clean_place=$(place \"$w\")\"\n"
        "import -window root clean.png\n"
        "cp typo.qvs f.qvs\nw=$(window '^typo$'); echo \"typo=$w\"\nsleep 0.7\n"
        "echo \"typo_place=$(place \"$w\")\"\nimport -window root typo.png\n"
        "set -- $(place \"$w\")\nxdotool mousemove $(( $1 + 200 )) $(( $2 + 6 )) click 1\nsleep 0.5\n"
        "import -window root listed.png\n"
        "cp again.qvs f.qvs\nw=$(window '^again$'); echo \"again=$w\"\nsleep 0.5\n"
        "cp fixed.qvs f.qvs\nw=$(window '^fixed$'); echo \"fixed=$w\"\nsleep 0.7\n"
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
