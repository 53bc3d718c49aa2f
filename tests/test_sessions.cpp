// One process, several scripts: each load gets a fresh session, so nothing of one script
// survives into the next. Three loads in one process must report what three processes do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Driver.h"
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

}  // namespace
