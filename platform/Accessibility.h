#pragma once
// The window as assistive technology and the keyboard reach it. One description of a form's
// accessible tree is made from the model (roles, names, descriptions, bounds, states, actions,
// children in reading order); each backend turns it into its system's interface (AT-SPI through
// Qt, MSAA on Windows) and the inspect report writes it. It is made only when a client asks.
// The keyboard's rules (what Tab reaches, where an accelerator sends the focus) live here too,
// so both backends move the focus alike.
#include <string>
#include <string_view>
#include <vector>

#include "platform/Controls.h"

namespace qvlc::platform {

// Alert and StatusBar are parts of the window the program adds itself (the --watch banner, the
// design layer's status strip); they stand for no control.
enum class AccessibleRole { Frame, Label, Text, PushButton, Alert, StatusBar };

// States, named as AT-SPI names them.
enum AccessibleState : unsigned {
    kStateShowing = 1u << 0,    // shown and not covered by a window above it
    kStateFocusable = 1u << 2,  // Tab reaches it
    kStateFocused = 1u << 3,    // it has the keyboard focus
    kStateEditable = 1u << 4,   // the user can change its text
    kStateMultiLine = 1u << 5,  // its text has several lines
    kStateExpandable = 1u << 6, // it opens and folds (the findings strip)
    kStateExpanded = 1u << 7,   // it is open
    kStateSelected = 1u << 8,   // design mode has it selected
};

struct AccessibleNode {
    const TControl* control = nullptr;     // the control it stands for (the form for the frame; none for
                                           // the parts the program adds)
    AccessibleRole role = AccessibleRole::Frame;
    std::string name;                      // script bytes, on one line
    std::string description;               // the hint as plain text, line breaks as LF
    int left = 0, top = 0, width = 0, height = 0;  // in the form's client area
    unsigned states = 0;                   // AccessibleState bits
    bool pressable = false;                // it has the "press" action (OnPress)
    std::vector<AccessibleNode> children;  // in reading order
};

// The form's tree. `focused` is the control with the keyboard focus (nullptr for none); the
// content of a scrolled form is moved by the scroll offset, aligned controls are not.
AccessibleNode DescribeWindow(const TForm& form, const TWinControl* focused, int scrollX = 0, int scrollY = 0);

// The parts the program adds to a window, each described here once for both backends (bounds are
// the backend's to fill: they are its own windows or strips):
// the --watch error banner, an alert named by its text (line breaks as spaces);
AccessibleNode DescribeBanner(const std::string& text);
// the findings strip, a push button named by its first line as shown, with the findings, one a
// line, as description while they are listed; expandable, expanded while listed, pressed to
// list or fold; Tab reaches it (see NextFocusWithStrip);
AccessibleNode DescribeFindingsStrip(const std::vector<std::string>& findings, bool listed);
// design mode's status strip, a status bar named by its text.
AccessibleNode DescribeDesignStatus(const std::string& status);

// The form a control stands on (the control itself for a form); nullptr for a control on none.
const TForm* FormOf(const TControl& control);

// The names the report and AT-SPI use.
const char* AccessibleRoleName(AccessibleRole role);
std::vector<std::string> AccessibleStateNames(unsigned states);
std::vector<std::string> AccessibleActionNames(const AccessibleNode& node);

// A control's name and description as DescribeWindow gives them.
std::string AccessibleNameOf(const TControl& control);
std::string AccessibleDescriptionOf(const TControl& control);

// The controls Tab reaches, in reading order: shown windowed children of the form with TabStop.
std::vector<TWinControl*> TabOrder(const TForm& form);
// The control that has the focus when the window opens: the first that Tab reaches.
TWinControl* InitialFocus(const TForm& form);
// The control Tab (forward) or Shift+Tab moves the focus to from `from` (nullptr: from
// nothing), round the form; nullptr when Tab reaches nothing.
TWinControl* NextFocus(const TForm& form, const TControl* from, bool forward);
// Tab with a strip that takes the focus (the findings strip) shown: it stands before the
// form's first control. From the strip (`fromStrip`), Tab goes to the first control Tab reaches
// and Shift+Tab to the last; Tab from the last control (or from nothing) and Shift+Tab from the
// first go to the strip. `strip` is true when the strip is the target, else `control` (nullptr:
// the focus stays).
struct FocusStep {
    TWinControl* control = nullptr;
    bool strip = false;
};
FocusStep NextFocusWithStrip(const TForm& form, const TControl* from, bool fromStrip, bool forward);
// Where an accelerator key (a character, any case) sends the focus: the first focusable control
// after the shown label whose caption marks that character; nullptr when no label marks it.
TWinControl* AcceleratorTarget(const TForm& form, char16_t key);

}  // namespace qvlc::platform
