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

enum class AccessibleRole { Frame, Label, Text, PushButton };

// States, named as AT-SPI names them.
enum AccessibleState : unsigned {
    kStateShowing = 1u << 0,    // shown and not covered by a window above it
    kStateFocusable = 1u << 2,  // Tab reaches it
    kStateFocused = 1u << 3,    // it has the keyboard focus
    kStateEditable = 1u << 4,   // the user can change its text
    kStateMultiLine = 1u << 5,  // its text has several lines
};

struct AccessibleNode {
    const TControl* control = nullptr;     // the control it stands for (the form for the frame)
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
// Where an accelerator key (a character, any case) sends the focus: the first focusable control
// after the shown label whose caption marks that character; nullptr when no label marks it.
TWinControl* AcceleratorTarget(const TForm& form, char16_t key);

}  // namespace qvlc::platform
