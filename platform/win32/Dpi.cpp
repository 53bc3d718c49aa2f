/*
 * Answers the screen's DPI and DPI-scaled frame and metric sizes, preferring user32's per-DPI
 * entry points and falling back to system-wide figures when they are absent. Calls() looks those
 * entry points up by name on first use, and every function checks the one it needs before choosing
 * its path. WindowDpi falls back to SystemDpi, which falls back to the screen's LOGPIXELSY and
 * then to kBaseDpi. Without the per-DPI calls, AdjustForFrame and MetricAtDpi scale the system-DPI
 * figures by dpi over SystemDpi. FrameOf starts from AdjustForFrame's figures and replaces them
 * with what it measures on the live window.
 */
#include "platform/win32/Dpi.h"

namespace qvlc::platform::win32 {

namespace {

using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
using GetDpiForSystemCall = UINT(WINAPI*)();
using AdjustWindowRectExForDpiCall = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using GetSystemMetricsForDpiCall = int(WINAPI*)(int, UINT);

// Finds an export of the already loaded user32 by name and gives nullptr when either the module or
// the export is missing, which callers take as the cue to use the older call. The cast goes
// through void* to turn FARPROC into the typed pointer.
template <class Call> Call UserCall(const char* name) {
    HMODULE user = GetModuleHandleW(L"user32.dll");
    return user ? reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(user, name))) : nullptr;
}

// The calls of Windows 10 1607 and later, where the system has them (looked up once).
struct DpiCalls {
    GetDpiForWindowCall forWindow = UserCall<GetDpiForWindowCall>("GetDpiForWindow");
    GetDpiForSystemCall forSystem = UserCall<GetDpiForSystemCall>("GetDpiForSystem");
    AdjustWindowRectExForDpiCall adjust = UserCall<AdjustWindowRectExForDpiCall>("AdjustWindowRectExForDpi");
    GetSystemMetricsForDpiCall metric = UserCall<GetSystemMetricsForDpiCall>("GetSystemMetricsForDpi");
};

const DpiCalls& Calls() {
    // A function-local static is built on the first call, so each name is looked up once per
    // process.
    static const DpiCalls calls;  // constant once made: the system's entry points
    return calls;
}

}  // namespace

int SystemDpi() {
    // A zero answer from GetDpiForSystem falls through to the device context.
    if (Calls().forSystem)
        if (const UINT dpi = Calls().forSystem()) return static_cast<int>(dpi);
    HDC screen = GetDC(nullptr);
    // With no screen DC, or one that reports 0 or less, the result is kBaseDpi, so the MulDiv
    // calls that divide by this value never get zero.
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : kBaseDpi;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kBaseDpi;
}

int WindowDpi(HWND window) {
    // A null window, a missing call or a zero answer all end in SystemDpi.
    if (window && Calls().forWindow)
        if (const UINT dpi = Calls().forWindow(window)) return static_cast<int>(dpi);
    return SystemDpi();
}

void AdjustForFrame(RECT& rect, DWORD style, DWORD exStyle, int dpi) {
    // The menu flag is FALSE, so a menu bar is never counted. When the call fails, rect is
    // untouched and the fallback below runs.
    if (Calls().adjust && Calls().adjust(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi))) return;
    // Without the per-DPI call the system's frame is the one of its own DPI: scaled to the window's.
    RECT frame{0, 0, 0, 0};
    // The system's frame around an empty client rectangle: left and top come out negative, right
    // and bottom positive. If this fails, rect stays as given.
    if (!AdjustWindowRectEx(&frame, style, FALSE, exStyle)) return;
    const int system = SystemDpi();
    // Example: a system DPI of 96, frame.left of -8 and a dpi of 144 give MulDiv(8, 144, 96) = 12,
    // so the left edge moves 12 pixels outward.
    rect.left -= MulDiv(-frame.left, dpi, system);
    rect.top -= MulDiv(-frame.top, dpi, system);
    rect.right += MulDiv(frame.right, dpi, system);
    rect.bottom += MulDiv(frame.bottom, dpi, system);
}

SIZE FrameOf(HWND window, int dpi) {
    RECT outer{}, client{}, styled{0, 0, 0, 0};
    // The style's frame is the answer for any direction the window cannot be measured in.
    AdjustForFrame(styled, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)),
                   static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)), dpi);
    SIZE frame{styled.right - styled.left, styled.bottom - styled.top};
    // A minimised window, or any failing query, keeps the style's figures in both directions.
    if (IsIconic(window) || !GetWindowRect(window, &outer) || !GetClientRect(window, &client)) return frame;
    // The client rectangle starts at 0,0, so right is the client width. For example, an outer
    // width of 816 and a client width of 800 give cx = 16. A zero client width keeps the style's
    // figure.
    if (client.right > 0) frame.cx = (outer.right - outer.left) - client.right;
    if (client.bottom > 0) frame.cy = (outer.bottom - outer.top) - client.bottom;
    return frame;
}

int MetricAtDpi(int index, int dpi) {
    if (Calls().metric) return Calls().metric(index, static_cast<UINT>(dpi));
    // Example: a metric of 20 at a system DPI of 96, asked for at 120, gives MulDiv(20, 120, 96) =
    // 25.
    return MulDiv(GetSystemMetrics(index), dpi, SystemDpi());
}

}  // namespace qvlc::platform::win32
