// Message boxes and the start-up failure also reach standard error, one line each, naming the
// script line where one is known.
#include <gtest/gtest.h>

#include "app/Driver.h"
#include "platform/Backend.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "tests/TestSupport.h"

using namespace testing_support;

namespace {

TEST(Terminal, OneLinePerBox) {
    struct Case {
        const char* where;
        const char* text;
        const char* line;
    };
    const Case cases[] = {
        {"a.qvs:3", "Welcome", "a.qvs:3: Welcome"},
        {"a.qvs", "Namespace is no same name as filename without extension!",
         "a.qvs: Namespace is no same name as filename without extension!"},
        {"", "File x.qvs was no found!", "qvlc_tests: File x.qvs was no found!"},
        // Line breaks of every kind, and runs of them, become one " / "; a final one goes.
        {"a.qvs:1", "first\rsecond\r\n\r\nthird\nfourth\r", "a.qvs:1: first / second / third / fourth"},
    };
    for (const auto& c : cases) EXPECT_EQ(qvlc::platform::TerminalLine(c.where, c.text), c.line);
}

TEST(Terminal, TheStartupFailureLineNamesTheBestPlaceKnown) {
    qvlc::core::Session session;
    qvlc::platform::EConvertError e("'abc' is not a valid integer value");
    EXPECT_EQ(qvlc::app::StartupFailureLine(session, e, ""),
              "qvlc_tests: error: 'abc' is not a valid integer value (EConvertError)");
    EXPECT_EQ(qvlc::app::StartupFailureLine(session, e, "x.qvs"),
              "x.qvs: error: 'abc' is not a valid integer value (EConvertError)");
    // A name written with "\" is shown with the system's separator.
    EXPECT_EQ(qvlc::app::StartupFailureLine(session, e, "sub\\x.qvs"),
              "sub/x.qvs: error: 'abc' is not a valid integer value (EConvertError)");
    session.scriptPath = "/s/x.qvs";
    EXPECT_EQ(qvlc::app::StartupFailureLine(session, e, "x.qvs"),
              "/s/x.qvs: error: 'abc' is not a valid integer value (EConvertError)");
    e.SetSource("part.qvs", 6);
    EXPECT_EQ(qvlc::app::StartupFailureLine(session, e, "x.qvs"),
              "part.qvs:6: error: 'abc' is not a valid integer value (EConvertError)");
}

// A box the script shows goes to standard error with the line that showed it; the box itself is
// the backend's (none here, so nothing waits for a click).
TEST(Terminal, AScriptsMessageBoxNamesItsLine) {
    TempDir dir;
    const std::string path = dir.Write("msg.qvs", "script msg;\n$VAR {\n    __SYSMSG__=\"welcome\";\n}\n"
                                                  "$ITEMS {\n    create form [Main];\n}\n$OBJECTS {\n"
                                                  "    Main {\n        event onclick=x;\n    }\n}\n");
    FreshProgram();
    std::string err;
    {
        const qvlc::platform::MessageRecording boxes(nullptr);
        qvlc::platform::Backend* backend = qvlc::platform::CurrentBackend();
        qvlc::platform::SetBackend(nullptr);
        testing::internal::CaptureStderr();
        qvlc::core::Session& session = TestSession();
        qvlc::app::CreateHostForm(session, SourceDir() + "/res/icon.ico");
        qvlc::app::RunScript(session, path);
        err = testing::internal::GetCapturedStderr();
        qvlc::platform::SetBackend(backend);
    }
    EXPECT_EQ(err, path + ":3: welcome\n" + path + ":10: This future is under development\n");
    StartTest();
}

}  // namespace
