#include "core/Lint.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

namespace qvlc::core {

void ReportIgnored(Session& session, const LineOrigin& origin, std::string text) {
    if (!session.lint.enabled) return;
    session.lint.reported.push_back({origin, std::move(text)});
}

void ReportIgnored(Session& session, std::string text) {
    ReportIgnored(session, session.lint.current, std::move(text));
}

CurrentLine::CurrentLine(Session& session, const LineOrigin& origin)
    : lint_(session.lint), previous_(session.lint.current) {
    lint_.current = origin;
}

CurrentLine::~CurrentLine() { lint_.current = previous_; }

std::string CurrentPlace(const Session& session) { return session.sourceFiles.Describe(session.lint.current); }

std::vector<Diagnostic> GetDiagnostics(const Session& session) {
    std::vector<Diagnostic> out;
    std::set<std::tuple<uint32_t, uint32_t, std::string>> seen;
    for (const auto& d : session.lint.reported)
        if (seen.emplace(d.origin.file, d.origin.line, d.text).second) out.push_back(d);
    std::stable_sort(out.begin(), out.end(), [](const Diagnostic& a, const Diagnostic& b) {
        return std::pair(a.origin.file, a.origin.line) < std::pair(b.origin.file, b.origin.line);
    });
    return out;
}

std::string FormatDiagnostic(const Session& session, const Diagnostic& d) {
    const std::string where = session.sourceFiles.Describe(d.origin);
    if (!where.empty()) return where + ": " + d.text;
    const std::string file = session.sourceFiles.Name(d.origin.file);
    return file.empty() ? d.text : file + ": " + d.text;
}

void AttachOrigin(const Session& session, const LineOrigin& origin, platform::Exception& error) {
    if (error.HasSource() || origin.file == 0 || origin.line == 0) return;
    error.SetSource(session.sourceFiles.Name(origin.file), static_cast<int>(origin.line));
}

}  // namespace qvlc::core
