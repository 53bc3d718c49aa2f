#pragma once
// The native code: the compiler's output, read by the run, the window objects, the lint and
// the report. Its text format is defined here once: the section markers a block opener and
// closer become ("$ITEMS {" ... "}" become "BEGIN ITEMS" ... "END ITEMS"), the frame markers
// around an object's block ("OBJLABEL1 START" ... "OBJLABEL1 END"), and the view that finds
// an object's block without walking the list.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Lines.h"

namespace qvlc::core {

// ---- section markers ----

// The marker lines of the sections the run reads.
inline constexpr std::string_view kBeginVar = "BEGIN VAR";
inline constexpr std::string_view kEndVar = "END VAR";
inline constexpr std::string_view kBeginItems = "BEGIN ITEMS";
inline constexpr std::string_view kEndItems = "END ITEMS";
inline constexpr std::string_view kBeginObjects = "BEGIN OBJECTS";
inline constexpr std::string_view kEndObjects = "END OBJECTS";
inline constexpr std::string_view kBeginObject = "BEGIN OBJECT";  // the singular opener's spelling
inline constexpr std::string_view kEndObject = "END OBJECT";
inline constexpr std::string_view kEndCode = "END CODE";
inline constexpr std::string_view kShowFormMarker = "BEGIN SHOWFORM END";  // "$SHOWFORM"

// The marker of a block opener and of its closer: "BEGIN " or "END " and the block's name.
std::string SectionBegin(std::string_view block);
std::string SectionEnd(std::string_view block);
// Whether a line is a marker the compiler wrote for a block opener or closer ("BEGIN ITEMS",
// "END OBJECTS", "END "), not a line of the script: lint names the line the user wrote instead.
bool IsBlockMarker(std::string_view line);

// ---- frame markers ----

inline constexpr std::string_view kItemsFramePrefix = "ITEMS";  // the frames of the ITEMS block
inline constexpr std::string_view kObjectFramePrefix = "OBJ";   // the frames of the object blocks
inline constexpr std::string_view kFrameStart = " START";
inline constexpr std::string_view kFrameEnd = " END";

// The start and end markers of an object's frame: "OBJ", the name in capitals, " START" / " END".
std::string ObjectFrameStart(std::string_view name);
std::string ObjectFrameEnd(std::string_view name);
// The name an object frame marker with this suffix (kFrameStart or kFrameEnd) carries, as
// written between "OBJ" and the suffix; none when the line is no such marker.
std::optional<std::string_view> ObjectFrameName(std::string_view line, std::string_view suffix);
bool IsObjectFrameStart(std::string_view line);
bool IsObjectFrameEnd(std::string_view line);

// ---- the view of object blocks ----

// Some lines of a list, read through the list they come from (the view keeps no copies), with
// the first entry of every object frame marker among them, so that an object finds its block
// without walking the list. The list must outlive the view and stay unchanged.
class BlockView {
public:
    static constexpr uint32_t kNoLine = UINT32_MAX;  // an entry past the end of the list: an empty line

    BlockView() = default;  // no lines
    // Entries: the lines of the list at the positions, in order.
    BlockView(const LineList& lines, std::vector<uint32_t> positions);
    // Every line of the list.
    explicit BlockView(const LineList& lines);
    // Entries first to last of the list, as SliceLines cuts them.
    static BlockView Slice(const LineList& lines, long long first, long long last);

    size_t Size() const { return positions_.size(); }
    // The line of entry i.
    const Line& At(size_t i) const;
    // The first entry holding the marker line, or Size() when there is none.
    size_t FirstPosition(std::string_view marker) const;

private:
    friend struct NativeCode;
    const LineList* lines_ = nullptr;                     // the list the entries are read from
    std::vector<uint32_t> positions_;                     // per entry, its line in the list
    std::unordered_map<std::string_view, size_t> first_;  // marker line (a view into the list's texts) -> first entry
};

// The compiler's output: what the run takes. A copy or a move keeps its view on its own lines.
struct NativeCode {
    LineList lines;           // the native code
    LineList creationTable;   // "Name::Tkind" per create or new line of the items block
    BlockView objectBlocks;   // the lines of every OBJECTS section of `lines`, in order, with their markers

    NativeCode() = default;
    NativeCode(LineList lines, LineList creationTable);
    NativeCode(const NativeCode& other);
    NativeCode(NativeCode&& other) noexcept;
    NativeCode& operator=(const NativeCode& other);
    NativeCode& operator=(NativeCode&& other) noexcept;
};

// The native code for a list of lines, with its object blocks indexed.
NativeCode MakeNativeCode(LineList lines, LineList creationTable = {});

}  // namespace qvlc::core
