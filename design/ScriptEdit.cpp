#include "design/ScriptEdit.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/NativeCode.h"
#include "load/ScriptFiles.h"
#include "platform/Controls.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "run/Run.h"

namespace qvlc::design {

namespace {

using core::LineOrigin;
using core::Session;

// A line of a file as bytes: where it starts and ends (before its "\n").
struct RawLine {
    size_t begin = 0;
    size_t end = 0;
};

// The lines of a file's bytes, split where the reader splits them: at each "\n". A leading
// byte-order mark is not part of the first line's text.
std::vector<RawLine> SplitRaw(const std::string& bytes) {
    std::vector<RawLine> lines;
    size_t start = platform::StartsWith(bytes, "\xEF\xBB\xBF") ? 3 : 0;
    for (size_t i = start; i < bytes.size(); ++i)
        if (bytes[i] == '\n') {
            lines.push_back({start, i});
            start = i + 1;
        }
    if (start < bytes.size()) lines.push_back({start, bytes.size()});
    return lines;
}

// A raw line as the cleaning reads it: carriage returns dropped, leading blanks stripped, cut after
// the first ";" or "{". `rawAt[k]` is the byte of the raw line that gives the k-th character.
struct CleanedLine {
    std::string text;
    std::vector<size_t> rawAt;
    size_t indent = 0;  // bytes of leading blanks in the raw line
};

CleanedLine Clean(std::string_view raw) {
    CleanedLine c;
    bool leading = true;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char ch = raw[i];
        if (ch == '\r') continue;
        if (leading && (ch == ' ' || ch == '\t')) {
            c.indent = i + 1;
            continue;
        }
        leading = false;
        c.text += ch;
        c.rawAt.push_back(i);
        if (ch == ';' || ch == '{') break;
    }
    return c;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

class FileText {
public:
    FileText(const Session& session, const std::string& name)
        : name_(name), bytes_(load::ScriptText(session, name)), lines_(SplitRaw(bytes_)) {}

