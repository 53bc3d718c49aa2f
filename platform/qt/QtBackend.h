#pragma once
// The Qt 6 Widgets backend: real widgets mirror the model's controls.
#include "platform/Backend.h"

#include <QImage>

#include <string>

class QWidget;

namespace platform::qt {

// Creates the Qt application object (once) and installs the backend.
// With offscreen true no window system is needed (tests, the inspect tool).
void InitQtBackend(int& argc, char** argv, bool offscreen = false);
// Destroys the widgets and the Qt application; call before main returns.
void ShutdownQtBackend();

// The widget that shows a control, once the form has been realised (nullptr before).
QWidget* WidgetFor(const TControl& control);
// The image of an icon file's bytes to draw at a size: the first image of that size, else the
// widest; a null image when the data holds none.
QImage IconImage(const std::string& data, QSize wanted);
// Creates the widgets of a form and its controls without showing them.
void RealizeForm(TForm& form);

}  // namespace platform::qt
