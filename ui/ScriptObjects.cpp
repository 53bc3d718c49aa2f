// Script window objects: the form, labels and the memo, configured by the
// property lines of their object blocks.
#include "ui/ScriptObjects.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/Evaluate.h"
#include "core/Lint.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "ui/HostMenu.h"

namespace qvlc::ui {

using core::BlockIndex;
using core::Line;
using core::NativeCode;
using core::Session;
using core::Variant;
using platform::TColor;
using platform::TControl;
using platform::TForm;
using platform::TLabel;
using platform::TMemo;

namespace {

// The block walk: the first start marker opens the block, the first end marker
// of the name ends the walk (before the start marker it ends it with nothing done),
// and a repeated start marker inside the block is passed over.
// Each line is applied as one script line: lint reports and escaping errors name it.
template <class Act>
void WalkBlock(Session& session, const LineList& lines, const BlockIndex& blocks, const std::string& name, Act&& act) {
    // The markers are built from the upper-cased name and matched exactly, so a block named "Info"
    // opens at "OBJINFO START" and ends at "OBJINFO END", whatever case the script wrote the name
    // in.
    const std::string start = "OBJ" + platform::UpperCase(name) + " START";
    const std::string end = "OBJ" + platform::UpperCase(name) + " END";
    const size_t size = blocks.Size();
    // A start position at or past Size counts as no block; an end marker placed before the start
    // marker also ends the walk at once.
    const size_t s = blocks.FirstPosition(start);
    const size_t e = blocks.FirstPosition(end);
    if (s >= size || e < s) return;
    // Both bounds are checked: a block without an end marker runs to the end of the index rather
    // than stopping early.
    for (size_t i = s + 1; i < e && i < size; ++i) {
        const Line& line = blocks.At(lines, i);
        // Each line runs through ApplyLine, so lint reports and escaping errors raised inside act
        // name this line as the current one.
        if (line.text != start) core::ApplyLine(session, line, [&] { act(line.text.view()); });
    }
}

// ---- lint: what an object passes over ----

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Used by the unknown-property and client-area reports; the memo overload names no object because
// the memo's name is always "infomemo".
std::string Describe(const TForm& f) { return "form " + Quoted(f.Name()); }
std::string Describe(const TLabel& l) { return "label " + Quoted(l.Name()); }
std::string Describe(const TMemo&) { return "the memo"; }

// A rule that is accepted without effect (memo).
void ReportPropertyWithoutEffect(Session& session, const std::string& name) {
    // Reached from ApplyProperty when a rule's apply is nullptr, which only the memo table holds.
    if (core::LintEnabled(session))
        core::ReportIgnored(session, "property " + Quoted(name) + " has no effect on a memo; the line is skipped");
}

// A property name that matches no rule of the object's table (`names`), with the closest one.
template <class T>
void ReportUnknownProperty(Session& session, const T& target, const std::string& name,
                           const std::vector<std::string_view>& names) {
    // The candidate names come from the object's own rule table, so the suggestion is always a
    // property that object accepts.
    if (core::LintEnabled(session))
        core::ReportIgnored(session, Describe(target) + " has no property " + Quoted(name) + "; the line is skipped" +
                                         core::DidYouMean(name, names));
}

// A line of an object block that the object does not act on.
void ReportSkippedLine(Session& session, const char* object, std::string_view line) {
    // A marker the compiler wrote: the block structure check names the line written.
    if (!core::LintEnabled(session) || core::IsBlockMarker(line)) return;
    // A line reaching here did not start with the lower-case word, so a match here is a different
    // letter case, such as "Property"; the first eight characters are quoted as written.
    if (platform::StartsWithText(line, "property")) {
        core::ReportIgnored(session, Quoted(line.substr(0, 8)) + " is not the lower-case word \"property\"; the line " +
                                   Quoted(line) + " is skipped");
        return;
    }
    // The first word that prefixes the line gives the report; a form handles "event" lines itself
    // and the memo handles file, load and clear, so each object reports only the words it does not
    // act on.
    for (const char* word : {"event", "file", "load", "clear"}) {
        if (!platform::StartsWith(line, word)) continue;
        core::ReportIgnored(session, std::string("a ") + object + " does not act on " + Quoted(word) +
                                   " lines; the line is skipped");
        return;
    }
    core::ReportIgnored(session, Quoted(line) + " is no property line; the line is skipped");
}

// The four prefixes the memo acts on; ApplyMemoBlock uses this both to check terminators and to
// report every other line as skipped.
bool IsMemoLine(std::string_view line) {
    return platform::StartsWith(line, "property") || platform::StartsWith(line, "file") ||
           platform::StartsWith(line, "load") || platform::StartsWith(line, "clear");
}

void ReportMemoFull(Session& session, size_t dropped) {
    // The count is what LoadFromFile returns as the lines it could not take; zero means the whole
    // file fit and nothing is reported.
    if (dropped > 0 && core::LintEnabled(session))
        core::ReportIgnored(session, "the memo is full (" + std::to_string(TMemo::kCapacity) + " characters); " +
                                   std::to_string(dropped) + " lines of the file are not shown");
}

// A relative path counts from the working folder; a file not found there is looked for beside
// the script, so that a script run from any folder (or opened from a file manager) finds the
// files beside it. When neither holds it, the failure names the working-folder path.
std::string MemoFilePath(Session& session, const std::string& path) {
    // The requested path is recorded in filesRead before any lookup, so a file that is missing now
    // is still watched.
    const std::string native = platform::NativePath(path);
    session.filesRead.insert(native);
    // The path is used unchanged when it exists, when it is rooted (only a relative path gets the
    // second look) or when no script path is known to look beside.
    if (platform::FileExists(path) || std::filesystem::path(native).has_root_path() || session.scriptPath.empty())
        return path;
    const std::string beside = platform::ExtractFilePath(session.scriptPath) + path;
    // Watched too: the file may appear beside the script later.
    session.filesRead.insert(platform::NativePath(beside));
    // When the file is not beside the script either, the working-folder path is returned, so the
    // load failure names the path the script wrote.
    return platform::FileExists(beside) ? beside : path;
}

void LoadMemoFile(Session& session, TMemo& memo, const std::string& path) {
    // MemoFilePath resolves the folder first; the dropped-line count of the load goes straight to
    // the full-memo report.
    ReportMemoFull(session, memo.LoadFromFile(MemoFilePath(session, path)));
}

void ReportMadeWithoutWindow(Session& session, const char* object, const std::string& name) {
    // objectParent is set only once SetupScriptForm has built the form, so this reports labels and
    // memos created before any form.
    if (core::LintEnabled(session) && !session.objects.objectParent)
        core::ReportIgnored(session, std::string(object) + " " + Quoted(name) +
                                   " is created before any form object: it has no window and never shows");
}

// Lint: a width or height the frame fills completely. The window keeps one pixel of client
// area, so the script's window shows nothing.
void ReportNoClientArea(Session& session, const TForm& form, const std::string& name, const std::string& value) {
    if (!core::LintEnabled(session)) return;
    const bool wide = name == "width";
    // The window keeps one pixel of client area, so a client width or height of one or less means
    // the frame took all of it; for example, asking for a width of 10 against a frame of 16 leaves
    // one pixel and is reported.
    if ((wide ? form.ClientWidth() : form.ClientHeight()) > 1) return;
    core::ReportIgnored(session, Describe(form) + " asks for a " + name + " of " + value + " pixels, but its frame takes " +
                                     std::to_string(wide ? form.FrameWidth() : form.FrameHeight()) +
                                     ": no client area is left to show anything");
}

// ---- property lines ----

struct PropertyText {
    std::string name;   // lower-cased, not trimmed
    std::string value;  // as written after the first "="
};

// The last character (the ";") is dropped whatever it is; the name is lower-cased.
PropertyText SplitPropertyText(const std::string& text) {
    // Dropping the last character and splitting at the first "=" turns "Title=Hello;" into name
    // "title" and value "Hello", and "hint=a=b;" into value "a=b"; the name is not trimmed, so
    // "title = x;" gives the name "title " and matches no rule. An empty text gives an empty name
    // and value.
    const std::string body = text.empty() ? std::string() : text.substr(0, text.size() - 1);
    const auto at = body.find('=');
    if (at == std::string::npos) return {platform::LowerCase(body), {}};
    return {platform::LowerCase(body.substr(0, at)), body.substr(at + 1)};
}

// Lint: property, file and load lines drop their last character as the terminator.
void CheckTerminator(Session& session, std::string_view line) {
    // Only reached for property, file and load lines; it quotes the same parts the apply steps
    // read, so the report shows exactly what a missing terminator leaves in the value or name.
    if (!core::LintEnabled(session)) return;
    const long long length = static_cast<long long>(line.size());
    // The value is quoted before evaluation, as written.
    if (platform::StartsWith(line, "property"))
        core::ReportMissingTerminator(session, line, "the value reads " + Quoted(SplitPropertyText(platform::CopyFrom(line, 10)).value));
    else
        core::ReportMissingTerminator(session, line, "the name reads " + Quoted(platform::Copy(line, 6, length - 6)));
}

// Form and label values: lower-cased, references resolved, quotes stripped.
std::string EvaluateObjectValue(Session& session, const std::string& value) {
    return ToText(core::EvaluateValue(session, value));
}

// Lint: "; did you mean "$NAME"?" for the script variable closest to a name, or "".
std::string ClosestVariable(const Session& session, const std::string& name) {
    std::vector<std::string> names;
    // The lower-cased first column of each variable row; the string_view list built from it stays
    // valid because names outlives the ClosestName call.
    for (const auto& variable : session.variables.Table()) names.push_back(platform::LowerCase(variable[0]));
    const std::string closest = core::ClosestName(name, std::vector<std::string_view>(names.begin(), names.end()));
    // An empty closest name means no variable is near enough, and no hint is added.
    return closest.empty() ? std::string() : "; did you mean \"$" + closest + "\"?";
}

// Memo values keep their letter case; "$" reads a variable, a double quote is stripped.
std::string EvaluateMemoValue(Session& session, const std::string& value) {
    // Only a leading "$" is a reference; the whole value, "$" included, goes to LookupVariable.
    if (platform::StartsWith(value, "$")) {
        Variant result;
        core::LookupVariable(session, value, result);
        // An empty result is reported with a suggestion, where the leading "$" is dropped so the
        // name is compared with the lower-cased variable names.
        if (core::LintEnabled(session) && result.IsEmpty())
            core::ReportIgnored(session, "the reference " + Quoted(value) +
                                       " names nothing (a memo reads only script variables); its value is empty" +
                                       ClosestVariable(session, value.substr(1)));
        return ToText(result);
    }
    // Any other value keeps its letter case: "Hello" stays "Hello", whereas a form or label value
    // would be lower-cased.
    if (platform::StartsWith(value, "\"")) return core::StripEnds(value);
    return value;
}

// The order of these values must match kConversionValues, which DescribeRules indexes by the
// enum's numeric value; adding a conversion means adding its text at the same position.
enum class Conversion { None, Text, Integer, Color, Truth, PlatformTruth };

struct Converted {
    // text is always set; number and truth are filled only by the conversions that need them and
    // stay 0 and false otherwise.
    std::string text;  // the evaluated text
    int32_t number = 0;
    bool truth = false;
};

Converted Convert(Conversion conversion, const std::string& text) {
    Converted c{text};
    switch (conversion) {
        case Conversion::None:
        case Conversion::Text: break;
        case Conversion::Integer:
        // Colours are parsed as plain integers, so a colour line takes the same signs, digits and
        // hexadecimal forms as an integer line.
        case Conversion::Color: c.number = core::TextToInteger(text); break;
        case Conversion::Truth: c.truth = core::ValueToBoolean(core::TextValue(text)); break;
        // PlatformTruth goes through a Variant built from the text, which is why it reads
        // "true"/"false" and numbers differently from Truth.
        case Conversion::PlatformTruth: c.truth = core::ToPlatformBoolean(Variant::FromString(text)); break;
    }
    return c;
}

template <class T> struct PropertyRule {
    const char* name;
    Conversion conversion;
    // A rule whose apply is nullptr still matches its name, so the line is reported as having no
    // effect rather than as an unknown property.
    void (*apply)(T&, const Converted&);  // nullptr: accepted, no effect
};

// For editors: the values each conversion takes.
constexpr const char* kConversionValues[] = {
    /* None */ "anything (the line is accepted and has no effect)",
    /* Text */ "any text; a literal or quoted text is lower-cased, a reference keeps its letter case",
    /* Integer */ "an integer: optional sign, decimal digits, or hexadecimal written 0x1F or x1F",
    /* Color */ "a colour integer: red + 256 x green + 65536 x blue (255 red, 65280 green, 16711680 blue)",
    /* Truth */ "true: yes, true, accept, 0 or any number of zero or more; false: a negative number such as -1",
    /* PlatformTruth */ "true or false in any letter case, or a number (zero is false)",
};

// For editors: what each property does, by name, whatever the object (the memo's rules
// without an effect say so themselves).
struct PropertyEffect {
    const char* name;
    const char* effect;
};
// Looked up by name only, so one entry serves every table that uses the name; entries such as
// "type" or "center" are reached only through the form's table.
constexpr PropertyEffect kPropertyEffects[] = {
    {"title", "the caption: the window's title bar, the label's text"},
    {"+title", "appends the value to the caption"},
    {"*title", "appends a line break and the value to the caption"},
    {"**title", "appends an empty line and the value to the caption"},
    {"type", "the window's frame; any other value gives a normal sizeable frame"},
    {"top", "the top edge: of the window on the screen, of an object in the window"},
    {"left", "the left edge: of the window on the screen, of an object in the window"},
    {"width", "the width in pixels"},
    {"height", "the height in pixels"},
    {"color.i", "the background colour"},
    {"font.color.i", "the text colour"},
    {"font.name", "the font"},
    {"font.size", "the font size in points"},
    {"autosize", "sizes to the content: a label to its caption, the window to its objects"},
    {"autoscroll", "scroll bars when objects lie beyond the client area"},
    {"transparent", "a label lets the window show through; a window turns the pixels of transparentcolor see-through"},
    {"transparentcolor", "the key colour a transparent window turns see-through"},
    {"center", "when true, the window opens centred on the screen"},
    {"alpha", "below 255, the window's opacity (0 is invisible)"},
    {"showhint", "shows the hint when the pointer rests on the object"},
    {"hint", "the hint text"},
    {"+hint", "appends the value to the hint"},
    {"*hint", "appends a line break and the value to the hint"},
    {"visible", "-1 hides the object"},
    {"parentfont", "follows the window's font"},
    {"parentcolor", "follows the window's colour"},
};

std::string EffectOf(std::string_view name) {
    for (const auto& e : kPropertyEffects)
        if (name == e.name) return e.effect;
    // A name with no entry gives an empty effect text.
    return {};
}

// First match wins; a name that matches nothing is ignored.
template <class T, size_t N>
void ApplyProperty(Session& session, const PropertyRule<T> (&table)[N], T& target, const std::string& name,
                   const std::string& value) {
    // The first rule with an exactly equal name wins; names are compared after lower-casing but
    // untrimmed.
    for (const auto& rule : table) {
        if (name != rule.name) continue;
        // The value is converted even for a rule without effect, before apply is checked.
        const Converted c = Convert(rule.conversion, value);
        if (rule.apply) {
            rule.apply(target, c);
            // Only an applied line records its origin: the target, the property name and the
            // script line lint holds as current.
            session.origins.Record(&target, name, session.lint.current);
        } else {
            ReportPropertyWithoutEffect(session, name);
        }
        return;
    }
    // The list of candidate names is built only when lint is on, since it serves only the
    // suggestion.
    if (!core::LintEnabled(session)) return;
    std::vector<std::string_view> names;
    for (const auto& rule : table) names.emplace_back(rule.name);
    ReportUnknownProperty(session, target, name, names);
}

// The line break used by "*title", "**title" and "*hint", here and in the rule tables below.
const std::string CR = "\r";

// Effects shared by every control.
template <class T> void SetTop(T& c, const Converted& v) { c.SetTop(v.number); }
// Each setter forwards one field of Converted: number for position, size and colours, truth for
// the flags, text for captions, hints and font names.
template <class T> void SetLeft(T& c, const Converted& v) { c.SetLeft(v.number); }
template <class T> void SetWidth(T& c, const Converted& v) { c.SetWidth(v.number); }
template <class T> void SetHeight(T& c, const Converted& v) { c.SetHeight(v.number); }
template <class T> void SetShowHint(T& c, const Converted& v) { c.SetShowHint(v.truth); }
template <class T> void SetHint(T& c, const Converted& v) { c.SetHint(v.text); }
template <class T> void AppendHint(T& c, const Converted& v) { c.AppendHint(v.text); }
// "*hint" puts a carriage return before the appended text, so the hint gains a new line.
template <class T> void AppendHintLine(T& c, const Converted& v) { c.AppendHint(CR + v.text); }
template <class T> void SetVisible(T& c, const Converted& v) { c.SetVisible(v.truth); }
template <class T> void SetColor(T& c, const Converted& v) { c.SetColor(static_cast<TColor>(v.number)); }
template <class T> void SetFontColor(T& c, const Converted& v) { c.SetFontColor(static_cast<TColor>(v.number)); }
template <class T> void SetFontName(T& c, const Converted& v) { c.SetFontName(v.text); }
template <class T> void SetParentFont(T& c, const Converted& v) { c.SetParentFont(v.truth); }
template <class T> void SetParentColor(T& c, const Converted& v) { c.SetParentColor(v.truth); }
template <class T> void SetCaption(T& c, const Converted& v) { c.SetCaption(v.text); }
template <class T> void AppendCaption(T& c, const Converted& v) { c.AppendText(v.text); }

// Label rules; "*title" appends one carriage return before the value and "**title" two, giving an
// empty line between the old caption and the new text.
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

// The memo accepts the same names as the label in the same order, but title, transparent and
// autosize have no effect, so lint calls them without effect instead of unknown; font.size is in
// neither table and is reported as unknown.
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

// Matched after lower-casing, so "Dialog" and "dialog" give the same frame; an empty or unlisted
// value, "sizeable" included, falls through to bsSizeable.
void SetFormBorderStyle(TForm& form, const Converted& v) {
    const std::string name = platform::LowerCase(v.text);
    for (const auto& entry : kBorderStyles) {
        if (name != entry.name) continue;
        form.SetBorderStyle(entry.style);
        return;
    }
    form.SetBorderStyle(platform::TFormBorderStyle::bsSizeable);
}

void SetFormCentred(TForm& form, const Converted& v) {
    // A false value leaves the position as it was; it never undoes an earlier centring.
    if (v.truth) form.SetPosition(platform::TPosition::poDesktopCenter);
}

// Opacity is one byte: the low eight bits of the value.
void SetFormAlpha(TForm& form, const Converted& v) {
    // Values of 255 and above leave alpha blending untouched; any lower value turns it on with the
    // low eight bits, so 128 gives 128 and -1 gives 255.
    if (v.number >= 255) return;
    form.SetAlphaBlend(true);
    form.SetAlphaBlendValue(v.number & 0xFF);
}

// The form has no "*title", "**title", visible or parent rules, so those lines are reported as
// unknown on a form; "transparent" only switches the colour key on, and "transparentcolor" chooses
// the key.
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

// Each rule yields its name, the values its conversion takes and its effect, or "accepted, no
// effect" for a rule without apply.
template <class T, size_t N> std::vector<PropertyHelp> DescribeRules(const PropertyRule<T> (&table)[N]) {
    std::vector<PropertyHelp> help;
    for (const auto& rule : table) {
        std::string values = kConversionValues[static_cast<size_t>(rule.conversion)];
        help.push_back({rule.name, std::move(values), rule.apply ? EffectOf(rule.name) : "accepted, no effect"});
    }
    return help;
}

struct KindWord {
    const char* word;  // lower case; the script may write it in any case
    ObjectKind kind;
};
// Matched after lower-casing, so "TLabel" and "LABEL" both make a label; the form word maps to its
// kind here but CreateScriptObject makes nothing for it.
constexpr KindWord kKindWords[] = {
    {"form", ObjectKind::Form},
    {"label", ObjectKind::Label},
    {"tlabel", ObjectKind::Label},
    {"sysmemo", ObjectKind::Memo},
};

// A control made before any form object has no window; the module keeps it.
template <class T> T* MakeControl(core::WindowObjects& objects) {
    // With a window the control is made with it as owner; otherwise the module keeps the only
    // owning pointer in unparentedOwned and the raw pointer in unparented, so both lists grow
    // together.
    if (objects.objectParent) return new T(objects.objectParent);
    auto owned = std::make_unique<T>(nullptr);
    T* control = owned.get();
    objects.unparentedOwned.push_back(std::move(owned));
    objects.unparented.push_back(control);
    return control;
}

}  // namespace

// ---- objects ----

std::optional<ObjectKind> KindOfWord(const std::string& word) {
    // The kind word is compared lower-cased; a word not in the table gives no kind.
    const std::string lower = platform::LowerCase(word);
    for (const auto& k : kKindWords)
        if (lower == k.word) return k.kind;
    return std::nullopt;
}

// The kind words alone, for "did you mean".
std::vector<std::string_view> KindWordNames() {
    // The views point at the table's string literals, so they stay valid for the whole run.
    std::vector<std::string_view> names;
    for (const auto& k : kKindWords) names.push_back(k.word);
    return names;
}

std::vector<std::pair<std::string, ObjectKind>> ObjectKindWords() {
    std::vector<std::pair<std::string, ObjectKind>> words;
    for (const auto& k : kKindWords) words.emplace_back(k.word, k.kind);
    return words;
}

std::vector<PropertyHelp> DescribeProperties(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Form: {
            std::vector<PropertyHelp> help = DescribeRules(kFormProperties);
            // The frame names come from their own table.
            for (auto& h : help) {
                if (h.name != "type") continue;
                h.values = "";
                for (const auto& entry : kBorderStyles) h.values += (h.values.empty() ? "" : ", ") + std::string(entry.name);
                h.values += ", or anything else";
            }
            return help;
        }
        case ObjectKind::Label: return DescribeRules(kLabelProperties);
        case ObjectKind::Memo: return DescribeRules(kMemoProperties);
    }
    // Reached only by a kind the switch does not list, which gets an empty help list.
    return {};
}

