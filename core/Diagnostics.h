#pragma once
// The lint collector: the lines the program ignored, with where they came from.
// It only listens; nothing the program does depends on it. When it is off (the
// default) every hook returns at once and no message text is built.
#include <string>
#include <vector>

#include "core/MainCore12.h"

namespace Diagnostics {

using MainCore12::LineOrigin;

struct Diagnostic {
    LineOrigin origin;  // the script line that was ignored (or that holds what was ignored)
    std::string text;   // what was ignored and why
};

void EnableDiagnostics(bool on);
bool DiagnosticsEnabled();

// Records one ignored line (only when enabled).
void ReportIgnored(const LineOrigin& origin, std::string text);
// Records one ignored thing of the script line being applied (CurrentLine below).
void ReportIgnored(std::string text);

// While it lives, the line being applied is `origin`: deep hooks (reference
// evaluation, object kinds) report against it. Restores the previous line on exit.
class CurrentLine {
public:
    explicit CurrentLine(const LineOrigin& origin);
    ~CurrentLine();
    CurrentLine(const CurrentLine&) = delete;
    CurrentLine& operator=(const CurrentLine&) = delete;

private:
    LineOrigin previous_;
    bool active_;
};

// Every diagnostic so far, ordered by file and line (first report first within a
// line), each reported once.
std::vector<Diagnostic> GetDiagnostics();
// "FILE:LINE: text"; "FILE: text" or "text" when the origin names no line or file.
std::string FormatDiagnostic(const Diagnostic& d);

// Empties the list and switches the collector off.
void ResetDiagnostics();

}  // namespace Diagnostics