    size_t Count() const { return lines_.size(); }
    std::string_view Raw(uint32_t line) const {
        const RawLine& r = lines_.at(line - 1);
        return std::string_view(bytes_).substr(r.begin, r.end - r.begin);
    }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    std::string bytes_;
    std::vector<RawLine> lines_;
};

std::string Place(const Session& session, const LineOrigin& origin) { return session.sourceFiles.Describe(origin); }

// The raw line of an origin with the value span [from, to) of its cleaned text replaced.
TextEdit ReplaceSpan(const FileText& file, uint32_t line, const CleanedLine& cleaned, size_t from, size_t to,
                     std::string_view value) {
    const std::string_view raw = file.Raw(line);
    const size_t rawFrom = from < cleaned.rawAt.size() ? cleaned.rawAt[from] : raw.size();
    const size_t rawTo = to < cleaned.rawAt.size() ? cleaned.rawAt[to] : raw.size();
    std::string text(raw.substr(0, rawFrom));
    text += value;
    text += raw.substr(rawTo);
    // A carriage return before the "\n" belongs to the line ending the writer keeps.
    if (!text.empty() && text.back() == '\r' && raw.back() == '\r') text.pop_back();
    return {file.Name(), line, false, text};
}

// The value of a property line: after the first "=" up to the terminator (the last character).
TextEdit EditPropertyLine(const Session& session, const LineOrigin& origin, std::string_view value) {
    const FileText file(session, session.sourceFiles.Name(origin.file));
    const CleanedLine cleaned = Clean(file.Raw(origin.line));
    const size_t equals = cleaned.text.find('=');
    if (equals == std::string::npos || cleaned.text.size() < 2)
        throw RefusedEdit("the line " + Place(session, origin) + " has no value to change");
    return ReplaceSpan(file, origin.line, cleaned, equals + 1, cleaned.text.size() - 1, value);
}

// The origin of the last declaration of a script variable, if the run declared it.
std::optional<LineOrigin> DeclarationOf(const Session& session, const std::string& name) {
    const core::LineList& lines = session.nativeCode.lines;
    bool inside = false;
    std::optional<LineOrigin> found;
    for (const auto& line : lines) {
        if (line.text == "BEGIN VAR") inside = true;
        else if (line.text == "END VAR") inside = false;
        else if (inside && platform::SameText(run::DeclaredVariableName(line.text.str()), name)) found = line.origin;
    }
    return found;
}

// A declaration's value: between its last "=" and its "as" (or its terminator); a quoted
// value keeps its quotes.
TextEdit EditDeclaration(const Session& session, const LineOrigin& origin, std::string_view value) {
    const FileText file(session, session.sourceFiles.Name(origin.file));
    const CleanedLine cleaned = Clean(file.Raw(origin.line));
    const std::string& t = cleaned.text;
    const size_t equals = t.rfind('=');
    if (equals == std::string::npos) throw RefusedEdit("the declaration " + Place(session, origin) + " has no value");
    size_t from = equals + 1, to = t.size() - (platform::EndsWith(t, ";") ? 1 : 0);
    const size_t as = t.rfind(" as ");
    if (as != std::string::npos && as > equals) to = as;
    if (from < to && t[from] == '$')
        throw RefusedEdit("the variable's value comes from the reference " + Quoted(t.substr(from, to - from)) + " (" +
                          Place(session, origin) + "); it cannot be changed here");
    if (to - from >= 2 && t[from] == '"' && t[to - 1] == '"') ++from, --to;
    return ReplaceSpan(file, origin.line, cleaned, from, to, value);
}

const std::vector<std::pair<std::string, LineOrigin>>& OriginsOf(const Session& session, const platform::TControl& o) {
    return session.origins.Of(&o);
}

const LineOrigin* OriginOf(const Session& session, const platform::TControl& object, std::string_view property) {
    for (const auto& [name, origin] : OriginsOf(session, object))
        if (name == property) return &origin;
    return nullptr;
}

// A caption or hint that more than one line builds (+title, *hint, ...) has no one line to change.
void RefuseComposedValue(const Session& session, const platform::TControl& object, std::string_view property) {
    for (const auto& [name, origin] : OriginsOf(session, object)) {
        const std::string_view base = std::string_view(name).substr(std::min(name.find_first_not_of("+*"), name.size()));
        if (name != property && base == property)
            throw RefusedEdit("the " + std::string(property) + " is built by more than one line (" + Quoted(name) +
                              " at " + Place(session, origin) + "); it cannot be changed here");
    }
}

// The block of an object: its opener's origin (the first start marker, as the run reads it).
std::optional<LineOrigin> BlockOpener(const Session& session, const std::string& name) {
    const std::string start = core::ObjectFrameStart(name);
    for (const auto& line : session.nativeCode.lines)
        if (line.text == start) return line.origin;
    return std::nullopt;
}

// A new property line before the line that closes the object's block, indented as the block's
// last property line (or one step more than its opener).
TextEdit AddPropertyLine(const Session& session, const platform::TControl& object, std::string_view property,
                         std::string_view value) {
    const std::optional<LineOrigin> opener = BlockOpener(session, object.Name());
    if (!opener || opener->file == 0)
        throw RefusedEdit("the object " + Quoted(object.Name()) + " has no block to add a property line to");
    const FileText file(session, session.sourceFiles.Name(opener->file));
    const std::string_view openerLine = file.Raw(opener->line);
    std::string indent(openerLine.substr(0, Clean(openerLine).indent));
    indent += indent.find('\t') != std::string::npos ? "\t" : "    ";
    int depth = 1;
    for (uint32_t line = opener->line + 1; line <= file.Count(); ++line) {
        const CleanedLine cleaned = Clean(file.Raw(line));
        if (platform::StartsWith(cleaned.text, "}") && --depth == 0)
            return {file.Name(), line, true, indent + "property " + std::string(property) + "=" + std::string(value) + ";"};
        if (platform::EndsWith(cleaned.text, "{")) ++depth;
        if (platform::StartsWith(cleaned.text, "property"))
            indent = std::string(file.Raw(line).substr(0, cleaned.indent));
    }
    throw RefusedEdit("the block of " + Quoted(object.Name()) + " (" + Place(session, *opener) + ") is not closed");
}

}  // namespace

TextEdit PlanPropertyEdit(const Session& session, const platform::TControl& object, std::string_view property,
                          std::string_view value) {
    RefuseComposedValue(session, object, property);
    const LineOrigin* origin = OriginOf(session, object, property);
    if (!origin) return AddPropertyLine(session, object, property, value);
    const FileText file(session, session.sourceFiles.Name(origin->file));
    const CleanedLine cleaned = Clean(file.Raw(origin->line));
    const size_t equals = cleaned.text.find('=');
    const std::string written = equals == std::string::npos ? std::string() : cleaned.text.substr(equals + 1);
    if (platform::StartsWith(written, "$")) {
        const std::string name = written.substr(1, written.size() > 1 ? written.size() - 2 : 0);
        const std::optional<LineOrigin> declaration =
            session.variables.Find(name) ? DeclarationOf(session, name) : std::nullopt;
        if (!declaration)
            throw RefusedEdit("the " + std::string(property) + " comes from the reference " +
                              Quoted(written.substr(0, written.size() - 1)) + " (" + Place(session, *origin) +
                              "); it cannot be changed here");
        return EditDeclaration(session, *declaration, value);
    }
    // A line an include file applies to several objects would change them all.
    if (const auto [other, name] = session.origins.OtherSetBy(*origin, &object); other)
        throw RefusedEdit("the line " + Place(session, *origin) + " sets the " + name + " of " + Quoted(other->Name()) +
                          " too (its file is included more than once); it cannot be changed here");
    return EditPropertyLine(session, *origin, value);
}

std::string ApplyEdit(const std::string& bytes, const TextEdit& edit) {
    const std::vector<RawLine> lines = SplitRaw(bytes);
    const bool crlf = !lines.empty() && lines.front().end > lines.front().begin && bytes[lines.front().end - 1] == '\r';
    if (edit.line == 0 || edit.line > lines.size() + (edit.insert ? 1 : 0)) return bytes;
    if (edit.insert) {
        const size_t at = edit.line <= lines.size() ? lines[edit.line - 1].begin : bytes.size();
        std::string ending = crlf ? "\r\n" : "\n";
        std::string out = bytes.substr(0, at);
        if (at == bytes.size() && !out.empty() && out.back() != '\n') out += ending;
        return out + edit.text + ending + bytes.substr(at);
    }
    const RawLine& r = lines[edit.line - 1];
    const size_t end = r.end > r.begin && bytes[r.end - 1] == '\r' ? r.end - 1 : r.end;
    return bytes.substr(0, r.begin) + edit.text + bytes.substr(end);
}

bool SaveAtomically(const std::string& path, const std::string& expected, const std::string& bytes) {
    if (platform::ReadWholeFile(path) != expected) return false;
    platform::WriteWholeFileAtomically(path, bytes);
    return true;
}

}  // namespace qvlc::design
