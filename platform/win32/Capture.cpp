#include "platform/win32/Capture.h"

#include <algorithm>
#include <cstdio>

#include "platform/WideText.h"

namespace qvlc::platform::win32 {

namespace {

// Prints a window's children into the bitmap, bottom of the z-order first, each at its place in
// the client area of `parent`, whose client area starts at `origin` in the bitmap.
void PrintChildren(HWND parent, HDC dc, POINT origin) {
    HWND child = GetWindow(parent, GW_CHILD);
    if (!child) return;
    for (HWND last = GetWindow(child, GW_HWNDLAST); last; last = GetWindow(last, GW_HWNDPREV)) {
        if (!(GetWindowLongPtrW(last, GWL_STYLE) & WS_VISIBLE)) continue;
        RECT outer;
        GetWindowRect(last, &outer);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&outer), 2);
        const POINT at{origin.x + outer.left, origin.y + outer.top};
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, at.x, at.y, at.x + outer.right - outer.left, at.y + outer.bottom - outer.top);
        SetViewportOrgEx(dc, at.x, at.y, nullptr);
        SendMessageW(last, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
        RestoreDC(dc, saved);
        // Its own children, from where its client area lies.
        POINT client{0, 0};
        ClientToScreen(last, &client);
        ScreenToClient(parent, &client);
        const int again = SaveDC(dc);
        IntersectClipRect(dc, at.x, at.y, at.x + outer.right - outer.left, at.y + outer.bottom - outer.top);
        PrintChildren(last, dc, {origin.x + client.x, origin.y + client.y});
        RestoreDC(dc, again);
    }
}

// The CRC-32 of PNG chunks and the Adler-32 of the zlib stream.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0xFFFFFFFFu) {
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, Crc32(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
}

}  // namespace

ClientPicture CaptureClientArea(HWND window) {
    ClientPicture picture;
    RECT client;
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) return picture;
    picture.width = client.right;
    picture.height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), picture.width, -picture.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!bitmap || !dc) {
        if (dc) DeleteDC(dc);
        return {};
    }
    const HGDIOBJ old = SelectObject(dc, bitmap);
    SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    PrintChildren(window, dc, {0, 0});
    GdiFlush();
    const auto* source = static_cast<const uint32_t*>(bits);
    picture.pixels.assign(source, source + static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    for (uint32_t& p : picture.pixels) p &= 0xFFFFFFu;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return picture;
}

// A PNG encoder of our own: the picture's rows go into "stored" (uncompressed) deflate blocks, so
// no image codec (WIC needs COM and its own DLL) and no compression library is needed for a
// picture that is written once per run.
bool WritePng(const std::string& path, const ClientPicture& picture) {
    const bool alpha = !picture.alpha.empty();
    const size_t channels = alpha ? 4 : 3;
    std::vector<uint8_t> raw;  // filter byte 0, then R G B (A) per pixel, per row
    raw.reserve(static_cast<size_t>(picture.height) * (1 + channels * static_cast<size_t>(picture.width)));
    for (int y = 0; y < picture.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < picture.width; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x);
            const uint32_t p = picture.pixels[at];
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
            if (alpha) raw.push_back(picture.alpha[at]);
        }
    }
    std::vector<uint8_t> zlib{0x78, 0x01};
    for (size_t at = 0; at < raw.size() || at == 0;) {
        const size_t part = std::min<size_t>(raw.size() - at, 65535);
        zlib.push_back(at + part == raw.size() ? 1 : 0);
        zlib.push_back(static_cast<uint8_t>(part));
        zlib.push_back(static_cast<uint8_t>(part >> 8));
        zlib.push_back(static_cast<uint8_t>(~part));
        zlib.push_back(static_cast<uint8_t>(~part >> 8));
        zlib.insert(zlib.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + part));
        at += part;
        if (raw.empty()) break;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(zlib, (b << 16) | a);
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(picture.width));
    PutBigEndian(header, static_cast<uint32_t>(picture.height));
    // 8 bits, RGB or RGBA, deflate, no filter method, no interlace.
    header.insert(header.end(), {8, static_cast<uint8_t>(alpha ? 6 : 2), 0, 0, 0});
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    FILE* out = _wfopen(ToWide(path).c_str(), L"wb");
    if (!out) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
    return std::fclose(out) == 0 && written;
}

}  // namespace qvlc::platform::win32
