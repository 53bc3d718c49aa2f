// One process, several scripts: each load gets a fresh session, so nothing of one script
// survives into the next. Three loads in one process must report what three processes do.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <string>
#include <vector>

#include "app/Driver.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/qt/QtBackend.h"
#include "tests/InspectSupport.h"
#include "tests/TestSupport.h"
#include "tools/InspectReport.h"

using namespace testing_support;

namespace {

// The first script draws random numbers (the generator starts afresh per session), makes
// labels before and after its form and shows its own linked code in the memo.
const char* const kFirstScript = R"(#PROJECT REF="first" VERSION="1.0"
script first;
$VAR {
    greeting="Hello" as String;
    dice=$math.const.random(6);
    more=$math.const.random;
}
$ITEMS {
    create label [Early];
    create form [Main];
    create label [Greeting];
    create sysmemo [infomemo];
}
$OBJECTS {
    Main {
        property title=$greeting;
    }
    Greeting {
        property title=$dice;
        property +title=$unknown.thing;
    }
    infomemo {
        load __LINKEDCODE__;
    }
}
$SHOWFORM;
)";

// The second script changes the application's settings and includes a file.
const char* const kSecondScript = R"(#PROJECT REF="second" VERSION="2.5"
script second;
$VAR {
    __APPLICATIONTITLE__='Second';
    __HINTCOLORINT__=255;
    __HINTTIME__=900;
    __FORMCOLOR__=65280;
    who="second" as String;
}
$INCLUDE {
    (in "parts.qvs");
}
$OBJECTS {
    Other {
        property title=$who;
        property color.i=255;
    }
}
$SHOWFORM;
)";

const char* const kSecondParts = R"(script second;
$ITEMS {
    create form [Other];
    new label [Part];
}
)";

TEST(Sessions, ScriptsLoadedOneAfterAnotherReportAsInProcessesOfTheirOwn) {
    TempDir dir;
    dir.WriteIcon();
    const std::string first = dir.Write("first.qvs", kFirstScript);
    const std::string second = dir.Write("second.qvs", kSecondScript);
    dir.Write("parts.qvs", kSecondParts);
    std::vector<std::string> reports, lints, processReports, processLints;
    for (const std::string& script : {first, second, first}) {
        FreshProgram();
        {
            qvlc::core::Session session = qvlc::app::NewSession();
            session.lint.enabled = true;  // the report lists the findings, as qvlc-inspect's does
            reports.push_back(qvlc::tools::BuildReport(session, qvlc::tools::InspectRun(session, script)));
        }
        FreshProgram();
        {
            qvlc::core::Session session = qvlc::app::NewSession();
            lints.push_back(qvlc::tools::BuildLintReport(qvlc::tools::LintRun(session, script)));
        }
        processReports.push_back(RunInspect({"-run", script}, dir.Path()).raw);
        processLints.push_back(RunCommand("QT_QPA_PLATFORM=offscreen " + ShellQuote(BinDir() + "/qvlc-inspect") +
                                              " --lint -run " + ShellQuote(script),
                                          dir.Path())
                                   .out);
    }
    FreshProgram();
    ASSERT_EQ(reports.size(), 3u);
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i], processReports[i]) << "load " << i + 1;
        EXPECT_EQ(lints[i], processLints[i]) << "load " << i + 1;
    }
    // The first script's second load is its first load again, and the two scripts differ.
    EXPECT_EQ(reports[2], reports[0]);
    EXPECT_NE(reports[1], reports[0]);
    EXPECT_NE(lints[0], "");
}

// Two scripts that set the application's settings and colour their windows, run one after the
// other in sessions that both live on: nothing is reset between them.
const char* const kRedScript = R"(script red;
$VAR {
    __APPLICATIONTITLE__='Red title';
    __FORMCOLOR__=255;
    __HINTTIME__=700;
}
$ITEMS {
    create form [Main];
    create label [Redlabel];
}
$OBJECTS {
    Main {
        property title='Red window';
    }
    Redlabel {
        property title='red';
    }
}
$SHOWFORM;
)";

