/*
 * Collects reports of ignored lines in one file-local state. Enabling turns recording on, and
 * CurrentLine scopes set the line that origin-less reports attach to. GetDiagnostics hands back a
 * copy with duplicates removed, ordered by file and line, and ResetDiagnostics clears the list and
 * the current line and switches recording off.
 */
#include "core/Diagnostics.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

namespace Diagnostics {

namespace {

struct State {
    bool enabled = false;              // hooks record only when on
    LineOrigin current;                // the script line being applied, if any
    std::vector<Diagnostic> reported;  // in order of reporting
};

State state;

}  // namespace

void EnableDiagnostics(bool on) { state.enabled = on; }

bool DiagnosticsEnabled() { return state.enabled; }

void ReportIgnored(const LineOrigin& origin, std::string text) {
    if (!state.enabled) return;
    state.reported.push_back({origin, std::move(text)});
}

// Attaches the report to the line set by the innermost living CurrentLine, or to a default origin
// when none lives.
void ReportIgnored(std::string text) { ReportIgnored(state.current, std::move(text)); }

// active_ is fixed here, so a scope that changed the line still restores it even if the collector
// is switched off meanwhile; nested scopes unwind in reverse order through previous_.
CurrentLine::CurrentLine(const LineOrigin& origin) : previous_(state.current), active_(state.enabled) {
    if (active_) state.current = origin;
}

CurrentLine::~CurrentLine() {
    if (active_) state.current = previous_;
}

std::vector<Diagnostic> GetDiagnostics() {
    std::vector<Diagnostic> out;
    // A report is a duplicate when file, line and text all match; the first one is kept, and
    // stable_sort keeps report order within a line.
    std::set<std::tuple<uint32_t, uint32_t, std::string>> seen;
    for (const auto& d : state.reported)
        if (seen.emplace(d.origin.file, d.origin.line, d.text).second) out.push_back(d);
    std::stable_sort(out.begin(), out.end(), [](const Diagnostic& a, const Diagnostic& b) {
        return std::pair(a.origin.file, a.origin.line) < std::pair(b.origin.file, b.origin.line);
    });
    return out;
}

std::string FormatDiagnostic(const Diagnostic& d) {
    const std::string where = MainCore12::DescribeOrigin(d.origin);
    if (!where.empty()) return where + ": " + d.text;
    const std::string file = MainCore12::SourceFileName(d.origin.file);
    return file.empty() ? d.text : file + ": " + d.text;
}

void ResetDiagnostics() { state = State(); }

}  // namespace Diagnostics
