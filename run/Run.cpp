// The run: finds the sections of the native code, applies the system variables, declares the
// variables and creates the objects of the ITEMS section in order.
#include "run/Run.h"
#include "run/RunSteps.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "core/Evaluate.h"
#include "core/Lint.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "ui/ScriptObjects.h"

namespace qvlc::run {

using core::BlockView;
using core::Line;
using core::NativeCode;
using core::Session;

namespace {

// The indices of one section: its BEGIN line, and one past its END line.
struct Section {
    long long start = kAbsent;
    long long end = kAbsent;
    bool Present() const { return start != kAbsent && end != kAbsent; }
};

struct Sections {
    Section var, items, objects;
};

// A marker line and the index it records; the last occurrence wins.
struct Marker {
    std::string_view text;
    long long Section::*index;
    Section Sections::*section;
    long long offset;  // 0 for a BEGIN line, 1 for an END line
};

constexpr Marker kMarkers[] = {
    {core::kBeginVar, &Section::start, &Sections::var, 0},
    {core::kEndVar, &Section::end, &Sections::var, 1},
    {core::kBeginItems, &Section::start, &Sections::items, 0},
    {core::kEndItems, &Section::end, &Sections::items, 1},
    {core::kBeginObjects, &Section::start, &Sections::objects, 0},
    {core::kBeginObject, &Section::start, &Sections::objects, 0},
    {core::kEndObjects, &Section::end, &Sections::objects, 1},
    {core::kEndObject, &Section::end, &Sections::objects, 1},
};

Sections ScanSections(const LineList& nativeCode) {
    Sections sections;
    for (size_t i = 0; i < nativeCode.size(); ++i)
        for (const auto& marker : kMarkers)
            if (nativeCode[i].text == marker.text)
                (sections.*marker.section).*marker.index = static_cast<long long>(i) + marker.offset;
    return sections;
}

// The lines strictly between a section's BEGIN and END lines, as indices [first, last).
std::pair<size_t, size_t> InnerLines(const LineList& nativeCode, long long start, long long end) {
    if (start == kAbsent || end == kAbsent) return {0, 0};
    const long long first = start + 1;
    const long long last = std::min<long long>(end - 1, static_cast<long long>(nativeCode.size()));
    if (first < 0 || first >= last) return {0, 0};
    return {static_cast<size_t>(first), static_cast<size_t>(last)};
}

// ---- system variables ----

struct SystemVariable {
    std::string_view name;                          // compared whole and case-sensitively
    void (*apply)(Session& session, const std::string& value);  // converts the value and takes effect
    bool quoted = false;                            // the value's first and last characters are dropped, meant for quotes
};

void ShowSystemMessage(Session& session, const std::string& value) {
    core::ShowScriptMessage(session, core::StripEnds(value), core::CurrentPlace(session));
}

void SetHintColor(Session& session, const std::string& value) {
    session.settings.hintColor = core::TextToInteger(value);
}

void SetHintTime(Session& session, const std::string& value) {
    session.settings.hintHidePause = core::TextToInteger(value);
}

void SetForm3DStyle(Session& session, const std::string& value) {
    const bool on = core::ValueToBoolean(core::TextValue(value));
    if (session.hostForm) session.hostForm->SetCtl3D(on);
}

void SetFormColor(Session& session, const std::string& value) {
    const platform::TColor color = core::TextToInteger(value);
    if (session.hostForm) session.hostForm->SetColor(color);
}

void SetApplicationTitle(Session& session, const std::string& value) { session.settings.title = core::StripEnds(value); }

constexpr SystemVariable kSystemVariables[] = {
    {"__SYSMSG__", ShowSystemMessage, true},
    {"__HINTCOLORINT__", SetHintColor},
    {"__HINTTIME__", SetHintTime},
    {"__FORM3DSTYLE__", SetForm3DStyle},
    {"__FORMCOLOR__", SetFormColor},
    {"__APPLICATIONTITLE__", SetApplicationTitle, true},
};

// The system variable a VAR line sets: the one named by the text before its first "=" (the whole
// line without one); none for a declaration.
const SystemVariable* SystemVariableOf(std::string_view line) {
    const std::string_view name = line.substr(0, line.find('='));
    for (const auto& variable : kSystemVariables)
        if (name == variable.name) return &variable;
    return nullptr;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Lint: a declaration whose name is a system variable's in another spelling, or looks like one
// ("__NAME__") and is close to one. Gives whether it reported: the declaration's own findings
// would only repeat the cause.
bool ReportMisspeltSystemVariable(Session& session, const Line& line) {
    if (!core::LintEnabled(session)) return false;
    const std::string name = line.text.substr(0, line.text.find('='));
    const std::string trimmed = Trimmed(name);
    for (const auto& variable : kSystemVariables) {
        if (name == variable.name || !platform::SameText(trimmed, variable.name)) continue;
        core::ReportIgnored(session, line.origin, "\"" + name + "\" is no system variable (write " +
                                                    std::string(variable.name) +
                                                    " in capitals with no blanks around \"=\"); the line declares a variable");
        return true;
    }
    if (!platform::StartsWith(trimmed, "__") || !platform::EndsWith(trimmed, "__") || trimmed.size() < 5) return false;
    std::vector<std::string_view> names;
    for (const auto& variable : kSystemVariables) names.push_back(variable.name);
    const std::string closest = core::ClosestName(trimmed, names);
    if (closest.empty()) return false;
    core::ReportSuggesting(session, line.origin, "\"" + name + "\" is no system variable; the line declares a variable",
                           closest);
    return true;
}

// Lint: what the declaration's cut makes of a line: a name with blanks around it, or an "as"
// inside the value taken for the type ("town=Alaska;" stores "A" of type "a").
void ReportDeclarationCut(Session& session, const std::string& line, const std::string& name,
                          const std::string& value, const std::string& type) {
    if (!core::LintEnabled(session)) return;
    // The cut takes the last "as" anywhere; only " as " between blanks is meant as a type.
    const auto as = line.rfind("as");
    if (as != std::string::npos && (as == 0 || line[as - 1] != ' ' || as + 2 >= line.size() || line[as + 2] != ' '))
        core::ReportIgnored(session, "the \"as\" inside \"" + line.substr(0, line.size() - 1) +
                                         "\" is taken for the type: the variable \"" + name + "\" stores \"" + value +
                                         "\" of type \"" + type + "\" (the last \"as\" of a line starts its type; add one: " +
                                         line.substr(0, line.size() - 1) + " as String;)");
    if (!name.empty() && Trimmed(name) != name && !Trimmed(name).empty())
        core::ReportIgnored(session, "the declaration names the variable \"" + name + "\", blanks included, so \"$" +
                                         Trimmed(name) + "\" does not find it (write no blanks around \"=\")");
}

// Lint: a value that loses its first and last characters, written without its quotes.
void ReportUnquotedValue(Session& session, const SystemVariable& variable, const std::string& value) {
    if (!core::LintEnabled(session) || !variable.quoted) return;
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) return;
    if (platform::StartsWith(value, "$")) return;
    core::ReportIgnored(session, std::string(variable.name) + " drops the first and last characters of its value, "
                                 "meant for quotes: \"" + value + "\" reads \"" + core::StripEnds(value) + "\" (write " +
                                 std::string(variable.name) + "=\"" + value + "\";)");
}

// ---- declarations ----

// Cuts the value text, the name and the type name of a declaration by its last "=" and its last
// lower-case "as" (1-based positions, 0 when absent). Nothing is trimmed.
struct Declaration {
    std::string name, valueText, typeName;
};

Declaration CutDeclaration(const std::string& line) {
    long long e = 0, a = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '=') e = static_cast<long long>(i) + 1;
        if (line[i] == 'a' && i + 1 < line.size() && line[i + 1] == 's') a = static_cast<long long>(i) + 1;
    }
    const long long n = static_cast<long long>(line.size());
    Declaration d;
    if (e > 0) d.name = platform::Copy(line, 1, e - 1);
    else d.name = a > 0 ? platform::Copy(line, 1, a - 1) : line;
    if (e > 0) d.valueText = a > 0 ? platform::Copy(line, e + 1, a - e - 2) : platform::CopyFrom(line, e + 1);
    d.typeName = a > 0 ? platform::Copy(line, a + 3, n - a - 3) : "Variant";
    return d;
}

