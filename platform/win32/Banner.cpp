/*
 * Draws two child windows over a form's client area, an error banner and a findings strip, each
 * found again later by its window class. CreateStrip stores each strip's font, DPI and
 * accessibility host as window properties, which painting, sizing and WM_GETOBJECT read back and
 * HandleStripMessage removes on WM_NCDESTROY. The findings strip also owns a heap FindingsStrip in
 * GWLP_USERDATA, which FindingsProc frees on WM_NCDESTROY. The Show functions destroy the form's
 * existing strip of that class before creating a new one, and LayoutFormBanner refits both after a
 * resize or a DPI change. RegisterStripClasses has to run first, because CreateWindowExW needs the
 * classes registered.
 */
#include "platform/win32/Banner.h"

#include <windowsx.h>

#include <algorithm>

#include "platform/Dialogs.h"
#include "platform/WideText.h"
#include "platform/win32/Dpi.h"

namespace qvlc::platform::win32 {

namespace {

// Strips are looked up by these class names with FindWindowExW, so each form is meant to hold one
// banner and one findings strip.
constexpr wchar_t kBannerClass[] = L"QvlcBanner";
constexpr wchar_t kFindingsClass[] = L"QvlcFindings";
constexpr wchar_t kFontProperty[] = L"QvlcStripFont";
constexpr wchar_t kDpiProperty[] = L"QvlcStripDpi";
constexpr wchar_t kHostProperty[] = L"QvlcStripHost";
// In script units: the banner's room left of the text, above and below it, the cross's width and
// the height of a one-line banner; the findings strip's line height and its margins.
constexpr int kPadLeft = 8, kPadTop = 5, kCross = 24, kMinimumHeight = 26;
// All these are script units, passed through Scaled for the strip's DPI before use.
constexpr int kFindingsLine = 16, kFindingsMargin = 5, kFindingsLeft = 8, kFindingsRight = 4;
// HeightFor and PaintBanner both use this format, so the measured height matches the wrapping that
// is painted; DT_NOPREFIX keeps '&' as a literal character.
constexpr UINT kTextFormat = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_LEFT | DT_TOP;

// The font is only borrowed: WM_NCDESTROY removes the property but never deletes the font.
HFONT FontOf(HWND strip) { return static_cast<HFONT>(GetPropW(strip, kFontProperty)); }
int DpiOf(HWND strip) {
    // The DPI is kept as an integer inside the handle-sized property; a missing property reads as
    // 0 and falls back to kBaseDpi.
    const auto dpi = static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(strip, kDpiProperty)));
    return dpi > 0 ? dpi : kBaseDpi;
}
int Scaled(HWND strip, int units) { return ScaleToDpi(units, DpiOf(strip)); }

std::wstring TextOf(HWND strip) {
    // The buffer has room for the terminator, then shrinks to the count actually copied. For
    // "abc", the buffer holds 4 characters and is resized to 3.
    const int length = GetWindowTextLengthW(strip);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(strip, text.data(), length + 1)));
    return text;
}

// A strip over a form: a child window above the form's controls that keeps its font, DPI and the
// backend's accessibility host as properties.
HWND CreateStrip(HWND form, const wchar_t* windowClass, const std::wstring& text, HFONT font, int dpi,
                 HINSTANCE instance, AccessibleHost& host) {
    // Created with zero size and without WS_VISIBLE; callers size it first, then show it with
    // SWP_SHOWWINDOW.
    HWND strip = CreateWindowExW(0, windowClass, text.c_str(), WS_CHILD, 0, 0, 0, 0, form, nullptr, instance, nullptr);
    if (!strip) return nullptr;
    SetPropW(strip, kFontProperty, font);
    SetPropW(strip, kDpiProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(dpi)));
    // The host is stored by address, so it has to outlive the strip, because WM_GETOBJECT
    // dereferences it.
    SetPropW(strip, kHostProperty, &host);
    return strip;
}

// Starts a strip's WM_PAINT: its paper over the whole window (`r`, its client area), its font and
// ink for the text.
HDC BeginStripPaint(HWND strip, PAINTSTRUCT& ps, RECT& r, COLORREF paper, COLORREF ink) {
    HDC dc = BeginPaint(strip, &ps);
    GetClientRect(strip, &r);
    HBRUSH brush = CreateSolidBrush(paper);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    SelectObject(dc, FontOf(strip));
    return dc;
}

