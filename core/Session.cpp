// The parts of a session: the source file table, the block index of object lines and
// the published variable table.
#include "core/Session.h"

#include "platform/Text.h"

namespace qvlc::core {

namespace {

bool IsMarkerLine(std::string_view text) {
    return platform::StartsWith(text, "OBJ") && (platform::EndsWith(text, " START") || platform::EndsWith(text, " END"));
}

// The positions of the lines of every OBJECTS section of the native code, in order, each
// section from its "BEGIN OBJECTS" line to its "END OBJECTS" line.
std::vector<uint32_t> ObjectLinePositions(const LineList& nativeCode) {
    std::vector<uint32_t> out;
    bool inside = false;
    for (size_t i = 0; i < nativeCode.size(); ++i) {
        const LineText& text = nativeCode[i].text;
        if (!inside && text == "BEGIN OBJECTS") inside = true;
        if (inside) out.push_back(static_cast<uint32_t>(i));
        if (inside && text == "END OBJECTS") inside = false;
    }
    return out;
}

std::vector<uint32_t> AllPositions(const LineList& lines) {
    std::vector<uint32_t> out(lines.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint32_t>(i);
    return out;
}

}  // namespace

// ---- source files ----

uint32_t SourceFiles::Register(const std::string& path) {
    const auto [at, added] = index_.emplace(path, static_cast<uint32_t>(names_.size()));
    if (added) names_.push_back(path);
    return at->second;
}

std::string SourceFiles::Name(uint32_t file) const { return file < names_.size() ? names_[file] : std::string(); }

std::string SourceFiles::Describe(const LineOrigin& origin) const {
    if (origin.file == 0 || origin.line == 0) return {};
    return Name(origin.file) + ":" + std::to_string(origin.line);
}

// ---- block index ----

BlockIndex::BlockIndex(const LineList& lines, std::vector<uint32_t> positions) : positions_(std::move(positions)) {
    for (size_t i = 0; i < positions_.size(); ++i) {
        const Line& line = At(lines, i);
        if (IsMarkerLine(line.text)) first_.emplace(line.text.view(), i);
    }
}

BlockIndex::BlockIndex(const LineList& lines) : BlockIndex(lines, AllPositions(lines)) {}

BlockIndex BlockIndex::Slice(const LineList& lines, long long first, long long last) {
    const long long size = static_cast<long long>(lines.size());
    std::vector<uint32_t> positions;
    if (size == 0) return BlockIndex(lines, positions);
    if (last > size - 1) last = size - 1;
    if (first < 0) first = 0;
    // With first past last only the count is settled: entries from first on, empty past the end.
    const long long count = first > last ? first - last + 1 : last - first + 1;
    positions.reserve(static_cast<size_t>(count));
    for (long long i = first; i < first + count; ++i) positions.push_back(i < size ? static_cast<uint32_t>(i) : kNoLine);
    return BlockIndex(lines, std::move(positions));
}

const Line& BlockIndex::At(const LineList& lines, size_t i) const {
    static const Line kEmpty;
    const uint32_t position = positions_[i];
    return position == kNoLine ? kEmpty : lines[position];
}

size_t BlockIndex::FirstPosition(std::string_view marker) const {
    const auto it = first_.find(marker);
    return it == first_.end() ? positions_.size() : it->second;
}

NativeCode MakeNativeCode(LineList lines, LineList creationTable) {
    BlockIndex objectBlocks(lines, ObjectLinePositions(lines));
    return {std::move(lines), std::move(creationTable), std::move(objectBlocks)};
}

// ---- published variables ----

PublishedVariables::PublishedVariables(std::vector<TUserVars> table) : table_(std::move(table)) {
    lastByName_.reserve(table_.size());
    for (size_t i = 0; i < table_.size(); ++i) lastByName_[platform::LowerCase(table_[i][0])] = i;
}

const TUserVars* PublishedVariables::Find(const std::string& name) const {
    const auto found = lastByName_.find(platform::LowerCase(name));
    return found == lastByName_.end() ? nullptr : &table_[found->second];
}

void PropertyOrigins::Record(const platform::TControl* object, const std::string& property, const LineOrigin& origin) {
    auto& entries = byObject_[object];
    for (auto& [name, line] : entries)
        if (name == property) {
            line = origin;
            return;
        }
    entries.emplace_back(property, origin);
}

const std::vector<std::pair<std::string, LineOrigin>>& PropertyOrigins::Of(const platform::TControl* object) const {
    static const std::vector<std::pair<std::string, LineOrigin>> none;
    const auto it = byObject_.find(object);
    return it == byObject_.end() ? none : it->second;
}

}  // namespace qvlc::core