bool IsReference(const std::string& valueText) {
    return platform::StartsWith(valueText, "$") || platform::StartsWith(valueText, " $");
}

std::string DeclaredValue(Session& session, const std::string& valueText) {
    const std::string text = core::ToText(core::ValueWithoutChar(valueText, ';'));
    if (!IsReference(valueText)) return text;
    core::Variant result;
    core::EvaluateReference(session, text, result);
    return core::ToText(result);
}

// ---- lint after the run ----

bool IsPropertyWord(std::string_view text) { return platform::StartsWithText(text, "property"); }

// The last index of the marker line, or -1.
long long LastIndexOf(const core::LineList& lines, std::string_view marker) {
    long long found = -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].text == marker) found = static_cast<long long>(i);
    return found;
}

// Property lines the run never reads: outside the ITEMS section (whose stray lines the run
// reports itself) and outside every object frame of the object section.
void ReportStrayPropertyLines(Session& session, const core::LineList& native) {
    const long long itemsFirst = LastIndexOf(native, core::kBeginItems);
    const long long itemsLast = LastIndexOf(native, core::kEndItems);
    bool inFrame = false;
    for (size_t i = 0; i < native.size(); ++i) {
        const std::string_view text = native[i].text;
        const long long at = static_cast<long long>(i);
        if (core::IsObjectFrameStart(text)) inFrame = true;
        else if (core::IsObjectFrameEnd(text)) inFrame = false;
        else if (IsPropertyWord(text) && !inFrame && !(at > itemsFirst && at < itemsLast))
            core::ReportIgnored(session, native[i].origin, "property line outside any object block; it sets nothing");
    }
}

