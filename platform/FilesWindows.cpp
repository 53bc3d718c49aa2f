// Files and the program on Windows: script paths are turned into wide-character paths (valid UTF-8 as UTF-8,
// other bytes as Latin-1), so every file name the system can hold can be named; "\" and "/" both
// separate folders, and the C run-time's errno values give the same reasons as on Linux.
#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <vector>

#include "platform/Os.h"
#include "platform/WideText.h"

namespace qvlc::platform::os {

namespace {

// Paths in the device namespace ("\\.\pipe\name", "\\.\COM1", "\\?\GLOBALROOT\...") name devices
// and pipes, never plain files; opening a pipe would connect to its server.
bool IsDeviceNamespace(const std::wstring& path) {
    return path.size() >= 4 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/') &&
           (path[2] == L'.' || path[2] == L'?') && (path[3] == L'\\' || path[3] == L'/') &&
           !(path[2] == L'?' && path.size() >= 7 && path[5] == L':');  // "\\?\C:\..." is a long plain path
}

// The answer of a call that fills a buffer of wide characters and returns the length it needed.
template <class Fill>
std::wstring GrowingCall(Fill fill) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) return std::wstring(buffer.data(), n);
        buffer.resize(static_cast<size_t>(n) + 1 > buffer.size() * 2 ? static_cast<size_t>(n) + 1 : buffer.size() * 2);
    }
}

}  // namespace

std::string NativePath(const std::string& path) {
    std::string out = path;
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

FILE* OpenPlainFile(const std::string& nativePath, uint64_t& size, int& error) {
    const std::wstring wide = ToWide(nativePath);
    if (IsDeviceNamespace(wide)) {
        error = EISDIR;
        return nullptr;
    }
    FILE* file = _wfopen(wide.c_str(), L"rb");
    if (!file) {
        // The run-time library says "no such file" for a folder; it is one the user cannot read.
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        error = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? EISDIR : errno;
        return nullptr;
    }
    // Reserved names such as CON, NUL or COM1 open their device wherever they stand in a path.
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    LARGE_INTEGER length{};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &length)) {
        std::fclose(file);
        error = EISDIR;
        return nullptr;
    }
    size = static_cast<uint64_t>(length.QuadPart);
    return file;
}

FILE* CreateFileForWriting(const std::string& nativePath, int& error) {
    FILE* file = _wfopen(ToWide(nativePath).c_str(), L"wb");
    if (!file) error = errno;
    return file;
}

int MoveFileOver(const std::string& fromNative, const std::string& toNative) {
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    return MoveFileExW(ToWide(fromNative).c_str(), ToWide(toNative).c_str(), flags) ? 0 : EACCES;
}

bool IsExistingFile(const std::string& nativePath) {
    const DWORD attributes = GetFileAttributesW(ToWide(nativePath).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string FileStamp(const std::string& nativePath) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(ToWide(nativePath).c_str(), GetFileExInfoStandard, &data)) return {};
    const auto join = [](DWORD high, DWORD low) { return (static_cast<uint64_t>(high) << 32) | low; };
    return std::to_string(join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime)) + " " +
           std::to_string(join(data.nFileSizeHigh, data.nFileSizeLow));
}

int PathError(const std::string& nativePath) {
    if (GetFileAttributesW(ToWide(nativePath).c_str()) != INVALID_FILE_ATTRIBUTES) return 0;
    switch (GetLastError()) {
        case ERROR_ACCESS_DENIED: return EACCES;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH: return ENOENT;
        default: return EIO;
    }
}

std::string AbsolutePath(const std::string& nativePath) {
    const std::wstring wide = ToWide(nativePath);
    const std::wstring full = GrowingCall([&](wchar_t* buffer, DWORD size) {
        return GetFullPathNameW(wide.c_str(), size, buffer, nullptr);
    });
    return full.empty() ? nativePath : FromWide(full);
}

std::string CanonicalPath(const std::string& nativePath) {
    // Opening for no access reads the attributes only; FILE_FLAG_BACKUP_SEMANTICS lets folders open.
    const HANDLE handle = CreateFileW(ToWide(nativePath).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    const std::wstring final = GrowingCall([&](wchar_t* buffer, DWORD size) {
        return GetFinalPathNameByHandleW(handle, buffer, size, FILE_NAME_NORMALIZED);
    });
    CloseHandle(handle);
    // Names differing only in case are one file here; the final path keeps the case on disk.
    return FromWide(final);
}

std::string ExecutablePath() {
    const std::wstring path = GrowingCall([](wchar_t* buffer, DWORD size) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer, size);
        return n >= size ? size : n;  // a cut name is reported as a full buffer
    });
    return FromWide(path);
}

std::vector<std::string> CommandLineArguments(int, char**) {
    // The C run-time's argv is in the ANSI code page, which cannot hold every file name.
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i) args.push_back(FromWide(wide[i]));
    if (wide) LocalFree(wide);
    return args;
}

void WriteStandardOutput(const std::string& bytes) {
    std::fflush(stdout);
    const int previous = _setmode(_fileno(stdout), _O_BINARY);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
    if (previous != -1) _setmode(_fileno(stdout), previous);
}

}  // namespace qvlc::platform::os
