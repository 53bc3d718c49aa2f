// The load stage: read the main script, clean it and splice in the included files,
// giving the linked code.
#include "load/Load.h"
#include "load/LoadSteps.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <unordered_map>

#include "core/Lint.h"
#include "load/ScriptFiles.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace qvlc::load {

using core::Line;
using core::LineOrigin;
using core::Session;

namespace {

constexpr std::string_view kNamespaceMessage = "Namespace is no same name as filename without extension!";
constexpr std::string_view kMiscasedBlockMessage =
    "Include block \"%s\" cannot be resolved: its start line must begin with \"$INCLUDE\" in capitals";
constexpr std::string_view kUnclosedBlockMessage = "Include block \"%s\" has no closing line \"}\"";
constexpr std::string_view kNamespaceMismatch =
    "the script line names the namespace \"%s\", but the file name must then be \"%s.qvs\"; nothing of the "
    "script is run";
constexpr std::string_view kCycleMessage = "Include cycle: file \"%s\" is included again from its own lines";
constexpr std::string_view kRunawayMessage = "Include limit reached: more than %s included, the last from file \"%s\"";

constexpr std::string_view kStartMark = kIncludeBlockStart;
constexpr std::string_view kInMark = "in \"";
constexpr int32_t kNoNode = -1;
constexpr int32_t kMainNode = 0;

// One expansion of a file: the lines a file brought in at one include entry.
// Following the parents gives the chain of files a line was included through.
struct Expansion {
    uint32_t file;   // key of the file's canonical path
    int32_t parent;  // the expansion the entry line belonged to; kNoNode for the main script
    int32_t depth;   // expansions above it; 0 for the main script
};

// The files of one chain of expansions, from an expansion up to the main script. Entries are
// mostly resolved one expansion below or beside the last, so the chain is moved from the last
// expansion asked about to the next instead of being walked afresh: a chain of files that
// each include the next is checked in linear time.
struct ChainFiles {
    int32_t node = kNoNode;     // the lowest expansion of the chain; kNoNode: no chain yet
    std::vector<bool> present;  // by file key: whether the file is on the chain
};

// A line during include resolution, with the expansion it belongs to.
struct Item {
    Line line;     // text and origin
    int32_t node;  // index into State::expansions
};

// An included file as read once during a load. Files do not change while a
// script loads, so a file named again is not read again.
struct CachedInclude {
    LineList lines;  // what reading it gave: its lines less the "#" lines
    bool named;         // whether it has a script line of its own
};

// What one resolution of include blocks knows. It lives as long as the resolution.
struct Resolution {
    explicit Resolution(Session& s) : session(s) {}

