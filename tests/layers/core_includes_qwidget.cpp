// Compiled as a core source: core's include view has no Qt, so this must not build.
#include <QWidget>

int ProbeWidgetSize() { return static_cast<int>(sizeof(QWidget)); }
