/*
 * Reads the arguments of the three programs into one CommandLine and answers the actions that end
 * a program before it runs. ReadCommandLine walks the leading options through kOptions, and each
 * option's apply function writes into the line. Reading stops at "--" or at the first argument
 * that is not an option, and ReadScript takes the rest. cmpqvl12 without one of its options first
 * is read by ReadProgramRules instead. AnswerCommandLine then prints help, version or the usage
 * error and gives the exit code, or names the ignored arguments and lets the caller run.
 */
#include "app/CommandLine.h"

#include <cstdio>
#include <string_view>

#include "app/Driver.h"
#include "libs/Libraries.h"
#include "platform/Files.h"
#include "platform/Application.h"

namespace qvlc::app {

namespace {

using Action = CommandLine::Action;

// One option: its name, whether a value follows it ("--pin R=V" or "--pin=R=V"), and the program
// that takes it (both when `only` is empty).
struct Option {
    std::string_view name;
    bool takesValue;
    // Empty means every program takes the option; a set value hides it from FindOption for the
    // other programs.
    std::optional<Program> only;
    // Writes the option's effect into the line; the value is empty for options that take none.
    void (*apply)(CommandLine& line, const std::string& value);
};

// Parses REFERENCE=VALUE against the standard libraries, and a later pin of the same reference
// overwrites the earlier one in the map. A parse failure turns the line into a usage error with
// the parser's message, which ReadCommandLine sees through the changed action.
void AddPin(CommandLine& line, const std::string& value) {
    try {
        core::Pin pin = core::ParsePin(value, &libs::StandardLibraries());
        line.pins[pin.reference] = std::move(pin.value);
    } catch (const core::PinError& e) {
        line.action = Action::kUsageError;
        line.error = e.what();
    }
}

// FindOption searches these in order and returns the first match. --preview also sets design, so
// main takes the design branch for it.
constexpr Option kOptions[] = {
    {"--help", false, {}, [](CommandLine& l, const std::string&) { l.action = Action::kHelp; }},
    {"-h", false, {}, [](CommandLine& l, const std::string&) { l.action = Action::kHelp; }},
    {"--version", false, {}, [](CommandLine& l, const std::string&) { l.action = Action::kVersion; }},
    {"--pin", true, {}, AddPin},
    {"--quiet", false, {}, [](CommandLine& l, const std::string&) { l.quiet = true; }},
    {"--watch", false, Program::kViewer, [](CommandLine& l, const std::string&) { l.watch = true; }},
    {"--design", false, Program::kViewer, [](CommandLine& l, const std::string&) { l.design = true; }},
    {"--preview", false, Program::kViewer, [](CommandLine& l, const std::string&) { l.design = l.preview = true; }},
    {"--lint", false, Program::kInspect, [](CommandLine& l, const std::string&) { l.lint = true; }},
    {"--screenshot", true, Program::kInspect, [](CommandLine& l, const std::string& v) { l.screenshot = v; }},
};

// The option an argument names ("--pin" and "--pin=..." both name --pin), or nullptr.
const Option* FindOption(Program program, std::string_view arg) {
    for (const Option& option : kOptions) {
        // An option bound to another program is invisible here. For example, "cmpqvl12 --watch
        // --lint" leaves the option loop at --lint, and ReadScript rejects it as an unknown
        // option.
        if (option.only && *option.only != program) continue;
        if (arg == option.name) return &option;
        // Only value-taking options match a glued form, and only with '=' right after the name:
        // "--pin=a=b" names --pin, while "--pinx" and "--quiet=1" name nothing.
        if (option.takesValue && arg.starts_with(option.name) && arg.size() > option.name.size() &&
            arg[option.name.size()] == '=')
            return &option;
    }
    return nullptr;
}

// Starts from a fresh line, so pins and flags already read are dropped from a usage error.
CommandLine UsageError(std::string error) {
    CommandLine line;
    line.action = Action::kUsageError;
    line.error = std::move(error);
    return line;
}

// The program's own rules: "-run NAME" first names the script; every other argument is ignored.
CommandLine ReadProgramRules(const std::vector<std::string>& args) {
    CommandLine line;
    line.scriptName = ScriptNameFromArguments(args);
    // Skips two arguments only when "-run" leads; for "-run" alone the loop starts past the end
    // and nothing is ignored. For example, {"x","-run","y"} gives the default script with all
    // three ignored.
    const size_t used = !args.empty() && args[0] == kRunSwitch ? 2 : 0;
    for (size_t i = used; i < args.size(); ++i) line.ignored.push_back(args[i]);
    return line;
}

// Both spellings of the switch; only the single-dash one keeps cmpqvl12's meaning when it stands
// alone.
bool IsRunSwitch(std::string_view arg) { return arg == kRunSwitch || arg == "--run"; }

// The script part after the options: [-run|--run] NAME, -run=NAME, --run=NAME, or nothing.
void ReadScript(Program program, const std::vector<std::string>& rest, bool afterEndOfOptions, CommandLine& line) {
    // The server takes no script part: its scriptName stays empty, and the first leftover argument
    // is reported.
    if (program == Program::kServer) {
        // The server's scripts come from the editor.
        if (!rest.empty()) line = UsageError("unknown argument \"" + rest[0] + "\"");
        return;
    }
    // The default applies when nothing follows the options, as in "cmpqvl12 --watch".
    line.scriptName = kDefaultScript;
    if (rest.empty()) return;
    size_t next = 1;
    const std::string& first = rest[0];
    // After "--" every argument is a name, so "-- -run x" names the script "-run". The "x" is then
    // ignored by cmpqvl12 and rejected by qvlc-inspect.
    if (!afterEndOfOptions && IsRunSwitch(first)) {
        if (rest.size() == 1) {
            // "-run" alone gives the empty name, as the program's own rules do; "--run" is ours.
            if (first == kRunSwitch) line.scriptName.clear();
            else line = UsageError("option --run needs a script name");
            return;
        }
        line.scriptName = rest[1];
        next = 2;
    } else if (!afterEndOfOptions && (first.starts_with("-run=") || first.starts_with("--run="))) {
        // Takes everything after the first '=', so "--run=a=b" names "a=b" and "-run=" names the
        // empty script.
        line.scriptName = first.substr(first.find('=') + 1);
    } else if (!afterEndOfOptions && first.size() > 1 && first[0] == '-') {
        line = UsageError("unknown option \"" + first + "\"");
        return;
    } else {
        line.scriptName = first;
    }
    // Arguments after the script: qvlc-inspect rejects the first of them, and cmpqvl12 keeps them
    // all for AnswerCommandLine to name on standard error.
    if (next < rest.size()) {
        if (program == Program::kInspect) {
            line = UsageError("one script only; also given: \"" + rest[next] + "\"");
            return;
        }
        for (size_t i = next; i < rest.size(); ++i) line.ignored.push_back(rest[i]);
    }
}

void Print(std::FILE* to, const std::string& text) {
    // Only stdout reaches standard output; any other stream is written to standard error.
    if (to == stdout) platform::WriteStandardOutput(text);
    else platform::WriteStandardError(text);
}

}  // namespace

CommandLine ReadCommandLine(Program program, const std::vector<std::string>& args) {
    // cmpqvl12 keeps its own rules unless its first argument is one of its options, so "cmpqvl12
    // -run x" and "cmpqvl12 x" never reach the option loop. The other programs always read options
    // first.
    if (program == Program::kViewer && (args.empty() || !FindOption(program, args[0]))) return ReadProgramRules(args);
    CommandLine line;
    size_t i = 0;
    bool endOfOptions = false;
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Steps past "--" itself, so ReadScript sees only what follows it.
        if (arg == "--") {
            endOfOptions = true;
            ++i;
            break;
        }
        const Option* option = FindOption(program, arg);
        // The first argument that is not an option starts the script part, together with
        // everything after it.
        if (!option) break;
        std::string value;
        if (option->takesValue) {
            if (arg.size() > option->name.size()) {
                // Glued form: the value is what follows the '=', so "--screenshot=a.png" gives
                // "a.png" and "--pin=" gives the empty value.
                value = arg.substr(option->name.size() + 1);
            } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
                value = args[++i];
            } else {
                return UsageError("option " + std::string(option->name) + " needs a value");
            }
        }
        option->apply(line, value);
        // Help, version or a pin error ends reading at once, so "--help --bogus" still prints
        // help.
        if (line.action != Action::kRun) return line;
    }
    // ReadScript fills in the script part of this copy, or replaces the copy with a usage error.
    CommandLine script = line;
    ReadScript(program, std::vector<std::string>(args.begin() + static_cast<long>(i), args.end()), endOfOptions, script);
    return script;
}