void CreateScriptObject(Session& session, const NativeCode& nativeCode, const std::string& kind, const std::string& name) {
    const std::optional<ObjectKind> made = KindOfWord(kind);
    // An empty optional compares unequal to every kind, so an unknown word takes the last branch.
    if (made == ObjectKind::Memo) {
        // The name is checked case-insensitively, but the memo is always created as "infomemo" and
        // always reads that block.
        if (core::LintEnabled(session) && !platform::SameText(name, "infomemo"))
            core::ReportIgnored(session, "a memo is always named \"infomemo\" and reads the block \"infomemo {\"; the name " +
                                             Quoted(name) + " is not used");
        CreateMemoObject(session, nativeCode);
    } else if (made == ObjectKind::Label) {
        CreateLabelObject(session, name, nativeCode);
    } else if (core::LintEnabled(session)) {
        core::ReportIgnored(session, "the kind word " + Quoted(kind) + " makes no object; " + Quoted(name) +
                                         " is not created" + core::DidYouMean(kind, KindWordNames()));
    }
}

void CreateLabelObject(Session& session, const std::string& name, const NativeCode& nativeCode) {
    // The report runs before MakeControl because both read objectParent: a null parent here means
    // the label is kept by the module and never shown.
    ReportMadeWithoutWindow(session, "label", name);
    TLabel* label = MakeControl<TLabel>(session.objects);
    label->SetName(name);
    label->SetParent(session.objects.objectParent);
    // The block is found by the label's name, so a label named "title1" reads the block between
    // "OBJTITLE1 START" and "OBJTITLE1 END".
    ApplyLabelBlock(session, *label, nativeCode.lines, nativeCode.objectBlocks);
}

