// Files and the program on Linux: paths and arguments are bytes, "/" separates folders.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/Os.h"

namespace qvlc::platform::os {

// Only backslashes change, so "a\b/c" becomes "a/b/c".
std::string NativePath(const std::string& path) {
    std::string out = path;
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

// A path that stat finds but that is not a regular file (a folder, device or pipe) fails with
// EISDIR before fopen, so it is never opened. When stat fails, fopen still runs and its errno
// becomes the reason.
FILE* OpenPlainFile(const std::string& nativePath, uint64_t& size, int& error) {
    struct stat st {};
    const bool known = ::stat(nativePath.c_str(), &st) == 0;
    if (known && !S_ISREG(st.st_mode)) {
        error = EISDIR;
        return nullptr;
    }
    FILE* file = std::fopen(nativePath.c_str(), "rb");
    if (!file) {
        error = errno;
        return nullptr;
    }
    // A size of 0 also stands for an unknown size, when stat failed.
    size = known && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    return file;
}

FILE* CreateFileForWriting(const std::string& nativePath, int& error) {
    FILE* file = std::fopen(nativePath.c_str(), "wb");
    if (!file) error = errno;
    return file;
}

int MoveFileOver(const std::string& fromNative, const std::string& toNative) {
    return std::rename(fromNative.c_str(), toNative.c_str()) == 0 ? 0 : errno;
}

// Unlike OpenPlainFile, anything that is not a folder counts, devices and pipes included.
bool IsExistingFile(const std::string& nativePath) {
    struct stat st {};
    return ::stat(nativePath.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Gives "seconds.nanoseconds size inode"; the nanoseconds are not zero-padded, so 12 s and 500 ns,
// 120 bytes and inode 42 give "12.500 120 42".
std::string FileStamp(const std::string& nativePath) {
    struct stat st {};
    if (::stat(nativePath.c_str(), &st) != 0) return {};
    return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
           std::to_string(st.st_size) + " " + std::to_string(st.st_ino);
}

int PathError(const std::string& nativePath) { return ::access(nativePath.c_str(), F_OK) != 0 ? errno : 0; }

// Paths starting with "/" come back unchanged; "." and ".." stay as written, and when getcwd fails
// the path stays relative.
std::string AbsolutePath(const std::string& nativePath) {
    if (!nativePath.empty() && nativePath[0] == '/') return nativePath;
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer)) return nativePath;
    std::string cwd = buffer;
    if (cwd.empty() || cwd.back() != '/') cwd += '/';
    return cwd + nativePath;
}

std::string CanonicalPath(const std::string& nativePath) {
    // realpath resolves links, "." and ".."; a path it cannot resolve, such as one that does not
    // exist, gives "".
    char* resolved = ::realpath(nativePath.c_str(), nullptr);
    if (!resolved) return {};
    std::string out = resolved;
    std::free(resolved);
    return out;
}

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the length n; any failure
    // gives "".
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    // argv[0], the program's own name, is left out.
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

void WriteStandardOutput(const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

}  // namespace qvlc::platform::os
