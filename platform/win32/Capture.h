#pragma once
// A picture of a window's client area as the window draws it, shown or not: the window and its
// child windows print themselves (WM_PRINT, WM_PRINTCLIENT) into one bitmap, back to front, and
// the picture is written as a PNG file.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qvlc::platform::win32 {

struct ClientPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
    std::vector<uint8_t> alpha;    // per pixel, how opaque it is; empty: every pixel opaque
};

ClientPicture CaptureClientArea(HWND window);
// Writes the picture as an 8-bit RGB PNG file, RGBA when it has alpha (path in UTF-8); false when
// it cannot be written.
bool WritePng(const std::string& path, const ClientPicture& picture);

}  // namespace qvlc::platform::win32
