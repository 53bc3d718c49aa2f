/*
 * Runs a script's start-up with message boxes captured, then turns the resulting session into
 * either a JSON report or a list of lint lines. InspectRun drives start-up and stores any failure
 * and the recorded message texts in a RunOutcome. BuildReport then walks the session through one
 * JsonWriter, writing the error, settings, script data, generated code, variables, the host
 * window's control tree, unparented objects, menu, findings and accessibility tree. The control
 * writers recurse through the child lists of panels and forms. LintRun reuses InspectRun with lint
 * switched on and reduces the findings to text lines and an exit code.
 */
#include "tools/InspectReport.h"

#include "app/Driver.h"
#include "core/Lint.h"
#include "core/Evaluate.h"
#include "load/ScriptFiles.h"
#include "platform/Controls.h"
#include "platform/Accessibility.h"
#include "platform/Application.h"
#include "platform/Backend.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "tools/Json.h"

namespace qvlc::tools {

namespace {

using platform::TControl;

// Each entry is written as a bare string from its text field only.
void WriteLines(JsonWriter& w, const core::LineList& lines) {
    w.BeginArray();
    for (const auto& l : lines) w.String(l.text);
    w.EndArray();
}

void WriteFont(JsonWriter& w, const platform::TFont& f) {
    w.BeginObject().Key("name").String(f.name).Key("size").Int(f.size).Key("color").Int(f.color).EndObject();
}

// Declared ahead because WriteChildren and WriteControl call each other for nested panels.
void WriteControl(JsonWriter& w, const core::Session& session, const TControl& c);

// Produces one object per control, in list order, through WriteControl.
void WriteChildren(JsonWriter& w, const core::Session& session, const std::vector<TControl*>& controls) {
    w.BeginArray();
    for (const TControl* c : controls) WriteControl(w, session, *c);
    w.EndArray();
}

// Adds four pairs to the object the caller already opened, so it must run between BeginObject and
// EndObject.
void WriteBounds(JsonWriter& w, const TControl& c) {
    w.Key("left").Int(c.Left()).Key("top").Int(c.Top()).Key("width").Int(c.Width()).Key("height").Int(c.Height());
}

// Also continues an open object; the font key is followed by the nested object that WriteFont
// produces.
void WriteLook(JsonWriter& w, const TControl& c) {
    w.Key("visible").Bool(c.Visible()).Key("color").Int(c.Color()).Key("font");
    WriteFont(w, c.Font());
    w.Key("show_hint").Bool(c.ShowHint()).Key("hint").String(c.Hint());
}

// The script line that set each property of the object, as "FILE:LINE".
void WriteOrigins(JsonWriter& w, const core::Session& session, const TControl& c) {
    w.Key("origins").BeginObject();
    // A control with no recorded origins gets an empty object.
    for (const auto& [property, origin] : session.origins.Of(&c)) w.Key(property).String(session.sourceFiles.Describe(origin));
    w.EndObject();
}

// The class name always comes first. The first dynamic_cast that succeeds (label, memo, panel,
// image, in that order) picks the remaining fields. Any other class gets only its name and bounds.
void WriteControl(JsonWriter& w, const core::Session& session, const TControl& c) {
    w.BeginObject().Key("class").String(c.ClassName());
    if (const auto* label = dynamic_cast<const platform::TLabel*>(&c)) {
        w.Key("name").String(c.Name()).Key("caption").String(label->Caption());
        WriteBounds(w, c);
        WriteLook(w, c);
        w.Key("transparent").Bool(label->Transparent()).Key("auto_size").Bool(label->AutoSize());
        w.Key("parent_font").Bool(c.ParentFont()).Key("parent_color").Bool(c.ParentColor());
    } else if (const auto* memo = dynamic_cast<const platform::TMemo*>(&c)) {
        // The memo's text goes out as an array with one string per line.
        w.Key("name").String(c.Name()).Key("lines").StringArray(memo->Lines());
        w.Key("align").String(platform::AlignName(c.Align()));
        WriteLook(w, c);
        w.Key("parent_font").Bool(c.ParentFont()).Key("parent_color").Bool(c.ParentColor());
        w.Key("word_wrap").Bool(memo->WordWrap());
        WriteBounds(w, c);
    } else if (const auto* panel = dynamic_cast<const platform::TPanel*>(&c)) {
        w.Key("name").String(c.Name());
        WriteBounds(w, c);
        // Panels write color on its own and skip the visible, font and hint set that WriteLook
        // gives labels and memos.
        w.Key("color").Int(c.Color()).Key("border_style").String(platform::PanelBorderStyleName(panel->BorderStyle()));
        w.Key("bevel_outer").String(platform::BevelCutName(panel->BevelOuter())).Key("ctl3d").Bool(panel->Ctl3D());
        w.Key("controls");
        // The recursion here makes nested panels appear as nested controls arrays.
        WriteChildren(w, session, panel->Controls());
    } else if (const auto* image = dynamic_cast<const platform::TImage*>(&c)) {
        // Images carry no name key, only bounds, stretch and the origins written below.
        WriteBounds(w, c);
        w.Key("stretch").Bool(image->Stretch());
    } else {
        w.Key("name").String(c.Name());
        WriteBounds(w, c);
    }
    // Every branch falls through to here, so origins is the last key of every control object.
    WriteOrigins(w, session, c);
    w.EndObject();
}

void WriteWindow(JsonWriter& w, const core::Session& session, const platform::TForm* form) {
    // With no host form the window key still appears, holding JSON null.
    if (!form) {
        w.Null();
        return;
    }
    w.BeginObject();
    w.Key("name").String(form->Name()).Key("caption").String(form->Caption());
    WriteBounds(w, *form);
    // After InspectRun calls MeasureFrame, the client size reflects what the frame leaves inside
    // the outer bounds.
    w.Key("client_width").Int(form->ClientWidth()).Key("client_height").Int(form->ClientHeight());
    w.Key("color").Int(form->Color()).Key("ctl3d").Bool(form->Ctl3D());
    w.Key("border_style").String(platform::BorderStyleName(form->BorderStyle()));
    w.Key("position").String(platform::PositionName(form->Position()));
    w.Key("font");
    WriteFont(w, form->Font());
    w.Key("auto_size").Bool(form->AutoSize()).Key("auto_scroll").Bool(form->AutoScroll());
    w.Key("transparent_color").Bool(form->TransparentColor());
    w.Key("transparent_color_value").Int(form->TransparentColorValue());
    w.Key("alpha_blend").Bool(form->AlphaBlend()).Key("alpha_blend_value").Int(form->AlphaBlendValue());
    w.Key("show_hint").Bool(form->ShowHint()).Key("hint").String(form->Hint());
    w.Key("controls");
    WriteChildren(w, session, form->Controls());
    WriteOrigins(w, session, *form);
    w.EndObject();
}

// Recurses into each item's sub-items; a leaf item gets an empty items array.
void WriteMenuItems(JsonWriter& w, const std::vector<platform::TMenuItem*>& items) {
    w.BeginArray();
    for (const auto* item : items) {
        w.BeginObject().Key("caption").String(item->Caption()).Key("items");
        WriteMenuItems(w, item->Items());
        w.EndObject();
    }
    w.EndArray();
}

void WriteAccessible(JsonWriter& w, const platform::AccessibleNode& node) {
    w.BeginObject().Key("role").String(platform::AccessibleRoleName(node.role));
    w.Key("name").String(node.name).Key("description").String(node.description);
    // Here bounds are a four-number array in left, top, width, height order, unlike the named keys
    // used for controls.
    w.Key("bounds").BeginArray().Int(node.left).Int(node.top).Int(node.width).Int(node.height).EndArray();
    w.Key("states").StringArray(platform::AccessibleStateNames(node.states));
    w.Key("actions").StringArray(platform::AccessibleActionNames(node));
    w.Key("children").BeginArray();
    for (const auto& child : node.children) WriteAccessible(w, child);
    w.EndArray().EndObject();
}

// The tree as a client sees it when the window has just opened: the focus on the first control
// Tab reaches.
void WriteAccessibility(JsonWriter& w, const platform::TForm* form) {
    if (!form) {
        w.Null();
        return;
    }
    // InitialFocus picks the control marked as focused before DescribeWindow builds the tree.
    WriteAccessible(w, platform::DescribeWindow(*form, platform::InitialFocus(*form)));
}

// The findings in file and line order: file, line, text, suggestion (null when none).
void WriteFindings(JsonWriter& w, const core::Session& session) {
    w.BeginArray();
    for (const core::Diagnostic& d : core::GetDiagnostics(session)) {
        // The file is written as its name from the session's source list.
        w.BeginObject().Key("file").String(session.sourceFiles.Name(d.origin.file)).Key("line").Int(static_cast<int>(d.origin.line));
        w.Key("text").String(d.text).Key("suggestion");
        // An empty suggestion string is reported as null instead of "".
        if (d.suggestion.empty()) w.Null();
        else w.String(d.suggestion);
        w.EndObject();
    }
    w.EndArray();
}

}  // namespace

RunOutcome InspectRun(core::Session& session, const std::string& scriptName) {
    RunOutcome outcome;
    // While recording is alive, each message box's text is appended to outcome.messages and the
    // first lambda argument is dropped. Messages recorded before a failure are kept.
    const platform::MessageRecording recording(
        [&outcome](const std::string&, const std::string& text) { outcome.messages.push_back(text); });
    // Only platform::Exception is caught. A failure leaves exit code 1 and a copy of the
    // exception; any other exception type propagates to the caller.
    try {
        app::StartProgram(session, scriptName);
        // The window the program would show now gets the client area its frame leaves.
        if (platform::Backend* backend = platform::CurrentBackend(); backend && session.hostForm)
            backend->MeasureFrame(*session.hostForm);
    } catch (const platform::Exception& e) {
        outcome.error = e;
        outcome.exitCode = 1;
    }
    return outcome;
}

// Every key is always written except pins, which is omitted when empty. Sections without data
// become null or empty arrays.
std::string BuildReport(const core::Session& session, const RunOutcome& outcome) {
    JsonWriter w;
    w.BeginObject();
    w.Key("exit_code").Int(outcome.exitCode);
    w.Key("error");
    if (outcome.error) {
        w.BeginObject().Key("type").String(outcome.error->Kind()).Key("message").String(outcome.error->Message());
        // File and line are added only when the exception carries a source position.
        if (outcome.error->HasSource())
            w.Key("file").String(outcome.error->SourceFile()).Key("line").Int(outcome.error->SourceLine());
        w.EndObject();
    } else {
        w.Null();
    }
    w.Key("messages").StringArray(outcome.messages);

    const platform::ApplicationSettings& app = session.settings;
    w.Key("application").BeginObject().Key("title").String(app.title);
    w.Key("hint_color").Int(app.hintColor).Key("hint_hide_pause").Int(app.hintHidePause).EndObject();

    w.Key("script").BeginObject();
    w.Key("path").String(session.scriptPath).Key("namespace").String(session.scriptNamespace);
    w.Key("project_header").String(session.projectHeader).Key("ref").String(core::GetProjectRef(session));
    w.Key("version").String(core::GetProjectVersion(session)).Key("include_path").String(session.includePath);
    w.EndObject();
    // When there are no pins, the key is left out entirely instead of holding an empty object.
    if (!session.pins.empty()) {
        w.Key("pins").BeginObject();
        for (const auto& [reference, text] : session.pins) w.Key(reference).String(text);
        w.EndObject();
    }

    w.Key("linked_code");
    WriteLines(w, session.linkedCode);
    w.Key("native_code");
    WriteLines(w, session.nativeCode.lines);
    w.Key("creation_table");
    WriteLines(w, session.nativeCode.creationTable);

    w.Key("variables").BeginArray();
    // Each variable row becomes a three-string array from its first three entries, so every row
    // must hold at least three.
    for (const auto& v : session.variables.Table()) w.BeginArray().String(v[0]).String(v[1]).String(v[2]).EndArray();
    w.EndArray();

    w.Key("window");
    WriteWindow(w, session, session.hostForm.get());
    w.Key("unparented");
    WriteChildren(w, session, session.objects.unparented);
    w.Key("host_menu");
    // A missing host menu gives an empty array rather than null.
    if (const auto* menu = session.objects.hostMenu) WriteMenuItems(w, menu->Items());
    else w.BeginArray().EndArray();
    w.Key("findings");
    WriteFindings(w, session);
    w.Key("accessibility");
    WriteAccessibility(w, session.hostForm.get());
    w.EndObject();
    // The trailing line break makes the printed report end a line.
    return w.Text() + "\n";
}

}  // namespace qvlc::tools

// ---- lint ----

namespace qvlc::tools {

LintOutcome LintRun(core::Session& session, const std::string& scriptName) {
    // Lint is switched on before the run so findings are gathered during start-up.
    session.lint.enabled = true;
    LintOutcome outcome;
    outcome.run = InspectRun(session, scriptName);
    outcome.diagnostics = core::GetDiagnostics(session);
    // One formatted line per diagnostic; a start-up failure line, if any, goes last.
    for (const auto& d : outcome.diagnostics) outcome.lines.push_back(core::FormatDiagnostic(session, d));
    if (outcome.run.error) outcome.lines.push_back(app::StartupFailureLine(session, *outcome.run.error, scriptName));
    // The error is checked first, so a failed run gives 1 even with diagnostics. Without an error,
    // three diagnostics give 2 and none give 0.
    outcome.exitCode = outcome.run.error ? 1 : (outcome.lines.empty() ? 0 : 2);
    return outcome;
}

std::string BuildLintReport(const LintOutcome& outcome) {
    std::string text;
    // An outcome with no lines gives an empty string.
    for (const auto& line : outcome.lines) text += line + "\n";
    return text;
}

}  // namespace qvlc::tools
