// Start-up: command line, icon, start-up failures, and the inspect report's shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/Driver.h"
#include "tests/InspectSupport.h"
#include "tests/TestSupport.h"

using namespace testing_support;

namespace {

// The cases expect the script only from an exact, lower-case "-run" given first: no arguments,
// "-RUN" or a bare name all fall back to samples\dev.qvs, "-run" with nothing after it gives an
// empty name, and of two names after it only the first counts.
TEST(CommandLine, ChoosesTheScript) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "samples\\dev.qvs"},
        {{"-run", "demo.qvs"}, "demo.qvs"},
        {{"-run"}, ""},
        {{"-RUN", "demo.qvs"}, "samples\\dev.qvs"},
        {{"demo.qvs"}, "samples\\dev.qvs"},
        {{"-run", "a.qvs", "b.qvs"}, "a.qvs"},
    };
    for (const auto& [args, want] : cases) EXPECT_EQ(qvlc::app::ScriptNameFromArguments(args), want);
}

TEST(Startup, MissingIconIsAStartupFailure) {
    // A copy of the tool without an icon beside it (the build puts one beside the original).
    TempDir dir;
    // The copy sits in bin of a fresh folder, so the icon it looks for, res/icon.ico in that
    // folder, does not exist, while the built tool keeps its own icon.
    const std::string tool = dir.Path() + "/bin/qvlc-inspect";
    std::filesystem::create_directories(dir.Path() + "/bin");
    std::filesystem::copy_file(BinDir() + "/qvlc-inspect", tool);
    // The copy is started by hand rather than through RunInspect, so its output is parsed into an
    // InspectResult here.
    const CommandResult run = RunCommand("QT_QPA_PLATFORM=offscreen " + ShellQuote(tool), dir.Path());
    InspectResult r;
    r.exitCode = run.exitCode;
    r.report = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    EXPECT_EQ(r.exitCode, 1);
    const auto error = r.report["error"].toObject();
    EXPECT_EQ(Str(error["type"]), "EFOpenError");
    const std::string expectedPath = dir.Path() + "/res/icon.ico";
    // The message carries the full path the tool tried, built from the temporary folder.
    EXPECT_EQ(Str(error["message"]), "Cannot open file \"" + expectedPath + "\". No such file or directory");
    // Neither the form nor the script was touched.
    EXPECT_TRUE(r.report["window"].isNull());
    EXPECT_TRUE(r.report["messages"].toArray().isEmpty());
    EXPECT_EQ(Str(r.report["script"].toObject()["path"]), "");
}

TEST(Startup, IconWithoutIconHeaderIsAStartupFailure) {
    TempDir dir;
    // The file exists and opens, but its bytes are not an icon, so the failure is the graphic's
    // type rather than the opening's.
    dir.Write("res/icon.ico", "\x89PNG\r\n\x1a\n not an icon");
    const auto r = RunInspect({}, dir.Path());
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(Str(r.report["error"].toObject()["type"]), "EInvalidGraphic");
    EXPECT_EQ(Str(r.report["error"].toObject()["message"]), "Icon image is not valid");
    EXPECT_TRUE(r.report["window"].isNull());
}

TEST(Startup, MissingScriptIsReportedThenFails) {
    TempDir dir;
    dir.WriteIcon();
    const auto r = RunInspect({"-run", "nosuch.qvs"}, dir.Path());
    EXPECT_EQ(r.exitCode, 1);
    // The message names the script as it was given on the command line, not as a full path.
    EXPECT_EQ(ToStrings(r.report["messages"].toArray()), (std::vector<std::string>{"File nosuch.qvs was no found!"}));
    EXPECT_EQ(Str(r.report["error"].toObject()["type"]), "EInOutError");
}

TEST(Startup, RunWithoutNameShowsTheTwoBlanks) {
    TempDir dir;
    dir.WriteIcon();
    const auto r = RunInspect({"-run"}, dir.Path());
    EXPECT_EQ(r.exitCode, 1);
    // With "-run" and no name the name is empty, so two spaces meet where the name would stand.
    EXPECT_EQ(ToStrings(r.report["messages"].toArray()), (std::vector<std::string>{"File  was no found!"}));
}

