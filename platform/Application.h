#pragma once
// The application object: title, icon, main form, hint settings, message loop.
#include <string>
#include <vector>

#include "platform/Controls.h"

namespace qvlc::platform {

class Exception;

class TApplication {
public:
    // What a script may change of the application; the defaults are those of program start.
    struct Settings {
        std::string title;               // the application title
        TColor hintColor = clInfoBk;     // hint window colour
        int hintHidePause = 2500;        // milliseconds a hint stays
    };
    Settings CurrentSettings() const { return {title_, hintColor_, hintHidePause_}; }
    void Restore(const Settings& settings);

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& t) { title_ = t; }

    // Loads the icon file; raises EFOpenError or EInvalidGraphic.
    void LoadIcon(const std::string& path);
    const TPicture& Icon() const { return icon_; }

    TForm* MainForm() const { return mainForm_; }
    // The first form created becomes the main form; the application owns it.
    template <class FormClass> FormClass* CreateForm() {
        auto* form = new FormClass(nullptr);
        AdoptForm(form);
        return form;
    }

    std::string ExeName() const;  // full path of the running executable

    TColor HintColor() const { return hintColor_; }
    void SetHintColor(TColor c) { hintColor_ = c; }
    int HintHidePause() const { return hintHidePause_; }
    void SetHintHidePause(int ms) { hintHidePause_ = ms; }
    // Milliseconds the pointer rests on a control before its hint shows (no script changes it).
    static constexpr int kHintPause = 500;

    // Shows the main form and runs the message loop until it closes.
    int Run();
    // An error inside the message loop: its message in a box, and the program goes on.
    void HandleException(const Exception& e);

    // Makes another form the main form (a rebuilt window takes the place of the shown one);
    // gives the previous main form, which the caller now owns.
    TForm* ReplaceMainForm(TForm* form);

    // Back to the state of program start (tests); destroys the forms.
    void Reset();

private:
    void AdoptForm(TForm* form);
    std::string title_;
    TPicture icon_;
    TForm* mainForm_ = nullptr;
    TColor hintColor_ = clInfoBk;
    int hintHidePause_ = 2500;
};

TApplication& Application();

// The program's command line after its own name, as bytes the script layer reads: Windows keeps it
// as UTF-16 and gives it here as UTF-8, Linux as it came.
std::vector<std::string> CommandLineArguments(int argc, char** argv);
// Writes bytes to standard output as they are (Windows would turn each line feed into CR LF).
void WriteStandardOutput(const std::string& bytes);

}  // namespace qvlc::platform
