#pragma once
// Files and paths. Scripts write paths with "\"; both "\" and "/" separate folders.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Errors.h"

namespace qvlc::platform {

// Whether a file (not a folder) of that name exists.
bool FileExists(const std::string& path);
// What tells one version of a file from the next: its modification time, size and inode
// (a file renamed over it is another inode); "" when it does not exist.
std::string FileStamp(const std::string& path);
// The path as the operating system wants it ("\" turned into "/" on Linux, "/" into "\" on Windows).
std::string NativePath(const std::string& path);
// Folder part up to and including the last "\", "/" or ":"; "" when there is none.
std::string ExtractFilePath(const std::string& path);
// File name after the last "\", "/" or ":".
std::string ExtractFileName(const std::string& path);
// The absolute form of a path relative to the working folder.
std::string ExpandFileName(const std::string& path);
// One name per file, for telling files apart: links resolved and, where the system ignores the
// case of names, the case it keeps; the absolute path when the file cannot be reached.
std::string CanonicalPath(const std::string& path);
// The folder of the running executable, ending in a separator.
std::string ExecutableFolder();
std::string ExecutablePath();
// The toolkit's error for a file stream that cannot be opened:
// Cannot open file "FULL PATH". REASON (the system's reason, or access denied).
EFOpenError FileOpenError(const std::string& path);
// The installed data folder, ending in a separator: PREFIX/share/qvlc/ for an executable in
// PREFIX/bin/. It is found from the executable's own path, so an install may be moved anywhere.
std::string InstalledDataFolder();
// Where one of the program's own files (its icon) is: the name in the working folder, else beside
// the executable, else in the installed data folder. When none holds it the result is the name
// itself, so that the failure to open it names the working-folder path.
std::string FindProgramFile(const std::string& name);
// Reads a whole file; raises EInOutError with the system's reason when it cannot.
std::string ReadWholeFile(const std::string& path);
// Writes a whole file through a temporary file beside it and a rename, so that the file holds its
// old bytes or its new ones, never a part; raises EInOutError with the system's reason.
void WriteWholeFileAtomically(const std::string& path, const std::string& bytes);
// Splits 8-bit text into lines: LF and CR LF end a line, a lone CR is removed,
// a final line break adds no empty line.
std::vector<std::string> SplitTextLines(const std::string& text);

// The same split, handing each line (movable) and its 1-based number to `take`.
template <class Take>
void ForEachTextLine(const std::string& text, Take take) {
    std::string current;
    uint32_t number = 1;
    const size_t n = text.size();
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '\n') {
            current.append(text, start, i - start);
            take(current, number++);
            current = std::string();
            start = i + 1;
        } else if (c == '\r') {
            current.append(text, start, i - start);
            start = i + 1;
        }
    }
    current.append(text, start, n - start);
    if (!current.empty() || start < n) take(current, number);
}

}  // namespace qvlc::platform
