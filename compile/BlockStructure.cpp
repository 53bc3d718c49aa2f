// The block structure check. It reads the linked code as the user means it, blocks nested
// in braces, keeps a stack of the open blocks, and names every place where the braces and
// the compiler's reading (one block at a time, each "}" ending the newest "$" block) part.
#include "compile/BlockStructure.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "compile/BlockLines.h"
#include "compile/Compile.h"
#include "core/Lint.h"
#include "platform/Text.h"

namespace qvlc::compile {

namespace {

using core::Line;
using core::LineOrigin;
using core::Session;

// One block open at a line of the walk.
struct OpenBlock {
    const Line* opener;                 // the line that opened it
    std::string name;                   // the block name ("VAR") or the unit name ("Main")
    bool section;                       // a "$" block, else an object or code unit
    size_t innermostSection;            // the stack index of this block's "$" block or the one around it; kNone
    std::vector<std::string> swallowed; // the first blocks and units opened inside it, in order
    const Line* nested = nullptr;       // the first "$" block opened inside this "$" block
};

constexpr size_t kNone = SIZE_MAX;

// The walk's state.
struct Structure {
    Session& session;
    bool varEnds;                                               // the native code has an "END VAR" line
    bool itemsEnds;                                             // and an "END ITEMS" line
    std::vector<OpenBlock> open;                                // innermost last
    const Line* lastClosedOpener = nullptr;                     // the block the last "}" closed
    const Line* lastCloser = nullptr;                           // that "}"
    std::unordered_map<std::string, const Line*> firstSection;  // "VAR", "ITEMS", "OBJECTS" -> its first opener
    std::unordered_map<std::string, const Line*> firstObject;   // upper-case object name -> its first opener
};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// "line N" for a line of the same file as `from`, else "FILE:LINE".
std::string Where(const Session& session, const LineOrigin& line, const LineOrigin& from) {
    if (line.file == from.file) return "line " + std::to_string(line.line);
    return session.sourceFiles.Describe(line);
}

void Report(Structure& s, const Line& at, const std::string& text) { core::ReportIgnored(s.session, at.origin, text); }

bool NativeHas(const core::LineList& native, std::string_view marker) {
    return std::any_of(native.begin(), native.end(), [&](const Line& l) { return l.text == marker; });
}

// What the run loses when a section has no end marker.
std::string SectionLoss(const Structure& s, const std::string& name) {
    if (name == "VAR" && !s.varEnds) return "; none of its variables is declared";
    if (name == "ITEMS" && !s.itemsEnds) return "; none of its objects is created";
    return {};
}

// The "$" block the walk stands in, innermost, or null.
OpenBlock* InnermostSection(Structure& s) {
    if (s.open.empty() || s.open.back().innermostSection == kNone) return nullptr;
    return &s.open[s.open.back().innermostSection];
}

// An object block as the user means it: "$objects {" too, which the compiler does not read
// (the finding of its opener says so, and its lines' findings collapse into that one).
bool MeansObjectBlock(const std::string& name) { return IsObjectBlock(platform::UpperCase(name)); }

bool IsUnknownBlock(const std::string& name) {
    return std::find(std::begin(kKnownBlocks), std::end(kKnownBlocks), name) == std::end(kKnownBlocks);
}

bool InObjectBlock(Structure& s) {
    const OpenBlock* section = InnermostSection(s);
    return section && MeansObjectBlock(section->name);
}

// Units are read in object and code blocks, and at the top where no block is open.
bool UnitsAllowed(Structure& s) {
    const OpenBlock* section = InnermostSection(s);
    return !section || MeansObjectBlock(section->name) || platform::UpperCase(section->name) == "CODE";
}

// A finding lists the first few swallowed names; one more tells that the list goes on.
constexpr size_t kSwallowedShown = 6;

void Swallow(std::vector<std::string>& list, const std::string& name) {
    if (list.size() <= kSwallowedShown) list.push_back(name);
}

// A block or unit opened inside the innermost open one, by its name ("{" alone has none).
void Swallow(Structure& s, const std::string& name, const Line& opener) {
    if (!s.open.empty()) Swallow(s.open.back().swallowed, name.empty() ? Quoted(opener.text) : name);
}

// The sections the run finds by their last marker lines, and what a second block costs.
struct RepeatedSection {
    const char* name;
    const char* cost;  // follows "the first at FILE:LINE"
};
constexpr RepeatedSection kRepeatedSections[] = {
    {"VAR", " is not read: only the last VAR block counts"},
    {"ITEMS", " is not read: only the last ITEMS block counts"},
    {"OBJECTS", ": the form object finds its block only in the last OBJECTS block (write all object blocks in one)"},
};

void CheckRepeatedSection(Structure& s, const Line& line, const std::string& name) {
    const std::string section = IsObjectBlock(name) ? "OBJECTS" : name;
    for (const auto& repeated : kRepeatedSections) {
        if (section != repeated.name) continue;
        const auto [first, added] = s.firstSection.emplace(section, &line);
        if (!added)
            Report(s, line, "second block " + Quoted(line.text) + " for " + section + "; the first at " +
                                Where(s.session, first->second->origin, line.origin) + repeated.cost);
        return;
    }
}

void OpenSection(Structure& s, const Line& line) {
    const std::string name = BlockNameOf(line.text);
    if (s.open.empty()) CheckRepeatedSection(s, line, name);
    // Inside an object block too, a "$" block opens inside the block section around it.
    if (OpenBlock* outer = InnermostSection(s); outer && !outer->nested) outer->nested = &line;
    Swallow(s, name, line);
    s.open.push_back({&line, name, true, s.open.size(), {}});
}

// An object block opened while another is open: the compiler ends the first one there.
void OpenUnit(Structure& s, const Line& line) {
    const bool objects = InObjectBlock(s);
    if (objects && !s.open.empty() && !s.open.back().section) {
        const OpenBlock& unclosed = s.open.back();
        Report(s, *unclosed.opener, Quoted(unclosed.opener->text) + " is not closed before " + Quoted(line.text) +
                                        " at " + Where(s.session, line.origin, unclosed.opener->origin));
        s.open.pop_back();
    }
    const std::string name = FrameNameOf(line.text);
    if (objects) {
        const auto [first, added] = s.firstObject.emplace(platform::UpperCase(name), &line);
        if (!added)
            Report(s, line, "second block for " + name + "; the first is at " +
                                Where(s.session, first->second->origin, line.origin) + " and this one is ignored");
    }
    Swallow(s, name, line);
    s.open.push_back({&line, name, false, s.open.empty() ? kNone : s.open.back().innermostSection, {}});
}

void Close(Structure& s, const Line& line) {
    if (s.open.empty()) {
        std::string text = "this \"}\" closes no block";
        if (s.lastClosedOpener)
            text += " (" + Quoted(s.lastClosedOpener->text) + " at " +
                    Where(s.session, s.lastClosedOpener->origin, line.origin) + " is closed at " +
                    Where(s.session, s.lastCloser->origin, line.origin) + ")";
        Report(s, line, text + "; remove it");
        return;
    }
    const OpenBlock block = std::move(s.open.back());
    s.open.pop_back();
    // What a block swallowed reaches the block around it as well.
    if (!s.open.empty())
        for (const std::string& name : block.swallowed) Swallow(s.open.back().swallowed, name);
    s.lastClosedOpener = block.opener;
    s.lastCloser = &line;
    if (block.section && IsUnknownBlock(block.name) && line.origin.file == block.opener->origin.file)
        core::CoverLines(s.session, block.opener->origin, line.origin.line);
    if (!block.section || !block.nested) return;
    const std::string inner = BlockNameOf(block.nested->text);
    Report(s, *block.nested,
           Quoted(block.nested->text) + " stands inside " + Quoted(block.opener->text) + " (" +
               Where(s.session, block.opener->origin, block.nested->origin) +
               "), but blocks do not nest: a \"}\" ends the newest \"$\" block, so the \"}\" at " +
               Where(s.session, line.origin, block.nested->origin) + " ends " + inner + " again, not " + block.name +
               SectionLoss(s, block.name));
}

std::string SwallowedList(const std::vector<std::string>& names) {
    std::string list;
    for (size_t i = 0; i < names.size() && i < kSwallowedShown; ++i) list += (i ? ", " : "") + names[i];
    if (names.size() > kSwallowedShown) list += " ...";
    return list;
}

void ReportUnclosed(Structure& s) {
    for (const OpenBlock& block : s.open) {
        std::string text = Quoted(block.opener->text) + " opened here is never closed";
        if (!block.swallowed.empty()) text += "; it swallows " + SwallowedList(block.swallowed);
        if (block.section) text += SectionLoss(s, block.name);
        Report(s, *block.opener, text);
    }
}

// An object or code unit opener as the user means it: a line ending in "{" that is no
// value cut short.
bool IsUnitOpener(std::string_view text) { return !text.empty() && text.back() == '{' && !IsCutValue(text); }

}  // namespace

void ReportBlockStructure(Session& session, const core::LineList& linkedCode, const core::LineList& nativeCode) {
    if (!core::LintEnabled(session)) return;
    Structure s{session, NativeHas(nativeCode, core::kEndVar), NativeHas(nativeCode, core::kEndItems), {}, nullptr, nullptr, {}, {}};
    for (const Line& line : linkedCode) {
        switch (ClassifyLine(line.text)) {
        case LineKind::Opener:
            if (line.text.back() == '{') OpenSection(s, line);
            break;
        case LineKind::Closer:
            Close(s, line);
            break;
        case LineKind::Body:
            if (IsUnitOpener(line.text) && UnitsAllowed(s)) OpenUnit(s, line);
            break;
        case LineKind::Show:
        case LineKind::Reset:
            break;
        }
    }
    ReportUnclosed(s);
}

}  // namespace qvlc::compile