std::string ProgramName(Program program) {
    // The name used in messages and in the version line; a value outside the enumeration gives the
    // empty string.
    switch (program) {
        case Program::kViewer: return "cmpqvl12";
        case Program::kInspect: return "qvlc-inspect";
        case Program::kServer: return "qvlc-lsp";
    }
    return {};
}

namespace {

// --help
std::string UsageText(Program program) {
    // The viewer and the server have their own texts; any other program gets the qvlc-inspect
    // text.
    if (program == Program::kViewer)
        return "Usage: cmpqvl12 [-run SCRIPT]\n"
               "       cmpqvl12 OPTION... [-run|--run] SCRIPT\n"
               "Runs a Quorvel script (.qvs) and shows the window it describes; without a\n"
               "script, the tour " + platform::NativePath(kDefaultScript) + ".\n"
               "\n"
               "Options:\n"
               "  -run SCRIPT            the script to run (after an option also --run SCRIPT,\n"
               "                         -run=SCRIPT or the bare name)\n"
               "  --watch                rebuild the window whenever the script, an included\n"
               "                         file or a file a memo loaded changes on disk\n"
               "  --design               edit the window: drag, resize and retitle its objects,\n"
               "                         and the script's lines follow (Ctrl+S saves)\n"
               "  --preview              design mode for an editor (qvlc-lsp starts it): the\n"
               "                         texts come on standard input, the edits go out on\n"
               "                         standard output, one JSON object a line\n"
               "  --pin REFERENCE=VALUE  make a library reference give VALUE (repeatable),\n"
               "                         e.g. --pin system.datetime.date=2026-01-01\n"
               "  --quiet                write no warnings on standard error\n"
               "  --help                 show this help and exit\n"
               "  --version              show the version and exit\n"
               "\n"
               "Without an option first, only \"-run SCRIPT\" names a script and other\n"
               "arguments are ignored (each is named on standard error). Every message box\n"
               "is also written to standard error as one line: FILE:LINE: text; every line\n"
               "the program ignores or changes silently as FILE:LINE: warning: text.\n"
               "Exit status: 0 window closed, 1 start-up failed, 64 wrong command line.\n";
    if (program == Program::kServer)
        return "Usage: qvlc-lsp [OPTION...]\n"
               "The language server for Quorvel scripts (.qvs), on standard input and output:\n"
               "an editor starts it and sends the scripts. Each script is loaded, compiled and\n"
               "run as cmpqvl12 runs it, without a window.\n"
               "\n"
               "Options:\n"
               "  --pin REFERENCE=VALUE  make a library reference give VALUE in every analysis\n"
               "                         (repeatable), e.g. --pin system.datetime.date=2026-01-01\n"
               "  --help                 show this help and exit\n"
               "  --version              show the version and exit\n"
               "\n"
               "Exit status: 0 after the editor asked to shut down, 1 when the input ended\n"
               "without it, 64 wrong command line.\n";
    return "Usage: qvlc-inspect [OPTION...] [-run|--run] [SCRIPT]\n"
           "Runs a Quorvel script as cmpqvl12 does, without a window, and prints a JSON\n"
           "report of what it did and the window it built; without a script, the tour\n"
           + platform::NativePath(kDefaultScript) + ".\n"
           "\n"
           "Options:\n"
           "  --lint                 list the script lines the program ignored instead,\n"
           "                         one FILE:LINE: text a line\n"
           "  --screenshot FILE.png  also write the window's client area as cmpqvl12\n"
           "                         draws it\n"
           "  --pin REFERENCE=VALUE  make a library reference give VALUE (repeatable),\n"
           "                         e.g. --pin system.datetime.date=2026-01-01\n"
           "  --quiet                write no warnings on standard error (the report\n"
           "                         still lists the findings)\n"
           "  --help                 show this help and exit\n"
           "  --version              show the version and exit\n"
           "\n"
           "The script may be named bare, after -run or --run, or as -run=SCRIPT.\n"
           "Without --lint, each finding is also written to standard error as\n"
           "FILE:LINE: warning: text.\n"
           "Exit status: 0 started (--lint: nothing listed), 1 start-up failed,\n"
           "2 --lint listed lines, 64 wrong command line.\n";
}

// --version
std::string VersionText(Program program) { return ProgramName(program) + " (QVLC) " + QVLC_VERSION + "\n"; }

}  // namespace

// Gives 0 after help or version and kUsageExitCode after a usage error. For kRun it names each
// ignored argument on standard error and gives nothing, so the caller goes on to run.
std::optional<int> AnswerCommandLine(Program program, const CommandLine& line) {
    const std::string name = ProgramName(program);
    switch (line.action) {
        case Action::kHelp: Print(stdout, UsageText(program)); return 0;
        case Action::kVersion: Print(stdout, VersionText(program)); return 0;
        // An error is followed by the full usage text, both on standard error.
        case Action::kUsageError: Print(stderr, name + ": " + line.error + "\n" + UsageText(program)); return kUsageExitCode;
        case Action::kRun: break;
    }
    for (const auto& arg : line.ignored)
        Print(stderr, name + ": ignored argument \"" + arg + "\" (a script is named after -run)\n");
    return std::nullopt;
}

}  // namespace qvlc::app