void ApplyLabelBlock(Session& session, TLabel& label, const LineList& lines, const BlockIndex& blocks) {
    WalkBlock(session, lines, blocks, label.Name(), [&](std::string_view line) {
        // Only lines that start with the lower-case word "property" are applied; every other line
        // is reported and skipped.
        if (!platform::StartsWith(line, "property")) return ReportSkippedLine(session, "label", line);
        CheckTerminator(session, line);
        SetLabelProperty(session, label, platform::CopyFrom(line, 10));
    });
}

void SetLabelProperty(Session& session, TLabel& label, const std::string& text) {
    // The value is evaluated before its name is looked up, so evaluation, and any report it gives,
    // happens even for an unknown property.
    const PropertyText p = SplitPropertyText(text);
    ApplyProperty(session, kLabelProperties, label, p.name, EvaluateObjectValue(session, p.value));
}

void CreateMemoObject(Session& session, const NativeCode& nativeCode) {
    ReportMadeWithoutWindow(session, "the memo", "infomemo");
    TMemo* memo = MakeControl<TMemo>(session.objects);
    memo->SetName("infomemo");
    memo->SetParent(session.objects.objectParent);
    // alClient makes the memo fill the window's client area, and SendToBack keeps it behind labels
    // made later.
    memo->SetAlign(platform::TAlign::alClient);
    memo->SendToBack();
    ApplyMemoBlock(session, *memo, nativeCode);
}

