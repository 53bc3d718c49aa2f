// Script window objects: the form, labels and the memo, configured by the
// property lines of their object blocks.
#include "ui/XStdCtrls12.h"

#include <memory>
#include <string>
#include <unordered_map>

#include "core/Diagnostics.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "ui/XEvents.h"

namespace XStdCtrls12 {

using MainCore12::Line;
using MainCore12::Variant;
using platform::TColor;
using platform::TControl;
using platform::TForm;
using platform::TLabel;
using platform::TMemo;

namespace {

// A line list with the first position of every marker line in it, so that an
// object finds its block without walking the whole list.
struct BlockIndex {
    // The owned copy that every marker view in firstAt points into. IndexBlocks clears the map
    // before it replaces this list, so no view outlives the lines it was taken from.
    TFILELOADED lines;                                 // the list the blocks are read from
    // emplace does not overwrite an existing key. When a marker line appears twice, the first
    // position stays, which matches the linear scan in FirstPosition.
    std::unordered_map<std::string_view, size_t> firstAt;  // marker line (a view into `lines`) -> its first position
};

// What a cached copy was taken from: a generation of the stored native code and a range of it.
struct SourceKey {
    // KeyOf stores the generation plus one, so a stored generation of 0 still gives a nonzero key.
    // A zero key comes only from a list other than the stored native code, and such a key is never
    // treated as a cache hit.
    uint64_t generation = 0;        // MainCore12::NativeCodeGeneration() at the copy; 0: nothing cached
    long long first = 0, last = 0;  // the range copied
    friend bool operator==(const SourceKey&, const SourceKey&) = default;
};

// The module's single shared state. ResetStdCtrls replaces it with a fresh one, which destroys the
// controls kept in unparentedOwned and drops both cached indexes.
struct State {
    // SetFormProperty does nothing while this is null, so it must be set before the form's block
    // is applied.
    TForm* formWindow = nullptr;    // the window the form's block works on; set first by SetupScriptForm
    // While this is null, MakeControl keeps new controls in unparentedOwned instead of handing
    // them to a window, and ReportMadeWithoutWindow warns.
    TForm* objectParent = nullptr;  // owner and parent of labels and memos; set last by SetupScriptForm
    BlockIndex formSection;         // the copy of the object section searched for the form's block
    SourceKey formSectionKey;       // where that copy came from
    BlockIndex objectLines;         // the object lines of the native code, collected once per run
    SourceKey objectLinesKey;       // the native code they were collected from
    // Holds ownership of the controls that no window owns. They live until ResetStdCtrls.
    std::vector<std::unique_ptr<TControl>> unparentedOwned;  // objects made before any form object
    // Raw pointers to the same controls, in the order they were made. GetUnparentedObjects returns
    // this list.
    std::vector<TControl*> unparented;                      // the same, in order of making
};

State state;

// Marks block boundaries such as "OBJLABEL1 START". WalkBlock builds its markers with the name
// upper-cased, so only lines written in that form are indexed and found.
bool IsMarkerLine(std::string_view text) {
    return platform::StartsWith(text, "OBJ") &&
           (platform::EndsWith(text, " START") || platform::EndsWith(text, " END"));
}

// Takes the list by value and moves it in. The map is cleared first because its keys are views
// into the old lines.
void IndexBlocks(BlockIndex& index, TFILELOADED lines) {
    index.firstAt.clear();
    index.lines = std::move(lines);
    for (size_t i = 0; i < index.lines.size(); ++i)
        if (IsMarkerLine(index.lines[i].text)) index.firstAt.emplace(index.lines[i].text.view(), i);
}

// The key of a range of a list: only the stored native code can be cached, by its generation.
SourceKey KeyOf(const TFILELOADED& list, long long first, long long last) {
    // The check is by address, not by content. An equal copy of the native code still gets the
    // zero key. For generation 7 the key carries 8.
    if (&list != &MainCore12::GetNativeCode()) return {};
    return {MainCore12::NativeCodeGeneration() + 1, first, last};
}

// The object lines of the stored native code; collected again only when the native code changed.
const TFILELOADED& ObjectLines() {
    // The range is fixed at 0..0 because the whole object-line collection depends only on the
    // native code's generation.
    const SourceKey key = KeyOf(MainCore12::GetNativeCode(), 0, 0);
    // The default key has generation 0, and a native-code key never does, so the first call always
    // collects. Later calls collect again only after the generation changes.
    if (!(key == state.objectLinesKey)) {
        IndexBlocks(state.objectLines, MainCore12::CollectObjectLines());
        state.objectLinesKey = key;
    }
    // The reference stays valid until the next collection or ResetStdCtrls replaces the list.
    return state.objectLines.lines;
}

// Only the two module-owned lists carry a marker index, recognised by address. Any other list gets
// nullptr, and FirstPosition scans it instead.
const BlockIndex* IndexFor(const TFILELOADED& lines) {
    if (&lines == &state.objectLines.lines) return &state.objectLines;
    if (&lines == &state.formSection.lines) return &state.formSection;
    return nullptr;
}

// Returns lines.size() when the marker is absent, so callers test against the list's size rather
// than a sentinel.
size_t FirstPosition(const TFILELOADED& lines, const std::string& marker) {
    if (const BlockIndex* index = IndexFor(lines)) {
        const auto it = index->firstAt.find(marker);
        return it == index->firstAt.end() ? lines.size() : it->second;
    }
    // The fallback compares whole lines exactly, so it agrees with the index, which also stores
    // whole marker lines.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].text == marker) return i;
    return lines.size();
}

// Errors raised while a line is applied carry the script line it came from.
template <class Act> void ActOnLine(const Line& line, Act&& act) {
    // The current script line is held for the whole act call, so diagnostics raised inside it are
    // tied to this line.
    const Diagnostics::CurrentLine current(line.origin);
    try {
        act(line.text.view());
    } catch (platform::Exception& e) {
        // A source already set by deeper code is kept. An origin line of 0 adds nothing. The bare
        // throw rethrows the same exception object with the source attached.
        if (!e.HasSource() && line.origin.line > 0)
            e.SetSource(MainCore12::SourceFileName(line.origin.file), static_cast<int>(line.origin.line));
        throw;
    }
}

// The block walk: the first start marker opens the block, the first end marker
// of the name ends the walk (before the start marker it ends it with nothing done),
// and a repeated start marker inside the block is passed over.
template <class Act> void WalkBlock(const TFILELOADED& lines, const std::string& name, Act&& act) {
    // Both markers use the upper-cased name, so "Label1" and "LABEL1" read the same block
    // "OBJLABEL1 START" to "OBJLABEL1 END".
    const std::string start = "OBJ" + platform::UpperCase(name) + " START";
    const std::string end = "OBJ" + platform::UpperCase(name) + " END";
    const size_t s = FirstPosition(lines, start);
    const size_t e = FirstPosition(lines, end);
    if (s >= lines.size() || e < s) return;
    for (size_t i = s + 1; i < e && i < lines.size(); ++i)
        if (lines[i].text != start) ActOnLine(lines[i], act);
}

// ---- lint: what an object passes over ----

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The object's name is quoted as it stands, for messages that name a form or a label.
std::string Describe(const TForm& f) { return "form " + Quoted(f.Name()); }
std::string Describe(const TLabel& l) { return "label " + Quoted(l.Name()); }
std::string Describe(const TMemo&) { return "the memo"; }

// A property name that matches no rule, or a rule without effect (memo).
template <class T> void ReportIgnoredProperty(const T& target, const std::string& name, bool known) {
    // known is true only for a rule whose apply is null, and only the memo table has such rules.
    // That is why this message names a memo.
    if (!Diagnostics::DiagnosticsEnabled()) return;
    if (known) Diagnostics::ReportIgnored("property " + Quoted(name) + " has no effect on a memo; the line is skipped");
    else Diagnostics::ReportIgnored(Describe(target) + " has no property " + Quoted(name) + "; the line is skipped");
}

// A line of an object block that the object does not act on.
void ReportSkippedLine(const char* object, std::string_view line) {
    if (!Diagnostics::DiagnosticsEnabled()) return;
    // The label and form walks catch lower-case "property", and so does the memo walk through
    // IsMemoLine. A line that reaches this point and matches StartsWithText is therefore
    // "property" in another letter case. substr(0, 8) shows the word as written.
    if (platform::StartsWithText(line, "property")) {
        Diagnostics::ReportIgnored(Quoted(line.substr(0, 8)) + " is not the lower-case word \"property\"; the line " +
                                   Quoted(line) + " is skipped");
        return;
    }
    // For the memo these four words never arrive here, because IsMemoLine passes them. The form
    // handles "event" before this point, so each message fits the object that sends it.
    for (const char* word : {"event", "file", "load", "clear"}) {
        if (!platform::StartsWith(line, word)) continue;
        Diagnostics::ReportIgnored(std::string("a ") + object + " does not act on " + Quoted(word) +
                                   " lines; the line is skipped");
        return;
    }
    Diagnostics::ReportIgnored(Quoted(line) + " is no property line; the line is skipped");
}

// Must list the same four prefixes that ApplyMemoBlock acts on. A new memo line kind added there
// but not here would also be reported as skipped.
bool IsMemoLine(std::string_view line) {
    return platform::StartsWith(line, "property") || platform::StartsWith(line, "file") ||
           platform::StartsWith(line, "load") || platform::StartsWith(line, "clear");
}

// dropped is the count returned by the memo's load. A count of 0 reports nothing.
void ReportMemoFull(size_t dropped) {
    if (dropped > 0 && Diagnostics::DiagnosticsEnabled())
        Diagnostics::ReportIgnored("the memo is full (" + std::to_string(TMemo::kCapacity) + " characters); " +
                                   std::to_string(dropped) + " lines of the file are not shown");
}

void LoadMemoFile(TMemo& memo, const std::string& path) { ReportMemoFull(memo.LoadFromFile(path)); }

// Warns only while no form object has set objectParent. A label or memo made then is kept by the
// module and has no window.
void ReportMadeWithoutWindow(const char* object, const std::string& name) {
    if (Diagnostics::DiagnosticsEnabled() && !state.objectParent)
        Diagnostics::ReportIgnored(std::string(object) + " " + Quoted(name) +
                                   " is created before any form object: it has no window and never shows");
}

// ---- property lines ----

struct PropertyText {
    // Whitespace is kept: "title =x;" gives the name "title ", which matches no rule and is
    // reported as unknown.
    std::string name;   // lower-cased, not trimmed
    // Only the first "=" splits, so in "hint=a=b;" the value is "a=b".
    std::string value;  // as written after the first "="
};

// The last character (the ";") is dropped whatever it is; the name is lower-cased.
PropertyText SplitPropertyText(const std::string& text) {
    // For "top=10;" the body is "top=10", which gives name "top" and value "10". Empty text gives
    // an empty name and value. Text without "=" becomes a name with an empty value.
    const std::string body = text.empty() ? std::string() : text.substr(0, text.size() - 1);
    const auto at = body.find('=');
    if (at == std::string::npos) return {platform::LowerCase(body), {}};
    return {platform::LowerCase(body.substr(0, at)), body.substr(at + 1)};
}

// Form and label values: lower-cased, references resolved, quotes stripped.
std::string EvaluateObjectValue(const std::string& value) { return ToText(MainCore12::EvaluateValue(value)); }

// Memo values keep their letter case; "$" reads a variable, a double quote is stripped.
std::string EvaluateMemoValue(const std::string& value) {
    // A "$" value is read only as a script variable. A lookup that finds nothing leaves result
    // empty, which yields empty text and, with diagnostics on, a report.
    if (platform::StartsWith(value, "$")) {
        Variant result;
        MainCore12::LookupVariable(value, result);
        if (Diagnostics::DiagnosticsEnabled() && result.IsEmpty())
            Diagnostics::ReportIgnored("the reference " + Quoted(value) +
                                       " names nothing (a memo reads only script variables); its value is empty");
        return ToText(result);
    }
    // A value starting with a double quote loses its ends through StripEnds. Any other value is
    // used exactly as written.
    if (platform::StartsWith(value, "\"")) return MainCore12::StripEnds(value);
    return value;
}

// None is for rules without effect. Integer and Color are converted the same way and differ only
// in how the rule uses the number.
enum class Conversion { None, Text, Integer, Color, Truth, PlatformTruth };

// One shape for every conversion, so every rule can share one apply signature. text always holds
// the evaluated value, while number and truth mean something only when the rule's conversion fills
// them.
struct Converted {
    std::string text;  // the evaluated text
    int32_t number = 0;
    bool truth = false;
};

// Truth and PlatformTruth are two different readings of the same text, through different core
// conversions. In these tables only "parentcolor" uses the second.
Converted Convert(Conversion conversion, const std::string& text) {
    Converted c{text};
    switch (conversion) {
        case Conversion::None:
        case Conversion::Text: break;
        case Conversion::Integer:
        case Conversion::Color: c.number = MainCore12::TextToInteger(text); break;
        case Conversion::Truth: c.truth = MainCore12::ValueToBoolean(MainCore12::TextValue(text)); break;
        case Conversion::PlatformTruth: c.truth = MainCore12::ToPlatformBoolean(Variant::FromString(text)); break;
    }
    return c;
}

// One row of a property table. The captureless lambdas in the tables convert to this plain
// function pointer.
template <class T> struct PropertyRule {
    const char* name;
    Conversion conversion;
    void (*apply)(T&, const Converted&);  // nullptr: accepted, no effect
};

// First match wins; a name that matches nothing is ignored.
template <class T, size_t N>
void ApplyProperty(const PropertyRule<T> (&table)[N], T& target, const std::string& name, const std::string& value) {
    // Names are compared exactly. The name is already lower-cased by SplitPropertyText, so table
    // names must be lower case.
    for (const auto& rule : table) {
        if (name != rule.name) continue;
        // The value is converted before apply is checked. A row with a null apply uses None, so
        // converting it costs nothing.
        const Converted c = Convert(rule.conversion, value);
        if (rule.apply) rule.apply(target, c);
        else ReportIgnoredProperty(target, name, true);
        return;
    }
    ReportIgnoredProperty(target, name, false);
}

// The separator the "*" and "**" variants put before the appended text.
const std::string CR = "\r";

// Effects shared by every control.
template <class T> void SetTop(T& c, const Converted& v) { c.SetTop(v.number); }
template <class T> void SetLeft(T& c, const Converted& v) { c.SetLeft(v.number); }
template <class T> void SetWidth(T& c, const Converted& v) { c.SetWidth(v.number); }
template <class T> void SetHeight(T& c, const Converted& v) { c.SetHeight(v.number); }
template <class T> void SetShowHint(T& c, const Converted& v) { c.SetShowHint(v.truth); }
template <class T> void SetHint(T& c, const Converted& v) { c.SetHint(v.text); }
template <class T> void AppendHint(T& c, const Converted& v) { c.AppendHint(v.text); }
// The "*hint" form: adds a CR before the text, so "hint=a;" then "*hint=b;" gives the hint "a\rb".
template <class T> void AppendHintLine(T& c, const Converted& v) { c.AppendHint(CR + v.text); }
template <class T> void SetVisible(T& c, const Converted& v) { c.SetVisible(v.truth); }
// The integer from TextToInteger is passed on as a colour value unchanged.
template <class T> void SetColor(T& c, const Converted& v) { c.SetColor(static_cast<TColor>(v.number)); }
template <class T> void SetFontColor(T& c, const Converted& v) { c.SetFontColor(static_cast<TColor>(v.number)); }
template <class T> void SetFontName(T& c, const Converted& v) { c.SetFontName(v.text); }
template <class T> void SetParentFont(T& c, const Converted& v) { c.SetParentFont(v.truth); }
template <class T> void SetParentColor(T& c, const Converted& v) { c.SetParentColor(v.truth); }
template <class T> void SetCaption(T& c, const Converted& v) { c.SetCaption(v.text); }
template <class T> void AppendCaption(T& c, const Converted& v) { c.AppendText(v.text); }

// "+title" appends directly, "*title" appends after one CR and "**title" after two. Thus title "a"
// then **title "b" gives "a\r\rb".
const PropertyRule<TLabel> kLabelProperties[] = {
    {"title", Conversion::Text, SetCaption<TLabel>},
    {"+title", Conversion::Text, AppendCaption<TLabel>},
    {"*title", Conversion::Text, [](TLabel& l, const Converted& v) { l.AppendText(CR + v.text); }},
    {"**title", Conversion::Text, [](TLabel& l, const Converted& v) { l.AppendText(CR + CR + v.text); }},
    {"top", Conversion::Integer, SetTop<TLabel>},
    {"left", Conversion::Integer, SetLeft<TLabel>},
    {"width", Conversion::Integer, SetWidth<TLabel>},
    {"height", Conversion::Integer, SetHeight<TLabel>},
    {"transparent", Conversion::Truth, [](TLabel& l, const Converted& v) { l.SetTransparent(v.truth); }},
    {"showhint", Conversion::Truth, SetShowHint<TLabel>},
    {"hint", Conversion::Text, SetHint<TLabel>},
    {"+hint", Conversion::Text, AppendHint<TLabel>},
    {"*hint", Conversion::Text, AppendHintLine<TLabel>},
    {"visible", Conversion::Truth, SetVisible<TLabel>},
    {"color.i", Conversion::Color, SetColor<TLabel>},
    {"font.color.i", Conversion::Color, SetFontColor<TLabel>},
    {"font.name", Conversion::Text, SetFontName<TLabel>},
    {"autosize", Conversion::Truth, [](TLabel& l, const Converted& v) { l.SetAutoSize(v.truth); }},
    {"parentfont", Conversion::Truth, SetParentFont<TLabel>},
    {"parentcolor", Conversion::PlatformTruth, SetParentColor<TLabel>},
};

// Keeps the label's names so that label-only properties are reported as having no effect on a
// memo, rather than as unknown. The rows with null apply are the four title forms, "transparent"
// and "autosize".
const PropertyRule<TMemo> kMemoProperties[] = {
    {"title", Conversion::None, nullptr},
    {"+title", Conversion::None, nullptr},
    {"*title", Conversion::None, nullptr},
    {"**title", Conversion::None, nullptr},
    {"top", Conversion::Integer, SetTop<TMemo>},
    {"left", Conversion::Integer, SetLeft<TMemo>},
    {"width", Conversion::Integer, SetWidth<TMemo>},
    {"height", Conversion::Integer, SetHeight<TMemo>},
    {"transparent", Conversion::None, nullptr},
    {"showhint", Conversion::Truth, SetShowHint<TMemo>},
    {"hint", Conversion::Text, SetHint<TMemo>},
    {"+hint", Conversion::Text, AppendHint<TMemo>},
    {"*hint", Conversion::Text, AppendHintLine<TMemo>},
    {"visible", Conversion::Truth, SetVisible<TMemo>},
    {"color.i", Conversion::Color, SetColor<TMemo>},
    {"font.color.i", Conversion::Color, SetFontColor<TMemo>},
    {"font.name", Conversion::Text, SetFontName<TMemo>},
    {"autosize", Conversion::None, nullptr},
    {"parentfont", Conversion::Truth, SetParentFont<TMemo>},
    {"parentcolor", Conversion::PlatformTruth, SetParentColor<TMemo>},
};

// ---- the form ----

struct BorderStyleName {
    // The lower-case value written after "type=".
    const char* name;
    platform::TFormBorderStyle style;
};

// Anything not listed is a sizeable frame.
const BorderStyleName kBorderStyles[] = {
    {"fsnone", platform::TFormBorderStyle::bsNone},
    {"none", platform::TFormBorderStyle::bsNone},
    {"fsdialog", platform::TFormBorderStyle::bsDialog},
    {"dialog", platform::TFormBorderStyle::bsDialog},
    {"fstoolwin", platform::TFormBorderStyle::bsToolWindow},
    {"toolwindow", platform::TFormBorderStyle::bsToolWindow},
    {"fssizetoolwin", platform::TFormBorderStyle::bsSizeToolWin},
    {"sizetoolwin", platform::TFormBorderStyle::bsSizeToolWin},
    {"fssingle", platform::TFormBorderStyle::bsSingle},
    {"single", platform::TFormBorderStyle::bsSingle},
};

// Each style has a short and an "fs" spelling. "Dialog" and "fsdialog" both give bsDialog. Any
// unmatched value, including an empty one, makes the frame sizeable.
void SetFormBorderStyle(TForm& form, const Converted& v) {
    const std::string name = platform::LowerCase(v.text);
    for (const auto& entry : kBorderStyles) {
        if (name != entry.name) continue;
        form.SetBorderStyle(entry.style);
        return;
    }
    form.SetBorderStyle(platform::TFormBorderStyle::bsSizeable);
}

// A false value leaves the position as it is, so this property can only centre the window and
// never undo centring.
void SetFormCentred(TForm& form, const Converted& v) {
    if (v.truth) form.SetPosition(platform::TPosition::poDesktopCenter);
}

// Opacity is one byte: the low eight bits of the value.
void SetFormAlpha(TForm& form, const Converted& v) {
    // A value of 255 or more changes nothing, leaving any earlier blending in place. For example,
    // 300 is skipped, while 128 turns blending on at 128.
    if (v.number >= 255) return;
    form.SetAlphaBlend(true);
    form.SetAlphaBlendValue(v.number & 0xFF);
}

// The form accepts "type", "font.size", "autoscroll", "transparentcolor", "center" and "alpha",
// which labels do not. It has no "visible" or "parent…" rows, so those names are reported as
// unknown.
const PropertyRule<TForm> kFormProperties[] = {
    {"title", Conversion::Text, SetCaption<TForm>},
    {"+title", Conversion::Text, AppendCaption<TForm>},
    {"type", Conversion::Text, SetFormBorderStyle},
    {"top", Conversion::Integer, SetTop<TForm>},
    {"left", Conversion::Integer, SetLeft<TForm>},
    {"width", Conversion::Integer, SetWidth<TForm>},
    {"height", Conversion::Integer, SetHeight<TForm>},
    {"color.i", Conversion::Color, SetColor<TForm>},
    {"font.color.i", Conversion::Color, SetFontColor<TForm>},
    {"font.name", Conversion::Text, SetFontName<TForm>},
    {"font.size", Conversion::Integer, [](TForm& f, const Converted& v) { f.SetFontSize(v.number); }},
    {"autosize", Conversion::Truth, [](TForm& f, const Converted& v) { f.SetAutoSize(v.truth); }},
    {"autoscroll", Conversion::Truth, [](TForm& f, const Converted& v) { f.SetAutoScroll(v.truth); }},
    {"transparent", Conversion::Truth, [](TForm& f, const Converted& v) { f.SetTransparentColor(v.truth); }},
    {"transparentcolor", Conversion::Color,
     [](TForm& f, const Converted& v) { f.SetTransparentColorValue(static_cast<TColor>(v.number)); }},
    {"center", Conversion::Truth, SetFormCentred},
    {"alpha", Conversion::Integer, SetFormAlpha},
    {"showhint", Conversion::Truth, SetShowHint<TForm>},
    {"hint", Conversion::Text, SetHint<TForm>},
    {"+hint", Conversion::Text, AppendHint<TForm>},
    {"*hint", Conversion::Text, AppendHintLine<TForm>},
};

// A control made before any form object has no window; the module keeps it.
template <class T> T* MakeControl() {
    // The form window is passed to the new control as its owner. Without a form, the unique_ptr
    // keeps the control alive until ResetStdCtrls.
    if (state.objectParent) return new T(state.objectParent);
    auto owned = std::make_unique<T>(nullptr);
    T* control = owned.get();
    state.unparentedOwned.push_back(std::move(owned));
    state.unparented.push_back(control);
    return control;
}

}  // namespace

// ---- objects ----

void CreateScriptObject(const std::string& kind, const std::string& name) {
    // The object lines are fetched before the kind is checked, so an unknown kind can still
    // trigger a collection when the native code changed.
    const TFILELOADED& lines = ObjectLines();
    // Kind words are matched in any letter case: "SysMemo" makes the memo and "Label" makes a
    // label.
    const std::string word = platform::LowerCase(kind);
    if (word == "sysmemo") {
        if (Diagnostics::DiagnosticsEnabled() && !platform::SameText(name, "infomemo"))
            Diagnostics::ReportIgnored("a memo is always named \"infomemo\" and reads the block \"infomemo {\"; the name " +
                                       Quoted(name) + " is not used");
        // The memo always reads the "infomemo" block, whatever name the script gave.
        CreateMemoObject(lines);
    } else if (word == "tlabel" || word == "label") {
        CreateLabelObject(name, lines);
    } else if (Diagnostics::DiagnosticsEnabled()) {
        Diagnostics::ReportIgnored("the kind word " + Quoted(kind) + " makes no object; " + Quoted(name) +
                                   " is not created");
    }
}

// The name is set before the block walk because WalkBlock builds its markers from label.Name().
// When no form exists, SetParent receives null.
void CreateLabelObject(const std::string& name, const TFILELOADED& lines) {
    ReportMadeWithoutWindow("label", name);
    TLabel* label = MakeControl<TLabel>();
    label->SetName(name);
    label->SetParent(state.objectParent);
    ApplyLabelBlock(*label, lines);
}

void ApplyLabelBlock(TLabel& label, const TFILELOADED& lines) {
    WalkBlock(lines, label.Name(), [&](std::string_view line) {
        // Only lines starting with lower-case "property" are applied, each with the keyword cut
        // off by a fixed offset. Every other line is reported and skipped.
        if (platform::StartsWith(line, "property")) SetLabelProperty(label, platform::CopyFrom(line, 10));
        else ReportSkippedLine("label", line);
    });
}

void SetLabelProperty(TLabel& label, const std::string& text) {
    const PropertyText p = SplitPropertyText(text);
    ApplyProperty(kLabelProperties, label, p.name, EvaluateObjectValue(p.value));
}

// alClient makes the memo fill the window's client area. SendToBack places it behind controls
// already there, such as the icon panel built with the form, so the panel stays clickable.
void CreateMemoObject(const TFILELOADED& lines) {
    ReportMadeWithoutWindow("the memo", "infomemo");
    TMemo* memo = MakeControl<TMemo>();
    memo->SetName("infomemo");
    memo->SetParent(state.objectParent);
    memo->SetAlign(platform::TAlign::alClient);
    memo->SendToBack();
    ApplyMemoBlock(*memo, lines);
}

void ApplyMemoBlock(TMemo& memo, const TFILELOADED& lines) {
    WalkBlock(lines, "infomemo", [&](std::string_view line) {
        // The whole line's length, used to count the characters taken after the "file " and "load
        // " keywords.
        const long long length = static_cast<long long>(line.size());
        // These are separate ifs rather than a chain. Each line is tested against all four
        // prefixes, and the lines act in block order, so a "clear" line only empties what earlier
        // lines added.
        if (platform::StartsWith(line, "property")) SetMemoProperty(memo, platform::CopyFrom(line, 10));
        if (platform::StartsWith(line, "file")) LoadMemoFile(memo, platform::Copy(line, 6, length - 6));
        if (platform::StartsWith(line, "load")) LoadMemoCode(memo, platform::Copy(line, 6, length - 6));
        if (platform::StartsWith(line, "clear")) memo.Clear();
        // Reports only lines none of the four tests above handled.
        if (!IsMemoLine(line)) ReportSkippedLine("memo", line);
    });
}

// Unlike label and form values, memo values go through EvaluateMemoValue, so their letter case is
// kept.
void SetMemoProperty(TMemo& memo, const std::string& text) {
    const PropertyText p = SplitPropertyText(text);
    ApplyProperty(kMemoProperties, memo, p.name, EvaluateMemoValue(p.value));
}

// Keywords are compared exactly. Both sources append with keep set, so earlier memo contents stay
// above the added code.
void LoadMemoCode(TMemo& memo, const std::string& keyword) {
    if (keyword == "__NATIVECODE__") XEvents::AppendLinesToMemo(memo, MainCore12::GetNativeCode(), true);
    else if (keyword == "__LINKEDCODE__") XEvents::AppendLinesToMemo(memo, MainCore12::GetLinkedCode(), true);
    else if (Diagnostics::DiagnosticsEnabled())
        Diagnostics::ReportIgnored("unknown load keyword " + Quoted(keyword) +
                                   " (write __NATIVECODE__ or __LINKEDCODE__); the line is skipped");
}

// ---- the form ----

void SetFormObjectSection(const TFILELOADED& nativeCode, long long first, long long pastLast) {
    // A cache hit needs the stored native code, the same generation and the same first and
    // pastLast. Any other list is indexed again on every call.
    const SourceKey key = KeyOf(nativeCode, first, pastLast);
    if (key.generation != 0 && key == state.formSectionKey) return;
    // A negative bound means no section exists. The copy becomes empty, so ApplyFormBlock finds no
    // block and sets nothing. The key is still stored.
    const bool absent = first < 0 || pastLast < 0;
    IndexBlocks(state.formSection, absent ? TFILELOADED() : MainCore12::SliceLines(nativeCode, first, pastLast));
    state.formSectionKey = key;
}

void SetupScriptForm(TForm& window, const std::string& name) {
    // The window is recorded first so that SetFormProperty, called from ApplyFormBlock, has a
    // target.
    state.formWindow = &window;
    window.SetName(name);
    ApplyFormBlock(name);
    // The menu is built after the block, so the panel copies the colour and client size that the
    // block's properties left on the window.
    XEvents::BuildHostMenu(window);
    // Set last: objects made from here on get this window as owner and parent.
    state.objectParent = &window;
}

void ApplyFormBlock(const std::string& name) {
    // Reads the copy made by SetFormObjectSection. If that was never called, the list is empty and
    // the walk does nothing.
    WalkBlock(state.formSection.lines, name, [](std::string_view line) {
        if (platform::StartsWith(line, "property")) SetFormProperty(platform::CopyFrom(line, 10));
        else if (platform::StartsWith(line, "event")) platform::ShowMessage("This future is under development");
        else ReportSkippedLine("form", line);
    });
}

void SetFormProperty(const std::string& text) {
    // A property line before SetupScriptForm has no window to act on and is dropped.
    if (!state.formWindow) return;
    const PropertyText p = SplitPropertyText(text);
    ApplyProperty(kFormProperties, *state.formWindow, p.name, EvaluateObjectValue(p.value));
}

// Valid until ResetStdCtrls destroys these controls.
const std::vector<TControl*>& GetUnparentedObjects() { return state.unparented; }

// Null until SetupScriptForm runs, and again after ResetStdCtrls.
TForm* GetFormWindow() { return state.formWindow; }

// Clears the pointers to the form window without touching the window itself, and destroys only the
// controls the module owns.
void ResetStdCtrls() { state = State(); }

}  // namespace XStdCtrls12
