#pragma once
// The design layer on Win32: the form's window is subclassed while the layer is on.
#include <windows.h>

#include "platform/DesignLayer.h"

namespace qvlc::platform::win32 {

// Hands the form's pointer and keys to the client and paints its picture over the form (or
// repaints it when it is on); nullptr takes it away.
void ShowDesignLayer(HWND form, DesignLayerClient* client);

}  // namespace qvlc::platform::win32
