/*
 * Reads a script's text into an Outline of blocks, declarations, create lines, object blocks and
 * include entries, and answers lookups on it by line or by name. ReadOutline runs the raw lines
 * through load::CleanLines and walks the cleaned ones. It keeps three cursors as it goes: the
 * current block, the open include block and the open object block. Each found name is placed back
 * on its raw line, so columns match what the editor shows. The lookups scan the vectors and
 * compare names in any letter case through platform::SameText.
 */
#include "lsp/Outline.h"

#include "compile/Compile.h"
#include "core/Lines.h"
#include "load/Load.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "run/Run.h"

namespace qvlc::lsp {

namespace {

// Takes the first occurrence of the name in the raw line, e.g. raw "  x = 1" with name "x" gives
// start 2, end 3. An empty or missing name gives the whole line (0 to raw.size()), so a place
// always lies within the line.
NamePlace PlaceIn(const std::string& raw, const std::string& name, uint32_t line) {
    // The name as it stands in the raw line (cleaning only removed text around it).
    const size_t at = name.empty() ? std::string::npos : raw.find(name);
    const size_t start = at == std::string::npos ? 0 : at;
    const size_t end = at == std::string::npos ? raw.size() : at + name.size();
    return {name, line, static_cast<uint32_t>(start), static_cast<uint32_t>(end)};
}

// An object block opener inside OBJECTS: the name, one separator, "{"; "Hello{" names "Hell",
// as the block compiler reads the name from the opener's first to its second-last character.
std::optional<std::string> ObjectOpenerName(std::string_view text) {
    // Needs at least two characters ending in "{"; a two-character opener such as "A{" gives an
    // empty name.
    if (text.size() < 2 || text.back() != '{') return std::nullopt;
    return std::string(text.substr(0, text.size() - 2));
}

// SameText takes std::string, so both views are copied before comparing.
bool SameName(std::string_view a, std::string_view b) { return platform::SameText(std::string(a), std::string(b)); }

// Walks from the back, so the last matching item wins; nullptr when none matches.
template <class T, class Name>
const T* FindLast(const std::vector<T>& items, std::string_view name, Name nameOf) {
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (SameName(nameOf(*it), name)) return &*it;
    return nullptr;
}

}  // namespace

Outline ReadOutline(const std::string& text, std::string_view outerBlock) {
    Outline outline;
    core::LineList raw;
    platform::ForEachTextLine(text, [&](std::string& line, uint32_t number) {
        outline.lines.push_back(line);
        raw.emplace_back(std::move(line), core::LineOrigin{1, number});
    });
    // The default end of any block or object block left unclosed; 0 for an empty text.
    const uint32_t last = outline.lines.empty() ? 0 : static_cast<uint32_t>(outline.lines.size() - 1);
    // Blocks do not nest, except that an include block may stand anywhere; its closer returns
    // to the block around it. Pointers stay valid: the vectors are reserved for every line.
    outline.blocks.reserve(raw.size());
    outline.objects.reserve(raw.size());
    Block* block = nullptr;
    if (!outerBlock.empty()) {
        outline.blocks.push_back({std::string(outerBlock), 0, last});
        block = &outline.blocks.back();
    }
    Block* include = nullptr;
    ObjectBlock* object = nullptr;
    for (const core::Line& line : load::CleanLines(std::move(raw))) {
        const std::string text = line.text.str();
        // origin.line counts from 1, so at is the 0-based index into outline.lines and rawLine is
        // that line's text.
        const uint32_t at = line.origin.line - 1;
        const std::string& rawLine = outline.lines[at];
        if (!outerBlock.empty() && load::IsScriptLineOfInclude(text)) continue;
        // Inside an include block only its closer and entries matter; `block` is left as it was,
        // so after the closer the surrounding block resumes.
        if (include) {
            if (compile::ClosesBlock(text)) include->endLine = at, include = nullptr;
            else if (const auto file = load::IncludeEntryFile(text)) outline.includes.push_back({PlaceIn(rawLine, *file, at)});
            continue;
        }
        if (platform::StartsWith(text, load::kIncludeBlockStart)) {
            outline.blocks.push_back({std::string(kIncludeBlock), at, last});
            include = &outline.blocks.back();
            continue;
        }
        // An opener replaces the current block without closing the previous one, which keeps
        // `last` as its end, and it drops any open object block.
        if (const auto name = compile::OpenedBlockName(text)) {
            outline.blocks.push_back({*name, at, last});
            block = &outline.blocks.back();
            object = nullptr;
            continue;
        }
        // A closer ends the object block first, if there is one; only the next closer ends the
        // block around it.
        if (compile::ClosesBlock(text)) {
            if (object) object->endLine = at, object = nullptr;
            else if (block) block->endLine = at, block = nullptr;
            continue;
        }
        // Lines outside every block add nothing to the outline.
        if (!block) continue;
        if (block->name == "VAR") {
            if (!run::IsSystemVariableLine(text))
                outline.variables.push_back(PlaceIn(rawLine, run::DeclaredVariableName(text), at));
        } else if (block->name == "ITEMS") {
            std::string argument;
            if (!core::CutObjectArgument(text, argument)) continue;
            const auto [kind, name] = core::SplitObjectLine(argument);
            outline.creates.push_back({kind, PlaceIn(rawLine, name, at)});
        } else if (block->name == "OBJECTS" || block->name == "OBJECT") {
            // While an object block is open its lines are not searched for openers, so object
            // blocks found here never nest.
            if (object) continue;
            if (const auto name = ObjectOpenerName(text)) {
                // The end stays at the text's last line until a closer is seen.
                outline.objects.push_back({PlaceIn(rawLine, *name, at), last});
                object = &outline.objects.back();
            }
        }
    }
    return outline;
}

const Block* Outline::BlockAt(uint32_t line) const {
    // The last one that holds the line: an include block inside another block is the innermost.
    for (auto b = blocks.rbegin(); b != blocks.rend(); ++b)
        if (b->line <= line && line <= b->endLine) return &*b;
    return nullptr;
}

// Returns the first object block whose lines hold the line, searching from the front.
const ObjectBlock* Outline::ObjectAt(uint32_t line) const {
    for (const ObjectBlock& o : objects)
        if (o.name.line <= line && line <= o.endLine) return &o;
    return nullptr;
}

// The innermost block that holds the line, skipping include blocks; an empty name when no block
// holds it.
std::string Outline::OuterBlockAt(uint32_t line) const {
    for (auto b = blocks.rbegin(); b != blocks.rend(); ++b)
        if (b->line <= line && line <= b->endLine && b->name != kIncludeBlock) return b->name;
    return {};
}

// The last create line with that name wins, matching FindLast's back-to-front walk.
const CreateLine* Outline::CreateOf(std::string_view name) const {
    return FindLast(creates, name, [](const CreateLine& c) -> std::string_view { return c.name.name; });
}

// Unlike CreateOf and VariableOf, the first object block with the name wins.
const ObjectBlock* Outline::BlockOf(std::string_view name) const {
    for (const ObjectBlock& o : objects)
        if (SameName(o.name.name, name)) return &o;
    return nullptr;
}

const NamePlace* Outline::VariableOf(std::string_view name) const {
    return FindLast(variables, name, [](const NamePlace& v) -> std::string_view { return v.name; });
}

}  // namespace qvlc::lsp
