// Finding and reading script files, the header and script lines they declare,
// and the namespace rule.

#include <algorithm>

#include "core/MainCore12.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace MainCore12 {

namespace {

constexpr std::string_view kHeaderMark = "#PROJECT";
constexpr std::string_view kScriptWord = "script";
constexpr std::string_view kSamplesFolder = "samples\\";
constexpr char kCtrlZ = 26;
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBinaryFileMessage = "File \"%s\" is not a text script (it holds NUL characters)";

bool IsHeaderLine(const std::string& line) { return platform::StartsWith(line, kHeaderMark); }

// The keyword counts in any letter case, and so does any longer word that begins with it.
bool IsScriptLine(const std::string& line) { return platform::StartsWithText(line, kScriptWord); }

// The name runs from position 8 to the second-last character: the blank after the
// keyword and the closing ";" are not part of it.
std::string DeclaredName(const std::string& line) {
    return platform::Copy(line, 8, static_cast<long long>(line.size()) - 8);
}

// The text of a script file. A NUL character means the file is no text at
// all (a program, an image, a UTF-16 file): refused instead of read as garbage.
// Ctrl-Z ends the text, as the classic text-file reading treats it. A UTF-8
// byte-order mark, which editors put before the first line, is no part of that line.
std::string ReadScriptText(const std::string& path) {
    std::string text = platform::ReadWholeFile(path);
    if (text.starts_with(kUtf8ByteOrderMark)) text.erase(0, kUtf8ByteOrderMark.size());
    if (text.find('\0') != std::string::npos)
        throw platform::ELoadError(platform::FormatMessage(std::string(kBinaryFileMessage), path));
    const auto end = text.find(kCtrlZ);
    if (end != std::string::npos) text.resize(end);
    return text;
}

// Empty and one-TAB lines are left out while collecting, as CompactLines would.
bool IsBlankLine(const std::string& line) { return line.empty() || line == "\t"; }

size_t CountLines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1; }

TFILELOADED ReadMainScript() {
    const std::string path = GetScriptPath();
    const std::string text = ReadScriptText(path);
    const uint32_t file = RegisterSourceFile(path);
    TFILELOADED lines;
    lines.reserve(CountLines(text));
    platform::ForEachTextLine(text, [&](std::string& line, uint32_t number) {
        // The last header line and the last script line count, wherever they stand.
        if (IsHeaderLine(line)) SetProjectHeader(line);
        if (IsScriptLine(line)) SetScriptNamespace(DeclaredName(line));
        if (!IsBlankLine(line)) lines.emplace_back(std::move(line), LineOrigin{file, number});
    });
    return lines;
}

TFILELOADED ReadIncludedScript(const std::string& path) {
    const std::string text = ReadScriptText(path);
    TFILELOADED lines;
    platform::ForEachTextLine(text, [&](std::string& line, uint32_t number) {
        if (IsScriptLine(line)) SetIncludeScriptName(DeclaredName(line));
        if (!IsBlankLine(line) && line[0] != '#') lines.emplace_back(std::move(line), LineOrigin{0, number});
    });
    // Either every line of the file belongs to the namespace or none does.
    if (GetScriptNamespace() != GetIncludeScriptName()) return {};
    const uint32_t file = RegisterSourceFile(path);
    for (Line& line : lines) line.origin.file = file;
    return lines;
}

}  // namespace

void LocateScript(const std::string& name) {
    const std::string folder = platform::ExecutableFolder();
    // An installed program finds its samples, the default script among them, from any folder.
    const std::string data = platform::InstalledDataFolder();
    const std::string candidates[] = {folder + name, folder + std::string(kSamplesFolder) + name, name,
                                      data + name, data + std::string(kSamplesFolder) + name};
    for (const auto& path : candidates) {
        if (platform::FileExists(path)) {
            SetScriptPath(path);
            return;
        }
    }
    platform::ShowMessage("File " + name + " was no found!");
}

TFILELOADED LoadScript(const std::string& name) {
    LocateScript(name);
    return ReadScriptFile(std::string(ScriptLoadMarker));
}

TFILELOADED ReadScriptFile(const std::string& source) {
    return source == ScriptLoadMarker ? ReadMainScript() : ReadIncludedScript(source);
}

bool CheckNamespace() {
    return platform::LowerCase(platform::ExtractFileName(GetScriptPath())) ==
           platform::LowerCase(GetScriptNamespace() + ".qvs");
}

bool LocateInclude(const std::string& name) {
    const std::string folder = platform::ExecutableFolder();
    const std::string candidates[] = {platform::ExtractFilePath(GetScriptPath()) + name, folder + name,
                                      folder + std::string(kSamplesFolder) + name, name};
    for (const auto& path : candidates) {
        if (platform::FileExists(path)) {
            SetIncludePath(path);
            return true;
        }
    }
    return false;
}

// REF is the value between the quotes after the last "REF" met before the first
// blank from position 10 on. A header without such a "REF" has no REF value.
std::string GetProjectRef() {
    const std::string& header = GetProjectHeader();
    const long long length = static_cast<long long>(header.size());
    long long r = 0;
    long long blank = length + 1;
    for (long long p = 10; p <= length; ++p) {
        if (platform::Copy(header, p, 3) == "REF") r = p;
        if (header[static_cast<size_t>(p - 1)] == ' ') {
            blank = p;
            break;
        }
    }
    if (r == 0) return {};
    return platform::Copy(header, r + 5, blank - r - 6);
}

// VERSION is the text after the "=" that follows "VERSION" or "VER", once two
// "=" have been met, without the quotes around it.
std::string GetProjectVersion() {
    const std::string& header = GetProjectHeader();
    const long long length = static_cast<long long>(header.size());
    int equals = 0;
    for (long long p = 10; p <= length; ++p) {
        if (header[static_cast<size_t>(p - 1)] == '=') ++equals;
        if (equals >= 2 && (platform::Copy(header, p - 3, 3) == "VER" || platform::Copy(header, p - 7, 7) == "VERSION"))
            return platform::Copy(header, p + 2, length - p - 2);
    }
    return {};
}

}  // namespace MainCore12
