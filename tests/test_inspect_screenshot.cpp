// qvlc-inspect --screenshot: the client area as cmpqvl12 draws it, made without a window system.
// The reference picture tests/gui/labels.png is the real program's window on Xvfb
// (test_screen.cpp checks the real window against it too).
#include <gtest/gtest.h>

#include <QImage>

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

}  // namespace
