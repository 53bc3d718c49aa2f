#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/Errors.h"
#include "platform/Os.h"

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

std::string NativePath(const std::string& path) { return os::NativePath(path); }

bool FileExists(const std::string& path) { return !path.empty() && os::IsExistingFile(NativePath(path)); }

std::string FileStamp(const std::string& path) { return os::FileStamp(NativePath(path)); }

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
    const int error = os::PathError(NativePath(full));
    const std::string reason = std::strerror(error != 0 ? error : EACCES);
    return EFOpenError(FormatMessage("Cannot open file \"%s\". %s", full, reason));
}

std::string ExpandFileName(const std::string& path) { return os::AbsolutePath(NativePath(path)); }

std::string CanonicalPath(const std::string& path) {
    const std::string canonical = os::CanonicalPath(NativePath(path));
    return canonical.empty() ? ExpandFileName(path) : canonical;
}

std::string ExecutablePath() { return os::ExecutablePath(); }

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
    uint64_t size = 0;
    int error = 0;
    // Folders, devices and pipes are no text files: a device like /dev/zero never ends and a pipe
    // without writer never opens; they are refused before they are read.
    std::unique_ptr<FILE, FileCloser> file(os::OpenPlainFile(NativePath(path), size, error));
    if (!file) throw EInOutError(InOutMessage(error));
    if (size > kMaxFileSize) throw EInOutError(InOutMessage(EFBIG));
    std::string text;
    text.reserve(static_cast<size_t>(size));
    char chunk[1 << 16];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        if (text.size() + n > kMaxFileSize) throw EInOutError(InOutMessage(EFBIG));
        text.append(chunk, n);
    }
    if (std::ferror(file.get())) throw EInOutError(InOutMessage(errno ? errno : EIO));
    return text;
}

void WriteWholeFileAtomically(const std::string& path, const std::string& bytes) {
    const std::string target = NativePath(path);
    const std::string temporary = target + ".qvlc-new";
    int error = 0;
    {
        std::unique_ptr<FILE, FileCloser> file(os::CreateFileForWriting(temporary, error));
        if (!file) throw EInOutError(InOutMessage(error));
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
        if (!written || std::fflush(file.get()) != 0) {
            error = errno ? errno : EIO;
            file.reset();
            std::remove(temporary.c_str());
            throw EInOutError(InOutMessage(error));
        }
    }
    if ((error = os::MoveFileOver(temporary, target)) != 0) {
        std::remove(temporary.c_str());
        throw EInOutError(InOutMessage(error));
    }
}

std::vector<std::string> SplitTextLines(const std::string& text) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    ForEachTextLine(text, [&lines](std::string& line, uint32_t) { lines.push_back(std::move(line)); });
    return lines;
}

}  // namespace qvlc::platform
