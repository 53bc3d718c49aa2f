// Value texts and references: evaluation, variable lookup and the small conversions.
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "core/Diagnostics.h"
#include "core/MainCore12.h"
#include "core/NumberReader.h"
#include "libs/FunctionsCore.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/Text.h"

namespace MainCore12 {

namespace {

constexpr const char* kCopyrightLine = "Copyright (c) the QVLC authors";
constexpr const char* kNotAnIntegerMessage = "'%s' is not a valid integer value";

struct Fact {
    std::string_view member;          // the member path, compared exactly
    std::function<std::string()> get; // the fact's text
};

// The index of the published variable table: lower-cased name to the last record of that name.
struct VariableIndex {
    uint64_t generation = UINT64_MAX;                  // the table generation it was built for
    std::unordered_map<std::string, size_t> lastByName; // lower-cased name -> record index
};

VariableIndex variableIndex;

const std::unordered_map<std::string, size_t>& PublishedIndex() {
    if (variableIndex.generation != PublishedVariablesGeneration()) {
        const auto& table = GetPublishedVariables();
        variableIndex.lastByName.clear();
        variableIndex.lastByName.reserve(table.size());
        for (size_t i = 0; i < table.size(); ++i) variableIndex.lastByName[platform::LowerCase(table[i][0])] = i;
        variableIndex.generation = PublishedVariablesGeneration();
    }
    return variableIndex.lastByName;
}

std::string ExecutablePath() { return platform::Application().ExeName(); }

// The compiler facts behind "cmp", by the member path from its fifth character on.
void CompilerFact(const std::string& member, Variant& result) {
    if (member == "version") result = Variant::FromString(GetProjectVersion());
    else if (member == "filename") result = Variant::FromString(ExecutablePath());
}

// Table A: facts of the running script, first match wins.
bool ScriptFact(const std::string& path, Variant& result) {
    static const Fact facts[] = {
        {"namespace", [] { return GetScriptNamespace(); }},
        {"namespac", [] { return GetScriptNamespace(); }},
        {"filename", [] { return GetScriptPath(); }},
        {"filenam", [] { return GetScriptPath(); }},
    };
    for (const auto& fact : facts)
        if (path == fact.member) return result = Variant::FromString(fact.get()), true;
    // The fourth character of a "cmp" path is skipped without a look.
    if (path.compare(0, 3, "cmp") == 0) return CompilerFact(platform::CopyFrom(path, 5), result), true;
    if (path == "copyright") return result = Variant::FromString(kCopyrightLine), true;
    if (path == "ref") return result = Variant::FromString(GetProjectRef()), true;
    return false;
}

// Table B: facts of the application object.
bool ApplicationFact(const std::string& path, Variant& result) {
    static const Fact facts[] = {
        {"exename", [] { return ExecutablePath(); }},
        {"title", [] { return platform::Application().Title(); }},
    };
    for (const auto& fact : facts)
        if (path == fact.member) return result = Variant::FromString(fact.get()), true;
    return false;
}

// How many references are being evaluated one inside another (the root function evaluates its
// arguments, and they may be references). Each level holds frames of the call stack, so nesting
// stops at a fixed depth with an error of its own instead of exhausting the stack.
constexpr int kReferenceDepthLimit = 256;
constexpr const char* kTooDeepMessage = "References are nested more than %s levels deep (the limit)";
int referenceDepth = 0;

class ReferenceLevel {
public:
    ReferenceLevel() {
        if (referenceDepth >= kReferenceDepthLimit)
            throw platform::ENestingError(platform::FormatMessage(kTooDeepMessage, std::to_string(kReferenceDepthLimit)));
        ++referenceDepth;
    }
    ~ReferenceLevel() { --referenceDepth; }
    ReferenceLevel(const ReferenceLevel&) = delete;
    ReferenceLevel& operator=(const ReferenceLevel&) = delete;
};

// A reference with its text already lower-cased.
void EvaluateLowerReference(std::string_view text, std::string_view original, Variant& result) {
    const ReferenceLevel level;
    const auto mark = text.find('$');
    const std::string_view body = mark == std::string_view::npos ? text : text.substr(mark + 1);
    const auto dot = body.find('.');
    const std::string_view head = body.substr(0, dot);
    const std::string_view path = dot == std::string_view::npos ? std::string_view() : body.substr(dot + 1);
    if (head == "script" || head == GetScriptNamespace()) ScriptFact(std::string(path), result);
    else if (head == "application") ApplicationFact(std::string(path), result);
    else if (head == "system" || head == "libs") FunctionsCore::EvaluateSystemLibrary(std::string(path), result);
    else if (head == "math") FunctionsCore::EvaluateMathLibrary(path, result);
    else LookupVariable(std::string(original), result);
    // Lint: "randomize" is the one member that gives nothing on purpose.
    if (Diagnostics::DiagnosticsEnabled() && result.IsEmpty() && !(head == "math" && path.starts_with("const.randomize")))
        Diagnostics::ReportIgnored("the reference \"$" + std::string(body) + "\" names nothing; its value is empty");
}

}  // namespace

Variant EvaluateValue(std::string_view text) {
    std::string store;
    const std::string_view lower = platform::LowerCaseView(text, store);
    if (lower.empty()) return TextValue(std::string());
    if (lower[0] == '$') {
        Variant result;
        EvaluateLowerReference(lower, lower, result);
        return result;
    }
    if (lower[0] == '"' || lower[0] == '\'') return Variant::FromString(StripEnds(std::string(lower)));
    return TextValue(std::string(lower));
}

void EvaluateReference(std::string_view text, Variant& result) {
    std::string store;
    EvaluateLowerReference(platform::LowerCaseView(text, store), text, result);
}

void LookupVariable(const std::string& text, Variant& result) {
    const auto& index = PublishedIndex();
    const auto found = index.find(platform::LowerCase(platform::CopyFrom(text, 2)));
    if (found == index.end()) return;
    const std::string& value = GetPublishedVariables()[found->second][1];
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

}  // namespace MainCore12
