// The Win32 backend's windows, read back through the system's own calls (the Windows build,
// under Wine): what reached the controls, not what the model asked.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/HostForm.h"
#include "platform/Controls.h"
#include "tests/TestSupport.h"

namespace {

using namespace qvlc::platform;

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

class Win32MemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::StartTest();
        form = new TForm1(nullptr);
        testing_support::TestSession().objects.hostForm = form;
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
    auto* form = new TForm1(nullptr);
    testing_support::TestSession().objects.hostForm = form;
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