    Session& session;                                        // the script being loaded
    std::vector<LineList> includedFiles;                     // one list per entry of the block being resolved
    std::vector<int32_t> includedNodes;                      // the expansion of each entry's lines
    std::vector<Expansion> expansions;                       // every expansion of this load; 0 is the main script
    std::unordered_map<std::string, uint32_t> pathKeys;      // path as found -> file key
    std::unordered_map<std::string, uint32_t> canonicalKeys; // canonical path -> file key
    ChainFiles chain;                                        // the files of the last expansion's chain
    size_t includedLines = 0;                                // lines include blocks spliced in so far
    std::unordered_map<std::string, std::string> located;    // include name -> path found ("" when none)
    std::unordered_map<std::string, CachedInclude> read;     // path -> its lines, for files that gave any
};

// ---- lines and items alike ----

core::LineText& TextOf(Line& line) { return line.text; }
core::LineText& TextOf(Item& item) { return item.line.text; }

// Keeps the entries for which `keep` holds, calling it once per entry in order.
template <class List, class Keep>
void KeepIf(List& list, Keep keep) {
    size_t out = 0;
    for (size_t in = 0; in < list.size(); ++in) {
        if (!keep(TextOf(list[in]))) continue;
        if (out != in) list[out] = std::move(list[in]);
        ++out;
    }
    list.resize(out);
}

template <class List>
void CompactInPlace(List& list) {
    KeepIf(list, [](std::string_view t) { return !t.empty() && t != "\t"; });
}

template <class List>
void DropCommentLinesInPlace(List& list) {
    KeepIf(list, [](std::string_view t) { return !t.empty() && t[0] != '#' && t != " " && t != "\t"; });
    CompactInPlace(list);
}

template <class List>
void StripLeadingBlanksInPlace(List& list) {
    for (auto& entry : list) {
        const std::string_view t = TextOf(entry);
        const size_t blanks = std::min(t.find_first_not_of(" \t"), t.size());
        if (blanks > 0) TextOf(entry).Keep(blanks);
    }
    CompactInPlace(list);
}

template <class List>
void CutLineCommentsInPlace(List& list) {
    for (auto& entry : list) {
        const std::string_view t = TextOf(entry);
        const auto at = t.find_first_of(";{");
        if (at != std::string_view::npos) TextOf(entry).resize(at + 1);
    }
    CompactInPlace(list);
}

// Returns whether the walk ended inside a block comment.
template <class List>
bool RemoveBlockCommentsInPlace(List& list) {
    bool inside = false;
    KeepIf(list, [&inside](std::string_view t) {
        if (platform::StartsWith(t, "/*")) {
            inside = true;
            return false;
        }
        if (platform::StartsWith(t, "*/") || platform::EndsWith(t, "*/")) {
            inside = false;
            return false;
        }
        if (platform::StartsWith(t, "*")) return false;
        return !inside;
    });
    CompactInPlace(list);
    return inside;
}

// ---- lint: what the ";" and "{" cut takes away ----

const LineOrigin& OriginOf(const Line& line) { return line.origin; }
const LineOrigin& OriginOf(const Item& item) { return item.line.origin; }

uint64_t OriginKey(const LineOrigin& o) { return (static_cast<uint64_t>(o.file) << 32) | o.line; }

// A line that the cut shortens and that holds more than blanks after its terminator, as
// the user wrote it (indentation removed).
struct CutLine {
    LineOrigin origin;
    std::string text;
};

// Whether the value (from the "=" to the terminator) opens a quote that only the text
// after the terminator closes.
bool QuoteLeftOpen(std::string_view value, std::string_view rest) {
    if (value.empty() || (value[0] != '"' && value[0] != '\'')) return false;
    return value.find(value[0], 1) == std::string_view::npos && rest.find(value[0]) != std::string_view::npos;
}

// Why the cut of one line changes what the line says, or "" when it takes a remark only.
std::string CutFinding(std::string_view text) {
    const size_t at = text.find_first_of(";{");
    const char terminator = text[at];
    const std::string_view kept = text.substr(0, at), rest = text.substr(at + 1);
    const size_t equals = kept.find('=');
    const std::string quoted = "\"" + std::string(text) + "\"";
    const std::string mark = std::string("\"") + terminator + "\"";
    if (equals != std::string_view::npos) {
        const std::string_view value = kept.substr(equals + 1);
        const bool quoteOpen = QuoteLeftOpen(value, rest);
        const std::string_view restTrimmed = rest.substr(0, rest.find_last_not_of(" \t") + 1);
        if (terminator == '{' || quoteOpen || restTrimmed.ends_with(';'))
            return "the " + mark + " in " + quoted + " ends the line there: the value is cut to \"" + std::string(value) +
                   "\"" + (terminator == '{' ? " and the line opens a block" : "") +
                   " (a value cannot hold \";\" or \"{\")";
        return {};
    }
    if (terminator == '{' && rest.find('}') != std::string_view::npos)
        return "what follows \"{\" in " + quoted + " is dropped, the \"}\" with it: the block stays open (write \"}\" on a line of its own)";
    return {};
}

// Reports the cuts of the lines that the cleaning kept.
template <class List>
void ReportCuts(Session& session, const List& list, const std::vector<CutLine>& cuts) {
    std::unordered_map<uint64_t, const CutLine*> byOrigin;
    for (const auto& cut : cuts) byOrigin.emplace(OriginKey(cut.origin), &cut);
    for (const auto& entry : list) {
        const auto found = byOrigin.find(OriginKey(OriginOf(entry)));
        if (found == byOrigin.end()) continue;
        const std::string finding = CutFinding(found->second->text);
        if (!finding.empty()) core::ReportIgnored(session, found->second->origin, finding);
        byOrigin.erase(found);
    }
}

// ---- lint: block comments that swallow script lines ----

// A "/*" line that also ends with "*/": the author closed the comment, but a comment ends only
// at a later line that starts or ends with "*/".
bool IsOneLineComment(std::string_view t) { return t.size() >= 4 && platform::EndsWith(t, "*/"); }

// "line N" within the opener's file, else "FILE:LINE".
std::string PlaceFrom(const Session& session, const LineOrigin& line, const LineOrigin& from) {
    return line.file == from.file ? "line " + std::to_string(line.line) : session.sourceFiles.Describe(line);
}

// One comment while the walk is inside it.
struct OpenComment {
    const Line* opener = nullptr;          // its "/*" line
    const Line* firstSwallowed = nullptr;  // the first line it drops that is no comment line
    const Line* firstBlock = nullptr;      // the first of those that opens a block
};

const Line& LineOf(const Line& line) { return line; }
const Line& LineOf(const Item& item) { return item.line; }

// Names a comment that drops script lines without the author meaning it: one whose "*/" stands
// on its own "/*" line, or one never closed. `closer` is the line that ends it (null: none).
// Gives whether it reported.
bool ReportSwallowingComment(Session& session, const OpenComment& c, const Line* closer) {
    if (!c.firstSwallowed) return false;
    const bool oneLine = IsOneLineComment(c.opener->text);
    if (!oneLine && closer) return false;  // a comment written over several lines, as meant
    const LineOrigin& at = c.opener->origin;
    const Line& first = c.firstBlock ? *c.firstBlock : *c.firstSwallowed;
    std::string text = "\"" + c.opener->text.str() + "\" opens a block comment " +
                       (oneLine ? "that the \"*/\" on the same line does not close" : "that is never closed") + ": ";
    text += closer ? "everything up to the \"*/\" at " + PlaceFrom(session, closer->origin, at) + " is dropped"
                   : std::string("the rest of the script is dropped");
    text += ", from \"" + first.text.str() + "\" at " + PlaceFrom(session, first.origin, at) +
            (oneLine ? " (end a comment on a line of its own, or write \"#\" comment lines)"
                     : " (end it with a line that starts or ends with \"*/\")");
    core::ReportIgnored(session, at, text);
    return true;
}

// The "}" lines after a reported comment that close blocks it swallowed the openers of: their
// findings (a "}" closing nothing, lines outside their block) collapse into the comment's.
struct Cascade {
    const Line* cause = nullptr;  // the comment's "/*" line; null while there is none
    int open = 0;                 // blocks still waiting for their "}"
};

void FollowCascade(Session& session, Cascade& cascade, const Line& line) {
    if (!cascade.cause) return;
    if (line.origin.file != cascade.cause->origin.file) {
        cascade = {};
        return;
    }
    const std::string_view t = line.text;
    if (!t.empty() && t.back() == '{') ++cascade.open;
    if (!t.empty() && t[0] == '}' && --cascade.open <= 0) {
        core::CoverLines(session, cascade.cause->origin, line.origin.line);
        cascade = {};
    }
}

// Walks the lines as the comment removal reads them.
template <class List>
void ReportSwallowingComments(Session& session, const List& list) {
    OpenComment open;
    int swallowedDepth = 0;  // blocks opened minus closed by the lines the open comment drops
    Cascade cascade;
    for (const auto& entry : list) {
        const Line& line = LineOf(entry);
        const std::string_view t = line.text;
        if (platform::StartsWith(t, "/*")) {
            if (!open.opener) open = {&line};
            continue;
        }
        if (platform::StartsWith(t, "*/") || platform::EndsWith(t, "*/")) {
            if (open.opener && ReportSwallowingComment(session, open, &line) && swallowedDepth > 0)
                cascade = {open.opener, swallowedDepth};
            open = {};
            swallowedDepth = 0;
            continue;
        }
        if (!open.opener) {
            FollowCascade(session, cascade, line);
            continue;
        }
        if (platform::StartsWith(t, "*")) continue;
        if (!open.firstSwallowed) open.firstSwallowed = &line;
        if (!open.firstBlock && !t.empty() && t.back() == '{') open.firstBlock = &line;
        if (!t.empty() && t.back() == '{') ++swallowedDepth;
        if (!t.empty() && t[0] == '}') --swallowedDepth;
    }
    if (open.opener) ReportSwallowingComment(session, open, nullptr);
}

// The cleaning chain from the indentation step on; returns whether a block comment stayed open.
// With a session whose lint is on, it reports the lines whose ";" or "{" cut takes more than a
// remark; without a session (an editor's outline) it only cleans.
template <class List>
bool CleanFromIndentation(Session* session, List& list) {
    StripLeadingBlanksInPlace(list);
    std::vector<CutLine> cuts;
    if (session && core::LintEnabled(*session))
        for (auto& entry : list) {
            const std::string_view t = TextOf(entry);
            const size_t at = t.find_first_of(";{");
            if (at != std::string_view::npos && t.find_first_not_of(" \t", at + 1) != std::string_view::npos)
                cuts.push_back({OriginOf(entry), std::string(t)});
        }
    CutLineCommentsInPlace(list);
    if (session && core::LintEnabled(*session)) ReportSwallowingComments(*session, list);
    const bool open = RemoveBlockCommentsInPlace(list);
    if (!cuts.empty()) ReportCuts(*session, list, cuts);
    return open;
}

// ---- include blocks ----

bool IsStartLine(std::string_view t) { return platform::StartsWith(t, kStartMark); }
bool IsAnyCaseStartLine(std::string_view t) { return platform::StartsWithText(t, "$include"); }
}  // namespace