// The messages both strips answer alike; true when handled.
bool HandleStripMessage(HWND strip, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
        case WM_GETOBJECT:
            // Without a host, result stays 0 and the message goes on to the procedure's
            // DefWindowProcW.
            if (auto* host = static_cast<AccessibleHost*>(GetPropW(strip, kHostProperty)))
                result = AnswerGetObject(*host, strip, wp, lp);
            return result != 0;
        // Returns false so the procedure still runs its own WM_NCDESTROY handling; FindingsProc
        // frees its state there.
        case WM_NCDESTROY:
            RemovePropW(strip, kFontProperty);
            RemovePropW(strip, kDpiProperty);
            RemovePropW(strip, kHostProperty);
            return false;
        default: return false;
    }
}

// --- The banner ----------------------------------------------------------------------------

// Where the text goes in a banner of a width (its height still open).
RECT TextArea(HWND banner, int width, int height) {
    // The right edge leaves the cross's column free and is clamped to at least 1 on very narrow
    // forms.
    return {Scaled(banner, kPadLeft), Scaled(banner, kPadTop), std::max(1, width - Scaled(banner, kCross)),
            height - Scaled(banner, kPadTop)};
}

// The height the banner's text needs at a width, wrapped.
int HeightFor(HWND banner, int width) {
    const std::wstring text = TextOf(banner);
    RECT area = TextArea(banner, width, 0);
    // The bottom starts at the top so that DT_CALCRECT grows it downward by exactly the wrapped
    // text's height.
    area.bottom = area.top;
    HDC dc = GetDC(banner);
    // The strip's font must be selected on the DC, or the text would be measured in the DC's
    // default font.
    const HGDIOBJ old = SelectObject(dc, FontOf(banner));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, kTextFormat | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(banner, dc);
    // In script units with no scaling, a 15-high line ends at 5+15=20, plus 5 gives 25, which is
    // raised to the 26 minimum.
    return std::max<int>(Scaled(banner, kMinimumHeight), area.bottom + Scaled(banner, kPadTop));
}

void PaintBanner(HWND banner) {
    PAINTSTRUCT ps;
    RECT r;
    HDC dc = BeginStripPaint(banner, ps, r, RGB(0xB0, 0x1E, 0x1E), RGB(255, 255, 255));
    const std::wstring text = TextOf(banner);
    RECT area = TextArea(banner, r.right, r.bottom);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, kTextFormat);
    // The cross sits in the top-right box, one banner line high, so it stays at the top when the
    // text wraps onto more lines.
    RECT cross{r.right - Scaled(banner, kCross), r.top, r.right, r.top + Scaled(banner, kMinimumHeight)};
    DrawTextW(dc, L"x", 1, &cross, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    EndPaint(banner, &ps);
}

void LayoutBanner(HWND banner, int width) {
    // Text reflows at the new width, so the whole banner is erased and repainted.
    MoveWindow(banner, 0, 0, width, HeightFor(banner, width), TRUE);
    InvalidateRect(banner, nullptr, TRUE);
}

LRESULT CALLBACK BannerProc(HWND banner, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT result = 0;
    if (HandleStripMessage(banner, msg, wp, lp, result)) return result;
    switch (msg) {
        case WM_PAINT:
            PaintBanner(banner);
            return 0;
        case WM_LBUTTONUP: {
            RECT r;
            GetClientRect(banner, &r);
            // A click anywhere in the cross's column closes the banner. DismissFormBanner destroys
            // this window, and nothing touches `banner` afterwards.
            if (GET_X_LPARAM(lp) >= r.right - Scaled(banner, kCross)) DismissFormBanner(GetParent(banner));
            return 0;
        }
        case kDescribeMessage:
            *reinterpret_cast<AccessibleNode*>(lp) = DescribeBanner(FromWide(TextOf(banner)));
            return TRUE;
        default:
            return DefWindowProcW(banner, msg, wp, lp);
    }
}

