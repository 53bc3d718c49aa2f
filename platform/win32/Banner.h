#pragma once
// The --watch error banner: a strip across the top of a form's client area, white text on red,
// closed by the cross at its right end. It is as wide as the client area and as high as its text,
// wrapped at that width, needs (as the Linux build's banner).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace qvlc::platform::win32 {

// Registers the window class of a strip over a form (the banner, the findings): an arrow pointer,
// the procedure's own painting.
void RegisterStripClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure);
void RegisterBannerClass(HINSTANCE instance);
// Replaces the form window's banner by one with the text (none when the text is empty), drawn in
// the font at the DPI.
void ShowFormBanner(HWND form, const std::wstring& text, HFONT font, int dpi, HINSTANCE instance);
// Fits the banner to the form's client area (after the window was resized) and, with a font, to a
// new DPI.
void LayoutFormBanner(HWND form, HFONT font = nullptr, int dpi = 0);
// Puts the form's banner, when it has one, above the form's other child windows.
void RaiseFormBanner(HWND form);

}  // namespace qvlc::platform::win32
