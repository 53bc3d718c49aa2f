/*
 * Answers completion, hover, go-to-definition and document-symbol requests from a document's
 * outline and, where there is one, its last analysis. Each request turns the client's column into
 * a byte offset with ByteOfColumn, works on bytes of the line, and turns byte ranges back into
 * client positions through PositionJson. Completion picks its candidate list from the block and
 * object block around the cursor and what is typed before it, and Items filters and deduplicates
 * that list. Hover and definition find the "$" reference under the cursor with ReferenceAt;
 * definition also follows create lines, object blocks and include entries, looking include files
 * up as the load stage does.
 */
#include "lsp/Features.h"

#include <cctype>
#include <unordered_set>

#include "compile/Compile.h"
#include "core/Evaluate.h"
#include "libs/Libraries.h"
#include "load/Load.h"
#include "load/ScriptFiles.h"
#include "platform/Errors.h"
#include "platform/Text.h"
#include "ui/ScriptObjects.h"

namespace qvlc::lsp {

namespace {

// Completion item and symbol kinds of the protocol.
enum ItemKind { kFunction = 3, kField = 5, kVariable = 6, kClass = 7, kModule = 9, kProperty = 10, kKeyword = 14,
                kConstant = 21 };
enum SymbolKind { kSymbolFile = 1, kSymbolNamespace = 3, kSymbolVariable = 13, kSymbolObject = 19, kSymbolStruct = 23 };

constexpr std::string_view kPropertyWord = "property ";
constexpr std::string_view kShowFormLine = "$SHOWFORM;";

// A line past the end of the text reads as empty; the static keeps the returned reference valid
// after the call.
const std::string& LineOf(const Outline& outline, uint32_t line) {
    static const std::string empty;
    return line < outline.lines.size() ? outline.lines[line] : empty;
}

Json RangeJson(const Outline& outline, uint32_t line, size_t start, size_t end, bool utf8) {
    return {{"start", PositionJson(outline, line, start, utf8)}, {"end", PositionJson(outline, line, end, utf8)}};
}

Json NameRange(const DocumentView& doc, const NamePlace& place) {
    return RangeJson(doc.outline, place.line, place.start, place.end, doc.utf8);
}

// Spans from column 0 of the first line to the end of the last line.
Json LinesRange(const DocumentView& doc, uint32_t first, uint32_t last) {
    return {{"start", PositionJson(doc.outline, first, 0, doc.utf8)},
            {"end", PositionJson(doc.outline, last, LineOf(doc.outline, last).size(), doc.utf8)}};
}

Json Location(const std::string& uri, const Json& range) { return {{"uri", uri}, {"range", range}}; }

std::string Lower(std::string_view text) { return platform::LowerCase(std::string(text)); }

// Letter case is ignored; a text shorter than the prefix never matches.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && platform::SameText(text.substr(0, prefix.size()), prefix);
}

// The line without its indentation, and where that starts.
size_t IndentOf(std::string_view line) {
    // Returns the byte offset of the first character that is neither a space nor a tab; for a
    // blank line that is its length.
    size_t at = 0;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    return at;
}

// Dots and "!" count, so "$script.name" or "$a!b" is read as one reference.
bool IsReferenceChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '!';
}

// ---- completion ----

struct Candidate {
    std::string label;
    int kind;
    std::string detail;
    std::string insert;  // "" inserts the label
};

// Items replacing the text from `from` to the cursor, filtered by that text (any letter case).
Json Items(const DocumentView& doc, Position at, size_t from, size_t cursor, const std::vector<Candidate>& candidates) {
    const std::string& line = LineOf(doc.outline, at.line);
    // Needs from <= cursor; from and cursor are byte offsets into the line.
    const std::string typed = line.substr(from, cursor - from);
    const Json range = RangeJson(doc.outline, at.line, from, cursor, doc.utf8);
    Json items = Json::array();
    std::unordered_set<std::string> seen;
    for (const Candidate& c : candidates) {
        const std::string& text = c.insert.empty() ? c.label : c.insert;
        // Matching is on the inserted text, not the label; of several candidates with the same
        // label in any letter case, only the first is kept, so list order decides which detail is
        // shown.
        if (!StartsWithNoCase(text, typed) || !seen.insert(Lower(c.label)).second) continue;
        // filterText is the inserted text, so the client filters the same way this function does,
        // e.g. typed "$ob" keeps "$OBJECTS {".
        Json item = {{"label", c.label}, {"kind", c.kind}, {"textEdit", {{"range", range}, {"newText", text}}},
                     {"filterText", text}};
        if (!c.detail.empty()) item["detail"] = c.detail;
        items.push_back(std::move(item));
    }
    return {{"isIncomplete", false}, {"items", std::move(items)}};
}

