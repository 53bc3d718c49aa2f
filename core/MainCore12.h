#pragma once
// Line lists, the shared script state, script files and value evaluation.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/LineText.h"
#include "core/Variant.h"

namespace MainCore12 {

// Where a line came from: a script file (index into the source file table) and
// its 1-based line number. Rides along with the text; never changes a result.
struct LineOrigin {
    uint32_t file = 0;  // 0: no file (a line the program made itself)
    uint32_t line = 0;  // 1-based line in that file
    friend bool operator==(const LineOrigin&, const LineOrigin&) = default;
};

struct Line {
    LineText text;      // the 8-bit text every operation works on, shared between copies
    LineOrigin origin;  // where it came from
    Line() = default;
    Line(LineText t, LineOrigin o = {}) : text(std::move(t)), origin(o) {}
    Line(const char* t, LineOrigin o = {}) : text(t), origin(o) {}
    friend bool operator==(const Line& a, const Line& b) { return a.text == b.text; }
};

// The unit of exchange between all stages: an ordered list of lines, a value.
using TFILELOADED = std::vector<Line>;

// Builds a line list from plain texts (no origins), and the texts of a list.
TFILELOADED MakeLines(const std::vector<std::string>& texts);
std::vector<std::string> LineTexts(const TFILELOADED& lines);

// Source file table for origins.
uint32_t RegisterSourceFile(const std::string& path);
std::string SourceFileName(uint32_t file);
// "FILE:LINE" of an origin, or "" when it names no file.
std::string DescribeOrigin(const LineOrigin& origin);

// A variable record: name, value text, type name.
using TUserVars = std::array<std::string, 3>;

// ---- Line-list operations ----
TFILELOADED CompactLines(const TFILELOADED& list);
TFILELOADED ShiftLines(const TFILELOADED& list, int shift);
TFILELOADED CutAtDoubleColon(const TFILELOADED& list);
TFILELOADED SliceLines(const TFILELOADED& list, long long first, long long last);

// ---- Shared script state ----
const std::string& GetScriptPath();
const std::string& GetScriptNamespace();
const std::string& GetProjectHeader();
const std::string& GetIncludeScriptName();
std::string GetIncludePath();
std::string GetProjectRef();
std::string GetProjectVersion();
void SetLinkedCode(const TFILELOADED& lines);
void SetNativeCode(const TFILELOADED& lines);
// The same, taking the list over instead of copying it.
void SetLinkedCode(TFILELOADED&& lines);
void SetNativeCode(TFILELOADED&& lines);
const TFILELOADED& GetLinkedCode();
const TFILELOADED& GetNativeCode();
const TFILELOADED& GetCreationTable();
void SetCreationTable(const TFILELOADED& table);
const std::vector<TUserVars>& GetPublishedVariables();
// Writers used by the script-file operations of this module.
void SetScriptPath(const std::string& path);
void SetProjectHeader(const std::string& header);
void SetScriptNamespace(const std::string& name);
void SetIncludeScriptName(const std::string& name);
void SetIncludePath(const std::string& path);
// Returns every field to the empty state of program start (tests, program exit).
void ResetMainCore();

// ---- Script files ----
inline constexpr std::string_view ScriptLoadMarker = "@SCRIPTLOAD";
void LocateScript(const std::string& name);
TFILELOADED LoadScript(const std::string& name);
TFILELOADED ReadScriptFile(const std::string& source);
bool CheckNamespace();
bool LocateInclude(const std::string& name);

// ---- Run helpers kept here ----
std::pair<std::string, std::string> SplitObjectLine(const std::string& argument);
TFILELOADED CollectObjectLines();
void PublishVariables(const std::vector<TUserVars>& table);
// Grows each time the published table is replaced or reset, so readers can keep an index of it.
uint64_t PublishedVariablesGeneration();
// Changes whenever the native code is replaced, so readers can keep what they derived from it.
uint64_t NativeCodeGeneration();

// ---- Evaluation and conversions ----
// Both read their text in place: a reference nested in another is a view into the outer text.
Variant EvaluateValue(std::string_view text);
void EvaluateReference(std::string_view text, Variant& result);
void LookupVariable(const std::string& text, Variant& result);
Variant ValueWithoutChar(const std::string& text, char c);
std::string StripEnds(const std::string& text);
int32_t TextToInteger(const std::string& text);
bool ValueToBoolean(const Variant& value);
Variant TextValue(const std::string& text);

// ---- Showing lines ----
// Shows the lines in one modal message box, joined by carriage returns.
void ShowLines(const TFILELOADED& lines);

}  // namespace MainCore12
