#pragma once
// The strips the program lays over a form's client area in --watch: the error banner (white text
// on red, closed by the cross at its right end, as wide as the client area and as high as its
// text, wrapped at that width needs, as the Linux build's banner) and the findings strip (dark
// text on pale amber, one line folded; a click, or Enter or Space while it has the focus, lists
// the findings below the count or folds them again; Tab reaches it). Both are windows of their
// own that answer a reader for themselves: the banner is an alert, told when it appears; the
// strip a push button that opens and folds. Their sizes and letters follow the form's DPI.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/Win32Accessible.h"

namespace qvlc::platform::win32 {

// Registers the window class of a window of ours over a form or beside it (a strip, the loop's
// post window): an arrow pointer, the procedure's own painting.
void RegisterStripClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure);
// Registers the strips' window classes.
void RegisterStripClasses(HINSTANCE instance);
// Replaces the form window's banner by one with the text (none when the text is empty), drawn in
// the font at the DPI.
void ShowFormBanner(HWND form, const std::wstring& text, HFONT font, int dpi, HINSTANCE instance, AccessibleHost& host);
// Replaces the form window's findings strip by one listing these (none when there are none),
// below the banner.
void ShowFormFindings(HWND form, const std::vector<std::string>& findings, HFONT font, int dpi, HINSTANCE instance,
                      AccessibleHost& host);
// Fits the strips to the form's client area (after the window was resized) and, with a font, to a
// new DPI.
void LayoutFormBanner(HWND form, HFONT font = nullptr, int dpi = 0);
// Closes the form's banner as its cross does (Escape does it from the keyboard); false when the
// form shows none.
bool DismissFormBanner(HWND form);
// The form's findings strip, nullptr when it shows none.
HWND FormFindingsStrip(HWND form);

}  // namespace qvlc::platform::win32