bool IsScriptLineOfInclude(std::string_view t) {
    return platform::StartsWith(t, "script") || platform::StartsWith(t, "!script");
}

namespace {

// The entry text leaves out the line's first character and its last two.
std::string EntryText(std::string_view line) {
    return platform::Copy(line, 2, static_cast<long long>(line.size()) - 3);
}

platform::ELoadError LoadError(const Session& session, const std::string& message, const LineOrigin& where) {
    platform::ELoadError error(message);
    core::AttachOrigin(session, where, error);
    return error;
}

platform::ELoadError LoadError(const Session& session, std::string_view pattern, std::string_view arg,
                               const LineOrigin& where) {
    return LoadError(session, platform::FormatMessage(std::string(pattern), std::string(arg)), where);
}

// Runaway growth without a cycle: files including files, each more than once.
platform::ELoadError LimitError(const Session& session, const std::string& what, const std::string& path,
                                const LineOrigin& where) {
    return LoadError(session, platform::FormatMessage(std::string(kRunawayMessage), what, path), where);
}

// Files are told apart by their canonical path, so "a.qvs" and "./a.qvs" are one file.
uint32_t FileKey(Resolution& state, const std::string& path) {
    const auto known = state.pathKeys.find(path);
    if (known != state.pathKeys.end()) return known->second;
    const auto [at, added] =
        state.canonicalKeys.emplace(platform::CanonicalPath(path), static_cast<uint32_t>(state.canonicalKeys.size()));
    state.pathKeys.emplace(path, at->second);
    return at->second;
}

const Expansion& ExpansionAt(const Resolution& state, int32_t node) { return state.expansions[static_cast<size_t>(node)]; }
int32_t DepthOf(const Resolution& state, int32_t node) { return node == kNoNode ? -1 : ExpansionAt(state, node).depth; }

void MarkOnChain(ChainFiles& chain, uint32_t file, bool present) {
    if (file >= chain.present.size()) chain.present.resize(file + 1u, false);
    chain.present[file] = present;
}

// Moves the chain to `node`: up from the old lowest expansion to the one both chains share,
// then down to `node`.
void MoveChainTo(Resolution& state, int32_t node) {
    ChainFiles& chain = state.chain;
    std::vector<int32_t> down;
    for (int32_t up = chain.node, target = node; up != target;) {
        const int32_t upDepth = DepthOf(state, up), targetDepth = DepthOf(state, target);
        if (upDepth >= targetDepth) {
            MarkOnChain(chain, ExpansionAt(state, up).file, false);
            up = ExpansionAt(state, up).parent;
        }
        if (targetDepth >= upDepth) {
            down.push_back(target);
            target = ExpansionAt(state, target).parent;
        }
    }
    for (auto it = down.rbegin(); it != down.rend(); ++it) MarkOnChain(chain, ExpansionAt(state, *it).file, true);
    chain.node = node;
}

// Whether the file is one of those the expansion was included through (or its own).
bool IsInChain(Resolution& state, uint32_t file, int32_t node) {
    MoveChainTo(state, node);
    return file < state.chain.present.size() && state.chain.present[file];
}

bool LocateIncludeOnce(Resolution& state, const std::string& name) {
    const auto known = state.located.find(name);
    if (known == state.located.end()) {
        const bool found = LocateInclude(state.session, name);
        state.located.emplace(name, found ? state.session.includePath : std::string());
        return found;
    }
    if (known->second.empty()) return false;
    state.session.includePath = known->second;
    return true;
}

// Reading an included file, as ReadScriptFile in include mode does it. A file
// that gave lines once gives the same lines again, and sets the include name
// as it did; a file without a script line is judged by the name left before it.
LineList ReadIncludeOnce(Resolution& state, const std::string& path) {
    Session& session = state.session;
    const auto known = state.read.find(path);
    if (known != state.read.end()) {
        const std::string& name = session.scriptNamespace;
        if (known->second.named) session.includeScriptName = name;
        return session.includeScriptName == name ? known->second.lines : LineList();
    }
    LineList lines = core::CompactLines(ReadScriptFile(session, path));
    if (!lines.empty()) {
        const bool named = std::any_of(lines.begin(), lines.end(),
                                       [](const Line& l) { return platform::StartsWithText(l.text, "script"); });
        state.read.emplace(path, CachedInclude{lines, named});
    }
    return lines;
}

// Lint: an include entry that brings no lines.
void ReportEmptyEntry(Session& session, const LineOrigin& where, const std::string& name, const std::string& why) {
    if (core::LintEnabled(session))
        core::ReportIgnored(session, where, "include file \"" + name + "\" " + why + "; the entry adds nothing");
}

// Loads entry k. An entry line that names a file it was itself included through
// would bring in the same entry again on every pass: that is an include cycle.
void LoadEntry(Resolution& state, const std::string& entryText, size_t k, int32_t entryNode, const LineOrigin& where) {
    Session& session = state.session;
    const std::optional<std::string> file = FileOfEntryText(entryText);
    if (!file) {
        ReportEmptyEntry(session, where, entryText, "names no file (write it as (in \"FILE\");)");
        return;
    }
    const std::string& name = *file;
    if (!LocateIncludeOnce(state, name)) {
        ReportEmptyEntry(session, where, name, "is not found");
        return;
    }
    const std::string path = session.includePath;
    LineList lines = ReadIncludeOnce(state, path);
    if (core::LintEnabled(session) && session.includeScriptName != session.scriptNamespace)
        ReportEmptyEntry(session, where, path, "declares the namespace \"" + session.includeScriptName + "\", not \"" +
                                                   session.scriptNamespace + "\"");
    if (entryNode != kNoNode && !lines.empty()) {
        const uint32_t file = FileKey(state, path);
        if (IsInChain(state, file, entryNode)) throw LoadError(session, kCycleMessage, path, where);
        state.includedNodes[k] = static_cast<int32_t>(state.expansions.size());
        state.expansions.push_back({file, entryNode, ExpansionAt(state, entryNode).depth + 1});
    }
    // The included files' script lines are left out of the splice, and out of the count.
    state.includedLines += static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [](const Line& l) { return !IsScriptLineOfInclude(l.text); }));
    if (state.includedLines > kMaxIncludedLines) throw LimitError(session, std::to_string(kMaxIncludedLines) + " lines", path, where);
    state.includedFiles[k] = std::move(lines);
}

