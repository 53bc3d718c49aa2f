// qvlc-xwin: X11 helper for GUI tests and first-frame timing.
//   qvlc-xwin launch [--timeout MS] [--idfile FILE] -- COMMAND ARGS...
//     starts the command, waits for its first top-level window to be mapped (an X event, no polling),
//     writes "WINDOW_ID MILLISECONDS" to FILE (or stdout), then waits for the command and exits with its code
//     (124 when no window was mapped in time; the command is then killed).
//   qvlc-xwin close WINDOW_ID
//     asks the window to close as a window manager would (WM_DELETE_WINDOW).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: qvlc-xwin launch [--timeout MS] [--idfile FILE] -- COMMAND ARGS...\n"
                         "       qvlc-xwin close WINDOW_ID\n");
    return 2;
}

int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

// The display of $DISPLAY. An X server started without -noreset resets when its last client
// leaves, and a connection made at that moment is dropped: the connection is tried for up to
// 10 s, and what happened is told on standard error.
Display* OpenDisplay() {
    const char* name = std::getenv("DISPLAY");
    for (int attempt = 1;; ++attempt) {
        errno = 0;
        if (Display* display = XOpenDisplay(nullptr)) {
            if (attempt > 1) std::fprintf(stderr, "qvlc-xwin: display %s opened at attempt %d\n", name ? name : "(unset)", attempt);
            return display;
        }
        const int error = errno;
        if (attempt == 100 || !name) {
            std::fprintf(stderr, "qvlc-xwin: cannot open display %s (%s)\n", name ? name : "(unset)",
                         error ? std::strerror(error) : "refused");
            return nullptr;
        }
        if (attempt == 1)
            std::fprintf(stderr, "qvlc-xwin: display %s did not open (%s); trying again\n", name,
                         error ? std::strerror(error) : "refused");
        ::usleep(100 * 1000);
    }
}

// Waits for a MapNotify of a direct child of the root window; returns its id or 0.
Window WaitForMap(Display* display, long timeoutMs, pid_t child, int& childStatus, bool& childExited) {
    const auto start = std::chrono::steady_clock::now();
    const int fd = ConnectionNumber(display);
    while (true) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display) && !event.xmap.override_redirect)
                return event.xmap.window;
        }
        if (waitpid(child, &childStatus, WNOHANG) == child) {
            childExited = true;
            return 0;
        }
        const long elapsed = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
        if (elapsed >= timeoutMs) return 0;
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min(50L, timeoutMs - elapsed)));
    }
}

int Launch(int argc, char** argv) {
    long timeoutMs = 10000;
    std::string idFile;
    int i = 0;
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--timeout" && i + 1 < argc) timeoutMs = std::atol(argv[++i]);
        else if (a == "--idfile" && i + 1 < argc) idFile = argv[++i];
        else if (a == "--") { ++i; break; }
        else return Usage();
    }
    if (i >= argc) return Usage();
    Display* display = OpenDisplay();
    if (!display) return 3;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[i], argv + i);
        std::perror("qvlc-xwin: exec");
        _exit(127);
    }
    int status = 0;
    bool exited = false;
    const Window window = WaitForMap(display, timeoutMs, child, status, exited);
    if (window) {
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        FILE* out = idFile.empty() ? stdout : std::fopen((idFile + ".tmp").c_str(), "w");
        std::fprintf(out, "%lu %.3f\n", static_cast<unsigned long>(window), ms);
        if (out != stdout) {
            std::fclose(out);
            std::rename((idFile + ".tmp").c_str(), idFile.c_str());
        } else {
            std::fflush(stdout);
        }
    }
    XCloseDisplay(display);
    if (exited) return ExitCodeOf(status);
    if (!window) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        std::fprintf(stderr, "qvlc-xwin: no window was mapped in %ld ms\n", timeoutMs);
        return 124;
    }
    waitpid(child, &status, 0);
    return ExitCodeOf(status);
}

int Close(const char* id) {
    Display* display = OpenDisplay();
    if (!display) return 3;
    const Window window = std::strtoul(id, nullptr, 0);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string command = argv[1];
    if (command == "launch") return Launch(argc - 2, argv + 2);
    if (command == "close" && argc == 3) return Close(argv[2]);
    return Usage();
}
