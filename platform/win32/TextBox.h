#pragma once
// A message box for a text taller than the screen (a code view of a long script): the system's
// box would run off the bottom with its OK button out of reach, so this one is a window of its
// own that fits the work area, with the text in a read-only edit control that scrolls and an OK
// button, modal to its owner.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace qvlc::platform::win32 {

// Whether a text shown by the system's box would be taller than the work area.
bool TallerThanScreen(const std::wstring& text, HFONT font);
// Shows the text (lines ending in CR LF) with the caption until the user closes it.
void ShowScrollingBox(HWND owner, const std::wstring& caption, const std::wstring& text, HFONT font, int dpi);

}  // namespace qvlc::platform::win32
