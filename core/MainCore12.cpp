// Line lists, the shared script state and the source file table.
#include "core/MainCore12.h"

#include "platform/Dialogs.h"
#include "platform/Text.h"

namespace MainCore12 {

namespace {

// One instance holds every piece of shared script state, so ResetMainCore can clear it all by
// assigning a fresh State.
struct State {
    std::string scriptPath;                    // where the main script was found
    std::string projectHeader;                 // the last "#PROJECT" line of the main script
    std::string scriptNamespace;               // the name of the main script's last script line
    std::string includeScriptName;             // the name declared by the included file read last
    TFILELOADED nativeCode;                    // the compiler's output as the run received it
    TFILELOADED linkedCode;                    // the cleaned, include-resolved script
    std::string includePath;                   // where the include file was found last
    TFILELOADED creationTable;                 // "Name::Tkind" per created object
    std::vector<TUserVars> publishedVariables; // the run's copy of the variable table
    // Entry 0 is the empty name, so an origin with file 0 describes to no file.
    std::vector<std::string> sourceFiles{""};  // origin file names; entry 0 is "no file"
};

State state;
// The counters sit outside State, so the reset assignment leaves them alone and they only ever
// grow.
uint64_t publishedGeneration = 0;  // bumped whenever publishedVariables is replaced
uint64_t nativeGeneration = 0;     // bumped whenever nativeCode is replaced

}  // namespace

// ---- origins ----

TFILELOADED MakeLines(const std::vector<std::string>& texts) {
    TFILELOADED lines;
    lines.reserve(texts.size());
    for (const auto& t : texts) lines.emplace_back(t);
    return lines;
}

std::vector<std::string> LineTexts(const TFILELOADED& lines) {
    std::vector<std::string> texts;
    texts.reserve(lines.size());
    for (const auto& l : lines) texts.push_back(l.text.str());
    return texts;
}

uint32_t RegisterSourceFile(const std::string& path) {
    // A path already registered gets its existing index back. The search starts at 1, so an empty
    // path is appended as a new entry rather than matched to entry 0.
    for (uint32_t i = 1; i < state.sourceFiles.size(); ++i)
        if (state.sourceFiles[i] == path) return i;
    state.sourceFiles.push_back(path);
    return static_cast<uint32_t>(state.sourceFiles.size() - 1);
}

std::string SourceFileName(uint32_t file) {
    // An index past the table gives an empty name rather than failing.
    return file < state.sourceFiles.size() ? state.sourceFiles[file] : std::string();
}

std::string DescribeOrigin(const LineOrigin& origin) {
    if (origin.file == 0 || origin.line == 0) return {};
    return SourceFileName(origin.file) + ":" + std::to_string(origin.line);
}

// ---- line lists ----

TFILELOADED CompactLines(const TFILELOADED& list) {
    TFILELOADED out;
    out.reserve(list.size());
    for (const auto& line : list)
        if (!line.text.empty() && line.text != "\t") out.push_back(line);
    return out;
}

TFILELOADED ShiftLines(const TFILELOADED& list, int shift) {
    // The result keeps the input's size. Each line moves down by shift, the first shift entries
    // stay empty and the last shift lines fall off. A negative shift counts as 0. For example,
    // four lines shifted by 1 give "", l0, l1, l2.
    TFILELOADED out(list.size());
    if (shift < 0) shift = 0;
    for (size_t i = 0; i + static_cast<size_t>(shift) < list.size(); ++i) out[i + static_cast<size_t>(shift)] = list[i];
    return out;
}

TFILELOADED CutAtDoubleColon(const TFILELOADED& list) {
    TFILELOADED out = list;
    for (auto& line : out) {
        const auto at = line.text.find("::");
        // Keeps the text before the first "::", so a creation table entry "Name::Tkind" becomes
        // "Name".
        if (at != std::string::npos) line.text.resize(at);
    }
    return out;
}

TFILELOADED SliceLines(const TFILELOADED& list, long long first, long long last) {
    const long long size = static_cast<long long>(list.size());
    if (size == 0) return {};
    // The range is inclusive and clamped to the list. An out-of-range last is pulled back to the
    // final index, and a negative first becomes 0.
    if (last > size - 1) last = size - 1;
    if (first < 0) first = 0;
    if (first > last) {
        // Only the count is settled: first - last + 1 entries, taken from first on, empty past the end.
        TFILELOADED out(static_cast<size_t>(first - last + 1));
        // For example, with 5 lines, first 4 and last 2, the result has 3 entries: list[4]
        // followed by two empty lines.
        for (long long i = first; i < size && i - first < static_cast<long long>(out.size()); ++i)
            out[static_cast<size_t>(i - first)] = list[static_cast<size_t>(i)];
        return out;
    }
    return TFILELOADED(list.begin() + first, list.begin() + last + 1);
}

// ---- state ----

const std::string& GetScriptPath() { return state.scriptPath; }
const std::string& GetScriptNamespace() { return state.scriptNamespace; }
const std::string& GetProjectHeader() { return state.projectHeader; }
const std::string& GetIncludeScriptName() { return state.includeScriptName; }
std::string GetIncludePath() { return state.includePath; }
void SetLinkedCode(const TFILELOADED& lines) { state.linkedCode = lines; }
void SetNativeCode(const TFILELOADED& lines) {
    state.nativeCode = lines;
    // Only native code replacement bumps this counter; setting the linked code does not.
    ++nativeGeneration;
}
void SetLinkedCode(TFILELOADED&& lines) { state.linkedCode = std::move(lines); }
void SetNativeCode(TFILELOADED&& lines) {
    state.nativeCode = std::move(lines);
    ++nativeGeneration;
}
const TFILELOADED& GetLinkedCode() { return state.linkedCode; }
const TFILELOADED& GetNativeCode() { return state.nativeCode; }
const TFILELOADED& GetCreationTable() { return state.creationTable; }
void SetCreationTable(const TFILELOADED& table) { state.creationTable = table; }
const std::vector<TUserVars>& GetPublishedVariables() { return state.publishedVariables; }
void SetScriptPath(const std::string& path) { state.scriptPath = path; }
void SetProjectHeader(const std::string& header) { state.projectHeader = header; }
void SetScriptNamespace(const std::string& name) { state.scriptNamespace = name; }
void SetIncludeScriptName(const std::string& name) { state.includeScriptName = name; }
void SetIncludePath(const std::string& path) { state.includePath = path; }

void ResetMainCore() {
    state = State();
    // Both counters grow on reset too, so a reader holding data derived from the old contents sees
    // a change.
    ++publishedGeneration;
    ++nativeGeneration;
}

// ---- run helpers ----

std::pair<std::string, std::string> SplitObjectLine(const std::string& argument) {
    const long long length = static_cast<long long>(argument.size());
    const auto at = argument.find('[');
    // b is the 1-based position of '[', or one past the end when there is none. blankBefore checks
    // the character just before it, so one separating blank is kept out of the kind's count. For
    // "Button [OK]", b is 8, the blank at index 6 is seen, and the counts passed are 6 and 2.
    const long long b = at == std::string::npos ? length + 1 : static_cast<long long>(at) + 1;
    const bool blankBefore = b >= 2 && b - 1 <= length && argument[static_cast<size_t>(b - 2)] == ' ';
    std::string kind = platform::Copy(argument, 1, blankBefore ? b - 2 : b - 1);
    std::string name = platform::Copy(argument, b + 1, length - 1 - b);
    return {kind, name};
}

TFILELOADED CollectObjectLines() {
    TFILELOADED out;
    bool inside = false;
    for (const auto& line : state.nativeCode) {
        // The checks run in this order, so both the "BEGIN OBJECTS" and "END OBJECTS" lines are
        // collected. A section with no end runs to the last line.
        if (!inside && line.text == "BEGIN OBJECTS") inside = true;
        if (inside) out.push_back(line);
        if (inside && line.text == "END OBJECTS") inside = false;
    }
    return out;
}

void PublishVariables(const std::vector<TUserVars>& table) {
    state.publishedVariables = table;
    // Replacing the table bumps the generation, so readers keeping an index of the table can
    // notice the change.
    ++publishedGeneration;
}

uint64_t PublishedVariablesGeneration() { return publishedGeneration; }
uint64_t NativeCodeGeneration() { return nativeGeneration; }

void ShowLines(const TFILELOADED& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Carriage returns go only between lines, with none after the last.
        if (i > 0) text += '\r';
        text += lines[i].text;
    }
    platform::ShowMessage(text);
}

}  // namespace MainCore12
