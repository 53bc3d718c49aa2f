// qvlc-inspect --screenshot: the client area as cmpqvl12 draws it, made without a window system.
// The reference picture tests/gui/labels.png is the real program's window on Xvfb
// (test_screen.cpp checks the real window against it too).
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "tests/Pictures.h"
#include "tests/InspectSupport.h"
#include "tests/TestSupport.h"

using namespace testing_support;

namespace {

CommandResult Inspect(const std::string& args, const std::string& dir) {
    return RunCommand("QT_QPA_PLATFORM=offscreen " + ShellQuote(BinDir() + "/qvlc-inspect") + " " + args, dir);
}

TEST(InspectScreenshot, LooksAsTheRealWindow) {
    TempDir dir;
    const std::string shot = dir.Path() + "/labels.png";
    const CommandResult r =
        Inspect("--screenshot " + ShellQuote(shot) + " " + ShellQuote(SourceDir() + "/tests/gui/labels.qvs"), SourceDir());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 1), "{");  // the report as ever
    const QImage image(QString::fromStdString(shot));
    const QImage reference(QString::fromStdString(SourceDir() + "/tests/gui/labels.png"));
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), reference.size());
    const int differing = PixelsUnlike(image, reference);
    EXPECT_LE(differing, 60) << "pixels unlike the real window: " << differing;
}

TEST(InspectScreenshot, NoWindowNoPicture) {
    TempDir dir;
    dir.WriteIcon();
    dir.Write("bad.qvs", "script bad;\n$ITEMS {\n    create form [Main];\n}\n$OBJECTS {\n    Main {\n"
                         "        property width=abc;\n    }\n}\n");
    dir.Write("good.qvs", "script good;\n$ITEMS {\n    create form [Main];\n}\n");
    const CommandResult failed = Inspect("--screenshot bad.png bad.qvs", dir.Path());
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(ReadTextFile(dir.Path() + "/bad.png"), "");
    EXPECT_NE(failed.err.find("qvlc-inspect: no screenshot: the script failed at start-up"), std::string::npos)
        << failed.err;
    const CommandResult unwritable = Inspect("--screenshot nofolder/good.png good.qvs", dir.Path());
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_NE(unwritable.err.find("the screenshot cannot be written to \"nofolder/good.png\""), std::string::npos)
        << unwritable.err;
}

struct SeeThroughCase {
    const char* name;
    std::string formLines;
    int faceAlpha, labelAlpha;  // of the window's red face and of the yellow label
};

// A colour-keyed or blended window's picture has an alpha channel as the real window shows it:
// the key colour's pixels are transparent, and the blend value is every other pixel's opacity.
TEST(InspectScreenshot, SeeThroughPixelsAreTransparent) {
    const std::vector<SeeThroughCase> cases{
        {"keyed", "property transparent=yes;\nproperty transparentcolor=255;\n", 0, 255},
        {"blended", "property alpha=128;\n", 128, 128},
        {"both", "property transparent=yes;\nproperty transparentcolor=255;\nproperty alpha=64;\n", 0, 64},
        {"neither", "", 255, 255},
    };
    for (const SeeThroughCase& c : cases) {
        TempDir dir;
        dir.WriteIcon();
        dir.Write("see.qvs", "script see;\n$ITEMS {\n    create form [Main];\n    create label [L];\n}\n$OBJECTS {\n"
                             "    Main {\n        property color.i=255;\n" + c.formLines + "    }\n"
                             "    L {\n        property title=label;\n        property left=20;\n        property top=20;\n"
                             "        property color.i=65535;\n    }\n}\n");
        const CommandResult r = Inspect("--screenshot see.png see.qvs", dir.Path());
        ASSERT_EQ(r.exitCode, 0) << c.name << r.err;
        const QImage image(QString::fromStdString(dir.Path() + "/see.png"));
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_EQ(image.hasAlphaChannel(), c.faceAlpha != 255) << c.name;
        EXPECT_EQ(image.pixelColor(200, 150).alpha(), c.faceAlpha) << c.name;
        EXPECT_EQ(image.pixelColor(21, 21).alpha(), c.labelAlpha) << c.name;
        EXPECT_EQ(image.pixelColor(21, 21).rgb() & 0xFFFFFFu, 0xFFFF00u) << c.name;
    }
}

}  // namespace