std::vector<Candidate> ReferenceCandidates(const DocumentView& doc) {
    std::vector<Candidate> out;
    // The document's own variables come first, so they win over the run's table in Items'
    // deduplication.
    for (const NamePlace& v : doc.outline.variables) out.push_back({v.name, kVariable, "script variable", ""});
    // The run's table holds declarations only: a system variable line declares nothing.
    if (doc.analysis)
        for (const auto& v : doc.analysis->variables) out.push_back({v[0], kVariable, "script variable (" + v[2] + ")", ""});
    for (const std::string& path : core::ScriptMemberPaths()) out.push_back({"script." + path, kField, "script fact", ""});
    for (const std::string& path : core::ApplicationMemberPaths())
        out.push_back({"application." + path, kField, "application fact", ""});
    for (const auto& m : libs::SystemMemberPaths()) {
        // Each system member is offered under both the "system." and "libs." prefixes.
        out.push_back({"system." + m.path, kField, "system library", ""});
        out.push_back({"libs." + m.path, kField, "system library", ""});
    }
    for (const auto& m : libs::MathMemberPaths()) {
        // A member with a shape is a function: its detail shows the path followed by the shape;
        // one with no shape is a constant.
        const bool function = !m.shape.empty();
        out.push_back({"math." + m.path, function ? kFunction : kConstant,
                       function ? "math function " + m.path + m.shape : "math constant", ""});
    }
    return out;
}

// The lines that may stand at the top level: each known block opener, the include block opener and
// the closing $SHOWFORM line.
std::vector<Candidate> OpenerCandidates() {
    std::vector<Candidate> out;
    for (const std::string_view name : compile::kKnownBlocks)
        out.push_back({"$" + std::string(name) + " {", kModule, "block", ""});
    out.push_back({std::string(load::kIncludeBlockStart) + " {", kModule, "include block", ""});
    out.push_back({std::string(kShowFormLine), kKeyword, "end of the script", ""});
    return out;
}

ui::ObjectKind KindOfObject(const Outline& outline, std::string_view name) {
    // The object's kind comes from its create line's kind word; with no create line, or a word the
    // toolkit doesn't know, an object named "infomemo" in any letter case is a memo and any other
    // is a label.
    if (const CreateLine* c = outline.CreateOf(name))
        if (const auto kind = ui::KindOfWord(c->kind)) return *kind;
    return platform::SameText(name, "infomemo") ? ui::ObjectKind::Memo : ui::ObjectKind::Label;
}

// With withWord, the label and the inserted text are both "property NAME="; without it, the label
// is the bare name and "NAME=" is inserted after a "property " already typed.
std::vector<Candidate> PropertyCandidates(ui::ObjectKind kind, bool withWord) {
    std::vector<Candidate> out;
    for (const auto& p : ui::DescribeProperties(kind))
        out.push_back({withWord ? std::string(kPropertyWord) + p.name + "=" : p.name, kProperty, p.effect,
                       withWord ? "" : p.name + "="});
    return out;
}

}  // namespace

Json PositionJson(const Outline& outline, uint32_t line, size_t byte, bool utf8) {
    // Converts a byte offset of the line into UTF-8 bytes or UTF-16 units, as the client asked.
    return {{"line", line}, {"character", ColumnOfByte(LineOf(outline, line), byte, utf8)}};
}

Json LineRange(const Outline& outline, uint32_t line, bool utf8) {
    return RangeJson(outline, line, 0, LineOf(outline, line).size(), utf8);
}

