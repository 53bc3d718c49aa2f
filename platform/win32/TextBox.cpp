/*
 * Decides when a text is too tall for the system's message box and shows it instead in a sizeable
 * window with a read-only scrolling edit control and an OK button. ShowScrollingBox registers the
 * window class once and creates the box with a BoxState that lives on its own stack. BoxProc
 * stores that state in GWLP_USERDATA at WM_NCCREATE and uses it to lay out the controls on WM_SIZE
 * and to set done on WM_DESTROY. A nested message loop runs until done is set, with the owner
 * disabled meanwhile.
 */
#include "platform/win32/TextBox.h"

#include <algorithm>

#include "platform/win32/Dpi.h"

namespace qvlc::platform::win32 {

namespace {

constexpr wchar_t kBoxClass[] = L"QvlcTextBox";
// These are scaled with ScaleToDpi; at 192 DPI, for example, the button is 150 by 46 pixels.
constexpr int kMargin = 10, kButtonWidth = 75, kButtonHeight = 23;  // script units
constexpr int kOkId = IDOK;

RECT WorkArea(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // A null window, as TallerThanScreen passes, gives the primary monitor.
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
    if (GetMonitorInfoW(monitor, &info)) return info.rcWork;
    RECT r{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

struct BoxState {
    HWND edit = nullptr, button = nullptr;
    int dpi = kBaseDpi;
    bool done = false;
};

void Layout(HWND box, const BoxState& state) {
    RECT r;
    GetClientRect(box, &r);
    const int margin = ScaleToDpi(kMargin, state.dpi), bw = ScaleToDpi(kButtonWidth, state.dpi),
              bh = ScaleToDpi(kButtonHeight, state.dpi);
    // The edit control's height leaves three margins and the button row: at 96 DPI a 400-pixel
    // client area gives 400 - 30 - 23 = 347. Both sizes are kept at least 1.
    MoveWindow(state.edit, margin, margin, std::max(1L, r.right - 2 * margin), std::max(1L, r.bottom - 3 * margin - bh),
               TRUE);
    // The button is centred across the box, one margin above its bottom.
    MoveWindow(state.button, (r.right - bw) / 2, r.bottom - margin - bh, bw, bh, TRUE);
}

LRESULT CALLBACK BoxProc(HWND box, UINT msg, WPARAM wp, LPARAM lp) {
    // Null until WM_NCCREATE stores it, so any message handled before then sees no state.
    auto* state = reinterpret_cast<BoxState*>(GetWindowLongPtrW(box, GWLP_USERDATA));
    switch (msg) {
        case WM_NCCREATE:
            SetWindowLongPtrW(box, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
            break;
        case WM_SIZE:
            // The WM_SIZE sent during creation arrives before the edit control exists and is
            // skipped.
            if (state && state->edit) Layout(box, *state);
            return 0;
        case WM_COMMAND:
            // OK and IDCANCEL both close the box; IsDialogMessageW turns Escape into IDCANCEL.
            if (LOWORD(wp) == kOkId || LOWORD(wp) == IDCANCEL) DestroyWindow(box);
            return 0;
        case WM_CLOSE:
            DestroyWindow(box);
            return 0;
        case WM_DESTROY:
            // Setting done ends the loop in ShowScrollingBox, whose stack holds this state for as
            // long as the box exists.
            if (state) state->done = true;
            return 0;
        default:
            break;
    }
    return DefWindowProcW(box, msg, wp, lp);
}

}  // namespace

bool TallerThanScreen(const std::wstring& text, HFONT font) {
    HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    // The text is wrapped at three quarters of the screen width, and DT_CALCRECT sets r.bottom to
    // the height it needs.
    RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN) * 3 / 4, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const RECT work = WorkArea(nullptr);
    // The system's box adds its caption, margins and button row to the text.
    return r.bottom > (work.bottom - work.top) * 3 / 4;
}

void ShowScrollingBox(HWND owner, const std::wstring& caption, const std::wstring& text, HFONT font, int dpi) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    // The class is registered on the first call only; later calls find it and reuse it.
    if (!GetClassInfoExW(instance, kBoxClass, &wc)) {
        wc = WNDCLASSEXW{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = BoxProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kBoxClass;
        RegisterClassExW(&wc);
    }
    // Two thirds of the work area, centred on it.
    const RECT work = WorkArea(owner);
    // Example: a 1920 by 1040 work area gives a 1280 by 693 box.
    const int width = (work.right - work.left) * 2 / 3, height = (work.bottom - work.top) * 2 / 3;
    BoxState state;
    state.dpi = dpi;
    HWND box = CreateWindowExW(WS_EX_DLGMODALFRAME, kBoxClass, caption.c_str(),
                               WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, work.left + (work.right - work.left - width) / 2,
                               work.top + (work.bottom - work.top - height) / 2, width, height, owner, nullptr, instance,
                               &state);
    if (!box) return;
    state.edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                                 WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                                     ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_TABSTOP,
                                 0, 0, 0, 0, box, nullptr, instance, nullptr);
    // A limit of 0 lets the control take the largest text it can, so a long text is not cut short.
    SendMessageW(state.edit, EM_SETLIMITTEXT, 0, 0);
    SendMessageW(state.edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetWindowTextW(state.edit, text.c_str());
    state.button = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0,
                                   0, box, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kOkId)), instance, nullptr);
    SendMessageW(state.button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // An explicit layout is needed because the WM_SIZE during creation came before the controls
    // existed.
    Layout(box, state);
    // Modal: the owner takes no input until the box is closed.
    const bool ownerEnabled = owner && IsWindowEnabled(owner);
    // Only an owner that was enabled is enabled again afterwards, so one that was already disabled
    // stays disabled.
    if (ownerEnabled) EnableWindow(owner, FALSE);
    ShowWindow(box, SW_SHOW);
    SetFocus(state.button);
    MSG msg;
    while (!state.done && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // IsDialogMessageW gives the box Tab, Enter and Escape handling.
        if (IsDialogMessageW(box, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (ownerEnabled) EnableWindow(owner, TRUE);
    // The owner is activated again so that activation does not pass to some other window.
    if (owner) SetActiveWindow(owner);
    // If the loop ended without WM_DESTROY, the box is destroyed here, while state is still alive
    // for BoxProc.
    if (!state.done) DestroyWindow(box);
}

}  // namespace qvlc::platform::win32
