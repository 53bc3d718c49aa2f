/*
 * Keeps the host form in a file-level pointer and starts a script through the application object
 * and the linker's load pipeline. CreateHostForm sets the application's title and icon and creates
 * Form1, which Form1() returns from then on. ResetProgram puts the application, this pointer and
 * the other modules it calls back to their starting state.
 */
#include "app/cmpqvl12.h"

#include "app/VirtualWindow.h"
#include "compiler/Rorararede12.h"
#include "core/MainCore12.h"
#include "libs/FunctionsCore.h"
#include "linker/linker12.h"
#include "platform/Application.h"
#include "platform/Files.h"
#include "run/Rorararede12b.h"
#include "ui/XEvents.h"
#include "ui/XStdCtrls12.h"

namespace {
// Null until CreateHostForm runs, and null again after ResetProgram.
TForm1* form1 = nullptr;  // the host form, owned by the application
}  // namespace

TForm1* Form1() { return form1; }

namespace cmpqvl12 {

namespace {

// The design-time values of the host form.
void ApplyDesignTimeValues(TForm1& form) {
    form.SetName("Form1");
    form.SetCaption("Form1");
    form.SetBounds(0, 0, form.Width(), form.Height());
    form.SetClientWidth(480);
    form.SetClientHeight(249);
    form.SetColor(platform::clBtnFace);
    form.SetFont(platform::TFont{"Tahoma", 8, platform::clWindowText});
}

}  // namespace

std::string ScriptNameFromArguments(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == kRunSwitch) return args.size() > 1 ? args[1] : std::string();
    return kDefaultScript;
}

TForm1* CreateHostForm(const std::string& iconFile) {
    auto& app = platform::Application();
    app.SetTitle(kApplicationTitle);
    app.LoadIcon(platform::FindProgramFile(iconFile));
    form1 = app.CreateForm<TForm1>();
    ApplyDesignTimeValues(*form1);
    return form1;
}

void StartProgram(const std::string& scriptName) {
    CreateHostForm();
    linker12::RunLoadPipeline(scriptName);
}

std::string StartupFailureText(const platform::Exception& e) {
    std::string text = "Exception " + e.Kind() + " in module cmpqvl12.\r" + e.Message();
    // The place is written as FILE:LINE after a carriage return.
    if (e.HasSource()) text += "\r" + e.SourceFile() + ":" + std::to_string(e.SourceLine());
    return text;
}

void ResetProgram() {
    platform::Application().Reset();
    // The application owned the form, so the pointer is cleared along with the application reset.
    form1 = nullptr;
    MainCore12::ResetMainCore();
    linker12::ResetLinker();
    Rorararede12b::ResetRun();
    XStdCtrls12::ResetStdCtrls();
    XEvents::ResetEvents();
    FunctionsCore::ResetRandomGenerator();
}

}  // namespace cmpqvl12
