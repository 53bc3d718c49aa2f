#include "core/Lint.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

#include "platform/Text.h"

namespace qvlc::core {

void ReportIgnored(Session& session, const LineOrigin& origin, std::string text) {
    ReportSuggesting(session, origin, std::move(text), {});
}

void ReportIgnored(Session& session, std::string text) {
    ReportIgnored(session, session.lint.current, std::move(text));
}

void ReportSuggesting(Session& session, const LineOrigin& origin, std::string text, std::string suggestion) {
    if (!session.lint.enabled) return;
    if (!suggestion.empty()) text += "; did you mean \"" + suggestion + "\"?";
    session.lint.reported.push_back({origin, std::move(text), std::move(suggestion)});
}

void ReportSuggesting(Session& session, std::string text, std::string suggestion) {
    ReportSuggesting(session, session.lint.current, std::move(text), std::move(suggestion));
}

CurrentLine::CurrentLine(Session& session, const LineOrigin& origin)
    : lint_(session.lint), previous_(session.lint.current) {
    lint_.current = origin;
}

CurrentLine::~CurrentLine() { lint_.current = previous_; }

std::string CurrentPlace(const Session& session) { return session.sourceFiles.Describe(session.lint.current); }

namespace {

// The greatest distance still counted as close for a word of this length.
size_t CloseDistance(size_t length) { return length <= 4 ? 1 : length <= 8 ? 2 : 3; }

// Damerau-Levenshtein distance in its restricted form (optimal string alignment), over
// ASCII letters without regard to case. Neither Qt nor the standard library offers an edit
// distance, and the names compared are short, so three rows of the table suffice.
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const bool same = platform::LowerChar(a[i - 1]) == platform::LowerChar(b[j - 1]);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
            if (i > 1 && j > 1 && platform::LowerChar(a[i - 1]) == platform::LowerChar(b[j - 2]) &&
                platform::LowerChar(a[i - 2]) == platform::LowerChar(b[j - 1]))
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[b.size()];
}

}  // namespace

std::string ClosestName(std::string_view word, const std::vector<std::string_view>& known) {
    // Names are short; a longer word is no near miss of one, and its table would be large.
    constexpr size_t kLongestWord = 64;
    if (word.size() > kLongestWord) return {};
    const size_t limit = CloseDistance(word.size());
    std::string_view best;
    size_t bestDistance = limit + 1;
    for (const std::string_view name : known) {
        // A name whose length alone differs by more than the limit cannot be close.
        const size_t gap = name.size() > word.size() ? name.size() - word.size() : word.size() - name.size();
        if (gap > limit || name.empty()) continue;
        const size_t distance = EditDistance(word, name);
        if (distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    return std::string(best);
}

void ReportMissingTerminator(Session& session, std::string_view line, const std::string& cut) {
    // A line cut at a "{" is reported where the load cuts it.
    if (!session.lint.enabled || line.empty() || line.back() == ';' || line.back() == '{') return;
    ReportIgnored(session, "\"" + std::string(line) + "\" does not end with \";\": its last character \"" +
                               std::string(1, line.back()) + "\" is taken for it, so " + cut);
}

void CoverLines(Session& session, const LineOrigin& cause, uint32_t lastLine) {
    if (session.lint.enabled && lastLine > cause.line) session.lint.covered.push_back({cause, lastLine});
}

namespace {

// Whether a finding stands on lines a cause covers. Covered ranges are few (one per unknown
// block), so a walk over them per finding stays linear in the findings.
bool IsCovered(const LintCollector& lint, const LineOrigin& origin) {
    return std::any_of(lint.covered.begin(), lint.covered.end(), [&](const CoveredLines& c) {
        return c.cause.file == origin.file && origin.line > c.cause.line && origin.line <= c.lastLine;
    });
}

}  // namespace

std::vector<Diagnostic> GetDiagnostics(const Session& session) {
    std::vector<Diagnostic> out;
    std::set<std::tuple<uint32_t, uint32_t, std::string>> seen;
    for (const auto& d : session.lint.reported)
        if (!IsCovered(session.lint, d.origin) && seen.emplace(d.origin.file, d.origin.line, d.text).second)
            out.push_back(d);
    std::stable_sort(out.begin(), out.end(), [](const Diagnostic& a, const Diagnostic& b) {
        return std::pair(a.origin.file, a.origin.line) < std::pair(b.origin.file, b.origin.line);
    });
    return out;
}

std::string FormatDiagnostic(const Session& session, const Diagnostic& d, std::string_view kind) {
    const std::string text = kind.empty() ? d.text : std::string(kind) + ": " + d.text;
    const std::string where = session.sourceFiles.Describe(d.origin);
    if (!where.empty()) return where + ": " + text;
    const std::string file = session.sourceFiles.Name(d.origin.file);
    return file.empty() ? text : file + ": " + text;
}

void AttachOrigin(const Session& session, const LineOrigin& origin, platform::Exception& error) {
    if (error.HasSource() || origin.file == 0 || origin.line == 0) return;
    error.SetSource(session.sourceFiles.Name(origin.file), static_cast<int>(origin.line));
}

}  // namespace qvlc::core
