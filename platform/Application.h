#pragma once
// The application object: the settings and main form of the window on screen, the message loop.
#include <string>
#include <vector>

#include "platform/Graphics.h"

namespace qvlc::platform {

class Exception;
class TForm;

// What a script may change of the application; the defaults are those of program start.
struct ApplicationSettings {
    std::string title;            // the application title, the caption of message boxes
    TColor hintColor = clInfoBk;  // hint window colour
    int hintHidePause = 2500;     // milliseconds a hint stays
    TPicture icon;                // the program's icon (the host menu's picture)
};

// The application object holds nothing of its own: it is given the settings and the form of
// a script's window when that window is about to be shown, and keeps them until the next.
class TApplication {
public:
    const std::string& Title() const { return settings_.title; }
    TColor HintColor() const { return settings_.hintColor; }
    int HintHidePause() const { return settings_.hintHidePause; }
    const TPicture& Icon() const { return settings_.icon; }
    TForm* MainForm() const { return mainForm_; }

    // The window about to be shown: its settings, and its form as the main form, whose closing
    // ends the message loop. The form stays its owner's; it must outlive its time as main form.
    void ShowWindowOf(const ApplicationSettings& settings, TForm& mainForm);

    std::string ExeName() const;  // full path of the running executable

    // Milliseconds the pointer rests on a control before its hint shows (no script changes it).
    static constexpr int kHintPause = 500;

    // Shows the main form and runs the message loop until it closes.
    int Run();
    // An error inside the message loop: its message in a box, and the program goes on.
    void HandleException(const Exception& e);

private:
    ApplicationSettings settings_;
    TForm* mainForm_ = nullptr;
};

TApplication& Application();

// Reads an icon file; raises EFOpenError or EInvalidGraphic.
TPicture LoadIconFile(const std::string& path);

// The program's command line after its own name, as bytes the script layer reads: Windows keeps it
// as UTF-16 and gives it here as UTF-8, Linux as it came.
std::vector<std::string> CommandLineArguments(int argc, char** argv);
// Writes bytes to standard output or standard error as they are (Windows would turn each line feed
// into CR LF); a Windows console is given them as text (UTF-16).
void WriteStandardOutput(const std::string& bytes);
void WriteStandardError(const std::string& bytes);
// A window program started from a console (Windows) writes its output to that console.
void AttachParentConsole();
// Standard input and output carry bytes as they are (a protocol's lengths count them): Windows'
// C run-time would turn CR LF into LF and back.
void UseBinaryStandardStreams();

}  // namespace qvlc::platform