Json Complete(const DocumentView& doc, Position at) {
    const std::string& line = LineOf(doc.outline, at.line);
    const size_t cursor = ByteOfColumn(line, at.column, doc.utf8);
    const std::string_view prefix = std::string_view(line).substr(0, cursor);
    const size_t indent = IndentOf(prefix);
    // The block holding the cursor's line, or null at top level.
    const Block* block = doc.outline.BlockAt(at.line);
    if (block && block->line == at.line) block = nullptr;  // the opener itself is being written
    // Only the last "$" before the cursor matters; a "$" counts only if every character from it to
    // the cursor is a reference character.
    const size_t dollar = prefix.rfind('$');
    if (dollar != std::string_view::npos) {
        bool reference = true;
        for (size_t i = dollar + 1; i < cursor; ++i) reference = reference && IsReferenceChar(line[i]);
        // A "$" at the start of a top-level line begins a block opener, so the opener candidates
        // replace the text from the "$".
        if (reference && dollar == indent && !block) return Items(doc, at, dollar, cursor, OpenerCandidates());
        // Anywhere else the "$" begins a reference, and the candidates replace only what follows
        // it: "  $sc" offers "script.…" for "sc".
        if (reference) return Items(doc, at, dollar + 1, cursor, ReferenceCandidates(doc));
    }
    // At top level with no "$", the opener list replaces everything typed after the indentation.
    if (!block) return Items(doc, at, indent, cursor, OpenerCandidates());
    if (block->name == "ITEMS") {
        // "create " or "new " and the kind word being written.
        for (const std::string_view word : {"create ", "new "}) {
            if (!StartsWithNoCase(prefix.substr(indent), word)) continue;
            const size_t from = indent + word.size();
            // A space after the kind word means the kind is already written; breaking leads to the
            // create/new list, filtered by the whole typed line.
            if (prefix.find(' ', from) != std::string_view::npos) break;
            std::vector<Candidate> kinds;
            for (const auto& [kindWord, kind] : ui::ObjectKindWords()) kinds.push_back({kindWord, kClass, "object kind", ""});
            return Items(doc, at, from, cursor, kinds);
        }
        // Selecting either keyword inserts it with a trailing space, ready for the kind word.
        return Items(doc, at, indent, cursor, {{"create", kKeyword, "", "create "}, {"new", kKeyword, "", "new "}});
    }
    if (block->name == "OBJECTS" || block->name == "OBJECT") {
        const ObjectBlock* object = doc.outline.ObjectAt(at.line);
        // On the object block's own name line, a name is still being written, so names are
        // offered, not properties.
        if (object && object->name.line == at.line) object = nullptr;
        if (!object) {
            std::vector<Candidate> names;
            for (const CreateLine& c : doc.outline.creates)
                names.push_back({c.name.name, kClass, "object block of " + c.kind + " " + c.name.name, c.name.name + " {"});
            return Items(doc, at, indent, cursor, names);
        }
        const ui::ObjectKind kind = KindOfObject(doc.outline, object->name.name);
        const std::string_view body = prefix.substr(indent);
        // After "property " (matched in this letter case only) with no "=" yet, only the property
        // name is replaced.
        if (body.starts_with(kPropertyWord) && body.find('=') == std::string_view::npos)
            return Items(doc, at, indent + kPropertyWord.size(), cursor, PropertyCandidates(kind, false));
        return Items(doc, at, indent, cursor, PropertyCandidates(kind, true));
    }
    // Other blocks offer nothing: an empty list at the cursor.
    return Items(doc, at, cursor, cursor, {});
}

// ---- hover and definition ----

