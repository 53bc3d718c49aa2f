#pragma once
// Work that other threads hand to the message loop: a message-only window of the program's
// thread takes a message for each posted piece and runs the pieces in order. A window message,
// unlike a thread message, is also served by the loops of message boxes and menus.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

namespace qvlc::platform::win32 {

class LoopPost {
public:
    // Makes the window; call on the thread that runs the message loop.
    explicit LoopPost(HINSTANCE instance);
    ~LoopPost();
    LoopPost(const LoopPost&) = delete;
    LoopPost& operator=(const LoopPost&) = delete;

    // Any thread: queues the work and wakes the loop.
    void Post(std::function<void()> work);
    // The loop's thread: runs what is queued now.
    void RunPosted();

private:
    HWND window_ = nullptr;
    std::mutex mutex_;                         // guards queue_
    std::deque<std::function<void()>> queue_;  // oldest first
};

}  // namespace qvlc::platform::win32
