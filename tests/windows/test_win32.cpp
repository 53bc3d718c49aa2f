// The Win32 backend's windows, read back through the system's own calls (the Windows build,
// under Wine): what reached the controls, not what the model asked.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/HostForm.h"
#include "platform/Backend.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "tests/TestSupport.h"

namespace {

using namespace qvlc::platform;
using qvlc::app::TForm1;

// The top-level windows of this thread with a child of a class, the first found.
HWND FindChildOfClass(const wchar_t* childClass) {
    struct Search {
        const wchar_t* childClass;
        HWND found;
    } search{childClass, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND top, LPARAM lp) {
            auto* s = reinterpret_cast<Search*>(lp);
            if (HWND child = FindWindowExW(top, nullptr, s->childClass, nullptr)) {
                s->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring WindowText(HWND w) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(w)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(w, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Handles the thread's messages for up to the given time, or until done() holds.
template <class Done> void PumpUntil(Done done, DWORD limitMs) {
    const DWORD start = GetTickCount();
    MSG msg;
    while (!done() && GetTickCount() - start < limitMs) {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// A fresh test session's host form of a client size with a memo, shown (on the hidden backend);
// the form's window is the memo's parent.
struct ShownForm {
    TForm1* form;
    TMemo* memo;
    HWND window;
};
ShownForm ShowFormWithMemo(int clientWidth, int clientHeight) {
    testing_support::StartTest();
    testing_support::TestSession().hostForm = std::make_unique<TForm1>(nullptr);
    auto* form = static_cast<TForm1*>(testing_support::TestSession().hostForm.get());
    form->SetClientWidth(clientWidth);
    form->SetClientHeight(clientHeight);
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    form->Show();
    HWND edit = FindChildOfClass(L"EDIT");
    return {form, memo, edit ? GetParent(edit) : nullptr};
}

class Win32MemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::StartTest();
        testing_support::TestSession().hostForm = std::make_unique<TForm1>(nullptr);
        form = static_cast<TForm1*>(testing_support::TestSession().hostForm.get());
        form->SetBounds(0, 0, 400, 300);
        memo = new TMemo(form);
        memo->SetParent(form);
        memo->SetBounds(0, 0, 380, 260);
    }
    void TearDown() override { testing_support::StartTest(); }

    TForm1* form = nullptr;
    TMemo* memo = nullptr;
};

// A file far longer than one part of the fill: the show gives the control its first lines at
// once, the rest arrives while the messages are handled, every line in order and the user's
// place still at the top.
TEST_F(Win32MemoTest, LongFileArrivesWhole) {
    testing_support::TempDir dir;
    std::string file;
    std::wstring expected;
    for (int i = 1; i <= 40000; ++i) {
        const std::string line = "line " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog";
        file += line + "\n";
        if (i > 1) expected += L"\r\n";
        expected += std::wstring(line.begin(), line.end());
    }
    memo->LoadFromFile(dir.Write("long.txt", file));
    form->Show();
    HWND edit = FindChildOfClass(L"EDIT");
    ASSERT_NE(edit, nullptr);
    const std::wstring first = WindowText(edit);
    EXPECT_GT(first.size(), 0u);
    EXPECT_EQ(first.substr(0, 8), L"line 1: ");
    PumpUntil([&] { return GetWindowTextLengthW(edit) >= static_cast<int>(expected.size()); }, 60000);
    EXPECT_TRUE(WindowText(edit) == expected) << "the control holds " << GetWindowTextLengthW(edit)
                                              << " characters of " << expected.size();
    DWORD selStart = 1, selEnd = 1;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
    EXPECT_EQ(selStart, 0u);
    EXPECT_EQ(selEnd, 0u);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

// New lines while a long fill is still coming replace it: the control ends with the new ones.
TEST_F(Win32MemoTest, NewLinesReplaceAFillUnderWay) {
    std::vector<std::string> lines(20000, std::string(60, 'x'));
    memo->AddLines(lines);
    form->Show();
    memo->SetText("short\r\ntext");
    HWND edit = FindChildOfClass(L"EDIT");
    ASSERT_NE(edit, nullptr);
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(WindowText(edit), L"short\r\ntext");
}

}  // namespace

namespace {

// The size of an icon's colour image.
SIZE IconSize(HICON icon) {
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return {0, 0};
    BITMAP bitmap{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return {bitmap.bmWidth, info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2};
}

// The form's window class carries the program's icon (resource 1 of the executable, which the
// suites share with the programs) at the system's big and small icon sizes.
TEST(Win32ClassIcon, FormClassHasBigAndSmallIcon) {
    testing_support::StartTest();
    testing_support::TestSession().hostForm = std::make_unique<TForm1>(nullptr);
    auto* form = static_cast<TForm1*>(testing_support::TestSession().hostForm.get());
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    form->Show();
    HWND edit = FindChildOfClass(L"EDIT");
    ASSERT_NE(edit, nullptr);
    HWND window = GetParent(edit);
    const auto big = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICON));
    const auto small = reinterpret_cast<HICON>(GetClassLongPtrW(window, GCLP_HICONSM));
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    const SIZE bigSize = IconSize(big), smallSize = IconSize(small);
    EXPECT_EQ(bigSize.cx, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(bigSize.cy, GetSystemMetrics(SM_CYICON));
    EXPECT_EQ(smallSize.cx, GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(smallSize.cy, GetSystemMetrics(SM_CYSMICON));
    // The icon drawn is the program's own: its 16 x 16 image is blue near its bottom-left corner.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DrawIconEx(dc, 0, 0, small, 16, 16, 0, nullptr, DI_NORMAL);
    const COLORREF pixel = GetPixel(dc, 2, 14);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    EXPECT_GT(GetBValue(pixel), 150) << std::hex << pixel;
    EXPECT_LT(GetRValue(pixel), 80) << std::hex << pixel;
    testing_support::StartTest();
}

}  // namespace

namespace {

// ---- the console ----

// A console of the test's own: the programs started below write to it, and its characters are
// read back as the user would see them.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) saved_.push_back(GetStdHandle(which));
        FreeConsole();
        ASSERT_TRUE(AllocConsole());
        screen_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(screen_, INVALID_HANDLE_VALUE);
    }
    void TearDown() override {
        if (screen_ != INVALID_HANDLE_VALUE) CloseHandle(screen_);
        FreeConsole();
        const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
        for (size_t i = 0; i < saved_.size(); ++i) SetStdHandle(which[i], saved_[i]);
    }
    // Runs a program of the build (no handles of ours inherited) and returns its exit code. A
    // window program started from a console on Windows has no standard handles (Wine would pass
    // it the console's), as withoutHandles gives it.
    DWORD Run(const std::wstring& commandLine, bool withoutHandles = false) {
        std::wstring line = commandLine;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        if (withoutHandles) startup.dwFlags = STARTF_USESTDHANDLES;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
            return 9999;
        WaitForSingleObject(process.hProcess, 60000);
        DWORD code = 9999;
        GetExitCodeProcess(process.hProcess, &code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return code;
    }
    // Every character of the console's buffer, its rows joined by line feeds.
    std::wstring Screen() const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        GetConsoleScreenBufferInfo(screen_, &info);
        std::wstring all;
        for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
            std::wstring line(static_cast<size_t>(info.dwSize.X), L' ');
            DWORD read = 0;
            ReadConsoleOutputCharacterW(screen_, line.data(), static_cast<DWORD>(line.size()), {0, row}, &read);
            line.resize(read);
            while (!line.empty() && line.back() == L' ') line.pop_back();
            all += line + L"\n";
        }
        return all;
    }
    static std::wstring Program(const wchar_t* name) {
        const std::string dir = testing_support::BinDir();
        return L"\"" + std::wstring(dir.begin(), dir.end()) + L"\\" + name + L"\"";
    }

    HANDLE screen_ = INVALID_HANDLE_VALUE;
    std::vector<HANDLE> saved_;
};

// The window program, started from a console, prints there: its version, its help and a usage
// error, naming itself without ".exe", with its exit codes.
TEST_F(ConsoleTest, WindowProgramPrintsToItsParentsConsole) {
    struct Row {
        const wchar_t* arguments;
        DWORD exitCode;
        const wchar_t* shown;
    };
    const Row rows[] = {
        {L"--version", 0, L"cmpqvl12 (QVLC) "},
        {L"--help", 0, L"Usage: cmpqvl12 [-run SCRIPT]"},
        {L"--watch --bogus", 64, L"cmpqvl12: unknown option \"--bogus\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.arguments, row.arguments + wcslen(row.arguments)));
        EXPECT_EQ(Run(Program(L"cmpqvl12.exe") + L" " + row.arguments, /*withoutHandles=*/true), row.exitCode);
        const std::wstring screen = Screen();
        EXPECT_NE(screen.find(row.shown), std::wstring::npos);
        EXPECT_EQ(screen.find(L"cmpqvl12.exe:"), std::wstring::npos);
    }
}

// A file name in Cyrillic reaches the console as its letters, not as UTF-8 bytes read in the
// console's code page.
TEST_F(ConsoleTest, InspectToolWritesTextToTheConsole) {
    EXPECT_EQ(Run(Program(L"qvlc-inspect.exe") + L" --lint \x0444\x0430\x0439\x043B.qvs"), 1u);
    EXPECT_NE(Screen().find(L"\x0444\x0430\x0439\x043B.qvs: error: "), std::wstring::npos) << "the console shows: " << Screen().size();
}

// Lines on standard error name the program as its users type it.
TEST(ProgramName, LinesNameTheProgramWithoutExe) {
    EXPECT_EQ(qvlc::platform::TerminalLine("", "text"), "qvlc_tests: text");
}

}  // namespace

namespace {

// ---- the screen's scale ----

int FontHeight(HWND window) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof(font), &font);
    return std::abs(font.lfHeight);
}

// The form moved to a monitor of twice the DPI: its outer size, its memo and the memo's letters
// become twice as large, the client area is what the frame leaves (the frame is the system's at
// the new DPI, a pixel of it rounded in script units) and the model keeps the script's units;
// back at 96 DPI, all is as before.
TEST(Win32Dpi, FormIsLaidOutAgainOnDpiChange) {
    const auto [form, memo, window] = ShowFormWithMemo(300, 200);
    ASSERT_NE(window, nullptr);
    memo->SetBounds(10, 20, 150, 80);
    HWND edit = FindChildOfClass(L"EDIT");
    const auto clientOf = [](HWND w) {
        RECT r{};
        GetClientRect(w, &r);
        return r;
    };
    const auto outerOf = [](HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    };
    const auto placeOf = [window](HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    const int fontAt96 = FontHeight(edit);
    ASSERT_EQ(clientOf(window).right, 300);
    ASSERT_EQ(clientOf(window).bottom, 200);
    const struct {
        int dpi;
        LONG memoLeft, memoTop, memoRight;
        int scale;
    } rows[] = {{192, 20, 40, 320, 2}, {96, 10, 20, 160, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dpi);
        RECT outer{};
        GetWindowRect(window, &outer);
        RECT suggested{outer.left, outer.top, outer.left + 2 * (outer.right - outer.left),
                       outer.top + 2 * (outer.bottom - outer.top)};
        SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(row.dpi, row.dpi), reinterpret_cast<LPARAM>(&suggested));
        const RECT client = clientOf(window), place = placeOf(edit);
        const SIZE size = outerOf(window);
        EXPECT_EQ(size.cx, row.scale * form->Width());
        EXPECT_EQ(size.cy, row.scale * form->Height());
        EXPECT_NEAR(client.right, row.scale * 300, row.scale - 1);
        EXPECT_NEAR(client.bottom, row.scale * 200, row.scale - 1);
        EXPECT_EQ(place.left, row.memoLeft);
        EXPECT_EQ(place.top, row.memoTop);
        EXPECT_EQ(place.right, row.memoRight);
        EXPECT_NEAR(FontHeight(edit), row.scale * fontAt96, 1);  // each size rounded to a pixel
        EXPECT_EQ(form->ClientWidth(), 300);
        EXPECT_EQ(form->ClientHeight(), 200);
        EXPECT_EQ(memo->Width(), 150);
    }
    testing_support::StartTest();
}

}  // namespace

namespace {

// ---- the --watch banner ----

// The banner spans the client area at every width and wraps its text: a long error takes more
// lines in a narrow window, fewer once the window is widened, and all of it stays readable.
TEST(Win32Banner, FollowsTheWidthAndWrapsItsText) {
    const auto [form, memo, window] = ShowFormWithMemo(300, 200);
    ASSERT_NE(window, nullptr);
    std::string error = "w.qvs:12: error:";
    for (int i = 0; i < 30; ++i) error += " word" + std::to_string(i);
    qvlc::platform::CurrentBackend()->ShowBanner(*form, error);
    HWND banner = FindWindowExW(window, nullptr, L"QvlcBanner", nullptr);
    ASSERT_NE(banner, nullptr);
    const auto sizeOf = [](HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    };
    const SIZE narrow = sizeOf(banner);
    EXPECT_EQ(narrow.cx, 300);
    EXPECT_GT(narrow.cy, 2 * 26) << "three lines or more at 300 pixels";
    form->SetClientWidth(900);
    const SIZE wide = sizeOf(banner);
    EXPECT_EQ(wide.cx, 900);
    EXPECT_LT(wide.cy, narrow.cy);
    EXPECT_GE(wide.cy, 26);
    qvlc::platform::CurrentBackend()->ShowBanner(*form, "");
    EXPECT_EQ(FindWindowExW(window, nullptr, L"QvlcBanner", nullptr), nullptr);
    testing_support::StartTest();
}

}  // namespace

namespace {

// ---- boxes taller than the screen ----

// What a thread saw of the program's box while it was open, before it pressed OK.
struct SeenBox {
    bool found = false;
    RECT place{};
    RECT work{};
    std::wstring text, button;
    bool scrolls = false;
};

// A box of a few thousand lines is a window that fits the work area, its whole text in a
// scrolling edit control and its OK button on the screen; OK closes it and the call returns.
TEST(Win32TallBox, ScrollsInsideTheScreen) {
    std::wstring expected;
    std::string text;
    for (int i = 1; i <= 3000; ++i) {
        const std::string line = "native line " + std::to_string(i);
        text += line + "\r";
        expected += std::wstring(line.begin(), line.end()) + L"\r\n";
    }
    SeenBox seen;
    std::pair<SeenBox*, DWORD> watched{&seen, GetCurrentThreadId()};
    HANDLE watcher = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* s = static_cast<std::pair<SeenBox*, DWORD>*>(p);
            SeenBox& box = *s->first;
            for (int i = 0; i < 300 && !box.found; ++i) {
                Sleep(50);
                EnumThreadWindows(
                    s->second,
                    [](HWND w, LPARAM lp) {
                        auto& b = *reinterpret_cast<SeenBox*>(lp);
                        HWND edit = FindWindowExW(w, nullptr, L"EDIT", nullptr);
                        HWND ok = FindWindowExW(w, nullptr, L"BUTTON", nullptr);
                        if (!IsWindowVisible(w) || !edit || !ok) return TRUE;
                        b.found = true;
                        GetWindowRect(w, &b.place);
                        MONITORINFO info{};
                        info.cbSize = sizeof(info);
                        GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTOPRIMARY), &info);
                        b.work = info.rcWork;
                        b.text = WindowText(edit);
                        b.button = WindowText(ok);
                        b.scrolls = (GetWindowLongPtrW(edit, GWL_STYLE) & WS_VSCROLL) != 0;
                        PostMessageW(ok, BM_CLICK, 0, 0);
                        return FALSE;
                    },
                    reinterpret_cast<LPARAM>(&box));
            }
            return 0;
        },
        &watched, 0, nullptr);
    ASSERT_NE(watcher, nullptr);
    qvlc::platform::CurrentBackend()->ShowMessage("Native code", text);
    WaitForSingleObject(watcher, 20000);
    CloseHandle(watcher);
    ASSERT_TRUE(seen.found) << "no box of our own";
    EXPECT_GE(seen.place.left, seen.work.left);
    EXPECT_GE(seen.place.top, seen.work.top);
    EXPECT_LE(seen.place.right, seen.work.right);
    EXPECT_LE(seen.place.bottom, seen.work.bottom);
    EXPECT_TRUE(seen.text == expected) << seen.text.size() << " characters of " << expected.size();
    EXPECT_EQ(seen.button, L"OK");
    EXPECT_TRUE(seen.scrolls);
}

}  // namespace
