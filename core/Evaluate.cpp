// Value texts and references: evaluation, variable lookup and the small conversions.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/Evaluate.h"
#include "core/LibraryInterface.h"
#include "core/Lint.h"
#include "core/NumberReader.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace qvlc::core {

namespace {

constexpr const char* kCopyrightLine = "Copyright (c) the QVLC authors";
constexpr const char* kNotAnIntegerMessage = "'%s' is not a valid integer value";

struct Fact {
    std::string_view member;                          // the member path, compared exactly
    std::function<std::string(const Session&)> get;  // the fact's text
};

std::string ExecutablePath() { return platform::Application().ExeName(); }

// The compiler facts behind "cmp", by the member path from its fifth character on.
const Fact kCompilerFacts[] = {
    {"version", [](const Session& s) { return GetProjectVersion(s); }},
    {"filename", [](const Session&) { return ExecutablePath(); }},
};

// Table A: facts of the running script, first match wins. A "cmp" path goes to the compiler
// facts before the table is tried (no member here begins with "cmp").
const Fact kScriptFacts[] = {
    {"namespace", [](const Session& s) { return s.scriptNamespace; }},
    {"namespac", [](const Session& s) { return s.scriptNamespace; }},
    {"filename", [](const Session& s) { return s.scriptPath; }},
    {"filenam", [](const Session& s) { return s.scriptPath; }},
    {"copyright", [](const Session&) { return std::string(kCopyrightLine); }},
    {"ref", [](const Session& s) { return GetProjectRef(s); }},
};

// Table B: facts of the application object.
const Fact kApplicationFacts[] = {
    {"exename", [](const Session&) { return ExecutablePath(); }},
    {"title", [](const Session& s) { return s.settings.title; }},
};

template <size_t N> bool FindFact(const Fact (&facts)[N], const Session& session, std::string_view path, Variant& result) {
    for (const auto& fact : facts)
        if (path == fact.member) return result = Variant::FromString(fact.get(session)), true;
    return false;
}

template <size_t N> void AddMembers(const Fact (&facts)[N], const std::string& prefix, std::vector<std::string>& paths) {
    for (const auto& fact : facts) paths.push_back(prefix + std::string(fact.member));
}

void CompilerFact(const Session& session, const std::string& member, Variant& result) {
    FindFact(kCompilerFacts, session, member, result);
}

bool ScriptFact(const Session& session, const std::string& path, Variant& result) {
    // The fourth character of a "cmp" path is skipped without a look.
    if (path.compare(0, 3, "cmp") == 0) return CompilerFact(session, platform::CopyFrom(path, 5), result), true;
    return FindFact(kScriptFacts, session, path, result);
}

bool ApplicationFact(const Session& session, const std::string& path, Variant& result) {
    return FindFact(kApplicationFacts, session, path, result);
}

// Keeps the value for an editor's hover, against the script line being applied.
void RecordValue(Session& session, std::string_view body, const Variant& result) {
    if (!session.lint.enabled || !session.lint.recordValues) return;
    session.lint.values.push_back({session.lint.current, "$" + std::string(body), result});
}

void SystemLibrary(Session& session, std::string_view path, Variant& result) {
    if (session.libraries) session.libraries->EvaluateSystemLibrary(session, path, result);
}

void MathLibrary(Session& session, std::string_view path, Variant& result) {
    if (session.libraries) session.libraries->EvaluateMathLibrary(session, path, result);
}

// How many references are being evaluated one inside another (the root function evaluates its
// arguments, and they may be references). Each level holds frames of the call stack, so nesting
// stops at a fixed depth with an error of its own instead of exhausting the stack.
constexpr int kReferenceDepthLimit = 256;
constexpr const char* kTooDeepMessage = "References are nested more than %s levels deep (the limit)";

// One level of the session's reference depth, while it lives.
class ReferenceLevel {
public:
    explicit ReferenceLevel(Session& session) : depth_(session.referenceDepth) {
        if (depth_ >= kReferenceDepthLimit)
            throw platform::ENestingError(platform::FormatMessage(kTooDeepMessage, std::to_string(kReferenceDepthLimit)));
        ++depth_;
    }
    ~ReferenceLevel() { --depth_; }
    ReferenceLevel(const ReferenceLevel&) = delete;
    ReferenceLevel& operator=(const ReferenceLevel&) = delete;

private:
    int& depth_;  // the session's count
};

// Lint: "$NAME" for the fact, library member or variable closest to a
// reference that names nothing; a function member is compared without its argument.
std::string ClosestReference(const Session& session, std::string_view body) {
    std::vector<std::string> names;
    for (const std::string& member : ScriptMemberPaths()) names.push_back("script." + member);
    for (const std::string& member : ApplicationMemberPaths()) names.push_back("application." + member);
    for (const auto& variable : session.variables.Table()) names.push_back(platform::LowerCase(variable[0]));
    std::vector<std::string_view> known(names.begin(), names.end());
    if (session.libraries)
        for (const std::string& path : session.libraries->MemberPaths()) known.push_back(path);
    const std::string closest = ClosestName(body.substr(0, body.find('(')), known);
    return closest.empty() ? std::string() : "$" + closest;
}

// Whether the reference names a variable declared with blanks around its name ("count = 10;"):
// the declaration's finding names that cause, so the reference adds none.
bool DeclaredWithBlanks(const Session& session, std::string_view body) {
    return std::any_of(session.variables.Table().begin(), session.variables.Table().end(), [&](const TUserVars& v) {
        const std::string& name = v[0];
        const auto first = name.find_first_not_of(' '), last = name.find_last_not_of(' ');
        return first != std::string::npos && (first > 0 || last + 1 < name.size()) &&
               platform::SameText(std::string_view(name).substr(first, last - first + 1), body);
    });
}

// A reference with its text already lower-cased.
void EvaluateLowerReference(Session& session, std::string_view text, std::string_view original, Variant& result) {
    const ReferenceLevel level(session);
    const auto mark = text.find('$');
    const std::string_view body = mark == std::string_view::npos ? text : text.substr(mark + 1);
    const auto dot = body.find('.');
    const std::string_view head = body.substr(0, dot);
    const std::string_view path = dot == std::string_view::npos ? std::string_view() : body.substr(dot + 1);
    if (!session.pins.empty()) {
        if (const auto pin = session.pins.find(std::string(body)); pin != session.pins.end()) {
            result = Variant::FromString(pin->second);
            RecordValue(session, body, result);
            return;
        }
    }
    if (head == "script" || head == session.scriptNamespace) ScriptFact(session, std::string(path), result);
    else if (head == "application") ApplicationFact(session, std::string(path), result);
    else if (head == "system" || head == "libs") SystemLibrary(session, path, result);
    else if (head == "math") MathLibrary(session, path, result);
    else LookupVariable(session, std::string(original), result);
    RecordValue(session, body, result);
    if (LintEnabled(session) && result.IsEmpty() && !IsEmptyOnPurpose(body) && !DeclaredWithBlanks(session, body))
        ReportSuggesting(session, "the reference \"$" + std::string(body) + "\" names nothing; its value is empty",
                         ClosestReference(session, body));
}

}  // namespace