void StartIncludedFiles(Resolution& state, size_t entries) {
    state.includedFiles.assign(entries, {});
    state.includedNodes.assign(entries, kNoNode);
}

std::vector<Item> FlattenItems(const Resolution& state) {
    std::vector<Item> out;
    for (size_t k = 0; k < state.includedFiles.size(); ++k)
        for (const auto& line : state.includedFiles[k])
            if (!IsScriptLineOfInclude(line.text)) out.push_back({line, state.includedNodes[k]});
    return out;
}

// ---- the include walk ----

// Include blocks are resolved in one walk over the list instead of one walk per
// block. A pass of the cleaning chain leaves cleaned lines as they are: they hold
// no leading blanks, nothing after their first ";" or "{", and never open, close
// or continue a block comment. So a pass changes only the spliced lines, and the
// lines after them only when the spliced lines leave a block comment open (then
// all of them go). The walk is the block search resumed where the last block
// was: lines before it hold no "}" after a pending start line.
struct IncludeWalk {
    std::vector<Item> done;     // lines walked, in order
    std::vector<Item> rest;     // spliced lines still to walk, last line first; they come before `source`
    LineList source;         // the main script's lines; those from `next` on are still to walk
    size_t next = 0;            // the next line of `source` to walk
    std::vector<size_t> starts; // indices in `done` of start lines still waiting for their "}"

