#pragma once
// Files and paths. Scripts write paths with "\"; both "\" and "/" separate folders.
#include <string>
#include <vector>

namespace platform {

// Whether a file (not a folder) of that name exists.
bool FileExists(const std::string& path);
// The path as the operating system wants it ("\" turned into "/" on Linux).
std::string NativePath(const std::string& path);
// Folder part up to and including the last "\", "/" or ":"; "" when there is none.
std::string ExtractFilePath(const std::string& path);
// File name after the last "\", "/" or ":".
std::string ExtractFileName(const std::string& path);
// The absolute form of a path relative to the working folder.
std::string ExpandFileName(const std::string& path);
// The folder of the running executable, ending in a separator.
std::string ExecutableFolder();
std::string ExecutablePath();
// Reads a whole file; raises EInOutError with the system's reason when it cannot.
std::string ReadWholeFile(const std::string& path);
// Splits 8-bit text into lines: LF and CR LF end a line, a lone CR is removed,
// a final line break adds no empty line.
std::vector<std::string> SplitTextLines(const std::string& text);

}  // namespace platform