void ApplyMemoBlock(Session& session, TMemo& memo, const NativeCode& nativeCode) {
    WalkBlock(session, nativeCode.lines, nativeCode.objectBlocks, "infomemo", [&](std::string_view line) {
        const long long length = static_cast<long long>(line.size());
        // Clear lines take no terminator check; the other three memo lines drop their last
        // character like property lines do.
        if (IsMemoLine(line) && !platform::StartsWith(line, "clear")) CheckTerminator(session, line);
        if (platform::StartsWith(line, "property")) SetMemoProperty(session, memo, platform::CopyFrom(line, 10));
        // Each prefix is tested on its own, but the four words cannot both prefix one line, so at
        // most one action runs per line.
        if (platform::StartsWith(line, "file")) LoadMemoFile(session, memo, platform::Copy(line, 6, length - 6));
        if (platform::StartsWith(line, "load"))
            LoadMemoCode(session, memo, nativeCode.lines, platform::Copy(line, 6, length - 6));
        if (platform::StartsWith(line, "clear")) memo.Clear();
        // Any line the memo does not act on is reported, after the action tests above.
        if (!IsMemoLine(line)) ReportSkippedLine(session, "memo", line);
    });
}

void SetMemoProperty(Session& session, TMemo& memo, const std::string& text) {
    const PropertyText p = SplitPropertyText(text);
    // Memo values go through EvaluateMemoValue, so unlike labels they keep their letter case and
    // read only script variables.
    ApplyProperty(session, kMemoProperties, memo, p.name, EvaluateMemoValue(session, p.value));
}