bool NamesScriptFact(std::string_view reference) {
    const auto dot = reference.find('.');
    if (dot == std::string_view::npos) return false;
    const std::string head(reference.substr(0, dot)), path(reference.substr(dot + 1));
    const Session scratch;
    Variant ignored;
    if (head == "script") return ScriptFact(scratch, path, ignored);
    return head == "application" && ApplicationFact(scratch, path, ignored);
}

// "randomize" is the one member that gives nothing on purpose.
bool IsEmptyOnPurpose(std::string_view reference) { return reference.starts_with("math.const.randomize"); }

Variant EvaluateValue(Session& session, std::string_view text) {
    std::string store;
    const std::string_view lower = platform::LowerCaseView(text, store);
    if (lower.empty()) return TextValue(std::string());
    if (lower[0] == '$') {
        Variant result;
        EvaluateLowerReference(session, lower, lower, result);
        return result;
    }
    if (lower[0] == '"' || lower[0] == '\'') return Variant::FromString(StripEnds(std::string(lower)));
    return TextValue(std::string(lower));
}

void EvaluateReference(Session& session, std::string_view text, Variant& result) {
    std::string store;
    EvaluateLowerReference(session, platform::LowerCaseView(text, store), text, result);
}

void LookupVariable(const Session& session, const std::string& text, Variant& result) {
    const TUserVars* found = session.variables.Find(platform::CopyFrom(text, 2));
    if (!found) return;
    const std::string& value = (*found)[1];
    result = Variant::FromString(!value.empty() && value[0] == '"' ? StripEnds(value) : value);
}

Variant ValueWithoutChar(const std::string& text, char c) {
    std::string kept;
    kept.reserve(text.size());
    for (char x : text)
        if (x != c) kept += x;
    return Variant::FromString(std::move(kept));
}

std::string StripEnds(const std::string& text) {
    return text.size() < 3 ? std::string() : text.substr(1, text.size() - 2);
}

int32_t TextToInteger(const std::string& text) {
    if (const auto value = ReadInteger(text)) return *value;
    throw platform::EConvertError(platform::FormatMessage(kNotAnIntegerMessage, text));
}

bool ValueToBoolean(const Variant& value) {
    const std::string text = ToText(value);
    if (text == "true" || text == "yes" || text == "0" || text == "accept") return true;
    return ToDouble(value) >= 0;
}

Variant TextValue(const std::string& text) { return Variant::FromString(text); }

std::vector<std::string> ScriptMemberPaths() {
    std::vector<std::string> paths;
    AddMembers(kScriptFacts, "", paths);
    AddMembers(kCompilerFacts, "cmp.", paths);
    return paths;
}

std::vector<std::string> ApplicationMemberPaths() {
    std::vector<std::string> paths;
    AddMembers(kApplicationFacts, "", paths);
    return paths;
}

// ---- the project header ----

// REF is the value between the quotes after the last "REF" met before the first
// blank from position 10 on. A header without such a "REF" has no REF value.
std::string GetProjectRef(const Session& session) {
    const std::string& header = session.projectHeader;
    const long long length = static_cast<long long>(header.size());
    long long r = 0;
    long long blank = length + 1;
    for (long long p = 10; p <= length; ++p) {
        if (platform::Copy(header, p, 3) == "REF") r = p;
        if (header[static_cast<size_t>(p - 1)] == ' ') {
            blank = p;
            break;
        }
    }
    if (r == 0) return {};
    return platform::Copy(header, r + 5, blank - r - 6);
}

// VERSION is the text after the "=" that follows "VERSION" or "VER", once two
// "=" have been met, without the quotes around it.
std::string GetProjectVersion(const Session& session) {
    const std::string& header = session.projectHeader;
    const long long length = static_cast<long long>(header.size());
    int equals = 0;
    for (long long p = 10; p <= length; ++p) {
        if (header[static_cast<size_t>(p - 1)] == '=') ++equals;
        if (equals >= 2 && (platform::Copy(header, p - 3, 3) == "VER" || platform::Copy(header, p - 7, 7) == "VERSION"))
            return platform::Copy(header, p + 2, length - p - 2);
    }
    return {};
}

}  // namespace qvlc::core