    bool HasRest() const { return !rest.empty() || next < source.size(); }
    std::string_view NextText() const { return rest.empty() ? source[next].text : rest.back().line.text; }
    Item TakeNext() {
        if (rest.empty()) return {std::move(source[next++]), kMainNode};
        Item item = std::move(rest.back());
        rest.pop_back();
        return item;
    }
    void DropRest() {
        rest.clear();
        next = source.size();
    }
};

LineList LinesOf(std::vector<Item>& items) {
    LineList lines;
    lines.reserve(items.size());
    for (auto& item : items) lines.push_back(std::move(item.line));
    return lines;
}

// The list as the last pass stored it: walked lines, then the rest in order.
LineList CurrentList(const IncludeWalk& walk) {
    LineList lines;
    lines.reserve(walk.done.size() + walk.rest.size() + walk.source.size() - walk.next);
    for (const auto& item : walk.done) lines.push_back(item.line);
    for (auto it = walk.rest.rbegin(); it != walk.rest.rend(); ++it) lines.push_back(it->line);
    lines.insert(lines.end(), walk.source.begin() + static_cast<std::ptrdiff_t>(walk.next), walk.source.end());
    return lines;
}

// Replaces the block from the last pending start line to the closing line at the
// front of `rest` by the cleaned included lines, which are walked next.
void ResolveWalkBlock(Resolution& state, IncludeWalk& walk) {
    const size_t i = walk.starts.back();
    const size_t entries = walk.done.size() - i - 1;
    StartIncludedFiles(state, entries);
    for (size_t k = 0; k < entries; ++k) {
        const Item& entry = walk.done[i + 1 + k];
        LoadEntry(state, EntryText(entry.line.text), k, entry.node, entry.line.origin);
    }
    std::vector<Item> included = FlattenItems(state);
    const bool commentOpen = CleanFromIndentation(&state.session, included);
    walk.done.resize(i);
    walk.starts.pop_back();
    walk.TakeNext();  // the closing line
    // A block comment left open by the included lines removes everything after them.
    if (commentOpen) walk.DropRest();
    walk.rest.insert(walk.rest.end(), std::make_move_iterator(included.rbegin()),
                     std::make_move_iterator(included.rend()));
}

