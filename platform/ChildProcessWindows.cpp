/*
 * Starts a program with its standard input and output tied to anonymous pipes, then lets the
 * caller write to that input, read that output and end the program. The constructor makes both
 * pipes inheritable, takes back inheritance from our own ends, and limits what the child inherits
 * to its two pipe ends and a copy of our standard error. Write and CloseInput take the same mutex,
 * so closing the input waits for a write in progress to finish. End closes the input, waits a
 * grace period and then terminates the child; the destructor calls End and then closes the output.
 */
#include "platform/ChildProcess.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/WideText.h"

namespace qvlc::platform {

// Held behind a pointer so the header needs no Windows types. process is null once End has run,
// and input is null once CloseInput has run; Write checks input under inputMutex.
struct ChildProcess::Handles {
    HANDLE process = nullptr;
    HANDLE input = nullptr;   // our end of its standard input
    HANDLE output = nullptr;  // our end of its standard output
    std::mutex inputMutex;
};

namespace {

// How long a child whose input closed may take to end before it is ended.
constexpr DWORD kEndGraceMs = 1500;

// GetLastError is read when the error is built, so this must be called before any other system
// call can replace the code.
std::runtime_error StartError(const std::string& program) {
    return std::runtime_error("cannot start " + program + " (error " + std::to_string(GetLastError()) + ")");
}

// One argument as CommandLineToArgvW reads it back: quoted, a quote escaped, and the backslashes
// before a quote or the closing quote doubled.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and one more escapes the quote itself. For
        // example, a\"b becomes "a\\\"b", three backslashes followed by the escaped quote.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
    : handles_(std::make_unique<Handles>()) {
    // The third member, TRUE, makes every pipe end inheritable; lines below clear the flag on our
    // own ends.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE childInput = nullptr, childOutput = nullptr;
    // childInput is the read end handed to the child, and handles_->input is our write end. On
    // failure nothing is open yet.
    if (!CreatePipe(&childInput, &handles_->input, &inherit, 0)) throw StartError(program);
    if (!CreatePipe(&handles_->output, &childOutput, &inherit, 0)) {
        CloseHandle(childInput), CloseHandle(handles_->input);
        throw StartError(program);
    }
    // Our ends stay ours.
    SetHandleInformation(handles_->input, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(handles_->output, HANDLE_FLAG_INHERIT, 0);
    const std::wstring path = ToWide(program);
    std::wstring commandLine = Quoted(path);
    for (const std::string& a : arguments) commandLine += L" " + Quoted(ToWide(a));
    // The child inherits its two pipe ends and our standard error, and no other handle of ours
    // (the editor's pipes among them, which would stay open while the child runs).
    HANDLE childError = nullptr;
    // If this fails, childError stays null: the child gets no standard error, and the handle is
    // left out of the inherit list.
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &childError, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);
    std::vector<HANDLE> inherited{childInput, childOutput};
    if (childError) inherited.push_back(childError);
    SIZE_T listSize = 0;
    // This first call only reports the buffer size the attribute list needs.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listSize);
    std::vector<char> listBytes(listSize);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listBytes.data());
    // If the list cannot be built, the process is still started without it, and the child then
    // inherits every inheritable handle of ours.
    const bool listed = InitializeProcThreadAttributeList(list, 1, 0, &listSize) &&
                        UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                                  inherited.size() * sizeof(HANDLE), nullptr, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = childInput;
    startup.StartupInfo.hStdOutput = childOutput;
    startup.StartupInfo.hStdError = childError;
    startup.lpAttributeList = listed ? list : nullptr;
    PROCESS_INFORMATION info{};
    // path is given as the application name, so no search path is used. CreateProcessW may write
    // into the command line, hence the mutable buffer.
    const BOOL started = CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                        listed ? EXTENDED_STARTUPINFO_PRESENT : 0, nullptr, nullptr,
                                        &startup.StartupInfo, &info);
    // Built before the cleanup calls below so it carries the error code from CreateProcessW.
    const std::runtime_error failure = StartError(program);
    if (listed) DeleteProcThreadAttributeList(list);
    if (childError) CloseHandle(childError);
    // Our copies of the child's pipe ends are closed, so the pipes break once the child ends and
    // ReadSome then returns 0.
    CloseHandle(childInput), CloseHandle(childOutput);
    if (!started) {
        CloseHandle(handles_->input), CloseHandle(handles_->output);
        throw failure;
    }
    CloseHandle(info.hThread);
    handles_->process = info.hProcess;
}

ChildProcess::~ChildProcess() {
    End();
    if (handles_->output) CloseHandle(handles_->output);
}

void ChildProcess::End() {
    CloseInput();
    if (!handles_->process) return;
    // The child gets kEndGraceMs to exit on its own after its input closes; otherwise it is
    // terminated with exit code 1 and waited for.
    if (WaitForSingleObject(handles_->process, kEndGraceMs) != WAIT_OBJECT_0) {
        TerminateProcess(handles_->process, 1);
        WaitForSingleObject(handles_->process, INFINITE);
    }
    CloseHandle(handles_->process);
    handles_->process = nullptr;
}

bool ChildProcess::Write(const std::string& bytes) {
    const std::lock_guard lock(handles_->inputMutex);
    for (size_t done = 0; done < bytes.size();) {
        if (!handles_->input) return false;
        DWORD written = 0;
        // Writes go in pieces of at most 1 MiB, so each size fits in a DWORD.
        const auto part = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        // A write that moves no bytes counts as a failure, so the loop cannot spin forever.
        if (!WriteFile(handles_->input, bytes.data() + done, part, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

size_t ChildProcess::ReadSome(char* into, size_t size) {
    DWORD n = 0;
    // Blocks until some output arrives. It returns 0 both at end of output and on a read error.
    return ReadFile(handles_->output, into, static_cast<DWORD>(size), &n, nullptr) ? n : 0;
}

void ChildProcess::CloseInput() {
    const std::lock_guard lock(handles_->inputMutex);
    if (handles_->input) CloseHandle(handles_->input);
    handles_->input = nullptr;
}

}  // namespace qvlc::platform
