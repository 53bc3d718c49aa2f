// The native code's markers and the view of its object blocks.
#include "core/NativeCode.h"

#include <utility>

#include "platform/Text.h"

namespace qvlc::core {

namespace {

bool IsFrameMarker(std::string_view text) { return IsObjectFrameStart(text) || IsObjectFrameEnd(text); }

// The positions of the lines of every OBJECTS section of the native code, in order, each
// section from its "BEGIN OBJECTS" line to its "END OBJECTS" line.
std::vector<uint32_t> ObjectLinePositions(const LineList& nativeCode) {
    std::vector<uint32_t> out;
    bool inside = false;
    for (size_t i = 0; i < nativeCode.size(); ++i) {
        const LineText& text = nativeCode[i].text;
        if (!inside && text == kBeginObjects) inside = true;
        if (inside) out.push_back(static_cast<uint32_t>(i));
        if (inside && text == kEndObjects) inside = false;
    }
    return out;
}

std::vector<uint32_t> AllPositions(const LineList& lines) {
    std::vector<uint32_t> out(lines.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint32_t>(i);
    return out;
}

}  // namespace

// ---- markers ----

std::string SectionBegin(std::string_view block) { return "BEGIN " + std::string(block); }
std::string SectionEnd(std::string_view block) { return "END " + std::string(block); }

bool IsBlockMarker(std::string_view line) {
    return line == "END " || ((platform::StartsWith(line, "BEGIN ") || platform::StartsWith(line, "END ")) &&
                              line.find_first_of(";{") == std::string_view::npos);
}

std::string ObjectFrameStart(std::string_view name) {
    return std::string(kObjectFramePrefix) + platform::UpperCase(std::string(name)) + std::string(kFrameStart);
}

std::string ObjectFrameEnd(std::string_view name) {
    return std::string(kObjectFramePrefix) + platform::UpperCase(std::string(name)) + std::string(kFrameEnd);
}

std::optional<std::string_view> ObjectFrameName(std::string_view line, std::string_view suffix) {
    if (!line.starts_with(kObjectFramePrefix) || !line.ends_with(suffix)) return std::nullopt;
    // The prefix ends in a letter and the suffix begins with a blank: they never overlap.
    return line.substr(kObjectFramePrefix.size(), line.size() - kObjectFramePrefix.size() - suffix.size());
}

bool IsObjectFrameStart(std::string_view line) { return ObjectFrameName(line, kFrameStart).has_value(); }
bool IsObjectFrameEnd(std::string_view line) { return ObjectFrameName(line, kFrameEnd).has_value(); }

// ---- the view of object blocks ----

BlockView::BlockView(const LineList& lines, std::vector<uint32_t> positions)
    : lines_(&lines), positions_(std::move(positions)) {
    for (size_t i = 0; i < positions_.size(); ++i) {
        const Line& line = At(i);
        if (IsFrameMarker(line.text)) first_.emplace(line.text.view(), i);
    }
}

BlockView::BlockView(const LineList& lines) : BlockView(lines, AllPositions(lines)) {}

BlockView BlockView::Slice(const LineList& lines, long long first, long long last) {
    const long long size = static_cast<long long>(lines.size());
    std::vector<uint32_t> positions;
    if (size == 0) return BlockView(lines, positions);
    if (last > size - 1) last = size - 1;
    if (first < 0) first = 0;
    // With first past last only the count is settled: entries from first on, empty past the end.
    const long long count = first > last ? first - last + 1 : last - first + 1;
    positions.reserve(static_cast<size_t>(count));
    for (long long i = first; i < first + count; ++i) positions.push_back(i < size ? static_cast<uint32_t>(i) : kNoLine);
    return BlockView(lines, std::move(positions));
}

const Line& BlockView::At(size_t i) const {
    static const Line kEmpty;
    const uint32_t position = positions_[i];
    return position == kNoLine ? kEmpty : (*lines_)[position];
}

size_t BlockView::FirstPosition(std::string_view marker) const {
    const auto it = first_.find(marker);
    return it == first_.end() ? positions_.size() : it->second;
}

// ---- native code ----

// A copy of the lines shares their texts, so the view's marker keys stay valid; only the list
// it reads through changes to the new one. A moved list keeps its elements in place.
NativeCode::NativeCode(LineList l, LineList table)
    : lines(std::move(l)), creationTable(std::move(table)), objectBlocks(lines, ObjectLinePositions(lines)) {}

NativeCode::NativeCode(const NativeCode& other)
    : lines(other.lines), creationTable(other.creationTable), objectBlocks(other.objectBlocks) {
    objectBlocks.lines_ = &lines;
}

NativeCode::NativeCode(NativeCode&& other) noexcept
    : lines(std::move(other.lines)), creationTable(std::move(other.creationTable)),
      objectBlocks(std::move(other.objectBlocks)) {
    objectBlocks.lines_ = &lines;
}

NativeCode& NativeCode::operator=(const NativeCode& other) {
    if (this != &other) *this = NativeCode(other);
    return *this;
}

NativeCode& NativeCode::operator=(NativeCode&& other) noexcept {
    lines = std::move(other.lines);
    creationTable = std::move(other.creationTable);
    objectBlocks = std::move(other.objectBlocks);
    objectBlocks.lines_ = &lines;
    return *this;
}

NativeCode MakeNativeCode(LineList lines, LineList creationTable) {
    return NativeCode(std::move(lines), std::move(creationTable));
}

}  // namespace qvlc::core