namespace {

struct Token {
    size_t start = 0;  // the "$"
    size_t end = 0;    // one past the reference
    std::string text;  // "$..." as written
};

// The reference under the cursor: from the nearest "$" at or before it to the ";", the line's
// end or the ")" that closes the function it is an argument of.
std::optional<Token> ReferenceAt(const std::string& line, size_t cursor) {
    // A cursor at or past the end of the line is moved onto its last character, so a reference
    // that ends the line is still found.
    if (cursor >= line.size()) cursor = line.empty() ? 0 : line.size() - 1;
    const size_t start = line.rfind('$', cursor);
    if (start == std::string::npos) return std::nullopt;
    int depth = 0;
    size_t end = start + 1;
    for (; end < line.size() && line[end] != ';'; ++end) {
        if (line[end] == '(') ++depth;
        // A ")" with no "(" of its own inside the reference closes the call the reference is an
        // argument of; in "fn($a.b)" the token is "$a.b".
        if (line[end] == ')' && --depth < 0) break;
    }
    while (end > start + 1 && line[end - 1] == ' ') --end;
    // A cursor past the reference's end, e.g. after its ";", means no reference is under it.
    if (cursor >= end) return std::nullopt;
    return Token{start, end, line.substr(start, end - start)};
}

// A variable's value as a reference reads it: a double-quoted value without its quotes.
std::string VariableText(const std::string& value) {
    // A value beginning with a double quote is passed through core::StripEnds; any other value is
    // returned as it is.
    return !value.empty() && value[0] == '"' ? core::StripEnds(value) : value;
}

std::optional<ShownValue> ValueOf(const DocumentView& doc, uint32_t line, const std::string& reference) {
    if (!doc.analysis) return std::nullopt;
    const std::string wanted = Lower(reference);
    // A value recorded on this very line is preferred.
    if (const auto* here = doc.analysis->ValuesAt(doc.file, line))
        for (const ShownValue& v : *here)
            if (v.reference == wanted) return v;
    // Else a value the reference gave on any line; which one is found first follows the map's
    // unspecified order.
    for (const auto& [where, values] : doc.analysis->values)
        for (const ShownValue& v : values)
            if (v.reference == wanted) return v;
    // Drops the "$"; tokens from ReferenceAt always begin with one.
    const std::string name = wanted.substr(1);
    const core::TUserVars* found = nullptr;
    for (const auto& v : doc.analysis->variables)
        if (Lower(v[0]) == name) found = &v;
    // The type is marked " (declared)" because it comes from the declaration table, not from a
    // recorded value.
    if (found) return ShownValue{wanted, VariableText((*found)[1]), (*found)[2] + " (declared)"};
    return std::nullopt;
}

Json Markdown(const std::string& text, const Json& range) {
    return {{"contents", {{"kind", "markdown"}, {"value", text}}}, {"range", range}};
}

Json HoverReference(const DocumentView& doc, Position at, const Token& token) {
    const Json range = RangeJson(doc.outline, at.line, token.start, token.end, doc.utf8);
    std::string text = "`" + token.text + "`\n\n";
    if (!doc.analysis) return Markdown(text + "The script has not been run yet.", range);
    const auto value = ValueOf(doc, at.line, token.text);
    // A recorded value of the empty type is reported as no value.
    if (!value || value->type == kEmptyType)
        return Markdown(text + "The run gave this reference no value (it names nothing, or its line was not run).", range);
    return Markdown(text + "Value: `" + value->text + "`\n\nType: " + value->type, range);
}

std::optional<Json> HoverProperty(const DocumentView& doc, Position at, size_t cursor) {
    const std::string& line = LineOf(doc.outline, at.line);
    const size_t indent = IndentOf(line);
    const ObjectBlock* object = doc.outline.ObjectAt(at.line);
    // Only a line that starts with "property " (this letter case) inside an object block gives a
    // property hover.
    if (!object || !std::string_view(line).substr(indent).starts_with(kPropertyWord)) return std::nullopt;
    const size_t from = indent + kPropertyWord.size();
    const size_t equals = line.find('=', from);
    const size_t to = equals == std::string::npos ? line.size() : equals;
    // The cursor must lie on the property name, between "property " and the "=" or the line's end.
    if (cursor < from || cursor >= to) return std::nullopt;
    const std::string name = Lower(std::string_view(line).substr(from, to - from));
    for (const auto& p : ui::DescribeProperties(KindOfObject(doc.outline, object->name.name))) {
        if (p.name != name) continue;
        return Markdown("**" + p.name + "**: " + p.effect + "\n\nValues: " + p.values,
                        RangeJson(doc.outline, at.line, from, to, doc.utf8));
    }
    // Names that no property of this object kind has get a hover saying the line is skipped.
    return Markdown("**" + name + "**: no property of this object; the line is skipped",
                    RangeJson(doc.outline, at.line, from, to, doc.utf8));
}

// The path of the file an include entry names, found as the load stage finds it; "" for none.
std::string IncludedFile(const DocumentView& doc, const IncludeEntry& entry) {
    // A scratch session holding only the document's path makes LocateInclude search relative to
    // the document; the files it records are thrown away.
    core::Session scratch;
    scratch.scriptPath = doc.file;
    return load::LocateInclude(scratch, entry.file.name) ? load::OpenTextKey(scratch.includePath) : std::string();
}

// A variable's declaration in the document, else in the files its include entries name (read
// from disk, as standing in the block around their entry).
std::optional<Json> VariableDeclaration(const DocumentView& doc, const std::string& name) {
    if (const NamePlace* v = doc.outline.VariableOf(name)) return Location(UriFromPath(doc.file), NameRange(doc, *v));
    // Entries are tried from the last one back, so a later include that declares the name wins.
    for (auto entry = doc.outline.includes.rbegin(); entry != doc.outline.includes.rend(); ++entry) {
        const std::string path = IncludedFile(doc, *entry);
        if (path.empty()) continue;
        std::string text;
        try {
            text = load::ReadScriptText(path);
        } catch (const platform::Exception&) {
            // A file that can't be read is passed over, and the next entry is tried.
            continue;
        }
        // The included text is read as if it stood in the block around its entry.
        const Outline included = ReadOutline(text, doc.outline.OuterBlockAt(entry->file.line));
        if (const NamePlace* v = included.VariableOf(name))
            return Location(UriFromPath(path), RangeJson(included, v->line, v->start, v->end, doc.utf8));
    }
    return std::nullopt;
}

bool Within(const NamePlace& place, Position at, size_t cursor) {
    // The end is inclusive, so a cursor just past the name's last character still counts as on it.
    return place.line == at.line && place.start <= cursor && cursor <= place.end;
}

}  // namespace

