// The design layer on Win32. Labels are painted by their form, so the layer is not a window of
// its own (a child window over the form would hide what the form paints): the form's window is
// subclassed, its pointer and key messages go to the client, and the client's picture is painted
// over the form's own painting. The memo's edit control and images hand their pointer messages to
// the layer (a click selects them as on the other systems); the icon panel keeps its own and
// opens the host menu as always, and the scroll bars scroll.
#include "platform/win32/Win32DesignLayer.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cstdlib>
#include <string>

#include "platform/WideText.h"
#include "platform/win32/Dpi.h"

namespace qvlc::platform::win32 {

namespace {

constexpr UINT_PTR kSubclassId = 0x51564C44;  // "QVLD"
constexpr UINT_PTR kChildSubclassId = 0x51564C43;
constexpr int kStatusHeight = 20;
constexpr const wchar_t* kStateProperty = L"QvlcDesignLayer";

// What the subclass keeps of one form.
struct LayerState {
    DesignLayerClient* client = nullptr;
    bool pressed = false;  // a press that a second one may make a double click
    LONG pressTime = 0;
    POINT pressAt{};
    std::string status, selected;  // as a reader last heard them
    bool told = false;             // a reader was told of them once
    HFONT font = nullptr;          // the status strip's letters at fontDpi
    int fontDpi = 0;
    ~LayerState() {
        if (font) DeleteObject(font);
    }
    // The system's message font at the window's DPI (the stock one is made for the system's DPI,
    // which the window's monitor need not have).
    HFONT FontAt(int dpi) {
        if (font && fontDpi == dpi) return font;
        if (font) DeleteObject(font);
        LOGFONTW lf{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
        lf.lfHeight = MulDiv(lf.lfHeight, dpi, SystemDpi());
        lf.lfWidth = 0;
        font = CreateFontIndirectW(&lf);
        fontDpi = dpi;
        return font;
    }
};

LayerState* StateOf(DWORD_PTR data) { return reinterpret_cast<LayerState*>(data); }

// The client's rectangles are in script units; the window is drawn at its monitor's DPI.
RECT ToRECT(const DesignRect& r, int dpi) {
    return {ScaleToDpi(r.left, dpi), ScaleToDpi(r.top, dpi), ScaleToDpi(r.left + r.width, dpi),
            ScaleToDpi(r.top + r.height, dpi)};
}

RECT StatusArea(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    return {client.left, client.bottom - ScaleToDpi(kStatusHeight, WindowDpi(hwnd)), client.right, client.bottom};
}

void PaintPicture(HWND hwnd, const DesignPicture& picture, LayerState& state) {
    const int dpi = WindowDpi(hwnd);
    HDC dc = GetDC(hwnd);
    const COLORREF mark = RGB(0, 120, 215);
    HPEN dashed = CreatePen(PS_DOT, 1, mark), solid = CreatePen(PS_SOLID, 1, mark);
    HGDIOBJ oldPen = SelectObject(dc, dashed);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    if (picture.outline) {
        const RECT r = ToRECT(*picture.outline, dpi);
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        SelectObject(dc, solid);
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        for (const auto& [number, handle] : picture.handles) {
            const RECT h = ToRECT(handle, dpi);
            Rectangle(dc, h.left, h.top, h.right, h.bottom);
        }
    }
    HGDIOBJ oldFont = SelectObject(dc, state.FontAt(dpi));
    SetBkMode(dc, TRANSPARENT);
    if (picture.editing && picture.outline) {
        RECT box = ToRECT(*picture.outline, dpi);
        SelectObject(dc, solid);
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
        const std::wstring text = ToWide(*picture.editing) + L"|";
        box.left += ScaleToDpi(2, dpi);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    RECT strip = StatusArea(hwnd);
    HBRUSH paper = CreateSolidBrush(RGB(255, 255, 225));
    FillRect(dc, &strip, paper);
    DeleteObject(paper);
    const std::wstring status = ToWide(picture.status);
    strip.left += ScaleToDpi(6, dpi);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextW(dc, status.c_str(), static_cast<int>(status.size()), &strip, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldFont);
    DeleteObject(dashed);
    DeleteObject(solid);
    ReleaseDC(hwnd, dc);
}

bool SendKey(HWND hwnd, DesignLayerClient* client, WPARAM key) {
    const bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    DesignKeyEvent event{DesignKey::Text, shift, {}};
    if (control && key == 'Z') event.key = shift ? DesignKey::Redo : DesignKey::Undo;
    else if (control && key == 'S') event.key = DesignKey::Save;
    else if (key == VK_LEFT) event.key = DesignKey::Left;
    else if (key == VK_RIGHT) event.key = DesignKey::Right;
    else if (key == VK_UP) event.key = DesignKey::Up;
    else if (key == VK_DOWN) event.key = DesignKey::Down;
    else if (key == VK_TAB) event.key = DesignKey::Tab;
    else if (key == VK_F2) event.key = DesignKey::F2;
    else if (key == VK_INSERT) event.key = DesignKey::Insert;
    else if (key == VK_RETURN) event.key = DesignKey::Enter;
    else if (key == VK_ESCAPE) event.key = DesignKey::Escape;
    else if (key == VK_BACK) event.key = DesignKey::Backspace;
    else return false;
    client->Key(event);
    if (IsWindow(hwnd)) InvalidateRect(hwnd, nullptr, FALSE);
    return true;
}

void SendPointer(HWND hwnd, DesignLayerClient* client, DesignPointer action, LPARAM lp) {
    if (action == DesignPointer::Press || action == DesignPointer::DoubleClick) {
        SetFocus(hwnd);
        SetCapture(hwnd);  // a drag that leaves the window still ends in it
    }
    if (action == DesignPointer::Release && GetCapture() == hwnd) ReleaseCapture();
    const int dpi = WindowDpi(hwnd);
    client->Pointer({action, UnscaleFromDpi(GET_X_LPARAM(lp), dpi), UnscaleFromDpi(GET_Y_LPARAM(lp), dpi)});
    if (IsWindow(hwnd)) InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT CALLBACK LayerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
    LayerState* state = StateOf(data);
    DesignLayerClient* client = state->client;
    switch (msg) {
        case WM_PAINT: {
            const LRESULT painted = DefSubclassProc(hwnd, msg, wp, lp);
            PaintPicture(hwnd, client->Picture(), *state);
            return painted;
        }
        case WM_GETDLGCODE: return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
        case WM_LBUTTONDOWN: {
            // The form's window class takes no double clicks of its own: a second press soon
            // after the first and close to it is one.
            const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            const LONG time = GetMessageTime();
            const bool twice = state->pressed &&
                               static_cast<UINT>(time - state->pressTime) <= GetDoubleClickTime() &&
                               std::abs(at.x - state->pressAt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                               std::abs(at.y - state->pressAt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
            state->pressed = !twice;
            state->pressTime = time;
            state->pressAt = at;
            SendPointer(hwnd, client, twice ? DesignPointer::DoubleClick : DesignPointer::Press, lp);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (wp & MK_LBUTTON) SendPointer(hwnd, client, DesignPointer::Move, lp);
            return 0;
        case WM_LBUTTONUP: SendPointer(hwnd, client, DesignPointer::Release, lp); return 0;
        case WM_KEYDOWN:
            if (SendKey(hwnd, client, wp)) return 0;
            break;
        case WM_CHAR:
            if (wp >= 0x20 && GetKeyState(VK_CONTROL) >= 0) {
                const wchar_t typed[2] = {static_cast<wchar_t>(wp), 0};
                client->Key({DesignKey::Text, false, FromWide(typed)});
                InvalidateRect(hwnd, nullptr, FALSE);
                return 0;
            }
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(hwnd, LayerProc, kSubclassId);
            RemovePropW(hwnd, kStateProperty);
            delete state;
            break;
        default: break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

// A control window that takes the pointer itself (the memo's edit control, an image): its
// pointer messages go to the form, where the layer hears them.
LRESULT CALLBACK ChildProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:  // the layer tells a double click itself
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE: {
            POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            HWND form = GetParent(hwnd);
            MapWindowPoints(hwnd, form, &at, 1);
            SendMessageW(form, msg == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN : msg, wp, MAKELPARAM(at.x, at.y));
            return 0;
        }
        case WM_SETCURSOR:
            SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
            return TRUE;
        case WM_NCDESTROY: RemoveWindowSubclass(hwnd, ChildProc, kChildSubclassId); break;
        default: break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

// The child windows whose pointer the layer takes: memos and images.
void TakeChildPointers(HWND form, bool take) {
    for (HWND w = GetWindow(form, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        wchar_t name[32] = {};
        GetClassNameW(w, name, 32);
        if (lstrcmpiW(name, L"Edit") != 0 && lstrcmpW(name, L"QvlcImage") != 0) continue;
        if (take) SetWindowSubclass(w, ChildProc, kChildSubclassId, 0);
        else RemoveWindowSubclass(w, ChildProc, kChildSubclassId);
    }
}

}  // namespace

const DesignLayerClient* DesignLayerOf(HWND form) {
    const auto* state = form ? static_cast<const LayerState*>(GetPropW(form, kStateProperty)) : nullptr;
    return state ? state->client : nullptr;
}

RECT DesignStatusArea(HWND form) { return StatusArea(form); }

DesignLayerChange ShowDesignLayer(HWND form, DesignLayerClient* client) {
    DesignLayerChange change;
    if (!form) return change;
    // The form's state is found again through a window property (the import library of the
    // common controls has no GetWindowSubclass).
    auto* state = static_cast<LayerState*>(GetPropW(form, kStateProperty));
    if (!client) {
        if (state) {
            RemoveWindowSubclass(form, LayerProc, kSubclassId);
            RemovePropW(form, kStateProperty);
            delete state;
        }
        TakeChildPointers(form, false);
    } else {
        if (!state) {
            state = new LayerState;
            SetPropW(form, kStateProperty, state);
            SetWindowSubclass(form, LayerProc, kSubclassId, reinterpret_cast<DWORD_PTR>(state));
            SetFocus(form);
        }
        state->client = client;
        TakeChildPointers(form, true);
        const DesignPicture picture = client->Picture();
        change.status = !state->told || picture.status != state->status;
        change.selection = !state->told || picture.selected != state->selected;
        state->status = picture.status;
        state->selected = picture.selected;
        state->told = true;
    }
    InvalidateRect(form, nullptr, TRUE);
    UpdateWindow(form);
    return change;
}

}  // namespace qvlc::platform::win32
