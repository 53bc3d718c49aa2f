#pragma once
// What a window-system backend does for the model. The Qt 6 Widgets backend is
// the one we ship; a test or headless backend answers message boxes itself.
#include <functional>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/DesignLayer.h"
#include "platform/Dialogs.h"

namespace qvlc::platform {

class Backend {
public:
    virtual ~Backend() = default;
    // A modal message box with one OK button; returns when it is closed.
    virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;
    // The start-up failure box with an error icon.
    virtual void ShowErrorBox(const std::string& title, const std::string& text) = 0;
    // A modal question with the buttons Save, Don't Save and Cancel; returns when it is closed.
    virtual SaveAnswer AskToSave(const std::string& caption, const std::string& text) = 0;
    // Size in pixels of a caption drawn in a font (for label AutoSize); "&" marks the next
    // character as an accelerator and "&&" shows one "&", as the label draws them.
    virtual void MeasureText(const TFont& font, const std::string& text, int& width, int& height) = 0;
    // Opens a popup menu at a screen point; returns the chosen entry (nullptr for none) once the
    // menu has closed, without running its action.
    virtual TMenuItem* PopupMenu(TPopupMenu& menu, int x, int y) = 0;
    // Shows the main form and serves events until it closes; returns the exit code.
    virtual int RunMessageLoop(TForm& mainForm) = 0;
    // Makes the widget of a control whose parent already has one (and of its children).
    virtual void RealizeControl(TControl& control) = 0;
    // Makes the window of a form with its controls and shows it.
    virtual void ShowForm(TForm& form) = 0;
    // Gives the form the frame its window will have, where the script's size is the outer size
    // with the system's own frame (Windows): what the client area will be before the window is
    // shown, for the report. Where a window manager draws the frame outside the client area
    // (Linux), the model's classic frame stays and nothing is done.
    virtual void MeasureFrame(TForm&) {}
    // Size of the whole desktop in pixels.
    virtual void DesktopSize(int& width, int& height) = 0;
    // The part of the screen windows are placed in (the desktop without task bars and docks);
    // false without a screen (a hidden backend), whose windows are placed nowhere.
    virtual bool WorkArea(int& left, int& top, int& width, int& height) = 0;
    // Whether the mouse pointer is inside the control's area on screen.
    virtual bool PointerOver(const TControl& control) = 0;
    // Whether the form's window is the active one, the window with the keyboard.
    virtual bool FormActive(const TForm& form) = 0;
    // The application's main form is now this one: its closing ends the message loop.
    virtual void MainFormReplaced(TForm& form) = 0;
    // Calls `changed` from the message loop soon after one of the files changes, is replaced or
    // appears (a burst of changes gives one call), and now and then besides: the caller tells
    // a change by the files' stamps. What is watched for that is WatchPlacesOf(paths), folders of
    // files that do not exist yet among them. Replaces the files watched before.
    virtual void WatchFiles(const std::vector<std::string>& paths, std::function<void()> changed) = 0;
    // A strip across the top of the form's client area with a message and a close button, above
    // every control; an empty text removes it.
    virtual void ShowBanner(TForm& form, const std::string& text) = 0;
    // The design layer over the form's client area, above every control but the icon panel: it
    // hands the pointer and the keys to the client and draws the client's picture. Called again
    // it repaints; nullptr takes it away.
    virtual void ShowDesignLayer(TForm& form, DesignLayerClient* client) = 0;
    // A calmer strip across the top of the client area with the number of findings; a click
    // lists them (and a second click folds the list). No findings removes it. The error banner
    // stands above it.
    virtual void ShowFindings(TForm& form, const std::vector<std::string>& findings) = 0;
    // Calls `work` on the message loop's thread soon, in the order posted; any thread may post.
    // What is posted while no loop runs waits for the next one (or goes with the backend).
    virtual void Post(std::function<void()> work) = 0;
    // Brings a shown form to the front, out of its icon, with the keyboard: the user asked for it
    // again (a window manager may only mark it as asking for attention).
    virtual void ActivateForm(TForm& form) = 0;
};

// The backend in use; the model works without one (texts measured by a fixed-width rule).
Backend* CurrentBackend();
void SetBackend(Backend* backend);

}  // namespace qvlc::platform
