#pragma once
// The Qt backend's translation of the window's accessible tree (platform/Accessibility.h) into
// Qt's accessibility interfaces, which Qt hands to AT-SPI: the form is a frame whose children are
// its labels (virtual children: they have no widget), its memo and its icon panel, a button. The
// keyboard's accelerators are served here as well.
#include <memory>

class QObject;
class QWidget;

namespace qvlc::platform {
class TControl;
}

namespace qvlc::platform::qt {

// Installs the interface factory of the forms' widgets (once per process; Qt keeps the list).
void InstallAccessibility();
// The control's name, caption, hint, place or visibility changed, or it came or went: a client
// that reads the window hears of it soon after. Does nothing while no client is listening.
void AccessibleControlChanged(const TControl& control);
// Watches the application's key presses for the labels' accelerators (Alt and the marked
// character). The object lives as long as the returned pointer.
std::unique_ptr<QObject> MakeAcceleratorFilter();

}  // namespace qvlc::platform::qt
