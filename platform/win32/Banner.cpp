#include "platform/win32/Banner.h"

#include <windowsx.h>

#include <algorithm>

#include "platform/win32/Dpi.h"

namespace qvlc::platform::win32 {

namespace {

constexpr wchar_t kBannerClass[] = L"QvlcBanner";
constexpr wchar_t kFontProperty[] = L"QvlcBannerFont";
// In script units: the room left of the text, above and below it, the cross's width and the
// height of a one-line banner.
constexpr int kPadLeft = 8, kPadTop = 5, kCross = 24, kMinimumHeight = 26;
constexpr UINT kTextFormat = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_LEFT | DT_TOP;

HFONT FontOf(HWND banner) { return static_cast<HFONT>(GetPropW(banner, kFontProperty)); }
int DpiOf(HWND banner) {
    const auto dpi = static_cast<int>(GetWindowLongPtrW(banner, GWLP_USERDATA));
    return dpi > 0 ? dpi : kBaseDpi;
}

std::wstring TextOf(HWND banner) {
    const int length = GetWindowTextLengthW(banner);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(banner, text.data(), length + 1)));
    return text;
}

// Where the text goes in a banner of a width (its height still open).
RECT TextArea(HWND banner, int width, int height) {
    const int dpi = DpiOf(banner);
    return {ScaleToDpi(kPadLeft, dpi), ScaleToDpi(kPadTop, dpi), std::max(1, width - ScaleToDpi(kCross, dpi)),
            height - ScaleToDpi(kPadTop, dpi)};
}

// The height the banner's text needs at a width, wrapped.
int HeightFor(HWND banner, int width) {
    const int dpi = DpiOf(banner);
    const std::wstring text = TextOf(banner);
    RECT area = TextArea(banner, width, 0);
    area.bottom = area.top;
    HDC dc = GetDC(banner);
    const HGDIOBJ old = SelectObject(dc, FontOf(banner));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, kTextFormat | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(banner, dc);
    return std::max<int>(ScaleToDpi(kMinimumHeight, dpi), area.bottom + ScaleToDpi(kPadTop, dpi));
}

void Paint(HWND banner) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(banner, &ps);
    RECT r;
    GetClientRect(banner, &r);
    HBRUSH red = CreateSolidBrush(RGB(0xB0, 0x1E, 0x1E));
    FillRect(dc, &r, red);
    DeleteObject(red);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    SelectObject(dc, FontOf(banner));
    const std::wstring text = TextOf(banner);
    RECT area = TextArea(banner, r.right, r.bottom);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, kTextFormat);
    RECT cross{r.right - ScaleToDpi(kCross, DpiOf(banner)), r.top, r.right, r.top + ScaleToDpi(kMinimumHeight, DpiOf(banner))};
    DrawTextW(dc, L"x", 1, &cross, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    EndPaint(banner, &ps);
}

LRESULT CALLBACK BannerProc(HWND banner, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_PAINT:
            Paint(banner);
            return 0;
        case WM_LBUTTONUP: {
            RECT r;
            GetClientRect(banner, &r);
            if (GET_X_LPARAM(lp) >= r.right - ScaleToDpi(kCross, DpiOf(banner))) DestroyWindow(banner);
            return 0;
        }
        case WM_NCDESTROY:
            RemovePropW(banner, kFontProperty);
            return DefWindowProcW(banner, msg, wp, lp);
        default:
            return DefWindowProcW(banner, msg, wp, lp);
    }
}

}  // namespace

void RegisterStripClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

void RegisterBannerClass(HINSTANCE instance) { RegisterStripClass(instance, kBannerClass, BannerProc); }

void ShowFormBanner(HWND form, const std::wstring& text, HFONT font, int dpi, HINSTANCE instance) {
    if (HWND old = FindWindowExW(form, nullptr, kBannerClass, nullptr)) DestroyWindow(old);
    if (text.empty()) return;
    HWND banner = CreateWindowExW(0, kBannerClass, text.c_str(), WS_CHILD, 0, 0, 0, 0, form, nullptr, instance, nullptr);
    if (!banner) return;
    SetPropW(banner, kFontProperty, font);
    SetWindowLongPtrW(banner, GWLP_USERDATA, dpi);
    LayoutFormBanner(form);
    // Above every control of the form.
    SetWindowPos(banner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

void LayoutFormBanner(HWND form, HFONT font, int dpi) {
    HWND banner = FindWindowExW(form, nullptr, kBannerClass, nullptr);
    if (!banner) return;
    if (font) {
        SetPropW(banner, kFontProperty, font);
        SetWindowLongPtrW(banner, GWLP_USERDATA, dpi);
    }
    RECT client;
    GetClientRect(form, &client);
    MoveWindow(banner, 0, 0, client.right, HeightFor(banner, client.right), TRUE);
    InvalidateRect(banner, nullptr, TRUE);
}

void RaiseFormBanner(HWND form) {
    if (HWND banner = FindWindowExW(form, nullptr, kBannerClass, nullptr))
        SetWindowPos(banner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace qvlc::platform::win32
