#pragma once
// The screen's scale. Script coordinates and font sizes are units of a 96-DPI screen; on a screen
// of more dots per inch the windows, their controls and their text are that many times larger,
// drawn at the real resolution. The per-monitor calls of Windows 10 are looked up when the program
// starts (older systems and import libraries lack them); without them the system's DPI holds.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace qvlc::platform::win32 {

constexpr int kBaseDpi = 96;

// A length in script units at a DPI, and back (rounded to the nearest pixel or unit).
inline int ScaleToDpi(int units, int dpi) { return MulDiv(units, dpi, kBaseDpi); }
inline int UnscaleFromDpi(int pixels, int dpi) { return MulDiv(pixels, kBaseDpi, dpi); }

// The DPI of a window's monitor (of the system when the system cannot tell per monitor).
int WindowDpi(HWND window);
// The DPI windows get before they are placed on a monitor.
int SystemDpi();
// The outer rectangle of a window whose client area is `rect`, with the frame the system draws at
// that DPI.
void AdjustForFrame(RECT& rect, DWORD style, DWORD exStyle, int dpi);
// The width and height of the frame a window has, in pixels: its outer size less its client area,
// measured on the window (a theme's, Wine's or a menu bar's frame is not the style's figures). In
// a direction in which the window leaves no client area to measure by (a minimised window, one
// smaller than its frame), the frame AdjustForFrame works out for its style at that DPI.
SIZE FrameOf(HWND window, int dpi);
// A system metric (SM_CXVSCROLL, SM_CXICON, ...) at a DPI.
int MetricAtDpi(int index, int dpi);

}  // namespace qvlc::platform::win32
