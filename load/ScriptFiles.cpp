// Finding and reading script files, the header and script lines they declare,
// and the namespace rule.

#include <algorithm>
#include <filesystem>

#include "load/ScriptFiles.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace qvlc::load {

using core::Line;
using core::LineList;
using core::LineOrigin;
using core::Session;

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


// Empty and one-TAB lines are left out while collecting, as CompactLines would.
bool IsBlankLine(const std::string& line) { return line.empty() || line == "\t"; }

size_t CountLines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1; }

// An editor's unsaved text of a file, or nullptr.
const std::string* OpenText(const Session& session, const std::string& path) {
    if (session.openTexts.empty() || path.empty()) return nullptr;
    const auto found = session.openTexts.find(OpenTextKey(path));
    return found == session.openTexts.end() ? nullptr : &found->second;
}

bool ScriptFileExists(const Session& session, const std::string& path) {
    return OpenText(session, path) || platform::FileExists(path);
}

// The text rules every script file follows, read from disk or from an editor.
std::string CleanScriptText(std::string text, const std::string& path) {
    if (text.starts_with(kUtf8ByteOrderMark)) text.erase(0, kUtf8ByteOrderMark.size());
    if (text.find('\0') != std::string::npos)
        throw platform::ELoadError(platform::FormatMessage(std::string(kBinaryFileMessage), path));
    const auto end = text.find(kCtrlZ);
    if (end != std::string::npos) text.resize(end);
    return text;
}

LineList ReadMainScript(Session& session) {
    const std::string path = session.scriptPath;
    session.filesRead.insert(platform::NativePath(path));
    const std::string text = ScriptText(session, path);
    const uint32_t file = session.sourceFiles.Register(path);
    LineList lines;
    lines.reserve(CountLines(text));
    platform::ForEachTextLine(text, [&](std::string& line, uint32_t number) {
        // The last header line and the last script line count, wherever they stand.
        if (IsHeaderLine(line)) session.projectHeader = line;
        if (IsScriptLine(line)) session.scriptNamespace = DeclaredName(line);
        if (!IsBlankLine(line)) lines.emplace_back(std::move(line), LineOrigin{file, number});
    });
    return lines;
}

LineList ReadIncludedScript(Session& session, const std::string& path) {
    session.filesRead.insert(platform::NativePath(path));
    const std::string text = ScriptText(session, path);
    LineList lines;
    platform::ForEachTextLine(text, [&](std::string& line, uint32_t number) {
        if (IsScriptLine(line)) session.includeScriptName = DeclaredName(line);
        if (!IsBlankLine(line) && line[0] != '#') lines.emplace_back(std::move(line), LineOrigin{0, number});
    });
    // Either every line of the file belongs to the namespace or none does.
    if (session.scriptNamespace != session.includeScriptName) return {};
    const uint32_t file = session.sourceFiles.Register(path);
    for (Line& line : lines) line.origin.file = file;
    return lines;
}

}  // namespace

// The text of a script file. A NUL character means the file is no text at
// all (a program, an image, a UTF-16 file): refused instead of read as garbage.
// Ctrl-Z ends the text, as the classic text-file reading treats it. A UTF-8
// byte-order mark, which editors put before the first line, is no part of that line.
std::string ReadScriptText(const std::string& path) { return CleanScriptText(platform::ReadWholeFile(path), path); }

std::string ScriptText(const Session& session, const std::string& path) {
    if (const std::string* open = OpenText(session, path)) return CleanScriptText(*open, path);
    return ReadScriptText(path);
}

std::string OpenTextKey(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(platform::NativePath(path), error);
    return (error ? std::filesystem::path(platform::NativePath(path)) : absolute).lexically_normal().string();
}

void LocateScript(Session& session, const std::string& name) {
    const std::string folder = platform::ExecutableFolder();
    // An installed program finds its samples, the default script among them, from any folder.
    const std::string data = platform::InstalledDataFolder();
    const std::string candidates[] = {folder + name, folder + std::string(kSamplesFolder) + name, name,
                                      data + name, data + std::string(kSamplesFolder) + name};
    for (const auto& path : candidates) {
        if (ScriptFileExists(session, path)) {
            session.scriptPath = platform::NativePath(path);
            return;
        }
    }
    // Watched too: the script may appear there later.
    session.filesRead.insert(platform::NativePath(name));
    core::ShowScriptMessage(session, "File " + platform::NativePath(name) + " was no found!");
}

LineList LoadScript(Session& session, const std::string& name) {
    LocateScript(session, name);
    return ReadScriptFile(session, std::string(ScriptLoadMarker));
}

LineList ReadScriptFile(Session& session, const std::string& source) {
    return source == ScriptLoadMarker ? ReadMainScript(session) : ReadIncludedScript(session, source);
}

bool CheckNamespace(const Session& session) {
    return platform::LowerCase(platform::ExtractFileName(session.scriptPath)) ==
           platform::LowerCase(session.scriptNamespace + ".qvs");
}

bool LocateInclude(Session& session, const std::string& name) {
    const std::string folder = platform::ExecutableFolder();
    const std::string candidates[] = {platform::ExtractFilePath(session.scriptPath) + name, folder + name,
                                      folder + std::string(kSamplesFolder) + name, name};
    for (const auto& path : candidates) {
        if (ScriptFileExists(session, path)) {
            session.includePath = platform::NativePath(path);
            return true;
        }
        // Looked for in vain: a file that appears there later changes what the load finds.
        session.filesRead.insert(platform::NativePath(path));
    }
    return false;
}

}  // namespace qvlc::load
