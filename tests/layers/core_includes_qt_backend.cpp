// Compiled as a core source: the Qt backend's header needs Qt, which core does not see.
#include "platform/qt/QtBackend.h"

bool ProbeBackend() { return qvlc::platform::qt::WidgetFor == nullptr; }