// --- The findings strip --------------------------------------------------------------------

// What a findings strip shows, owned by its window (GWLP_USERDATA).
struct FindingsStrip {
    std::vector<std::string> findings;
    // Folded shows one line; listed shows the count line plus one line per finding.
    bool listed = false;
};

// Null before ShowFormFindings attaches the state and after WM_NCDESTROY clears it.
FindingsStrip* FindingsOf(HWND strip) { return reinterpret_cast<FindingsStrip*>(GetWindowLongPtrW(strip, GWLP_USERDATA)); }

// Sets the strip's text and height for its state at the form's width.
void FillFindingsStrip(HWND strip, int width) {
    const FindingsStrip* state = FindingsOf(strip);
    if (!state) return;
    SetWindowTextW(strip, ToWide(FindingsStripText(state->findings, state->listed)).c_str());
    // With 3 findings listed: 4 lines, 4*16+2*5 = 74 units; folded, 16+10 = 26.
    const int lines = state->listed ? static_cast<int>(state->findings.size()) + 1 : 1;
    // SWP_NOZORDER keeps the strip's place below the banner; SWP_NOMOVE keeps it at the form's
    // top-left corner.
    SetWindowPos(strip, nullptr, 0, 0, width, Scaled(strip, lines * kFindingsLine + 2 * kFindingsMargin),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(strip, nullptr, TRUE);
}

void PaintFindings(HWND strip) {
    PAINTSTRUCT ps;
    RECT r;
    HDC dc = BeginStripPaint(strip, ps, r, RGB(255, 236, 170), RGB(64, 48, 0));
    const std::wstring text = TextOf(strip);
    RECT area{r.left + Scaled(strip, kFindingsLeft), r.top + Scaled(strip, kFindingsMargin),
              r.right - Scaled(strip, kFindingsRight), r.bottom};
    // Without DT_WORDBREAK, each finding keeps to its own line and is cut with an ellipsis at the
    // right margin.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_NOPREFIX | DT_END_ELLIPSIS);
    // The keyboard's place: a dotted frame inside the strip while it has the focus.
    if (GetFocus() == strip) {
        RECT mark = r;
        InflateRect(&mark, -Scaled(strip, 2), -Scaled(strip, 2));
        DrawFocusRect(dc, &mark);
    }
    EndPaint(strip, &ps);
}

// A click, Enter, Space or a reader's default action lists the findings or folds them.
void ToggleFindings(HWND strip) {
    FindingsStrip* state = FindingsOf(strip);
    if (!state) return;
    state->listed = !state->listed;
    RECT parent;
    // Uses the parent's current client width, the same width LayoutFormBanner passes.
    GetClientRect(GetParent(strip), &parent);
    FillFindingsStrip(strip, parent.right);
    // Tells readers that the button's state, name and description all changed with the toggle.
    for (const DWORD event : {EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_DESCRIPTIONCHANGE})
        NotifyOwnWindow(strip, event);
}

LRESULT CALLBACK FindingsProc(HWND strip, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT result = 0;
    if (HandleStripMessage(strip, msg, wp, lp, result)) return result;
    switch (msg) {
        case WM_PAINT:
            PaintFindings(strip);
            return 0;
        case WM_LBUTTONUP:
        case kPressMessage:
            ToggleFindings(strip);
            return 0;
        // Asks the dialog manager to pass Enter and Space through to WM_KEYDOWN instead of
        // handling them itself.
        case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
        case WM_KEYDOWN:
            if (wp == VK_RETURN || wp == VK_SPACE) {
                ToggleFindings(strip);
                return 0;
            }
            return DefWindowProcW(strip, msg, wp, lp);
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // Repaints without erasing, so the focus frame is drawn or removed.
            InvalidateRect(strip, nullptr, FALSE);
            return 0;
        case kDescribeMessage:
            if (const FindingsStrip* state = FindingsOf(strip)) {
                *reinterpret_cast<AccessibleNode*>(lp) = DescribeFindingsStrip(state->findings, state->listed);
                return TRUE;
            }
            return FALSE;
        case WM_NCDESTROY:
            // HandleStripMessage has already removed the properties; here the owned state is freed
            // and the pointer cleared.
            delete FindingsOf(strip);
            SetWindowLongPtrW(strip, GWLP_USERDATA, 0);
            return DefWindowProcW(strip, msg, wp, lp);
        default:
            return DefWindowProcW(strip, msg, wp, lp);
    }
}

void Replace(HWND form, const wchar_t* windowClass) {
    // Destroys only the first child of that class, which is the one the Show functions created.
    if (HWND old = FindWindowExW(form, nullptr, windowClass, nullptr)) DestroyWindow(old);
}

}  // namespace

