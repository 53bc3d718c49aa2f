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
#include "core/NativeCode.h"
#include "core/Pins.h"
#include "core/Variant.h"
#include "platform/Application.h"
#include "platform/Graphics.h"

namespace qvlc::platform {
class TControl;
class TForm;
class TImage;
class TPanel;
class TPopupMenu;
}  // namespace qvlc::platform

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
    LineOrigin origin;       // the script line that was ignored (or that holds what was ignored)
    std::string text;        // what was ignored and why (with its "did you mean", if any)
    std::string suggestion;  // the near name the text suggests, as written there; "" for none
};

// A value a reference gave while the run applied a script line (an editor's hover shows it).
struct ReferenceValue {
    LineOrigin origin;      // the script line being applied
    std::string reference;  // "$" and the reference as evaluated, lower case
    Variant value;          // what it gave
};

// Lines of a file whose findings collapse into the finding of the line before them, their cause
// (an unknown block's lines, which nothing reads; the blocks a comment cut in two).
struct CoveredLines {
    LineOrigin cause;   // the line whose finding tells why
    uint32_t lastLine;  // the last line covered, in the cause's file
};

// The lint collector. It only listens; nothing the program does depends on it.
struct LintCollector {
    bool enabled = false;                // hooks record only when on
    bool recordValues = false;           // with enabled: also keep every reference's value
    LineOrigin current;                  // the script line being applied, if any (kept with lint off too)
    std::vector<Diagnostic> reported;    // in order of reporting
    std::vector<CoveredLines> covered;   // findings there are left out (a cascade of their cause)
    std::vector<ReferenceValue> values;  // in order of evaluation, when recordValues is on
};

// Per window object, the script line that set each of its properties: the line the design
// mode edits and the report's "origins". A name set again keeps its last line.
class PropertyOrigins {
public:
    void Record(const platform::TControl* object, const std::string& property, const LineOrigin& origin);
    // In order of first setting; empty for an object no property line set.
    const std::vector<std::pair<std::string, LineOrigin>>& Of(const platform::TControl* object) const;
    // The first other object whose value the line set (an include file spliced into several
    // blocks applies its lines to each), with the property; null when the line set only this one.
    std::pair<const platform::TControl*, std::string> OtherSetBy(const LineOrigin& origin,
                                                                 const platform::TControl* object) const;

private:
    std::unordered_map<const platform::TControl*, std::vector<std::pair<std::string, LineOrigin>>> byObject_;
    std::unordered_map<const platform::TControl*, size_t> order_;  // of first setting: answers do not depend on addresses
};

// The script's window objects and the host menu's controls, all owned by the toolkit's
// ownership tree except the objects made before any form object.
struct WindowObjects {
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
    explicit Session(const Libraries* libraries = nullptr, Pins pins = {});
    ~Session();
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
    LintCollector lint;             // the lines the program ignored (its findings)
    platform::ApplicationSettings settings;    // title, hints and icon as start-up and the script set them
    std::unique_ptr<platform::TForm> hostForm;  // the program's host form (Form1), coloured by the script too; null before start-up
    WindowObjects objects;          // the window objects the run made (on the host form, gone before it)
    PropertyOrigins origins;        // the line that set each property of each window object
};

// A message box of the script's load or run, captioned with the session's title; `where` as
// platform::ShowMessage takes it.
void ShowScriptMessage(const Session& session, const std::string& text, const std::string& where = {});

}  // namespace qvlc::core