void CheckNoBlockLeft(const Session& session, const IncludeWalk& walk) {
    if (!walk.starts.empty()) {
        const Line& start = walk.done[walk.starts.back()].line;
        throw LoadError(session, kUnclosedBlockMessage, start.text, start.origin);
    }
    for (const auto& item : walk.done)
        if (IsAnyCaseStartLine(item.line.text))
            throw LoadError(session, kMiscasedBlockMessage, item.line.text, item.line.origin);
}

void WalkIncludeBlocks(Resolution& state, IncludeWalk& walk) {
    while (walk.HasRest()) {
        const std::string_view text = walk.NextText();
        if (!walk.starts.empty() && !text.empty() && text[0] == '}') {
            ResolveWalkBlock(state, walk);
            continue;
        }
        if (IsStartLine(text)) walk.starts.push_back(walk.done.size());
        walk.done.push_back(walk.TakeNext());
    }
    CheckNoBlockLeft(state.session, walk);
}

// Resolves every include block of the list; with Owned the list's lines are moved, and the list
// is used up. On an error the session's linked code holds the list as the last block left it.
template <bool Owned>
LineList ResolveListIncludes(Session& session, std::conditional_t<Owned, LineList&, const LineList&> list) {
    Resolution state(session);
    state.expansions.assign(1, {FileKey(state, session.scriptPath), kNoNode, 0});
    IncludeWalk walk;
    if constexpr (Owned) walk.source = std::move(list);
    else walk.source = list;
    walk.done.reserve(walk.source.size());
    try {
        WalkIncludeBlocks(state, walk);
    } catch (const platform::Exception&) {
        session.linkedCode = CurrentList(walk);
        throw;
    }
    LineList().swap(walk.source);
    return LinesOf(walk.done);
}

}  // namespace

