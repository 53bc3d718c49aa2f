#pragma once
// What each operating system answers in its own way. platform/*Posix.cpp answer it on Linux,
// platform/*Windows.cpp on Windows; the build takes one set. Everything above the platform layer
// reaches these through Files.h, Locale.h and SystemInfo.h, never directly.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/Locale.h"
#include "platform/SystemInfo.h"

namespace qvlc::platform::os {

// ---- files ----

// Opens a file for reading in binary mode when it is a plain file. Folders, devices and pipes are
// refused with EISDIR before anything could block on them; other failures leave the C library's
// errno value in `error`. `size` is the file's size, 0 when unknown.
FILE* OpenPlainFile(const std::string& nativePath, uint64_t& size, int& error);
// Opens (creates or empties) a file for writing in binary mode; errno's value in `error` on failure.
FILE* CreateFileForWriting(const std::string& nativePath, int& error);
// Puts the file `from` in the place of `to` in one step (a reader sees the old file or the new one,
// never a part); 0, or errno's value.
int MoveFileOver(const std::string& fromNative, const std::string& toNative);
// Whether a plain file (not a folder) of that name exists.
bool IsExistingFile(const std::string& nativePath);
// The errno value of a path that cannot be reached (no such file or folder), or 0 when it exists.
int PathError(const std::string& nativePath);
// What tells one version of a file from the next (modification time, size and, where the system
// has one, the file's number: a file renamed over it is another file); "" when it does not exist.
std::string FileStamp(const std::string& nativePath);
// The absolute form of a path relative to the working folder.
std::string AbsolutePath(const std::string& nativePath);
// One name per file: links resolved and, where names ignore case, the case the file system keeps;
// "" when the file cannot be reached.
std::string CanonicalPath(const std::string& nativePath);
// The full path of the running executable, "" when the system does not tell.
std::string ExecutablePath();
// The path with the system's own folder separator ("/" on Linux, "\" on Windows).
std::string NativePath(const std::string& path);

// ---- the program ----

// The program's arguments after its own name (see CommandLineArguments in Application.h).
std::vector<std::string> CommandLineArguments(int argc, char** argv);
// Writes bytes to standard output without any line-end translation.
void WriteStandardOutput(const std::string& bytes);

// ---- locale ----

// The user's own settings (numbers and time).
LocaleSettings UserLocaleSettings();
// The settings of a named locale of the system; the fallback settings when it has none such.
LocaleSettings NamedLocaleSettings(const std::string& name);
// The date and the long time written by the system in a locale's own formats, names included;
// "" when the system lacks the locale.
std::string OwnShortDate(const std::string& locale, const std::tm& t);
std::string OwnLongTime(const std::string& locale, const std::tm& t);
// The local date and time now.
std::tm LocalTimeNow();

// ---- system facts ----

MemoryStatus ReadMemoryStatus();
SystemInfo ReadSystemInfo();
// Fails where the system keeps no Windows version record.
std::optional<OsVersion> ReadOsVersion();
// A counter that only goes up, at the system's highest resolution.
uint64_t HighResolutionTicks();

}  // namespace qvlc::platform::os
