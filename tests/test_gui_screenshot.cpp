// The real cmpqvl12 on an X server (Xvfb, no window manager): samples/colors.qvs is
// photographed and its red window, yellow label with red letters and icon panel are
// found at their places by colour; a click on the icon opens the host menu at the
// computed point, and "Stop script" ends the program with exit code 0. The default tour
// (samples/dev.qvs) is photographed too: its banner, rows of values and colour swatches
// stand on the window's own colour, with nothing over them.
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

// The first lines of a screenshot script: the program started from the repository root
// (where res/icon.ico lies) with the arguments, its process id in $pid.
std::string StartProgram(const std::string& arguments) {
    return "set -u\ncd " + ShellQuote(SourceDir()) + "\n" + ShellQuote(BinDir() + "/cmpqvl12") + arguments + " &\npid=$!\n";
}

std::string ShotScript(const std::string& dir) {
    const int iconX = kLeft + kClientWidth - 20, iconY = kTop + kClientHeight - 20;
    return StartProgram(" -run colors.qvs") +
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

// Runs a shell script on a fresh Xvfb screen of 1024 x 768, from the folder.
CommandResult RunOnXvfb(const TempDir& dir, const std::string& script) {
    dir.Write("shot.sh", script);
    return RunCommand("env -u QT_QPA_PLATFORM xvfb-run -a -s '-screen 0 1024x768x24 -noreset' bash " +
                          ShellQuote(dir.Path() + "/shot.sh"),
                      dir.Path());
}

bool IsRed(QColor c) { return c.red() > 220 && c.green() < 40 && c.blue() < 40; }
bool IsYellow(QColor c) { return c.red() > 220 && c.green() > 220 && c.blue() < 40; }

TEST(ScreenshotColors, WindowLabelAndIconPanelByColour) {
    if (!Have("xvfb-run") || !Have("xdotool") || !Have("import")) GTEST_SKIP() << "needs xvfb-run, xdotool, import";
    TempDir dir;
    const auto r = RunOnXvfb(dir, ShotScript(dir.Path()));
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

// The tour as the program starts without arguments; the window's client area alone.
std::string TourScript(const std::string& dir) {
    return StartProgram("") +
           "id=$(timeout 20 xdotool search --sync --onlyvisible --name 'QVLC tour' | head -n 1)\n"
           "[ -n \"$id\" ] || { kill $pid; exit 3; }\n"
           "sleep 0.7\n"
           "import -window \"$id\" " + dir + "/tour.png\n"
           "kill $pid\n"
           "wait $pid\n";
}

bool Near(QColor c, int r, int g, int b, int tolerance = 12) {
    return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance && std::abs(c.blue() - b) <= tolerance;
}

// Pixels in a box that differ from the given colour (text drawn there).
int InkIn(const QImage& image, int left, int top, int right, int bottom, QColor ground) {
    int ink = 0;
    for (int x = left; x < right; ++x)
        for (int y = top; y < bottom; ++y)
            ink += Near(image.pixelColor(x, y), ground.red(), ground.green(), ground.blue(), 40) ? 0 : 1;
    return ink;
}

TEST(ScreenshotTour, BannerRowsAndSwatchesOnTheWindowsOwnColour) {
    if (!Have("xvfb-run") || !Have("xdotool") || !Have("import")) GTEST_SKIP() << "needs xvfb-run, xdotool, import";
    TempDir dir;
    const auto r = RunOnXvfb(dir, TourScript(dir.Path()));
    const QImage tour(QString::fromStdString(dir.Path() + "/tour.png"));
    ASSERT_FALSE(tour.isNull()) << r.out << r.err;
    // The client area the script asks for: 656 x 499 less the frame.
    EXPECT_EQ(tour.width(), 640);
    EXPECT_EQ(tour.height(), 460);

    // The navy banner across the top, with white letters of the product name on it.
    const QColor navy(31, 57, 96), window(236, 240, 245);
    EXPECT_TRUE(Near(tour.pixelColor(4, 4), navy.red(), navy.green(), navy.blue()));
    EXPECT_TRUE(Near(tour.pixelColor(630, 50), navy.red(), navy.green(), navy.blue()));
    int white = 0;
    for (int x = 20; x < 320; ++x)
        for (int y = 8; y < 28; ++y) white += Near(tour.pixelColor(x, y), 255, 255, 255, 40) ? 1 : 0;
    EXPECT_GT(white, 50);

    // Below it the window's own colour, where the old tour had a memo over everything, and
    // text in every row of names and values.
    EXPECT_TRUE(Near(tour.pixelColor(600, 80), window.red(), window.green(), window.blue()));
    EXPECT_TRUE(Near(tour.pixelColor(600, 240), window.red(), window.green(), window.blue()));
    EXPECT_TRUE(Near(tour.pixelColor(12, 350), window.red(), window.green(), window.blue()));
    // Rows of values, the path of the script that drew the window (202) and how to run one's own
    // (356, two lines).
    for (int top : {72, 100, 128, 156, 202, 230, 258, 324, 356}) {
        SCOPED_TRACE(top);
        EXPECT_GT(InkIn(tour, 24, top, 140, top + 16, window), 10);
        EXPECT_GT(InkIn(tour, 150, top, 600, top + 16, window), 10);
    }
    EXPECT_GT(InkIn(tour, 150, 372, 600, 388, window), 10);

    // No Windows row on Linux: after the processor count, the processors' row is empty.
    EXPECT_EQ(InkIn(tour, 190, 128, 600, 144, window), 0);

    // The three colour swatches.
    EXPECT_TRUE(Near(tour.pixelColor(152, 294), 200, 40, 40, 20));
    EXPECT_TRUE(Near(tour.pixelColor(202, 294), 30, 130, 60, 20));
    EXPECT_TRUE(Near(tour.pixelColor(267, 294), 30, 80, 200, 20));

    // The icon panel in the bottom-right corner is clear of every label.
    EXPECT_GT(InkIn(tour, 604, 424, 636, 456, window), 32 * 32 / 2);
}

}  // namespace
