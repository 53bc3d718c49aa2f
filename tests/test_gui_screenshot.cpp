// The real cmpqvl12 on an X server (Xvfb, no window manager): samples/colors.qvs is
// photographed and its red window, yellow label with red letters and icon panel are
// found at their places by colour; a click on the icon opens the host menu at the
// computed point, and "Stop script" ends the program with exit code 0.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <fstream>

#include "tests/InspectSupport.h"
#include "tests/TestSupport.h"

using namespace testing_support;

namespace {

// The window's place and size as samples/colors.qvs sets them; without a window
// manager there is no frame, so the client area starts at the window's position.
constexpr int kLeft = 100, kTop = 80;
constexpr int kClientWidth = 480, kClientHeight = 249;
constexpr int kLabelLeft = 20, kLabelTop = 20;

bool Have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ShotScript(const std::string& dir) {
    const int iconX = kLeft + kClientWidth - 20, iconY = kTop + kClientHeight - 20;
    return "set -u\n"
           "cd " + ShellQuote(SourceDir()) + "\n" +
           ShellQuote(BinDir() + "/cmpqvl12") + " -run colors.qvs &\n"
           "pid=$!\n"
           "timeout 20 xdotool search --sync --onlyvisible --name colors >/dev/null || { kill $pid; exit 3; }\n"
           "sleep 0.7\n"
           "import -window root " + dir + "/window.png\n"
           "xdotool mousemove " + std::to_string(iconX) + " " + std::to_string(iconY) + " click 1\n"
           "sleep 0.5\n"
           "import -window root " + dir + "/menu.png\n"
           "xdotool key Down Down Return\n"   // "Update form", "Stop script", choose it
           "wait $pid\n"
           "echo $? > " + dir + "/exit_code\n";
}

bool IsRed(QColor c) { return c.red() > 220 && c.green() < 40 && c.blue() < 40; }
bool IsYellow(QColor c) { return c.red() > 220 && c.green() > 220 && c.blue() < 40; }

TEST(ScreenshotColors, WindowLabelAndIconPanelByColour) {
    if (!Have("xvfb-run") || !Have("xdotool") || !Have("import")) GTEST_SKIP() << "needs xvfb-run, xdotool, import";
    TempDir dir;
    dir.Write("shot.sh", ShotScript(dir.Path()));
    const auto r = RunCommand("env -u QT_QPA_PLATFORM xvfb-run -a -s '-screen 0 1024x768x24' bash " +
                                  ShellQuote(dir.Path() + "/shot.sh"),
                              dir.Path());
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;

    const QImage window(QString::fromStdString(dir.Path() + "/window.png"));
    ASSERT_FALSE(window.isNull());
    const auto at = [&](int x, int y) { return window.pixelColor(kLeft + x, kTop + y); };

    // The red window: its corners and the space between label and panel.
    EXPECT_TRUE(IsRed(at(2, 2)));
    EXPECT_TRUE(IsRed(at(kClientWidth - 60, kClientHeight - 3)));
    EXPECT_TRUE(IsRed(at(200, 150)));
    EXPECT_FALSE(IsRed(window.pixelColor(kLeft - 3, kTop - 3)));  // outside the window

    // The yellow label starts at its place and holds red letters.
    EXPECT_TRUE(IsYellow(at(kLabelLeft, kLabelTop)));
    EXPECT_FALSE(IsYellow(at(kLabelLeft - 1, kLabelTop)));
    EXPECT_FALSE(IsYellow(at(kLabelLeft, kLabelTop - 1)));
    int width = 0, letters = 0;
    while (IsYellow(at(kLabelLeft + width, kLabelTop))) ++width;
    EXPECT_GT(width, 40);
    for (int x = kLabelLeft; x < kLabelLeft + width; ++x)
        for (int y = kLabelTop; y < kLabelTop + 20; ++y) letters += IsRed(at(x, y)) ? 1 : 0;
    EXPECT_GT(letters, 20);

    // The icon panel: red margin (the window's colour), the icon's own colours inside.
    const int panelX = kClientWidth - 40, panelY = kClientHeight - 40;
    EXPECT_TRUE(IsRed(at(panelX + 1, panelY + 1)));
    int iconPixels = 0;
    for (int x = panelX + 4; x < panelX + 36; ++x)
        for (int y = panelY + 4; y < panelY + 36; ++y) iconPixels += IsRed(at(x, y)) ? 0 : 1;
    EXPECT_GT(iconPixels, 32 * 32 / 2);

    // The menu opened at (window Left + panel Left, window Top + panel Top): white from there on.
    const QImage menu(QString::fromStdString(dir.Path() + "/menu.png"));
    ASSERT_FALSE(menu.isNull());
    const QColor inside = menu.pixelColor(kLeft + panelX + 10, kTop + panelY + 5);
    EXPECT_GT(inside.lightness(), 200);
    EXPECT_TRUE(IsRed(menu.pixelColor(kLeft + panelX - 3, kTop + panelY - 3)));

    std::ifstream code(dir.Path() + "/exit_code");
    int exitCode = -1;
    code >> exitCode;
    EXPECT_EQ(exitCode, 0);
}

}  // namespace
