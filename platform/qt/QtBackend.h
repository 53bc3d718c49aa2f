#pragma once
// The Qt 6 Widgets backend: real widgets mirror the model's controls.
#include "platform/Backend.h"

#include <QImage>
#include <QRect>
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

// The widget that shows a windowed control (or an image), once the form has been realised
// (nullptr before, and for a windowless control).
QWidget* WidgetFor(const TControl& control);
// The control a widget of the backend shows (nullptr for any other object).
TControl* ControlFor(const QObject* object);
// How far a form's content is scrolled (0, 0 before the form is realised).
QPoint ScrollOffsetOf(const TForm& form);
// The area a windowless control (a label) covers on its windowed parent's widget, which paints
// it; empty while it is hidden or before the form is realised.
QRect GraphicArea(const TControl& control);
// The hint shown while the pointer rests on a control, as rich text; empty for none.
QString HintShown(const TControl& control);
// The image of an icon file's bytes to draw at a size: the first image of that size, else the
// widest; a null image when the data holds none.
QImage IconImage(const std::string& data, QSize wanted);
// Creates the widgets of a form and its controls without showing them.
void RealizeForm(TForm& form);
// Shows the form as the message loop would, lets every pending paint and layout run, and
// gives its client area as the window draws it (its widget's own rendering, children included).
QImage GrabClientArea(TForm& form);

}  // namespace qvlc::platform::qt
