// The parts of a session: the source file table and the published variable table.
#include "core/Session.h"

#include <cstdint>

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Text.h"

namespace qvlc::core {

// ---- the session ----

Session::Session(const Libraries* libraries, Pins pins) : libraries(libraries), pins(std::move(pins)) {}
Session::~Session() = default;

void ShowScriptMessage(const Session& session, const std::string& text, const std::string& where) {
    platform::ShowCaptionedMessage(session.settings.title, text, where);
}

// ---- source files ----

uint32_t SourceFiles::Register(const std::string& path) {
    // The new index is names_.size() at the moment of insertion, and names_ grows only when the
    // path is new, so each index stays the position of its name. With only the "no file" entry
    // present, the first path gets 1; registering it again returns 1 and adds nothing.
    const auto [at, added] = index_.emplace(path, static_cast<uint32_t>(names_.size()));
    if (added) names_.push_back(path);
    return at->second;
}

// An index past the table gives "" rather than failing.
std::string SourceFiles::Name(uint32_t file) const { return file < names_.size() ? names_[file] : std::string(); }

std::string SourceFiles::Describe(const LineOrigin& origin) const {
    // A zero file or zero line means the origin names no place.
    if (origin.file == 0 || origin.line == 0) return {};
    return Name(origin.file) + ":" + std::to_string(origin.line);
}

// ---- published variables ----

PublishedVariables::PublishedVariables(std::vector<TUserVars> table) : table_(std::move(table)) {
    lastByName_.reserve(table_.size());
    // Each later record overwrites an earlier one of the same lower-cased name, so "X" at 0 and
    // "x" at 3 leave 3.
    for (size_t i = 0; i < table_.size(); ++i) lastByName_[platform::LowerCase(table_[i][0])] = i;
}

const TUserVars* PublishedVariables::Find(const std::string& name) const {
    const auto found = lastByName_.find(platform::LowerCase(name));
    return found == lastByName_.end() ? nullptr : &table_[found->second];
}

void PropertyOrigins::Record(const platform::TControl* object, const std::string& property, const LineOrigin& origin) {
    // try_emplace keeps an object's first order number; later records leave it alone.
    order_.try_emplace(object, order_.size());
    auto& entries = byObject_[object];
    // A property set again keeps its place in the list and takes only the new origin.
    for (auto& [name, line] : entries)
        if (name == property) {
            line = origin;
            return;
        }
    entries.emplace_back(property, origin);
}

std::pair<const platform::TControl*, std::string> PropertyOrigins::OtherSetBy(const LineOrigin& origin,
                                                                            const platform::TControl* object) const {
    // A scan of every recorded line: it runs once per planned design edit, never per line of a run.
    std::pair<const platform::TControl*, std::string> first{nullptr, ""};
    size_t firstOrder = SIZE_MAX;
    for (const auto& [other, entries] : byObject_) {
        if (other == object) continue;
        for (const auto& [name, line] : entries)
            if (line == origin && order_.at(other) < firstOrder) {
                first = {other, name};
                firstOrder = order_.at(other);
            }
    }
    return first;
}

const std::vector<std::pair<std::string, LineOrigin>>& PropertyOrigins::Of(const platform::TControl* object) const {
    // A static empty list lets an unknown object still get a reference.
    static const std::vector<std::pair<std::string, LineOrigin>> none;
    const auto it = byObject_.find(object);
    return it == byObject_.end() ? none : it->second;
}

}  // namespace qvlc::core
