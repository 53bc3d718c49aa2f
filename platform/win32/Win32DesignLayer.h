#pragma once
// The design layer on Win32: the form's window is subclassed while the layer is on.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/DesignLayer.h"

namespace qvlc::platform::win32 {

// What a call of ShowDesignLayer changed of what a reader hears: the status strip's text, the
// selected object.
struct DesignLayerChange {
    bool status = false;
    bool selection = false;
};

// Hands the form's pointer and keys to the client and paints its picture over the form (or
// repaints it when it is on); nullptr takes it away.
DesignLayerChange ShowDesignLayer(HWND form, DesignLayerClient* client);
// The client of the layer over a form window; nullptr when it has none.
const DesignLayerClient* DesignLayerOf(HWND form);
// Where the status strip lies in the form's client area, in pixels.
RECT DesignStatusArea(HWND form);

}  // namespace qvlc::platform::win32
