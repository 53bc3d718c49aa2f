#pragma once
// The session: everything one script's load, compile and run produce and read. A fresh
// session per load; nothing of a script survives it in module-level state.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Lines.h"
#include "core/Pins.h"
#include "core/Variant.h"
#include "platform/Controls.h"

namespace qvlc::core {

class Libraries;

// The script files that line origins point into.
class SourceFiles {
public:
    // The index of a file name, added on first use; 0 is "no file".
    uint32_t Register(const std::string& path);
    // The name of a file index; "" for 0 or an unknown index.
    std::string Name(uint32_t file) const;
    // "FILE:LINE" of an origin, or "" when it names no file.
    std::string Describe(const LineOrigin& origin) const;

private:
    std::vector<std::string> names_{""};               // by index; entry 0 is "no file"
    std::unordered_map<std::string, uint32_t> index_;  // name -> index
};

// The object blocks of a line list: which lines of the list they are read from, and the
// first entry of every object marker line ("OBJNAME START", "OBJNAME END") among them, so
// that an object finds its block without walking the list. It keeps positions, not copies
// of the lines: it is read together with the list it was built on.
class BlockIndex {
public:
    static constexpr uint32_t kNoLine = UINT32_MAX;  // an entry past the end of the list: an empty line

    BlockIndex() = default;
    // Entries: the lines of the list at the positions, in order.
    BlockIndex(const LineList& lines, std::vector<uint32_t> positions);
    // Every line of the list.
    explicit BlockIndex(const LineList& lines);
    // Entries first to last of the list, as SliceLines cuts them.
    static BlockIndex Slice(const LineList& lines, long long first, long long last);

    size_t Size() const { return positions_.size(); }
    // The line of entry i, in the list the index was built on.
    const Line& At(const LineList& lines, size_t i) const;
    // The first entry holding the marker line, or Size() when there is none.
    size_t FirstPosition(std::string_view marker) const;

private:
    std::vector<uint32_t> positions_;                     // per entry, its line in the list
    std::unordered_map<std::string_view, size_t> first_;  // marker line (a view into the list's texts) -> first entry
};

// The compiler's output: what the run takes.
struct NativeCode {
    LineList lines;           // the native code
    LineList creationTable;   // "Name::Tkind" per create or new line of the items block
    BlockIndex objectBlocks;  // the lines of every OBJECTS section of `lines`, in order, with their markers
};

// The native code for a list of lines, with its object blocks indexed.
NativeCode MakeNativeCode(LineList lines, LineList creationTable = {});

// The variable table the run published, with the index evaluation looks names up in.
class PublishedVariables {
public:
    PublishedVariables() = default;
    explicit PublishedVariables(std::vector<TUserVars> table);
    const std::vector<TUserVars>& Table() const { return table_; }
    // The last record whose name matches without regard to case, or nullptr.
    const TUserVars* Find(const std::string& name) const;

private:
    std::vector<TUserVars> table_;                         // one record per declaration line
    std::unordered_map<std::string, size_t> lastByName_;  // lower-cased name -> last record
};

// One line the program ignored, with where it came from.
struct Diagnostic {
    LineOrigin origin;  // the script line that was ignored (or that holds what was ignored)
    std::string text;   // what was ignored and why
};

// A value a reference gave while the run applied a script line (an editor's hover shows it).
struct ReferenceValue {
    LineOrigin origin;      // the script line being applied
    std::string reference;  // "$" and the reference as evaluated, lower case
    Variant value;          // what it gave
};

// The lint collector. It only listens; nothing the program does depends on it.
struct LintCollector {
    bool enabled = false;                // hooks record only when on
    bool recordValues = false;           // with enabled: also keep every reference's value
    LineOrigin current;                  // the script line being applied, if any (kept with lint off too)
    std::vector<Diagnostic> reported;    // in order of reporting
    std::vector<ReferenceValue> values;  // in order of evaluation, when recordValues is on
};

// Per window object, the script line that set each of its properties: the line the design
// mode edits and the report's "origins". A name set again keeps its last line.
class PropertyOrigins {
public:
    void Record(const platform::TControl* object, const std::string& property, const LineOrigin& origin);
    // In order of first setting; empty for an object no property line set.
    const std::vector<std::pair<std::string, LineOrigin>>& Of(const platform::TControl* object) const;

private:
    std::unordered_map<const platform::TControl*, std::vector<std::pair<std::string, LineOrigin>>> byObject_;
};

// The script's window objects and the host menu's controls, all owned by the toolkit's
// ownership tree except the objects made before any form object.
struct WindowObjects {
    platform::TForm* hostForm = nullptr;      // the program's host form (Form1); null before start-up made it
    platform::TForm* formWindow = nullptr;    // the window the form's block works on; set first by the form object
    platform::TForm* objectParent = nullptr;  // owner and parent of labels and memos; set last by the form object
    std::vector<std::unique_ptr<platform::TControl>> unparentedOwned;  // objects made before any form object
    std::vector<platform::TControl*> unparented;                      // the same, in order of making
    platform::TForm* menuWindow = nullptr;         // the script window the host menu's handlers work on
    platform::TPanel* menuPanel = nullptr;         // the newest icon panel
    platform::TImage* panelPicture = nullptr;      // the icon inside it
    platform::TColor savedPanelColor = platform::clBtnFace;  // the window's colour when the menu was built
    platform::TPopupMenu* hostMenu = nullptr;      // the newest host menu
};

struct Session {
    explicit Session(const Libraries* libraries = nullptr, Pins pins = {})
        : libraries(libraries), pins(std::move(pins)) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const Libraries* libraries;     // the system and math libraries references reach; null: none
    Pins pins;                      // references that give a fixed text (--pin), set before the load
    std::string scriptPath;         // where the main script was found
    std::string projectHeader;      // the last "#PROJECT" line of the main script
    std::string scriptNamespace;    // the name of the main script's last script line
    std::string includeScriptName;  // the name declared by the included file read last
    std::string includePath;        // where the include file was found last
    std::unordered_map<std::string, std::string> openTexts;  // file (load::OpenTextKey) -> an editor's unsaved text, read instead of the file
    SourceFiles sourceFiles;        // the files line origins name
    LineList linkedCode;            // the cleaned, include-resolved script
    NativeCode nativeCode;          // the compiler's output as the run received it
    PublishedVariables variables;   // the run's variable table
    uint32_t randomSeed = 0;        // the math library's random generator, 0 at start
    int referenceDepth = 0;         // references being evaluated one inside another
    std::set<std::string> filesRead;  // every file the load and run read or looked for (--watch)
    LintCollector lint;             // the lines the program ignored (qvlc-inspect --lint)
    WindowObjects objects;          // the window objects the run made
    PropertyOrigins origins;        // the line that set each property of each window object
};

}  // namespace qvlc::core
