/*
 * Watches the folders that hold a set of paths and posts a message to a window whenever anything
 * in one of them changes. Watch first stops any earlier watch, then reduces the paths to distinct
 * folders, compared without regard to case. It opens each folder for overlapped change reads and
 * starts a thread running Wait. The thread waits on the stop event and on every folder's event,
 * posts message_ when a folder changes, and arms that folder again. Stop sets the stop event and
 * joins the thread before it frees the folders, because the thread reads folders_ with no lock.
 */
#include "platform/win32/FolderWatch.h"

#include <algorithm>
#include <cwctype>

#include "platform/WideText.h"

namespace qvlc::platform::win32 {

// One watched folder: the directory handle, the manual-reset event its read completes on, and the
// buffer the system writes change records into.
struct FolderWatch::Folder {
    HANDLE handle = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    alignas(DWORD) unsigned char buffer[4096];  // the changes' records, which only wake us
    // The handle and the event are each released only if they were made, so a half-built Folder
    // dropped by Watch can be destroyed.
    ~Folder() {
        if (handle != INVALID_HANDLE_VALUE) {
            CancelIo(handle);
            CloseHandle(handle);
        }
        if (overlapped.hEvent) CloseHandle(overlapped.hEvent);
    }
    // Starts one asynchronous read of the folder's direct contents (no subtree); its completion
    // sets overlapped.hEvent. Each completion must be followed by another Arm for watching to go
    // on.
    bool Arm() {
        DWORD ignored = 0;
        constexpr DWORD kWhat = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_CREATION;
        return ReadDirectoryChangesW(handle, buffer, sizeof(buffer), FALSE, kWhat, &ignored, &overlapped, nullptr) != 0;
    }
};

namespace {

// The folder a watched path lies in, or the path itself when it is a folder.
std::wstring FolderOf(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A path naming an existing folder is watched itself.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return path;
    std::wstring full(MAX_PATH, L'\0');
    wchar_t* name = nullptr;
    // The first try uses MAX_PATH. If the name does not fit, n is the size needed, and the second
    // try uses a buffer that size.
    DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), &name);
    if (n >= full.size()) {
        full.resize(n + 1);
        n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), &name);
    }
    // name is nullptr when the path ends in a separator; such a path, or a failing call, gives an
    // empty folder, which Watch skips.
    if (n == 0 || !name) return {};
    // Keeps the text before the file part, trailing separator included.
    return full.substr(0, static_cast<size_t>(name - full.data()));
}

std::wstring Lower(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return s;
}

}  // namespace

FolderWatch::FolderWatch(HWND window, UINT message) : window_(window), message_(message) {}

FolderWatch::~FolderWatch() { Stop(); }

void FolderWatch::Stop() {
    if (thread_.joinable()) {
        SetEvent(stop_);
        thread_.join();
    }
    folders_.clear();
    if (stop_) CloseHandle(stop_);
    stop_ = nullptr;
}

bool FolderWatch::Watch(const std::vector<std::string>& paths) {
    // The old thread and folders go first, so the new paths replace them.
    Stop();
    std::vector<std::wstring> names;
    for (const std::string& path : paths) {
        const std::wstring folder = FolderOf(ToWide(path));
        if (folder.empty()) continue;
        // Folders that differ only in case count as one, so two files in one folder get a single
        // watch.
        if (std::none_of(names.begin(), names.end(), [&](const std::wstring& n) { return Lower(n) == Lower(folder); }))
            names.push_back(folder);
    }
    bool all = true;
    for (const std::wstring& name : names) {
        // One wait handle is the stop event.
        if (folders_.size() + 1 >= MAXIMUM_WAIT_OBJECTS) {
            all = false;
            break;
        }
        auto folder = std::make_unique<Folder>();
        // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder. The share flags let
        // other programs rename and delete files in it meanwhile.
        folder->handle = CreateFileW(name.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
        // A manual-reset event stays signalled until Wait clears it with ResetEvent.
        folder->overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // A folder that fails is dropped, its destructor freeing what was made, and the result
        // becomes false while the other folders are still watched.
        if (folder->handle == INVALID_HANDLE_VALUE || !folder->overlapped.hEvent || !folder->Arm()) {
            all = false;
            continue;
        }
        folders_.push_back(std::move(folder));
    }
    // With no folder opened, no thread starts, and the result is true only if there was nothing to
    // watch.
    if (folders_.empty()) return all && names.empty();
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The thread starts only after folders_ is complete, and folders_ must not change until Stop
    // joins it.
    thread_ = std::thread([this] { Wait(); });
    return all;
}

// The thread: a change in a folder posts the message and watches that folder again.
void FolderWatch::Wait() {
    std::vector<HANDLE> handles{stop_};
    for (const auto& folder : folders_) handles.push_back(folder->overlapped.hEvent);
    while (true) {
        // In the wait list, index 0 is the stop event and folder i is index i + 1.
        const DWORD woke = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, INFINITE);
        // The stop event, a failed wait or an abandoned handle ends the thread.
        if (woke == WAIT_OBJECT_0 || woke < WAIT_OBJECT_0 || woke >= WAIT_OBJECT_0 + handles.size()) return;
        Folder& folder = *folders_[woke - WAIT_OBJECT_0 - 1];
        DWORD bytes = 0;
        GetOverlappedResult(folder.handle, &folder.overlapped, &bytes, FALSE);
        ResetEvent(folder.overlapped.hEvent);
        PostMessageW(window_, message_, 0, 0);
        // If arming again fails, the thread ends and no later change posts a message.
        if (!folder.Arm()) return;
    }
}

}  // namespace qvlc::platform::win32