// ---- objects ----

// The object of one create or new line: the form object sets up the host form, the window
// objects make the others.
void CreateObject(Session& session, const NativeCode& nativeCode, const BlockView& formSection, const std::string& kind,
                  const std::string& name) {
    if (ui::KindOfWord(kind) != ui::ObjectKind::Form) {
        ui::CreateScriptObject(session, nativeCode, kind, name);
    } else if (platform::TForm* form = session.hostForm.get()) {
        ui::SetupScriptForm(session, *form, name, formSection);
    }
}

// The objects of the ITEMS section's create and new lines, in order.
void CreateObjects(Session& session, const NativeCode& nativeCode, const BlockView& formSection, long long itemsStart,
                   long long itemsEnd) {
    const LineList& lines = nativeCode.lines;
    const auto [first, last] = InnerLines(lines, itemsStart, itemsEnd);
    core::LineOrigin memoLine;  // the line that made the memo, if any
    for (size_t i = first; i < last; ++i) {
        std::string argument;
        if (!core::CutObjectArgument(lines[i].text, argument)) {
            // A marker of an opener or closer: the block structure check names the line written.
            if (core::LintEnabled(session) && !core::IsBlockMarker(lines[i].text))
                core::ReportIgnored(session, lines[i].origin, "\"" + lines[i].text +
                                                                  "\" in ITEMS is neither a create nor a new line; it is skipped");
            continue;
        }
        core::ApplyLine(session, lines[i], [&] {
            const auto [kind, name] = core::SplitObjectLine(argument);
            core::ReportMissingTerminator(session, lines[i].text, "the object name reads \"" + name + "\"");
            if (ui::KindOfWord(kind) == ui::ObjectKind::Memo) memoLine = lines[i].origin;
            CreateObject(session, nativeCode, formSection, kind, name);
        });
    }
    if (memoLine.file != 0) ui::ReportHiddenLabels(session, memoLine);
}

}  // namespace

void RunNativeCode(Session& session, const NativeCode& nativeCode) {
    const Sections sections = ScanSections(nativeCode.lines);
    DeclareVariables(session, nativeCode.lines, sections.var.start, sections.var.end);
    // A section that lacks its BEGIN or its END line is empty.
    const Section items = sections.items.Present() ? sections.items : Section{};
    const Section objects = sections.objects.Present() ? sections.objects : Section{};
    // The form reads its block from the object section the scan found, indexed once.
    const BlockView formSection =
        objects.start == kAbsent ? BlockView() : BlockView::Slice(nativeCode.lines, objects.start, objects.end);
    CreateObjects(session, nativeCode, formSection, items.start, items.end);
    if (core::LintEnabled(session)) ReportStrayPropertyLines(session, nativeCode.lines);
}

void DeclareVariables(Session& session, const LineList& nativeCode, long long varStart, long long varEnd) {
    const auto [first, last] = InnerLines(nativeCode, varStart, varEnd);
    std::vector<const Line*> declarations;
    std::set<size_t> misspelt;  // declarations whose cause is a misspelt system variable
    for (size_t i = first; i < last; ++i) {
        bool applied = false;
        core::ApplyLine(session, nativeCode[i], [&] { applied = ApplySystemVariable(session, nativeCode[i].text.str()); });
        if (applied) continue;
        if (ReportMisspeltSystemVariable(session, nativeCode[i])) misspelt.insert(declarations.size());
        declarations.push_back(&nativeCode[i]);
    }
    std::vector<TUserVars> variables(declarations.size());
    for (size_t k = 0; k < declarations.size(); ++k) {
        const core::MutedLint muted(session, misspelt.count(k) > 0);
        core::ApplyLine(session, *declarations[k], [&] { variables[k] = DeclareVariable(session, declarations[k]->text.str()); });
    }
    session.variables = core::PublishedVariables(std::move(variables));
}

TUserVars DeclareVariable(Session& session, const std::string& line) {
    const Declaration d = CutDeclaration(line);
    TUserVars variable{d.name, DeclaredValue(session, d.valueText), d.typeName};
    ReportDeclarationCut(session, line, d.name, variable[1], d.typeName);
    return variable;
}

bool ApplySystemVariable(Session& session, const std::string& line) {
    const SystemVariable* variable = SystemVariableOf(line);
    if (!variable) return false;
    const long long n = static_cast<long long>(line.size());
    const long long p = static_cast<long long>(variable->name.size()) + 1;  // the "=" or one past the end
    const std::string value = platform::Copy(line, p + 1, n - 1 - p);
    core::ReportMissingTerminator(session, line, "the value reads \"" + value + "\"");
    ReportUnquotedValue(session, *variable, value);
    variable->apply(session, value);
    return true;
}

bool IsSystemVariableLine(std::string_view line) { return SystemVariableOf(line) != nullptr; }

std::string DeclaredVariableName(const std::string& line) { return CutDeclaration(line).name; }

}  // namespace qvlc::run
