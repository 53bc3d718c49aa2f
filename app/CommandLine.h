#pragma once
// The command lines of cmpqvl12, qvlc-inspect and qvlc-lsp: one reader for all three, their
// help and version texts, and what a program prints before it runs (or instead of running).
#include <optional>
#include <string>
#include <vector>

#include "core/Pins.h"

namespace qvlc::app {

enum class Program { kViewer, kInspect, kServer };  // cmpqvl12, qvlc-inspect, qvlc-lsp

inline constexpr int kUsageExitCode = 64;  // a command line the program cannot take (sysexits' EX_USAGE)

struct CommandLine {
    enum class Action { kRun, kHelp, kVersion, kUsageError };
    Action action = Action::kRun;
    std::string scriptName;             // the script to run
    core::Pins pins;                    // --pin REFERENCE=VALUE
    bool watch = false;                 // cmpqvl12 --watch
    bool design = false;                // cmpqvl12 --design
    bool preview = false;               // cmpqvl12 --preview (design mode for qvlc-lsp)
    bool quiet = false;                 // --quiet: no warnings on standard error
    bool lint = false;                  // qvlc-inspect --lint
    std::string screenshot;             // qvlc-inspect --screenshot FILE.png
    std::vector<std::string> ignored;   // arguments the program ignores (cmpqvl12's own rules)
    std::string error;                  // what is wrong with the command line (kUsageError)
};

// Reads a program's arguments (without the program name). Options come first; the script
// follows, after -run or --run or bare (-run=NAME and --run=NAME too). A command line of
// cmpqvl12 that does not start with one of its options keeps the program's own rules: only
// "-run NAME" as the first two arguments names a script, everything else is ignored. The
// language server takes options only.
CommandLine ReadCommandLine(Program program, const std::vector<std::string>& args);

std::string ProgramName(Program program);

// Answers --help, --version and usage errors (printing as they ask) and names the ignored
// arguments on standard error; gives the exit code when the program ends here.
std::optional<int> AnswerCommandLine(Program program, const CommandLine& commandLine);

}  // namespace qvlc::app
