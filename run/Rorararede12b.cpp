// The run: finds the sections of the native code, applies the system variables, declares the
// variables and creates the objects of the ITEMS section in order.
#include "run/Rorararede12b.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "app/VirtualWindow.h"
#include "core/Diagnostics.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "ui/XStdCtrls12.h"

namespace Rorararede12b {

using MainCore12::Line;

namespace {

struct State {
    std::vector<TUserVars> variables;  // one record per declaration line of the last VAR section
};

State state;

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
    {"BEGIN VAR", &Section::start, &Sections::var, 0},
    {"END VAR", &Section::end, &Sections::var, 1},
    {"BEGIN ITEMS", &Section::start, &Sections::items, 0},
    {"END ITEMS", &Section::end, &Sections::items, 1},
    {"BEGIN OBJECTS", &Section::start, &Sections::objects, 0},
    {"BEGIN OBJECT", &Section::start, &Sections::objects, 0},
    {"END OBJECTS", &Section::end, &Sections::objects, 1},
    {"END OBJECT", &Section::end, &Sections::objects, 1},
};

Sections ScanSections(const TFILELOADED& nativeCode) {
    Sections sections;
    for (size_t i = 0; i < nativeCode.size(); ++i)
        for (const auto& marker : kMarkers)
            if (nativeCode[i].text == marker.text)
                (sections.*marker.section).*marker.index = static_cast<long long>(i) + marker.offset;
    return sections;
}

// The lines strictly between a section's BEGIN and END lines, as indices [first, last).
std::pair<size_t, size_t> InnerLines(const TFILELOADED& nativeCode, long long start, long long end) {
    if (start == kAbsent || end == kAbsent) return {0, 0};
    const long long first = start + 1;
    const long long last = std::min<long long>(end - 1, static_cast<long long>(nativeCode.size()));
    if (first < 0 || first >= last) return {0, 0};
    return {static_cast<size_t>(first), static_cast<size_t>(last)};
}

// An error that escapes while a script line is applied names that line, unless it names one already.
void ApplyLine(const Line& line, const std::function<void()>& apply) {
    const Diagnostics::CurrentLine current(line.origin);
    try {
        apply();
    } catch (platform::Exception& e) {
        if (!e.HasSource() && line.origin.file != 0 && line.origin.line != 0)
            e.SetSource(MainCore12::SourceFileName(line.origin.file), static_cast<int>(line.origin.line));
        throw;
    }
}

// ---- system variables ----

struct SystemVariable {
    std::string_view name;                          // compared whole and case-sensitively
    void (*apply)(const std::string& value);        // converts the value and takes effect
};

void ShowSystemMessage(const std::string& value) { platform::ShowMessage(MainCore12::StripEnds(value)); }

void SetHintColor(const std::string& value) {
    platform::Application().SetHintColor(MainCore12::TextToInteger(value));
}

void SetHintTime(const std::string& value) {
    platform::Application().SetHintHidePause(MainCore12::TextToInteger(value));
}

void SetForm3DStyle(const std::string& value) {
    const bool on = MainCore12::ValueToBoolean(MainCore12::TextValue(value));
    if (auto* form = platform::Application().MainForm()) form->SetCtl3D(on);
}

void SetFormColor(const std::string& value) {
    const platform::TColor color = MainCore12::TextToInteger(value);
    if (auto* form = platform::Application().MainForm()) form->SetColor(color);
}

void SetApplicationTitle(const std::string& value) { platform::Application().SetTitle(MainCore12::StripEnds(value)); }

constexpr SystemVariable kSystemVariables[] = {
    {"__SYSMSG__", ShowSystemMessage},
    {"__HINTCOLORINT__", SetHintColor},
    {"__HINTTIME__", SetHintTime},
    {"__FORM3DSTYLE__", SetForm3DStyle},
    {"__FORMCOLOR__", SetFormColor},
    {"__APPLICATIONTITLE__", SetApplicationTitle},
};

// Lint: a declaration whose name is a system variable's in another spelling.
void ReportMisspeltSystemVariable(const Line& line) {
    if (!Diagnostics::DiagnosticsEnabled()) return;
    const std::string name = line.text.substr(0, line.text.find('='));
    const auto first = name.find_first_not_of(' '), last = name.find_last_not_of(' ');
    const std::string trimmed = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    for (const auto& variable : kSystemVariables) {
        if (name == variable.name || !platform::SameText(trimmed, variable.name)) continue;
        Diagnostics::ReportIgnored(line.origin, "\"" + name + "\" is no system variable (write " +
                                                    std::string(variable.name) +
                                                    " in capitals with no blanks around \"=\"); the line declares a variable");
        return;
    }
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

std::string DeclaredValue(const std::string& valueText) {
    const std::string text = MainCore12::ToText(MainCore12::ValueWithoutChar(valueText, ';'));
    if (!IsReference(valueText)) return text;
    MainCore12::Variant result;
    MainCore12::EvaluateReference(text, result);
    return MainCore12::ToText(result);
}

// The argument of an object line ("create" or "new", one separating character, the argument,
// the terminator), or false when the line is no object line.
bool CutObjectArgument(const std::string& line, std::string& argument) {
    const long long n = static_cast<long long>(line.size());
    if (platform::StartsWithText(line, "create")) argument = platform::Copy(line, 8, n - 8);
    else if (platform::StartsWithText(line, "new")) argument = platform::Copy(line, 5, n - 5);
    else return false;
    return true;
}

}  // namespace

void RunNativeCode(const TFILELOADED& nativeCode) {
    // The compiler hands over the stored native code itself; anything else is stored first
    // and run from there, where the objects' block lookups can keep their index.
    if (&nativeCode != &MainCore12::GetNativeCode()) {
        MainCore12::SetNativeCode(nativeCode);
        RunNativeCode(MainCore12::GetNativeCode());
        return;
    }
    const Sections sections = ScanSections(nativeCode);
    DeclareVariables(nativeCode, sections.var.start, sections.var.end);
    // A section that lacks its BEGIN or its END line is empty.
    const Section items = sections.items.Present() ? sections.items : Section{};
    const Section objects = sections.objects.Present() ? sections.objects : Section{};
    CreateObjects(nativeCode, items.start, items.end, objects.start, objects.end);
}

void CreateObjects(const TFILELOADED& nativeCode, long long itemsStart, long long itemsEnd,
                   long long objectsStart, long long objectsEnd) {
    const auto [first, last] = InnerLines(nativeCode, itemsStart, itemsEnd);
    for (size_t i = first; i < last; ++i) {
        std::string argument;
        if (!CutObjectArgument(nativeCode[i].text.str(), argument)) {
            if (Diagnostics::DiagnosticsEnabled())
                Diagnostics::ReportIgnored(nativeCode[i].origin, "\"" + nativeCode[i].text +
                                                                     "\" in ITEMS is neither a create nor a new line; it is skipped");
            continue;
        }
        ApplyLine(nativeCode[i], [&] {
            const auto [kind, name] = MainCore12::SplitObjectLine(argument);
            CreateObject(kind, name, nativeCode, objectsStart, objectsEnd);
        });
    }
}

void CreateObject(const std::string& kind, const std::string& name, const TFILELOADED& nativeCode,
                  long long objectsStart, long long objectsEnd) {
    XStdCtrls12::SetFormObjectSection(nativeCode, objectsStart, objectsEnd);
    if (platform::LowerCase(kind) != "form") {
        XStdCtrls12::CreateScriptObject(kind, name);
    } else if (TForm1* form = Form1()) {
        XStdCtrls12::SetupScriptForm(*form, name);
    }
}

void DeclareVariables(const TFILELOADED& nativeCode, long long varStart, long long varEnd) {
    const auto [first, last] = InnerLines(nativeCode, varStart, varEnd);
    std::vector<const Line*> declarations;
    for (size_t i = first; i < last; ++i) {
        bool applied = false;
        ApplyLine(nativeCode[i], [&] { applied = ApplySystemVariable(nativeCode[i].text.str()); });
        if (applied) continue;
        ReportMisspeltSystemVariable(nativeCode[i]);
        declarations.push_back(&nativeCode[i]);
    }
    state.variables.assign(declarations.size(), TUserVars{});
    for (size_t k = 0; k < declarations.size(); ++k)
        ApplyLine(*declarations[k], [&] { DeclareVariable(declarations[k]->text.str(), k); });
    MainCore12::PublishVariables(state.variables);
}

void DeclareVariable(const std::string& line, size_t k) {
    const Declaration d = CutDeclaration(line);
    const std::string value = DeclaredValue(d.valueText);
    if (k >= state.variables.size()) state.variables.resize(k + 1);
    state.variables[k] = {d.name, value, d.typeName};
}

bool ApplySystemVariable(const std::string& line) {
    const auto at = line.find('=');
    const long long n = static_cast<long long>(line.size());
    const long long p = at == std::string::npos ? n + 1 : static_cast<long long>(at) + 1;
    const std::string name = platform::Copy(line, 1, p - 1);
    for (const auto& variable : kSystemVariables) {
        if (name != variable.name) continue;
        variable.apply(platform::Copy(line, p + 1, n - 1 - p));
        return true;
    }
    return false;
}

const std::vector<TUserVars>& GetVariableTable() { return state.variables; }

void ResetRun() { state = State(); }

}  // namespace Rorararede12b
