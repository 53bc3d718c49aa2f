// qvlc-memofill: how long a memo filled from a text file takes to reach its native control, on
// the backend the build has (Qt on Linux, Win32 on Windows, under Wine here). Each run makes a
// form with a memo that loads the file and shows the form on a hidden backend: the show fills
// the memo's control (the Qt text edit's document, the Win32 EDIT control's text). On Windows the
// show puts in the first part of a long text and the rest follows on a timer while the window
// paints: the run also times the message loop until the EDIT control holds the whole text.
// Prints the medians and the slowest of the runs.
//   qvlc-memofill [--lines N] [--runs R]   (defaults: 20000 lines, 5 runs)
// Google Benchmark is not built for the Windows build, so this one program times both backends
// with the standard clock.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/NativeBackend.h"

namespace {

namespace fs = std::filesystem;
using qvlc::platform::TForm;
using qvlc::platform::TMemo;

// A text file of about 85 bytes a line, as a log or a listing would be.
void WriteLines(const fs::path& path, int lines) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 1; i <= lines; ++i)
        out << "line " << i << ": the quick brown fox jumps over the lazy dog, then rests a while.\r\n";
}

struct Fill {
    double shown;     // milliseconds from the show's start to its end
    double complete;  // milliseconds from the show's start to the whole text in the control
};

#ifdef _WIN32
// The characters of the memo's EDIT control (the form's one EDIT child).
int EditLength() {
    HWND edit = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM found) {
            if (HWND e = FindWindowExW(w, nullptr, L"EDIT", nullptr)) *reinterpret_cast<HWND*>(found) = e;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&edit));
    return edit ? GetWindowTextLengthW(edit) : -1;
}

// Runs the message loop until the control holds every line.
void WaitForWholeText(const TMemo& memo) {
    const int wanted = static_cast<int>(memo.Text().size() - 2);  // ASCII lines, no final break
    MSG msg;
    while (EditLength() < wanted) {
        if (!GetMessageW(&msg, nullptr, 0, 0)) break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
#else
void WaitForWholeText(const TMemo&) {}  // the text edit takes the whole text in the show
#endif

Fill TimeOneFill(const std::string& file) {
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 640, 480);
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    memo->SetBounds(0, 0, 640, 480);
    memo->LoadFromFile(file);
    const auto start = Clock::now();
    form->Show();
    const auto shown = Clock::now();
    WaitForWholeText(*memo);
    const auto complete = Clock::now();
    delete form;
    return {ms(shown - start), ms(complete - start)};
}

}  // namespace

int main(int argc, char** argv) {
    int lines = 20000, runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (option == "--lines") lines = value;
        else if (option == "--runs") runs = value;
    }
    if (lines < 1 || runs < 1) {
        std::fprintf(stderr, "usage: qvlc-memofill [--lines N] [--runs R]\n");
        return 64;
    }
    qvlc::platform::StartNativeBackend(/*hidden=*/true);
    const qvlc::platform::MessageRecording quiet([](const std::string&, const std::string&) {});
    const fs::path file = fs::temp_directory_path() / "qvlc-memofill.txt";
    WriteLines(file, lines);
    std::vector<double> shown, complete;
    for (int run = 0; run < runs; ++run) {
        const Fill fill = TimeOneFill(file.string());
        shown.push_back(fill.shown);
        complete.push_back(fill.complete);
    }
    std::sort(shown.begin(), shown.end());
    std::sort(complete.begin(), complete.end());
    std::printf("memo fill, %d lines (%ju bytes), %d runs: show %.1f ms (slowest %.1f), whole text %.1f ms (slowest %.1f)\n",
                lines, static_cast<uintmax_t>(fs::file_size(file)), runs, shown[shown.size() / 2], shown.back(),
                complete[complete.size() / 2], complete.back());
    std::fflush(stdout);
    std::error_code ignored;
    fs::remove(file, ignored);
    qvlc::platform::StopNativeBackend();
    return 0;
}
