#pragma once
// The real cmpqvl12 on an X server (Xvfb with a black root window), without and with a window
// manager (openbox): a shell driver starts it and reads back what reached the X server, as window
// attributes (title, position, size, frame) and as the pixels of the root window.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "tests/InspectSupport.h"
#include "tests/TestSupport.h"

namespace testing_support {

inline bool Have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// Shell functions for the drivers:
//   start ARGS...   starts cmpqvl12 in the script folder; its process id is $pid
//   window REGEX    waits for a visible window whose title matches and prints its id
//   report KEY WIN  prints "KEY=x y width height left right top bottom": the client area on the
//                   root window and the frame's extents (0 without a window manager)
//   shot NAME       photographs the root window into NAME.png
//   finish KEY WIN  closes the window as a window manager would; prints "KEY=exit code"
inline std::string Prelude(const std::string& dir, bool windowManager) {
    std::string s = "set -u\ncd " + ShellQuote(dir) + "\nBIN=" + ShellQuote(BinDir()) + "\n";
    if (windowManager)
        s += "openbox >/dev/null 2>&1 &\n"
             "for i in $(seq 200); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; "
             "sleep 0.05; done\nsleep 1\n";
    s += "start() { \"$BIN/cmpqvl12\" \"$@\" >/dev/null 2>&1 & pid=$!; }\n"
         "window() { timeout 30 xdotool search --sync --onlyvisible --name \"$1\" 2>/dev/null | head -1; }\n"
         "report() {\n"
         "  g=$(xwininfo -id \"$2\" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} "
         "/Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')\n"
         "  e=$(xprop -id \"$2\" _NET_FRAME_EXTENTS | grep -o '= .*' | tr -d '=,')\n"
         "  echo \"$1=$g ${e:- 0 0 0 0}\"\n"
         "}\n"
         "shot() { import -window root \"$1.png\"; }\n"
         "finish() {\n"
         "  \"$BIN/qvlc-xwin\" close \"$2\"\n"
         "  for i in $(seq 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
         "  if kill -0 $pid 2>/dev/null; then kill -9 $pid; wait $pid; echo \"$1=still running\"; return; fi\n"
         "  wait $pid; echo \"$1=$?\"\n"
         "}\n";
    return s;
}

struct Frame {
    int x = 0, y = 0, width = 0, height = 0;   // the client area on the root window
    int left = 0, right = 0, top = 0, bottom = 0;  // the frame's extents
};

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Have("xvfb-run") || !Have("xdotool") || !Have("import") || !Have("xwininfo") || !Have("xprop"))
            GTEST_SKIP() << "needs xvfb-run, xdotool, import, xwininfo, xprop";
        dir.WriteIcon();
    }
    // Runs a driver on a fresh X server; its "KEY=value" lines are kept.
    void Drive(const std::string& body, bool windowManager = false) {
        if (windowManager && !Have("openbox")) GTEST_SKIP() << "needs openbox";
        dir.Write("driver.sh", Prelude(dir.Path(), windowManager) + body);
        const auto r = RunCommand("env -u QT_QPA_PLATFORM xvfb-run -a -s '-screen 0 " + std::to_string(kScreenWidth) +
                                      "x" + std::to_string(kScreenHeight) + "x24 -br -noreset' bash driver.sh",
                                  dir.Path());
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);)
            if (const auto eq = line.find('='); eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
        log = r.out + r.err;
    }
    std::string Value(const std::string& key) const {
        const auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    }
    Frame FrameOf(const std::string& key) const {
        Frame f;
        std::istringstream in(Value(key));
        in >> f.x >> f.y >> f.width >> f.height >> f.left >> f.right >> f.top >> f.bottom;
        return f;
    }
    QImage Shot(const std::string& name) const { return QImage(QString::fromStdString(dir.Path() + "/" + name + ".png")); }

    TempDir dir;
    std::map<std::string, std::string> values;
    std::string log;
};

inline bool IsRed(QColor c) { return c.red() > 220 && c.green() < 40 && c.blue() < 40; }
inline bool IsYellow(QColor c) { return c.red() > 220 && c.green() > 220 && c.blue() < 40; }
inline bool IsBlack(QColor c) { return c.red() < 10 && c.green() < 10 && c.blue() < 10; }

// A script with one form block and optional further items and blocks.
inline std::string FormScript(const std::string& name, const std::string& formLines, const std::string& vars = "",
                       const std::string& items = "", const std::string& blocks = "") {
    return "script " + name + ";\n$VAR {\n" + vars + "}\n$ITEMS {\n    create form [Main];\n" + items +
           "}\n$OBJECTS {\n    Main {\n" + formLines + "    }\n" + blocks + "}\n$SHOWFORM;\n";
}

inline int Count(const QImage& image, QRect area, bool (*test)(QColor)) {
    int n = 0;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y) n += test(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

}  // namespace testing_support
