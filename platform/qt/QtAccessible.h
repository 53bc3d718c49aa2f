#pragma once
// The Qt backend's translation of the window's accessible tree (platform/Accessibility.h) into
// Qt's accessibility interfaces, which Qt hands to AT-SPI: the form is a frame whose children are
// its labels (virtual children: they have no widget), its memo and its icon panel, a button. The
// keyboard's accelerators are served here as well.
#include <memory>

#include "platform/Accessibility.h"

class QObject;
class QWidget;

namespace qvlc::platform::qt {

// A part of a window the program adds itself (the --watch banner, the findings strip): a widget
// that describes itself with a node of the accessible tree (platform/Accessibility.h), which the
// form's frame lists after its controls. Press runs the node's press action.
class DescribedWidget {
public:
    virtual ~DescribedWidget() = default;
    virtual AccessibleNode Describe() const = 0;
    virtual void Press() {}
};
// Tells clients that such a part appeared (an alert is announced) or that its node changed.
void AccessiblePartShown(QWidget* part);
void AccessiblePartChanged(QWidget* part, const AccessibleNode& before);

// Installs the interface factory of the forms' widgets (once per process; Qt keeps the list).
void InstallAccessibility();
// The control's name, caption, hint, place or visibility changed, or it came or went: a client
// that reads the window hears of it soon after. Does nothing while no client is listening.
void AccessibleControlChanged(const TControl& control);
// Watches the application's key presses for the labels' accelerators (Alt and the marked
// character). The object lives as long as the returned pointer.
std::unique_ptr<QObject> MakeAcceleratorFilter();

}  // namespace qvlc::platform::qt
