/*
 * Starts the child with posix_spawn, with its input on one end of a socket pair and its output on
 * a pipe, all ends close-on-exec. Write and CloseInput share the input descriptor under
 * inputMutex, so one thread may write while another closes it. End closes the input, waits out the
 * grace period, then kills and reaps the child.
 */
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace qvlc::platform {

struct ChildProcess::Handles {
    pid_t pid = -1;
    int input = -1;   // our end of its standard input (a socket: a write to a closed one fails, no SIGPIPE)
    int output = -1;  // our end of its standard output
    std::mutex inputMutex;
};

namespace {

// How long a child whose input closed may take to end before it is ended.
constexpr auto kEndGrace = std::chrono::milliseconds(1500);

std::runtime_error StartError(const std::string& program, int error) {
    return std::runtime_error("cannot start " + program + ": " + std::strerror(error));
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
    : handles_(std::make_unique<Handles>()) {
    int input[2], output[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) throw StartError(program, errno);
    if (pipe2(output, O_CLOEXEC) != 0) {
        const int error = errno;
        // errno is saved first because close may change it.
        close(input[0]), close(input[1]);
        throw StartError(program, error);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // posix_spawn gives its failure as the return value, not in errno.
    const int error = posix_spawn(&handles_->pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes the child's ends in every case, because a parent still holding output[1]
    // would never see end of file on output.
    close(input[1]), close(output[1]);
    if (error != 0) {
        close(input[0]), close(output[0]);
        throw StartError(program, error);
    }
    handles_->input = input[0];
    handles_->output = output[0];
}

ChildProcess::~ChildProcess() {
    End();
    if (handles_->output >= 0) close(handles_->output);
}

void ChildProcess::End() {
    CloseInput();
    if (handles_->pid < 0) return;
    const auto deadline = std::chrono::steady_clock::now() + kEndGrace;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs, so this loop polls every 20 ms. After
    // the deadline, SIGKILL and a blocking wait reap the child.
    while (waitpid(handles_->pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(handles_->pid, SIGKILL);
            waitpid(handles_->pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Setting pid to -1 makes a later End, such as the destructor's, only close the input.
    handles_->pid = -1;
}

bool ChildProcess::Write(const std::string& bytes) {
    const std::lock_guard lock(handles_->inputMutex);
    for (size_t done = 0; done < bytes.size();) {
        if (handles_->input < 0) return false;
        // send may write only part of the bytes, so the loop goes on from done. An interrupted
        // send is retried, and an error or 0 gives false.
        const ssize_t n = send(handles_->input, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

size_t ChildProcess::ReadSome(char* into, size_t size) {
    while (true) {
        const ssize_t n = read(handles_->output, into, size);
        if (n < 0 && errno == EINTR) continue;
        // A read error counts as end of output, like 0.
        return n < 0 ? 0 : static_cast<size_t>(n);
    }
}

void ChildProcess::CloseInput() {
    const std::lock_guard lock(handles_->inputMutex);
    if (handles_->input >= 0) close(handles_->input);
    handles_->input = -1;
}

}  // namespace qvlc::platform