// No background brush is set, so the procedures' paint code covers the whole client area.
void RegisterStripClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

void RegisterStripClasses(HINSTANCE instance) {
    RegisterStripClass(instance, kBannerClass, BannerProc);
    RegisterStripClass(instance, kFindingsClass, FindingsProc);
}

void ShowFormBanner(HWND form, const std::wstring& text, HFONT font, int dpi, HINSTANCE instance, AccessibleHost& host) {
    Replace(form, kBannerClass);
    // Empty text removes the banner and shows none.
    if (text.empty()) return;
    HWND banner = CreateStrip(form, kBannerClass, text, font, dpi, instance, host);
    if (!banner) return;
    RECT client;
    GetClientRect(form, &client);
    // Sized before being shown, so the first visible frame already has its final height.
    LayoutBanner(banner, client.right);
    // Above every control of the form and the findings strip.
    SetWindowPos(banner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // A reader says an alert as it comes, whatever has the focus.
    NotifyOwnWindow(form, EVENT_OBJECT_REORDER);
    NotifyOwnWindow(banner, EVENT_SYSTEM_ALERT);
}

void ShowFormFindings(HWND form, const std::vector<std::string>& findings, HFONT font, int dpi, HINSTANCE instance,
                      AccessibleHost& host) {
    Replace(form, kFindingsClass);
    // An empty list removes the strip and shows none.
    if (findings.empty()) return;
    HWND strip = CreateStrip(form, kFindingsClass, L"", font, dpi, instance, host);
    if (!strip) return;
    // The strip owns this state from now on; FindingsProc deletes it on WM_NCDESTROY.
    SetWindowLongPtrW(strip, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new FindingsStrip{findings, false}));
    RECT client;
    GetClientRect(form, &client);
    // Sets the folded text and height before the strip becomes visible.
    FillFindingsStrip(strip, client.right);
    // Above every control of the form, below the error banner.
    SetWindowPos(strip, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // Raises the banner again so it stays above the new strip.
    if (HWND banner = FindWindowExW(form, nullptr, kBannerClass, nullptr))
        SetWindowPos(banner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    NotifyOwnWindow(form, EVENT_OBJECT_REORDER);
}

void LayoutFormBanner(HWND form, HFONT font, int dpi) {
    RECT client;
    GetClientRect(form, &client);
    for (const wchar_t* windowClass : {kBannerClass, kFindingsClass}) {
        HWND strip = FindWindowExW(form, nullptr, windowClass, nullptr);
        if (!strip) continue;
        // Without a font, the strip keeps its font and DPI and is only refitted to the new width.
        if (font) {
            SetPropW(strip, kFontProperty, font);
            SetPropW(strip, kDpiProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(dpi)));
        }
        // Comparing pointers works because the loop walks these same two constants.
        if (windowClass == kBannerClass) LayoutBanner(strip, client.right);
        else FillFindingsStrip(strip, client.right);
    }
}

bool DismissFormBanner(HWND form) {
    // A null form, or a form without a banner, returns false.
    HWND banner = form ? FindWindowExW(form, nullptr, kBannerClass, nullptr) : nullptr;
    if (!banner) return false;
    DestroyWindow(banner);
    NotifyOwnWindow(form, EVENT_OBJECT_REORDER);
    return true;
}

HWND FormFindingsStrip(HWND form) {
    HWND strip = form ? FindWindowExW(form, nullptr, kFindingsClass, nullptr) : nullptr;
    // A hidden strip counts as none.
    return strip && IsWindowVisible(strip) ? strip : nullptr;
}

}  // namespace qvlc::platform::win32
