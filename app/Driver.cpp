/*
 * Holds the start-up steps the programs share. NewSession builds a session over the standard
 * libraries, and StartProgram gives it a host form with fixed design-time values, then loads,
 * compiles and runs a script into it. HandOverWindow then makes that window the application's.
 * FindingWarnings and the two start-up failure functions turn the session's findings, or an
 * exception that escaped, into text.
 */
#include "app/Driver.h"

#include <cstdio>
#include <optional>

#include "app/HostForm.h"
#include "compile/Compile.h"
#include "core/Lint.h"
#include "libs/Libraries.h"
#include "load/Load.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "run/Run.h"

namespace qvlc::app {

namespace {

// The design-time values of the host form.
void ApplyDesignTimeValues(TForm1& form) {
    form.SetName("Form1");
    form.SetCaption("Form1");
    // Moves the form to 0,0 and keeps its size for now; the client size set next decides the final
    // size.
    form.SetBounds(0, 0, form.Width(), form.Height());
    form.SetClientWidth(480);
    form.SetClientHeight(249);
    form.SetColor(platform::clBtnFace);
    form.SetFont(platform::TFont{"Tahoma", 8, platform::clWindowText});
}

}  // namespace

std::string ScriptNameFromArguments(const std::vector<std::string>& args) {
    // Only a leading "-run" counts: with no name after it the name is empty, and any other first
    // argument gives the default script.
    if (!args.empty() && args[0] == kRunSwitch) return args.size() > 1 ? args[1] : std::string();
    return kDefaultScript;
}

core::Session NewSession(const core::Pins& pins) { return core::Session(&libs::StandardLibraries(), pins); }

TForm1& CreateHostForm(core::Session& session, const std::string& iconFile) {
    session.settings.title = kApplicationTitle;
    session.settings.icon = platform::LoadIconFile(platform::FindProgramFile(iconFile));
    std::unique_ptr<TForm1> form = MakeHostForm();
    TForm1& made = *form;
    // The session owns the form from here; the returned reference is valid only while the session
    // holds it.
    session.hostForm = std::move(form);
    return made;
}

std::unique_ptr<TForm1> MakeHostForm() {
    auto form = std::make_unique<TForm1>(nullptr);
    ApplyDesignTimeValues(*form);
    return form;
}

void RunScript(core::Session& session, const std::string& scriptName) {
    std::optional<core::LineList> linked = load::LoadLinkedCode(session, scriptName);
    // A load that gives no linked code stops here without throwing, and compile and run are
    // skipped.
    if (!linked) return;
    session.linkedCode = std::move(*linked);
    session.nativeCode = compile::CompileLinkedCode(session, session.linkedCode);
    run::RunNativeCode(session, session.nativeCode);
}

void StartProgram(core::Session& session, const std::string& scriptName) {
    CreateHostForm(session);
    RunScript(session, scriptName);
}

void HandOverWindow(const core::Session& session) {
    // A session without a host form is left alone.
    if (session.hostForm) platform::Application().ShowWindowOf(session.settings, *session.hostForm);
}

std::vector<std::string> FindingWarnings(const core::Session& session) {
    std::vector<std::string> lines;
    for (const core::Diagnostic& d : core::GetDiagnostics(session)) lines.push_back(core::FormatDiagnostic(session, d, "warning"));
    return lines;
}

void WriteWarnings(const std::vector<std::string>& warnings) {
    for (const std::string& line : warnings) std::fprintf(stderr, "%s\n", line.c_str());
}

std::string StartupFailureText(const platform::Exception& e) {
    std::string text = "Exception " + e.Kind() + " in module cmpqvl12.\r" + e.Message();
    // The source place is added only when the exception carries one; the parts are separated by
    // carriage returns.
    if (e.HasSource()) text += "\r" + e.SourcePlace();
    return text;
}

std::string StartupFailureLine(const core::Session& session, const platform::Exception& e,
                               const std::string& scriptName) {
    const std::string text = "error: " + e.Message() + " (" + e.Kind() + ")";
    std::string where = e.SourcePlace();
    // The place falls back from the exception's source place to the session's script path, then to
    // scriptName in native form. With an empty scriptName, as main passes, no place may remain.
    if (where.empty()) where = session.scriptPath.empty() ? platform::NativePath(scriptName) : session.scriptPath;
    return platform::TerminalLine(where, text);
}

}  // namespace qvlc::app
