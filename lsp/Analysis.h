#pragma once
// One analysis of a script: the program's own load, compile and run, headless (windows never
// shown, message boxes recorded), with the lint collector on. What it found is kept as plain
// values, so the protocol thread reads it while the next analysis runs.
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Lines.h"
#include "core/Pins.h"

namespace qvlc::lsp {

enum class Severity { Error = 1, Warning = 2, Information = 3 };

struct Finding {
    std::string file;   // the file's key (load::OpenTextKey)
    uint32_t line = 0;  // 0-based
    Severity severity = Severity::Warning;
    std::string message;
};

// A value a reference gave while the run applied a line.
inline constexpr const char* kEmptyType = "empty";  // the type shown for a value that is no value

struct ShownValue {
    std::string reference;  // "$" and the reference, lower case
    std::string text;       // as the window shows it
    std::string type;       // the value's type name ("String", "Double", ...)
};

struct Analysis {
    std::vector<Finding> findings;                  // the start-up error, lint findings and message boxes
    std::vector<core::TUserVars> variables;         // the run's variable table
    std::unordered_map<std::string, std::vector<ShownValue>> values;  // "FILE:LINE" (1-based) -> values there
    std::string scriptNamespace;                    // as the script line declares it
    std::set<std::string> uses;                     // file keys of every file the run read or looked for

    // The values recorded at a line of a file (0-based line).
    const std::vector<ShownValue>* ValuesAt(const std::string& file, uint32_t line) const;
};

struct AnalysisInput {
    std::string path;                                          // the main script (a file key)
    std::unordered_map<std::string, std::string> openTexts;    // file key -> the editor's text
    core::Pins pins;                                           // the server's --pin references
};

// Runs the script once. Call on the thread that owns the toolkit (the program's main thread).
Analysis Analyze(const AnalysisInput& input);

}  // namespace qvlc::lsp