const char* const kGreenScript = R"(script green;
$VAR {
    __APPLICATIONTITLE__='Green title';
    __FORMCOLOR__=65280;
    __HINTCOLORINT__=16711680;
}
$ITEMS {
    create form [Other];
    create label [Greenone];
    create label [Greentwo];
}
$OBJECTS {
    Other {
        property title='Green window';
    }
}
$SHOWFORM;
)";

// The names of the window's controls, in order.
std::vector<std::string> ControlNames(const qvlc::platform::TForm& form) {
    std::vector<std::string> names;
    for (const qvlc::platform::TControl* c : form.Controls()) names.push_back(c->ClassName() + " " + c->Name());
    return names;
}

QColor ShownColor(const qvlc::platform::TForm& form) {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QWidget* window = qvlc::platform::qt::WidgetFor(form);
    return window ? window->grab().toImage().pixelColor(300, 100) : QColor();
}

TEST(Sessions, EachRunActsOnItsOwnWindowAndSettings) {
    TempDir dir;
    dir.WriteIcon();
    const std::string red = dir.Write("red.qvs", kRedScript);
    const std::string green = dir.Write("green.qvs", kGreenScript);
    qvlc::core::Session first = qvlc::app::NewSession();
    const qvlc::tools::RunOutcome firstRun = qvlc::tools::InspectRun(first, red);
    const std::string firstReport = qvlc::tools::BuildReport(first, firstRun);
    qvlc::core::Session second = qvlc::app::NewSession();
    const qvlc::tools::RunOutcome secondRun = qvlc::tools::InspectRun(second, green);
    ASSERT_FALSE(firstRun.error);
    ASSERT_FALSE(secondRun.error);
    ASSERT_TRUE(first.hostForm && second.hostForm);

    EXPECT_EQ(first.hostForm->Color(), 255);
    EXPECT_EQ(first.hostForm->Caption(), "red window");
    EXPECT_EQ(first.settings.title, "Red title");
    EXPECT_EQ(first.settings.hintHidePause, 700);
    EXPECT_EQ(first.settings.hintColor, qvlc::platform::clInfoBk);
    EXPECT_EQ(ControlNames(*first.hostForm), (std::vector<std::string>{"TPanel ", "TLabel Redlabel"}));
    EXPECT_EQ(second.hostForm->Color(), 65280);
    EXPECT_EQ(second.hostForm->Caption(), "green window");
    EXPECT_EQ(second.settings.title, "Green title");
    EXPECT_EQ(second.settings.hintHidePause, 2500);
    EXPECT_EQ(second.settings.hintColor, 16711680);
    EXPECT_EQ(ControlNames(*second.hostForm),
              (std::vector<std::string>{"TPanel ", "TLabel Greenone", "TLabel Greentwo"}));
    // The second run left the first one's window and settings as they were.
    EXPECT_EQ(qvlc::tools::BuildReport(first, firstRun), firstReport);

    // On screen: each window in its own colour, the application showing the settings of the
    // window it was given last.
    qvlc::app::HandOverWindow(first);
    first.hostForm->Show();
    EXPECT_EQ(qvlc::platform::Application().Title(), "Red title");
    EXPECT_EQ(qvlc::platform::Application().HintHidePause(), 700);
    EXPECT_EQ(ShownColor(*first.hostForm), QColor(255, 0, 0));
    qvlc::app::HandOverWindow(second);
    second.hostForm->Show();
    EXPECT_EQ(qvlc::platform::Application().Title(), "Green title");
    EXPECT_EQ(qvlc::platform::Application().MainForm(), second.hostForm.get());
    EXPECT_EQ(ShownColor(*second.hostForm), QColor(0, 255, 0));
    EXPECT_EQ(ShownColor(*first.hostForm), QColor(255, 0, 0));
    EXPECT_EQ(qvlc::platform::qt::WidgetFor(*first.hostForm)->windowTitle(), QString("red window"));
    EXPECT_EQ(qvlc::platform::qt::WidgetFor(*second.hostForm)->windowTitle(), QString("green window"));
}

}  // namespace
