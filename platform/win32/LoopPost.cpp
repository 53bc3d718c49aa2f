/*
 * Lets any thread queue work for the thread that made the LoopPost. Post appends to queue_ under
 * mutex_ and posts kPostedMessage to a message-only window. That window's procedure finds the
 * LoopPost through GWLP_USERDATA and calls RunPosted, which drains the queue oldest first. One
 * message may therefore run several pieces, and the messages that follow find the queue empty.
 */
#include "platform/win32/LoopPost.h"

#include "platform/win32/Banner.h"

namespace qvlc::platform::win32 {

namespace {

constexpr wchar_t kPostClass[] = L"QvlcPost";
constexpr UINT kPostedMessage = WM_APP + 3;

LRESULT CALLBACK PostWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kPostedMessage) {
        if (auto* post = reinterpret_cast<LoopPost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) post->RunPosted();
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

LoopPost::LoopPost(HINSTANCE instance) {
    RegisterStripClass(instance, kPostClass, PostWindowProc);
    window_ = CreateWindowExW(0, kPostClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    // The pointer is stored only after creation; a message that arrives before then finds null and
    // runs nothing.
    if (window_) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

LoopPost::~LoopPost() {
    if (window_) DestroyWindow(window_);
}

void LoopPost::Post(std::function<void()> work) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    if (window_) PostMessageW(window_, kPostedMessage, 0, 0);
}

void LoopPost::RunPosted() {
    while (true) {
        std::function<void()> work;
        {
            const std::lock_guard lock(mutex_);
            if (queue_.empty()) return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        // The work runs outside the lock, so it may call Post itself without deadlock.
        work();
    }
}

}  // namespace qvlc::platform::win32
