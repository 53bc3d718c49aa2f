#pragma once
// The lint hooks: the lines the program ignored, with where they came from, collected in
// the session. When the collector is off (the default) every hook returns at once and no
// message text is built. Also the one rule that names a script line in an escaping error.
#include <string>
#include <string_view>
#include <vector>

#include "core/Session.h"
#include "platform/Errors.h"

namespace qvlc::core {

inline bool LintEnabled(const Session& session) { return session.lint.enabled; }

// Records one ignored line (only when enabled).
void ReportIgnored(Session& session, const LineOrigin& origin, std::string text);
// Records one ignored thing of the script line being applied (CurrentLine below).
void ReportIgnored(Session& session, std::string text);
// The same with a near name: the text gets "; did you mean "SUGGESTION"?" and the finding keeps
// the suggestion; an empty suggestion adds nothing.
void ReportSuggesting(Session& session, const LineOrigin& origin, std::string text, std::string suggestion);
void ReportSuggesting(Session& session, std::string text, std::string suggestion);

// While it lives, the line being applied is `origin`: deep hooks (reference
// evaluation, object kinds) report against it, and a message box names it on the terminal.
// Restores the previous line on exit.
class CurrentLine {
public:
    CurrentLine(Session& session, const LineOrigin& origin);
    ~CurrentLine();
    CurrentLine(const CurrentLine&) = delete;
    CurrentLine& operator=(const CurrentLine&) = delete;

private:
    LintCollector& lint_;
    LineOrigin previous_;
};

// While it lives and `muted` holds, nothing is recorded: the lines it covers only repeat a
// cause already reported.
class MutedLint {
public:
    MutedLint(Session& session, bool muted) : lint_(session.lint), enabled_(session.lint.enabled) {
        if (muted) lint_.enabled = false;
    }
    ~MutedLint() { lint_.enabled = enabled_; }
    MutedLint(const MutedLint&) = delete;
    MutedLint& operator=(const MutedLint&) = delete;

private:
    LintCollector& lint_;
    bool enabled_;
};

// "FILE:LINE" of the script line being applied, or "" outside one.
std::string CurrentPlace(const Session& session);

// The known name closest to `word` by edit distance (Damerau-Levenshtein: insertions,
// deletions, substitutions and swaps of two neighbours count one each), or "" when none is
// close: within one edit for names up to four characters, two up to eight, three beyond.
// Compared without regard to case; the first of equally close names wins; a word of more
// than 64 characters gets none.
std::string ClosestName(std::string_view word, const std::vector<std::string_view>& known);

// Lint of a line whose last character is dropped as its terminator: when that character
// is not ";", names it and what the line reads without it (`cut`, a short phrase).
void ReportMissingTerminator(Session& session, std::string_view line, const std::string& cut);

// The lines after `cause` up to `lastLine` of its file are a cascade of the cause's finding:
// their own findings are left out.
void CoverLines(Session& session, const LineOrigin& cause, uint32_t lastLine);

// Every diagnostic so far, ordered by file and line (first report first within a
// line), each reported once, without those of covered lines.
std::vector<Diagnostic> GetDiagnostics(const Session& session);
// "FILE:LINE: text"; "FILE: text" or "text" when the origin names no line or file. A kind
// ("warning") stands before the text when given.
std::string FormatDiagnostic(const Session& session, const Diagnostic& d, std::string_view kind = {});

// Names the script line of `origin` in the error, unless it names a line already or the
// origin names none.
void AttachOrigin(const Session& session, const LineOrigin& origin, platform::Exception& error);

// Applies one script line: lint reports go against it, and an error that escapes names it.
template <class Apply>
void ApplyLine(Session& session, const Line& line, Apply&& apply) {
    const CurrentLine current(session, line.origin);
    try {
        apply();
    } catch (platform::Exception& e) {
        AttachOrigin(session, line.origin, e);
        throw;
    }
}

}  // namespace qvlc::core
