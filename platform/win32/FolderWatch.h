#pragma once
// Change notifications of the folders that hold watched files (ReadDirectoryChangesW): a thread
// waits on every folder and posts a message to a window of the program's thread when anything in
// one changed. Editors save by writing a new file and renaming it over the old one, which a watch
// on the folder sees, as it sees a file appear that did not exist yet.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qvlc::platform::win32 {

class FolderWatch {
public:
    // Posts `message` to `window` on every change.
    FolderWatch(HWND window, UINT message);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Watches the folders of the paths (a path that is a folder is watched itself) instead of the
    // ones before. Returns false when a folder could not be watched (the caller then asks the
    // files now and then instead).
    bool Watch(const std::vector<std::string>& paths);

private:
    struct Folder;
    void Stop();
    void Wait();

    HWND window_;
    UINT message_;
    HANDLE stop_ = nullptr;                        // set to end the thread
    std::vector<std::unique_ptr<Folder>> folders_;  // what the thread waits on; its own while it runs
    std::thread thread_;
};

}  // namespace qvlc::platform::win32