Json Hover(const DocumentView& doc, Position at) {
    const std::string& line = LineOf(doc.outline, at.line);
    const size_t cursor = ByteOfColumn(line, at.column, doc.utf8);
    // Property hovers are tried first; a line that gives none falls back to a reference hover.
    if (auto property = HoverProperty(doc, at, cursor)) return *property;
    if (const auto token = ReferenceAt(line, cursor)) return HoverReference(doc, at, *token);
    return nullptr;
}

Json Definition(const DocumentView& doc, Position at) {
    const std::string& line = LineOf(doc.outline, at.line);
    const size_t cursor = ByteOfColumn(line, at.column, doc.utf8);
    const std::string uri = UriFromPath(doc.file);
    // A create line's name leads to its object block, and an object block's name leads back to its
    // create line.
    for (const CreateLine& c : doc.outline.creates)
        if (Within(c.name, at, cursor))
            if (const ObjectBlock* o = doc.outline.BlockOf(c.name.name)) return Location(uri, NameRange(doc, o->name));
    for (const ObjectBlock& o : doc.outline.objects)
        if (Within(o.name, at, cursor))
            if (const CreateLine* c = doc.outline.CreateOf(o.name.name)) return Location(uri, NameRange(doc, c->name));
    for (const IncludeEntry& entry : doc.outline.includes) {
        // An include entry matches on its line alone, whatever the column; a file that can't be
        // found gives no result, and the reference lookup is not tried.
        if (entry.file.line != at.line) continue;
        const std::string path = IncludedFile(doc, entry);
        if (path.empty()) return nullptr;
        const Json start = {{"line", 0}, {"character", 0}};
        // Points at the start of the included file.
        return Location(UriFromPath(path), {{"start", start}, {"end", start}});
    }
    if (const auto token = ReferenceAt(line, cursor))
        if (auto declaration = VariableDeclaration(doc, token->text.substr(1))) return *declaration;
    return nullptr;
}

Json DocumentSymbols(const DocumentView& doc) {
    Json symbols = Json::array();
    const auto symbol = [&](const std::string& name, int kind, const Json& range, const Json& selection) {
        // An empty name is shown as "(unnamed)".
        return Json{{"name", name.empty() ? std::string("(unnamed)") : name}, {"kind", kind}, {"range", range},
                    {"selectionRange", selection}, {"children", Json::array()}};
    };
    for (const Block& b : doc.outline.blocks) {
        // Include blocks may stand inside others; each entry belongs to its own block only.
        const bool includes = b.name == kIncludeBlock;
        Json block = symbol("$" + b.name, kSymbolNamespace, LinesRange(doc, b.line, b.endLine), LineRange(doc.outline, b.line, doc.utf8));
        // Children are chosen by line span, so an item inside a nested block is listed under every
        // block whose lines contain it.
        const auto inside = [&](uint32_t line) { return b.line <= line && line <= b.endLine; };
        for (const NamePlace& v : doc.outline.variables)
            if (inside(v.line)) block["children"].push_back(symbol(v.name, kSymbolVariable, NameRange(doc, v), NameRange(doc, v)));
        for (const CreateLine& c : doc.outline.creates)
            if (inside(c.name.line)) {
                Json s = symbol(c.name.name, kSymbolObject, NameRange(doc, c.name), NameRange(doc, c.name));
                s["detail"] = c.kind;
                block["children"].push_back(std::move(s));
            }
        for (const ObjectBlock& o : doc.outline.objects)
            if (inside(o.name.line) && !includes)
                block["children"].push_back(
                    symbol(o.name.name, kSymbolStruct, LinesRange(doc, o.name.line, o.endLine), NameRange(doc, o.name)));
        for (const IncludeEntry& e : doc.outline.includes)
            if (inside(e.file.line) && includes) block["children"].push_back(symbol(e.file.name, kSymbolFile, NameRange(doc, e.file), NameRange(doc, e.file)));
        symbols.push_back(std::move(block));
    }
    return symbols;
}

}  // namespace qvlc::lsp
