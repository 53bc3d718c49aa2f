// Tells a window of another program that it moved to a monitor of another DPI, as the system does
// (WM_DPICHANGED with the new DPI and a suggested rectangle of the window's place at the new
// scale), and waits until the window has handled it. The message's rectangle is a pointer, which
// the system does not carry to another process: it is written into the window's process.
// Usage: dpi_change.exe TITLE DPI   (exit code 0 when told, 1 without the window, 64 for usage)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fwprintf(stderr, L"usage: dpi_change.exe TITLE DPI\n");
        return 64;
    }
    const int dpi = _wtoi(argv[2]);
    if (dpi <= 0) return 64;
    HWND window = nullptr;
    for (int i = 0; i < 100 && !window; ++i) {
        window = FindWindowW(nullptr, argv[1]);
        if (!window) Sleep(100);
    }
    if (!window) {
        std::fwprintf(stderr, L"dpi_change.exe: no window \"%ls\"\n", argv[1]);
        return 1;
    }
    RECT place{};
    GetWindowRect(window, &place);
    // The window is at the screen's DPI now; the system suggests its place scaled from there.
    HDC screen = GetDC(nullptr);
    const int oldDpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    RECT suggested{place.left, place.top, place.left + MulDiv(place.right - place.left, dpi, oldDpi),
                   place.top + MulDiv(place.bottom - place.top, dpi, oldDpi)};
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
    void* there = process ? VirtualAllocEx(process, nullptr, sizeof(suggested), MEM_COMMIT, PAGE_READWRITE) : nullptr;
    bool told = false;
    if (there && WriteProcessMemory(process, there, &suggested, sizeof(suggested), nullptr)) {
        DWORD_PTR result = 0;
        told = SendMessageTimeoutW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(there),
                                   SMTO_NORMAL, 10000, &result) != 0;
    }
    if (there) VirtualFreeEx(process, there, 0, MEM_RELEASE);
    if (process) CloseHandle(process);
    if (!told) std::fwprintf(stderr, L"dpi_change.exe: the window was not told\n");
    return told ? 0 : 1;
}