void LoadMemoCode(Session& session, TMemo& memo, const LineList& nativeCode, const std::string& keyword) {
    // The keyword is matched exactly and case-sensitively; both kinds append to what the memo
    // already holds instead of clearing it.
    if (keyword == "__NATIVECODE__") AppendLinesToMemo(session, memo, nativeCode, true);
    else if (keyword == "__LINKEDCODE__") AppendLinesToMemo(session, memo, session.linkedCode, true);
    else if (core::LintEnabled(session))
        core::ReportIgnored(session, "unknown load keyword " + Quoted(keyword) +
                                         " (write __NATIVECODE__ or __LINKEDCODE__); the line is skipped");
}

// ---- the form ----

void SetupScriptForm(Session& session, TForm& window, const std::string& name, const LineList& lines,
                     const BlockIndex& formSection) {
    // formWindow is set first, so SetFormProperty finds the window while its block is applied.
    session.objects.formWindow = &window;
    window.SetName(name);
    ApplyFormBlock(session, name, lines, formSection);
    // The host menu is built after the form block, so its panel is placed from the final client
    // size and saves the colour the script gave the window.
    BuildHostMenu(session, window);
    // objectParent is set last: from here on, labels and the memo are created inside this window.
    session.objects.objectParent = &window;
}

void ApplyFormBlock(Session& session, const std::string& name, const LineList& lines, const BlockIndex& formSection) {
    WalkBlock(session, lines, formSection, name, [&](std::string_view line) {
        if (platform::StartsWith(line, "property")) {
            CheckTerminator(session, line);
            SetFormProperty(session, platform::CopyFrom(line, 10));
        } else if (platform::StartsWith(line, "event")) platform::ShowMessage("This future is under development", core::CurrentPlace(session));
        else ReportSkippedLine(session, "form", line);
    });
}

void SetFormProperty(Session& session, const std::string& text) {
    TForm* form = session.objects.formWindow;
    // Without a form window the property line is dropped without any report.
    if (!form) return;
    const PropertyText p = SplitPropertyText(text);
    const std::string value = EvaluateObjectValue(session, p.value);
    ApplyProperty(session, kFormProperties, *form, p.name, value);
    // The client-area check runs after the size is applied, so it sees the client width or height
    // the new value leaves.
    if (p.name == "width" || p.name == "height") ReportNoClientArea(session, *form, p.name, value);
}

}  // namespace qvlc::ui