TEST(Startup, ReportHasEveryKeyInOrder) {
    TempDir dir;
    dir.Write("keys.qvs", "script keys;\n$ITEMS {\n    create form [Main];\n}\n");
    const auto r = RunInspect({"-run", "keys.qvs"}, dir.Path());
    // Each key is searched with its quotes, so a bare word inside a value is not taken for it.
    const std::vector<std::string> keys = {"\"exit_code\"", "\"error\"", "\"messages\"", "\"application\"",
                                           "\"script\"", "\"linked_code\"", "\"native_code\"", "\"creation_table\"",
                                           "\"variables\"", "\"window\"", "\"unparented\"", "\"host_menu\""};
    size_t at = 0;
    for (const auto& key : keys) {
        // Searching from the previous match means a key is found only after the one before it, so
        // passing the loop proves the order.
        const size_t found = r.raw.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " missing or out of order";
        at = found;
    }
    EXPECT_EQ(Str(r.report["application"].toObject()["title"]), "QVLC");
}

// The file is other.qvs but the script says "script demo", so the rule is broken.
TEST(Startup, DesignTimeWindowOfAScriptThatBreaksTheNamespaceRule) {
    TempDir dir;
    dir.WriteIcon();
    dir.Write("other.qvs", "script demo;\n$ITEMS {\ncreate form [Main];\n}\n");
    const auto r = RunInspect({"-run", dir.Path() + "/other.qvs"}, dir.Path());
    // The run still ends with code 0; the script is not linked, and the report shows the default
    // design-time window Form1 with its own size and colour.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(ToStrings(r.report["messages"].toArray()),
              (std::vector<std::string>{"Namespace is no same name as filename without extension!"}));
    const auto window = r.report["window"].toObject();
    EXPECT_EQ(Str(window["name"]), "Form1");
    EXPECT_EQ(Str(window["caption"]), "Form1");
    EXPECT_EQ(window["client_width"].toInt(), 480);
    EXPECT_EQ(window["client_height"].toInt(), 249);
    EXPECT_EQ(window["color"].toInt(), -16777201);
    EXPECT_TRUE(r.report["linked_code"].toArray().isEmpty());
}

}  // namespace

namespace {

// The first script of the README runs as the README says it does.
TEST(Readme, FirstScriptRuns) {
    std::ifstream in(SourceDir() + "/README.md");
    std::string line, script;
    bool inside = false, done = false;
    // Only bare ``` lines toggle: the first sets inside, the second sets done, which ends the
    // loop, so only the first fenced block is read; a fence written with a language name after it
    // is read as content.
    while (!done && std::getline(in, line)) {
        if (line == "```") {
            done = inside;
            inside = !inside;
            continue;
        }
        if (inside) script += line + "\n";
    }
    // Empty means the README has no bare fence or was not found.
    ASSERT_FALSE(script.empty());
    // From a folder that holds nothing but the script: no icon, no samples.
    TempDir dir;
    const std::string path = dir.Write("hello.qvs", script);
    const auto r = RunInspect({"-run", "hello.qvs"}, dir.Path());
    EXPECT_EQ(r.exitCode, 0);
    const auto window = r.report["window"].toObject();
    EXPECT_EQ(Str(window["caption"]), "My first window");
    const auto controls = window["controls"].toArray();
    // The label is looked up by name, since the test does not fix its place among the window's
    // controls.
    const auto label = std::find_if(controls.begin(), controls.end(),
                                    [](const QJsonValue& c) { return Str(c.toObject()["name"]) == "Greeting"; });
    ASSERT_NE(label, controls.end());
    EXPECT_EQ(Str(label->toObject()["caption"]), "Hello, world");
    EXPECT_EQ(label->toObject()["font"].toObject()["color"].toInt(), 255);
}

}  // namespace