LineList ResolveIncludes(Session& session, const LineList& list) {
    return ResolveListIncludes<false>(session, list);
}

LineList ResolveIncludes(Session& session, LineList&& list) { return ResolveListIncludes<true>(session, list); }

// ---- the pipeline ----

// The file name stands between "in \"" and the entry text's last character.
std::optional<std::string> FileOfEntryText(const std::string& entryText) {
    const auto mark = entryText.find(kInMark);
    if (mark == std::string::npos) return std::nullopt;
    const long long from = static_cast<long long>(mark + kInMark.size()) + 1;
    return platform::Copy(entryText, from, static_cast<long long>(entryText.size()) - from);
}

std::optional<std::string> IncludeEntryFile(std::string_view line) { return FileOfEntryText(EntryText(line)); }

LineList CleanLines(LineList list) {
    DropCommentLinesInPlace(list);
    CleanFromIndentation(nullptr, list);
    return list;
}

std::optional<LineList> LoadLinkedCode(Session& session, const std::string& name) {
    std::optional<LineList> list = ReadCleanScript(session, name);
    if (!list || !HasIncludeBlock(*list)) return list;
    return ResolveIncludes(session, std::move(*list));
}

namespace {

// Lint: why the namespace check stops the script, at its last script line (its first line when
// it has none).
void ReportNamespaceMismatch(Session& session, const LineList& list) {
    if (!core::LintEnabled(session) || session.scriptPath.empty()) return;
    const Line* scriptLine = nullptr;
    for (const Line& line : list)
        if (platform::StartsWithText(line.text, "script")) scriptLine = &line;
    const std::string& name = session.scriptNamespace;
    std::string expected = platform::ExtractFileName(session.scriptPath);
    expected = expected.substr(0, expected.rfind('.'));
    if (!scriptLine) {
        core::ReportIgnored(session, {session.sourceFiles.Register(session.scriptPath), 1},
                            "the script has no \"script\" line naming its namespace (write \"script " + expected +
                                ";\", the file name without \".qvs\"); nothing of the script is run");
        return;
    }
    core::ReportIgnored(session, scriptLine->origin,
                        platform::FormatMessage(std::string(kNamespaceMismatch), name, name));
}

}  // namespace

std::optional<LineList> ReadCleanScript(Session& session, const std::string& name) {
    LineList list = LoadScript(session, name);
    if (!CheckNamespace(session)) {
        ReportNamespaceMismatch(session, list);
        core::ShowScriptMessage(session, std::string(kNamespaceMessage), session.scriptPath);
        return std::nullopt;
    }
    DropCommentLinesInPlace(list);
    CleanFromIndentation(&session, list);
    return list;
}

// The list steps of the pipeline work in place; their public forms return a cleaned copy.
template <class Step>
LineList CleanedCopy(const LineList& list, Step step) {
    LineList out = list;
    step(out);
    return out;
}

LineList DropCommentLines(const LineList& list) {
    return CleanedCopy(list, DropCommentLinesInPlace<LineList>);
}

LineList StripLeadingBlanks(const LineList& list) {
    return CleanedCopy(list, StripLeadingBlanksInPlace<LineList>);
}

LineList CutLineComments(const LineList& list) {
    return CleanedCopy(list, CutLineCommentsInPlace<LineList>);
}

LineList RemoveBlockComments(const LineList& list) {
    return CleanedCopy(list, RemoveBlockCommentsInPlace<LineList>);
}

// ---- include blocks ----

bool HasIncludeBlock(const LineList& list) {
    for (const auto& line : list)
        if (IsAnyCaseStartLine(line.text)) return true;
    return false;
}

}  // namespace qvlc::load
