// The parts of a session: the source file table, the block index of object lines and
// the published variable table.
#include "core/Session.h"

#include "platform/Text.h"

namespace qvlc::core {

namespace {

bool IsMarkerLine(std::string_view text) {
    return platform::StartsWith(text, "OBJ") && (platform::EndsWith(text, " START") || platform::EndsWith(text, " END"));
}

// The lines of every OBJECTS section of the native code, in order, each section from its
// "BEGIN OBJECTS" line to its "END OBJECTS" line.
LineList CollectObjectLines(const LineList& nativeCode) {
    LineList out;
    bool inside = false;
    for (const auto& line : nativeCode) {
        if (!inside && line.text == "BEGIN OBJECTS") inside = true;
        if (inside) out.push_back(line);
        if (inside && line.text == "END OBJECTS") inside = false;
    }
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

BlockIndex::BlockIndex(LineList lines) : lines_(std::move(lines)) {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (IsMarkerLine(lines_[i].text)) first_.emplace(lines_[i].text.view(), i);
}

size_t BlockIndex::FirstPosition(std::string_view marker) const {
    const auto it = first_.find(marker);
    return it == first_.end() ? lines_.size() : it->second;
}

NativeCode MakeNativeCode(LineList lines, LineList creationTable) {
    BlockIndex objectBlocks(CollectObjectLines(lines));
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

}  // namespace qvlc::core
