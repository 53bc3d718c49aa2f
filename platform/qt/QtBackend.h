#pragma once
// The Qt 6 Widgets backend: real widgets mirror the model's controls.
#include "platform/Backend.h"

#include <QImage>
#include <QString>

#include <string>
#include <string_view>

class QWidget;

namespace qvlc::platform::qt {

// Creates the Qt application object (once) and installs the backend. Qt is given none of the
// program's command line. With offscreen true no window system is needed (tests, the inspect tool).
void InitQtBackend(bool offscreen = false);
// Destroys the widgets and the Qt application; call before main returns.
void ShutdownQtBackend();

// A script's bytes as shown text: each valid UTF-8 sequence is its character, every other byte
// the Latin-1 character of its value. Every text the backend shows or measures is read so.
QString ToQString(std::string_view bytes);

// The widget that shows a control, once the form has been realised (nullptr before).
QWidget* WidgetFor(const TControl& control);
// The image of an icon file's bytes to draw at a size: the first image of that size, else the
// widest; a null image when the data holds none.
QImage IconImage(const std::string& data, QSize wanted);
// Creates the widgets of a form and its controls without showing them.
void RealizeForm(TForm& form);

}  // namespace qvlc::platform::qt
