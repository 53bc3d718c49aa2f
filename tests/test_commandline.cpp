// The command lines of cmpqvl12 and qvlc-inspect: what each reads from its arguments, and what
// the real programs print and end with (help, version, usage errors, bare scripts, pins).
#include <gtest/gtest.h>

#include <optional>

#include "app/CommandLine.h"
#include "app/Driver.h"
#include "core/Pins.h"
#include "libs/Libraries.h"
#include "tests/InspectSupport.h"
#include "tests/TestSupport.h"

using namespace testing_support;
using qvlc::app::CommandLine;
using qvlc::app::Program;

namespace {

using Action = CommandLine::Action;

// One command line and what ReadCommandLine should make of it; script and ignored are compared
// only when the expected action is kRun.
struct ReadCase {
    Program program;
    std::vector<std::string> args;
    Action action;
    std::string script;                // for kRun
    std::vector<std::string> ignored;  // for kRun
};

TEST(CommandLineReading, OptionsThenTheScript) {
    const auto viewer = Program::kViewer, inspect = Program::kInspect;
    // With no option first, cmpqvl12 takes a script only from an exact lowercase "-run" in first
    // place, uses samples\dev.qvs otherwise, and lists every unused argument as ignored; a bare
    // "-run" gives an empty name. With an option first, unknown options and a bare "--run" are
    // usage errors. qvlc-inspect reads options from the start: "--" ends them, a second script or
    // an unknown option is an error, and "--help" wins over a later unknown option.
    const ReadCase cases[] = {
        // cmpqvl12's own rules, with every ignored argument named.
        {viewer, {}, Action::kRun, "samples\\dev.qvs", {}},
        {viewer, {"-run", "a.qvs"}, Action::kRun, "a.qvs", {}},
        {viewer, {"-run"}, Action::kRun, "", {}},
        {viewer, {"hello.qvs"}, Action::kRun, "samples\\dev.qvs", {"hello.qvs"}},
        {viewer, {"-RUN", "a.qvs"}, Action::kRun, "samples\\dev.qvs", {"-RUN", "a.qvs"}},
        {viewer, {"-run", "a.qvs", "b.qvs"}, Action::kRun, "a.qvs", {"b.qvs"}},
        {viewer, {"-run=a.qvs"}, Action::kRun, "samples\\dev.qvs", {"-run=a.qvs"}},
        {viewer, {"--bogus"}, Action::kRun, "samples\\dev.qvs", {"--bogus"}},
        {viewer, {"-run", "a.qvs", "--help"}, Action::kRun, "a.qvs", {"--help"}},
        // Options first: then the script may be bare, after --run, or joined by "=".
        {viewer, {"--help"}, Action::kHelp, "", {}},
        {viewer, {"--version"}, Action::kVersion, "", {}},
        {viewer, {"--watch", "a.qvs"}, Action::kRun, "a.qvs", {}},
        {viewer, {"--watch", "-run", "a.qvs"}, Action::kRun, "a.qvs", {}},
        {viewer, {"--watch", "--run=a.qvs"}, Action::kRun, "a.qvs", {}},
        {viewer, {"--watch"}, Action::kRun, "samples\\dev.qvs", {}},
        {viewer, {"--watch", "a.qvs", "b.qvs"}, Action::kRun, "a.qvs", {"b.qvs"}},
        {viewer, {"--watch", "--bogus"}, Action::kUsageError, "", {}},
        {viewer, {"--watch", "--run"}, Action::kUsageError, "", {}},
        {viewer, {"--pin"}, Action::kUsageError, "", {}},
        {viewer, {"--lint"}, Action::kRun, "samples\\dev.qvs", {"--lint"}},  // not an option of the viewer
        // qvlc-inspect.
        {inspect, {}, Action::kRun, "samples\\dev.qvs", {}},
        {inspect, {"a.qvs"}, Action::kRun, "a.qvs", {}},
        {inspect, {"--lint", "a.qvs"}, Action::kRun, "a.qvs", {}},
        {inspect, {"--lint", "--run", "a.qvs"}, Action::kRun, "a.qvs", {}},
        {inspect, {"--lint", "-run=a.qvs"}, Action::kRun, "a.qvs", {}},
        {inspect, {"--run=a.qvs"}, Action::kRun, "a.qvs", {}},
        {inspect, {"-run"}, Action::kRun, "", {}},
        {inspect, {"--", "-odd.qvs"}, Action::kRun, "-odd.qvs", {}},
        {inspect, {"--screenshot", "s.png", "a.qvs"}, Action::kRun, "a.qvs", {}},
        {inspect, {"--run"}, Action::kUsageError, "", {}},
        {inspect, {"--lint", "--bogus", "a.qvs"}, Action::kUsageError, "", {}},
        {inspect, {"-RUN", "a.qvs"}, Action::kUsageError, "", {}},
        {inspect, {"a.qvs", "b.qvs"}, Action::kUsageError, "", {}},
        {inspect, {"--screenshot"}, Action::kUsageError, "", {}},
        {inspect, {"--screenshot", "--lint", "a.qvs"}, Action::kUsageError, "", {}},
        {inspect, {"--watch", "a.qvs"}, Action::kUsageError, "", {}},
        {inspect, {"--lint", "--help", "--bogus"}, Action::kHelp, "", {}},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Each argument gets a leading blank, so the trace reads as the program name followed by
        // its command line.
        for (const auto& a : c.args) shown += " " + a;
        SCOPED_TRACE(qvlc::app::ProgramName(c.program) + shown);
        const CommandLine line = qvlc::app::ReadCommandLine(c.program, c.args);
        // Printing line.error shows why a line was refused when a usage error was not expected.
        EXPECT_EQ(line.action, c.action) << line.error;
        // Help, version and usage errors carry no script or ignored arguments to check.
        if (c.action != Action::kRun) continue;
        EXPECT_EQ(line.scriptName, c.script);
        EXPECT_EQ(line.ignored, c.ignored);
    }
}

// ScriptNameFromArguments is the viewer's own rule, so each of these lines must give the same
// script through both functions, including the empty name of a bare "-run".
TEST(CommandLineReading, TheProgramsOwnRulesStillChooseTheScript) {
    // Whatever cmpqvl12 reads without an option first is what its command-line rule chooses.
    const std::vector<std::vector<std::string>> lines = {
        {}, {"-run", "demo.qvs"}, {"-run"}, {"-RUN", "demo.qvs"}, {"demo.qvs"}, {"-run", "a.qvs", "b.qvs"}};
    for (const auto& args : lines)
        EXPECT_EQ(qvlc::app::ReadCommandLine(Program::kViewer, args).scriptName,
                  qvlc::app::ScriptNameFromArguments(args));
}

TEST(CommandLineReading, OptionsAndTheirValues) {
    // --pin takes its value as the next argument or joined by "="; the reference is lowercased and
    // loses its leading "$", and the value starts after the first "=" following the reference, so
    // "math.const.pi=three=3" keeps "three=3".
    const CommandLine line = qvlc::app::ReadCommandLine(
        Program::kInspect, {"--lint", "--screenshot=out.png", "--pin", "System.DateTime.Date=2026-01-01",
                            "--pin=$math.const.pi=three=3", "x.qvs"});
    ASSERT_EQ(line.action, Action::kRun) << line.error;
    EXPECT_TRUE(line.lint);
    EXPECT_EQ(line.screenshot, "out.png");
    EXPECT_EQ(line.pins, (qvlc::core::Pins{{"system.datetime.date", "2026-01-01"}, {"math.const.pi", "three=3"}}));
    EXPECT_TRUE(qvlc::app::ReadCommandLine(Program::kViewer, {"--watch", "x.qvs"}).watch);
    // The language server reads the same options, and no script.
    const CommandLine server = qvlc::app::ReadCommandLine(
        Program::kServer, {"--pin=System.DateTime.Date=2026-01-01", "--pin", "$math.const.pi=3"});
    ASSERT_EQ(server.action, Action::kRun) << server.error;
    EXPECT_EQ(server.pins, (qvlc::core::Pins{{"system.datetime.date", "2026-01-01"}, {"math.const.pi", "3"}}));
    EXPECT_EQ(server.scriptName, "");
    // --quiet is both programs' option, and it turns nothing else on.
    for (const Program program : {Program::kViewer, Program::kInspect}) {
        const CommandLine quiet = qvlc::app::ReadCommandLine(program, {"--quiet", "x.qvs"});
        EXPECT_EQ(quiet.action, Action::kRun) << quiet.error;
        EXPECT_TRUE(quiet.quiet);
        EXPECT_FALSE(quiet.watch || quiet.lint);
        EXPECT_EQ(quiet.scriptName, "x.qvs");
    }
    // Once the viewer starts with -run instead of an option, later arguments are only ignored, so
    // this --quiet sets nothing.
    EXPECT_FALSE(qvlc::app::ReadCommandLine(Program::kViewer, {"-run", "x.qvs", "--quiet"}).quiet);
}

// A pin is a library reference that names something; anything else is refused with the reason.
TEST(Pins, OnlyReferencesThatNameSomethingArePinned) {
    // ParsePin is given the standard libraries so it can check that a reference names something.
    const auto* libraries = &qvlc::libs::StandardLibraries();
    struct Case {
        const char* text;
        const char* reference;  // nullptr: refused
        const char* value;
        const char* error;      // part of the refusal
    };
    // Accepted cases show that case and "$" are dropped from the reference but kept in the value,
    // that an empty value is allowed, and that math.ln(0) is accepted although evaluating it
    // raises. Refusals come in three kinds: no "=" at all, a text that is no library reference,
    // and a reference that names nothing.
    const Case cases[] = {
        {"system.datetime.date=2026-01-01", "system.datetime.date", "2026-01-01", ""},
        {"$SYSTEM.hardware.memory.phystotal=8192 MB", "system.hardware.memory.phystotal", "8192 MB", ""},
        {"libs.qvlc.version=", "libs.qvlc.version", "", ""},
        {"math.sqrt(16)=four", "math.sqrt(16)", "four", ""},
        {"math.ln(0)=none", "math.ln(0)", "none", ""},  // raises when evaluated, names something
        {"math.const.randomize=x", "math.const.randomize", "x", ""},
        {"script.namespace=demo", "script.namespace", "demo", ""},
        {"application.title=T", "application.title", "T", ""},
        {"system.datetime.dat=1", nullptr, nullptr, "\"$system.datetime.dat\" names nothing"},
        {"greeting=hi", nullptr, nullptr, "is no library reference"},
        {"system=1", nullptr, nullptr, "is no library reference"},
        {"system.datetime.date", nullptr, nullptr, "wants REFERENCE=VALUE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A case passes one way only: a returned pin must be expected and match, and a PinError
        // must be an expected refusal whose message contains the expected part.
        try {
            const qvlc::core::Pin pin = qvlc::core::ParsePin(c.text, libraries);
            ASSERT_NE(c.reference, nullptr) << "taken: " << pin.reference;
            EXPECT_EQ(pin.reference, c.reference);
            EXPECT_EQ(pin.value, c.value);
        } catch (const qvlc::core::PinError& e) {
            ASSERT_EQ(c.reference, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

// ---- the real programs ----

struct RunCase {
    std::string program;  // "cmpqvl12" or "qvlc-inspect"
    std::string args;     // as a shell would read them
    int exitCode;
    std::string out;      // the start of standard output
    std::string err;      // the start of standard error
};

// The program path is shell-quoted but args is not, so the shell splits args into words;
// QT_QPA_PLATFORM=offscreen lets the Qt programs run without a display.
CommandResult RunProgram(const std::string& program, const std::string& args, const std::string& dir) {
    return RunCommand("QT_QPA_PLATFORM=offscreen " + ShellQuote(BinDir() + "/" + program) + " " + args, dir);
}

TEST(CommandLinePrograms, HelpVersionAndUsageErrors) {
    TempDir dir;
    // Usage errors end with exit code 64 and write only to standard error, starting with the
    // program's name; help and version end with 0 and write only to standard output. A pin naming
    // nothing is refused even with -run after it, and qvlc-lsp calls anything but its options an
    // unknown argument.
    const RunCase cases[] = {
        {"cmpqvl12", "--help", 0, "Usage: cmpqvl12 [-run SCRIPT]\n", ""},
        {"cmpqvl12", "-h", 0, "Usage: cmpqvl12 [-run SCRIPT]\n", ""},
        {"cmpqvl12", "--version", 0, "cmpqvl12 (QVLC) 1.2\n", ""},
        {"cmpqvl12", "--watch --bogus x.qvs", 64, "", "cmpqvl12: unknown option \"--bogus\"\nUsage: cmpqvl12"},
        {"cmpqvl12", "--pin", 64, "", "cmpqvl12: option --pin needs a value\nUsage:"},
        {"cmpqvl12", "--pin system.datetime.dat=1 -run x.qvs", 64, "",
         "cmpqvl12: --pin: the reference \"$system.datetime.dat\" names nothing\n"},
        {"qvlc-inspect", "--help", 0, "Usage: qvlc-inspect [OPTION...] [-run|--run] [SCRIPT]\n", ""},
        {"qvlc-inspect", "--version", 0, "qvlc-inspect (QVLC) 1.2\n", ""},
        {"qvlc-inspect", "--lint --bogus x.qvs", 64, "", "qvlc-inspect: unknown option \"--bogus\"\nUsage:"},
        {"qvlc-inspect", "-RUN x.qvs", 64, "", "qvlc-inspect: unknown option \"-RUN\"\n"},
        {"qvlc-inspect", "--lint --run", 64, "", "qvlc-inspect: option --run needs a script name\n"},
        {"qvlc-inspect", "--screenshot", 64, "", "qvlc-inspect: option --screenshot needs a value\n"},
        {"qvlc-inspect", "--lint a.qvs b.qvs", 64, "", "qvlc-inspect: one script only; also given: \"b.qvs\"\n"},
        {"qvlc-inspect", "--pin=nothing=1", 64, "", "qvlc-inspect: --pin: \"nothing\" is no library reference"},
        {"qvlc-lsp", "--help", 0, "Usage: qvlc-lsp [OPTION...]\n", ""},
        {"qvlc-lsp", "--version", 0, "qvlc-lsp (QVLC) 1.2\n", ""},
        {"qvlc-lsp", "--pin=system.datetime.date=2026-01-01 --verbose", 64, "",
         "qvlc-lsp: unknown argument \"--verbose\"\nUsage: qvlc-lsp"},
        {"qvlc-lsp", "--pin system.datetime.dat=1", 64, "",
         "qvlc-lsp: --pin: the reference \"$system.datetime.dat\" names nothing\n"},
        {"qvlc-lsp", "script.qvs", 64, "", "qvlc-lsp: unknown argument \"script.qvs\"\n"},
        {"qvlc-lsp", "--lint", 64, "", "qvlc-lsp: unknown argument \"--lint\"\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program + " " + c.args);
        const CommandResult r = RunProgram(c.program, c.args, dir.Path());
        EXPECT_EQ(r.exitCode, c.exitCode);
        // Only the start of each stream is compared; substr keeps the whole output when it is
        // shorter than the expected text, so a short output still fails.
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out);
        if (c.out.empty()) {
            EXPECT_EQ(r.out, "");  // a usage error prints no report
        }
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "");
        }
    }
}

// The lint of a broken script however it is named: never the default tour's clean result.
TEST(CommandLinePrograms, InspectTakesTheScriptBareOrAfterRun) {
    TempDir dir;
    dir.WriteIcon();
    // The property nosuch on the script's seventh line is what the lint reports, so each way of
    // naming the script must exit with 2 and begin its output with "broken.qvs:7:", which the
    // default script would not give.
    dir.Write("broken.qvs", "script broken;\n$ITEMS {\n    create form [Main];\n}\n$OBJECTS {\n    Main {\n"
                            "        property nosuch=1;\n    }\n}\n");
    // The script bare, after --run or -run, and joined by "=" to either of them.
    for (const std::string args : {"--lint broken.qvs", "--lint --run broken.qvs", "--lint -run=broken.qvs",
                                   "--lint --run=broken.qvs", "--lint -run broken.qvs"}) {
        SCOPED_TRACE(args);
        const CommandResult r = RunProgram("qvlc-inspect", args, dir.Path());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out.substr(0, 13), "broken.qvs:7:") << r.out;
    }
    // Without --lint the same script is only reported: exit 0 and a JSON report naming its path.
    const CommandResult report = RunProgram("qvlc-inspect", "broken.qvs", dir.Path());
    EXPECT_EQ(report.exitCode, 0);
    EXPECT_NE(report.out.find("\"path\": \"broken.qvs\""), std::string::npos) << report.out.substr(0, 400);
}

// Pinned references give their texts in the window, and the report lists them after "script".
TEST(CommandLinePrograms, PinsReachTheWindowAndTheReport) {
    TempDir dir;
    dir.WriteIcon();
    dir.Write("pinned.qvs", "script pinned;\n$ITEMS {\n    create form [Main];\n    create label [Day];\n}\n"
                            "$OBJECTS {\n    Main {\n        property title=$system.datetime.date;\n    }\n"
                            "    Day {\n        property title=$system.hardware.memory.phystotal;\n    }\n}\n");
    // The second reference is written with "$" and mixed case and still reaches the label and the
    // report under its lowercased name.
    const InspectResult r = RunInspect({"--pin", "system.datetime.date=2026-01-01", "--pin",
                                        "$System.Hardware.Memory.PhysTotal=8192 MB", "pinned.qvs"},
                                       dir.Path());
    ASSERT_EQ(r.exitCode, 0) << r.raw;
    const QJsonObject window = r.report["window"].toObject();
    EXPECT_EQ(Str(window["caption"]), "2026-01-01");
    std::string dayCaption;
    for (const auto& control : window["controls"].toArray())
        if (Str(control.toObject()["name"]) == "Day") dayCaption = Str(control.toObject()["caption"]);
    EXPECT_EQ(dayCaption, "8192 MB");
    const QJsonObject pins = r.report["pins"].toObject();
    EXPECT_EQ(Str(pins["system.datetime.date"]), "2026-01-01");
    EXPECT_EQ(Str(pins["system.hardware.memory.phystotal"]), "8192 MB");
    // Key order is checked on the raw text, since the parsed QJsonObject keeps its keys sorted
    // instead of in written order.
    const size_t script = r.raw.find("\"script\""), pinsKey = r.raw.find("\"pins\""), linked = r.raw.find("\"linked_code\"");
    EXPECT_TRUE(script < pinsKey && pinsKey < linked);
    // Without pins the report has no such key.
    EXPECT_FALSE(RunInspect({"pinned.qvs"}, dir.Path()).report.contains("pins"));
}

}  // namespace
