#include "platform/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/Errors.h"

namespace qvlc::platform {

namespace {

// Texts larger than this are refused: a file that never ends must not eat the machine.
constexpr size_t kMaxFileSize = size_t{1} << 30;

bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

std::string InOutMessage(int error) {
    switch (error) {
        case ENOENT: return "File not found";
        case ENOTDIR: return "Path not found";
        case EACCES:
        case EPERM:
        case EISDIR: return "Access denied";
        case EMFILE: return "Too many open files";
        case EFBIG: return "File is too large";
        default: return "I/O error " + std::to_string(error);
    }
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string NativePath(const std::string& path) {
    std::string out = path;
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    struct stat st {};
    return ::stat(NativePath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string FileStamp(const std::string& path) {
    struct stat st {};
    if (::stat(NativePath(path).c_str(), &st) != 0) return {};
    return std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
           std::to_string(st.st_size) + " " + std::to_string(st.st_ino);
}

std::string ExtractFilePath(const std::string& path) {
    for (size_t i = path.size(); i > 0; --i)
        if (IsSeparator(path[i - 1])) return path.substr(0, i);
    return {};
}

std::string ExtractFileName(const std::string& path) {
    return path.substr(ExtractFilePath(path).size());
}

EFOpenError FileOpenError(const std::string& path) {
    const std::string full = ExpandFileName(path);
    // A file that exists but cannot be opened is one the user may not read.
    const std::string reason = std::strerror(::access(full.c_str(), F_OK) != 0 ? errno : EACCES);
    return EFOpenError(FormatMessage("Cannot open file \"%s\". %s", full, reason));
}

std::string ExpandFileName(const std::string& path) {
    const std::string native = NativePath(path);
    if (!native.empty() && native[0] == '/') return native;
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer)) return native;
    std::string cwd = buffer;
    if (cwd.empty() || cwd.back() != '/') cwd += '/';
    return cwd + native;
}

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string ExecutableFolder() { return ExtractFilePath(ExecutablePath()); }

std::string InstalledDataFolder() {
    // The install rules put the executables into PREFIX/bin and the data into PREFIX/share/qvlc;
    // the prefix is the folder above the executable's own.
    std::string folder = ExecutableFolder();
    if (folder.size() <= 1) return {};  // no executable path, or one at the root: no prefix above it
    folder.pop_back();
    return ExtractFilePath(folder) + "share/qvlc/";
}

std::string FindProgramFile(const std::string& name) {
    const std::string candidates[] = {name, ExecutableFolder() + name, InstalledDataFolder() + name};
    for (const auto& path : candidates)
        if (FileExists(path)) return path;
    return name;
}

std::string ReadWholeFile(const std::string& path) {
    if (path.empty()) throw EInOutError(InOutMessage(ENOENT));
    const std::string native = NativePath(path);
    struct stat st {};
    // Folders, devices and pipes are no text files: a device like /dev/zero never
    // ends and a pipe without writer never opens.
    if (::stat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) throw EInOutError(InOutMessage(EISDIR));
    std::unique_ptr<FILE, FileCloser> file(std::fopen(native.c_str(), "rb"));
    if (!file) throw EInOutError(InOutMessage(errno));
    std::string text;
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        if (static_cast<unsigned long long>(st.st_size) > kMaxFileSize) throw EInOutError(InOutMessage(EFBIG));
        text.reserve(static_cast<size_t>(st.st_size));
    }
    char chunk[1 << 16];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        if (text.size() + n > kMaxFileSize) throw EInOutError(InOutMessage(EFBIG));
        text.append(chunk, n);
    }
    if (std::ferror(file.get())) throw EInOutError(InOutMessage(errno ? errno : EIO));
    return text;
}

std::vector<std::string> SplitTextLines(const std::string& text) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    ForEachTextLine(text, [&lines](std::string& line, uint32_t) { lines.push_back(std::move(line)); });
    return lines;
}

}  // namespace qvlc::platform
