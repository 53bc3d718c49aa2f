// The block compiler. It marks the lines of the object, item and code blocks,
// cuts them out into three block lists, frames every object and code unit,
// keeps the frames of created objects only, and puts the results back in place
// of the marked lines, one entry per marked line, in order.
#include "compiler/Rorararede12.h"

#include <string_view>
#include <unordered_set>

#include "core/Diagnostics.h"
#include "platform/Text.h"
#include "run/Rorararede12b.h"

namespace Rorararede12 {

using MainCore12::Line;
using MainCore12::LineOrigin;

namespace {

constexpr std::string_view kItemsMark = "ITEMS%";
constexpr std::string_view kObjectMark = "OBJECT%";
constexpr std::string_view kCodeMark = "CODE%";
constexpr std::string_view kNullLine = "NULL_LINE";

// A linked-code line's kind, by its first character.
enum class LineKind { Show, Opener, Closer, Reset, Body };

// Where the marking pass stands while it walks the linked code.
struct Marking {
    std::string block;    // name of the most recent opener; blocks do not nest
    bool object = false;  // lines are marked "OBJECT%"
    bool items = false;   // lines are marked "ITEMS%"
    bool code = false;    // lines are marked "CODE%"
};

// The three lists cut out of the marked lines.
struct BlockLists {
    TFILELOADED items;    // ITEMS lines without their marks
    TFILELOADED objects;  // OBJECTS lines without marks and closers, plus a final "END OBJECT(S)"
    TFILELOADED code;     // CODE lines without marks and closers, plus a final "END CODE" or ""
};

bool IsObjectBlock(std::string_view block) { return block == "OBJECT" || block == "OBJECTS"; }

LineKind ClassifyLine(std::string_view s) {
    if (s.empty()) return LineKind::Body;
    switch (s[0]) {
    case '$':
        // "$SHOWFORM" and a terminator; without the terminator it opens a block.
        return s.size() >= 2 && s.substr(1, s.size() - 2) == "SHOWFORM" ? LineKind::Show : LineKind::Opener;
    case '}':
        return LineKind::Closer;
    case '!':
        return LineKind::Reset;
    default:
        return LineKind::Body;
    }
}

// "$" + name + one separator + "{": the name is characters 2 to n-2.
std::string BlockNameOf(const std::string& opener) {
    return platform::Copy(opener, 2, static_cast<long long>(opener.size()) - 3);
}

void SetFlagsFromBlock(Marking& m) {
    m.object = IsObjectBlock(m.block);
    m.items = m.block == "ITEMS";
    m.code = m.block == "CODE";
}

void ClearFlags(Marking& m) { m.object = m.items = m.code = false; }

void WrapInMark(std::string& text, std::string_view mark) {
    std::string wrapped;
    wrapped.reserve(mark.size() + text.size() + 1);
    wrapped.append(mark).append(text).push_back('%');
    text = std::move(wrapped);
}

void MarkLine(std::string& text, Marking& m) {
    switch (ClassifyLine(text)) {
    case LineKind::Opener:
        m.block = BlockNameOf(text);
        text = "BEGIN " + m.block;
        SetFlagsFromBlock(m);
        break;
    case LineKind::Show:
        text = "BEGIN SHOWFORM END";
        ClearFlags(m);
        break;
    case LineKind::Closer:
        text = "END " + m.block;
        SetFlagsFromBlock(m);
        break;
    case LineKind::Reset:
        ClearFlags(m);
        break;
    case LineKind::Body:
        if (IsObjectBlock(m.block)) m.object = true;
        break;
    }
    if (m.object) WrapInMark(text, kObjectMark);
    else if (m.items) WrapInMark(text, kItemsMark);
    else if (m.code) WrapInMark(text, kCodeMark);
}

// Lint: an opener of a block that nothing reads.
void ReportUnknownBlock(const Line& line) {
    static const std::unordered_set<std::string> known{"VAR", "ITEMS", "OBJECTS", "OBJECT", "CODE", "FORM", "USES"};
    if (!Diagnostics::DiagnosticsEnabled() || ClassifyLine(line.text) != LineKind::Opener) return;
    const std::string name = BlockNameOf(line.text);
    if (!known.contains(name))
        Diagnostics::ReportIgnored(line.origin, "unknown block \"" + name + "\" (from \"" + line.text +
                                                    "\"); its lines are not read");
}

// Step 1: openers and closers become marker lines, block lines get their marks.
void MarkLines(TFILELOADED& lines) {
    Marking m;
    for (Line& line : lines) {
        ReportUnknownBlock(line);
        MarkLine(line.text, m);
    }
}

// A marked line without its mark: characters mark length + 1 to n - 1.
Line UnmarkLine(const Line& line, std::string_view mark) {
    const auto n = static_cast<long long>(line.text.size());
    const auto from = static_cast<long long>(mark.size()) + 1;
    return Line(platform::Copy(line.text, from, n - from), line.origin);
}

// Step 2: the item, object and code lists.
BlockLists SplitMarkedLines(const TFILELOADED& marked) {
    BlockLists lists;
    bool closedAsObject = false;  // the last object closer met read "END OBJECT"
    bool codeClosed = false;      // a code closer was met
    for (const Line& line : marked) {
        const std::string& s = line.text;
        if (platform::StartsWith(s, kItemsMark)) {
            lists.items.push_back(UnmarkLine(line, kItemsMark));
        } else if (platform::StartsWith(s, kObjectMark)) {
            if (s == "OBJECT%END OBJECT%") closedAsObject = true;
            else if (s == "OBJECT%END OBJECTS%") closedAsObject = false;
            else lists.objects.push_back(UnmarkLine(line, kObjectMark));
        } else if (platform::StartsWith(s, kCodeMark)) {
            if (s == "CODE%END CODE%") codeClosed = true;
            else lists.code.push_back(UnmarkLine(line, kCodeMark));
        }
    }
    lists.objects.emplace_back(closedAsObject ? "END OBJECT" : "END OBJECTS");
    lists.code.emplace_back(codeClosed ? "END CODE" : "");
    return lists;
}

// A line whose last character is "{", whose five characters before the last
// read "BEGIN", or which is exactly "BEGIN".
bool IsOpenerLine(std::string_view s) {
    const size_t n = s.size();
    if (n == 0) return false;
    return s.back() == '{' || s == "BEGIN" || (n >= 6 && s.substr(n - 6, 5) == "BEGIN");
}

std::string FrameNameOf(const std::string& opener) {
    return platform::Copy(opener, 1, static_cast<long long>(opener.size()) - 2);
}

// The last framing step on one line: a line holding "%" keeps what follows its
// first "%", any other line goes to upper case.
std::string FinishFrameLine(const std::string& s) {
    const auto at = s.find('%');
    return at == std::string::npos ? platform::UpperCase(s) : s.substr(at + 1);
}

// The frame head (prefix + frame name) and what a body line under it becomes.
struct FrameHead {
    std::string text;        // prefix + current frame name
    size_t percent = 0;      // position of the first "%" in text, or npos

    explicit FrameHead(std::string t) : text(std::move(t)), percent(text.find('%')) {}
    Line Marker(std::string_view suffix, LineOrigin origin) const {
        return Line(FinishFrameLine(text + std::string(suffix)), origin);
    }
    // head + "%" + body, cut after its first "%": the body itself unless the head holds one.
    Line Body(const Line& body) const {
        if (percent == std::string::npos) return body;
        return Line(text.substr(percent + 1) + "%" + body.text, body.origin);
    }
};

// Step 4: marked lines take the next entry of their list, positionally.
struct ListCursor {
    TFILELOADED list;  // the entries to hand out
    size_t next = 0;   // the next entry to hand out

    Line Take(const Line& marked) {
        if (next >= list.size()) return Line(std::string(kNullLine), marked.origin);
        Line entry = std::move(list[next++]);
        if (entry.origin.file == 0) entry.origin = marked.origin;
        return entry;
    }
};

// Lint: object lines that no frame of a created object keeps. The list's first entry is
// the OBJECTS opener and its last the closing entry the compiler added.
void ReportDroppedObjectLines(const TFILELOADED& objects) {
    if (!Diagnostics::DiagnosticsEnabled()) return;
    std::unordered_set<std::string> declared;
    for (const Line& name : MainCore12::CutAtDoubleColon(MainCore12::GetCreationTable()))
        declared.insert(platform::UpperCase(name.text));
    bool framed = false;
    for (size_t i = 1; i + 1 < objects.size(); ++i) {
        const Line& line = objects[i];
        if (!IsOpenerLine(line.text)) {
            if (!framed) Diagnostics::ReportIgnored(line.origin, "\"" + line.text + "\" stands outside any object block; it is dropped");
            continue;
        }
        framed = true;
        const std::string name = FrameNameOf(line.text);
        if (declared.contains(platform::UpperCase(name))) continue;
        const bool blank = line.text.size() >= 2 && line.text[line.text.size() - 2] == ' ';
        Diagnostics::ReportIgnored(line.origin, "object block \"" + name +
                                                    "\" is not declared by any create or new line; its lines are dropped" +
                                                    (blank ? "" : " (write a blank before \"{\")"));
    }
}

// Step 3.2: the frames of created objects between "BEGIN OBJECTS" and "END OBJECTS".
TFILELOADED KeepCreatedObjects(const TFILELOADED& objects) {
    ReportDroppedObjectLines(objects);
    TFILELOADED kept = FilterDeclaredObjects(FrameBlock(objects, "OBJ"), MainCore12::GetCreationTable());
    kept.insert(kept.begin(), Line("BEGIN OBJECTS"));
    kept.emplace_back("END OBJECTS");
    return kept;
}

// Steps 4 and 5: the block lists back in place of the marked lines, without "NULL_LINE".
TFILELOADED MergeBlockLists(TFILELOADED& marked, BlockLists lists) {
    ListCursor items{std::move(lists.items)}, objects{std::move(lists.objects)}, code{std::move(lists.code)};
    TFILELOADED native;
    native.reserve(marked.size());
    for (Line& line : marked) {
        Line out;
        if (platform::StartsWith(line.text, kItemsMark)) out = items.Take(line);
        else if (platform::StartsWith(line.text, kObjectMark)) out = objects.Take(line);
        else if (platform::StartsWith(line.text, kCodeMark)) out = code.Take(line);
        else out = std::move(line);
        if (out.text != kNullLine) native.push_back(std::move(out));
    }
    return native;
}

}  // namespace

void CompileLinkedCode(const TFILELOADED& linkedCode) {
    Rorararede12b::RunNativeCode(BuildNativeCode(linkedCode));
}

TFILELOADED BuildNativeCode(const TFILELOADED& linkedCode) {
    TFILELOADED marked = linkedCode;
    MarkLines(marked);
    BlockLists lists = SplitMarkedLines(marked);
    BuildCreationTable(FrameBlock(lists.items, "ITEMS"));
    lists.objects = HasBlockLines("OBJECT", marked) ? KeepCreatedObjects(lists.objects) : TFILELOADED();
    lists.code = HasBlockLines("CODE", marked) ? FrameBlock(lists.code, "CODE") : TFILELOADED();
    return MergeBlockLists(marked, std::move(lists));
}

bool HasBlockLines(const std::string& blockName, const TFILELOADED& marked) {
    const std::string mark = platform::UpperCase(blockName) + "%";
    for (const Line& line : marked)
        if (platform::StartsWith(line.text, mark)) return true;
    return false;
}

// Every unit opened by an opener line becomes a frame: prefix + name + " START",
// its body lines, prefix + name + " END". The first and last lines of the block
// stay where they are. Body lines before the first opener keep their slots with
// the ITEMS prefix; with others they slide one place up over the first line.
TFILELOADED FrameBlock(const TFILELOADED& block, const std::string& prefix) {
    const size_t n = block.size();
    if (n == 0) return {};
    size_t m = 0;
    for (const Line& line : block)
        if (IsOpenerLine(line.text)) ++m;

    TFILELOADED framed(n + m);
    size_t k = 0;  // opener lines met so far
    FrameHead head(prefix);
    for (size_t j = 1; j < n; ++j) {
        const Line& line = block[j];
        if (IsOpenerLine(line.text)) {
            ++k;
            if (k >= 2) framed[j + k - 2] = head.Marker(" END", {});
            head = FrameHead(prefix + FrameNameOf(line.text));
            framed[j + k - 1] = head.Marker(" START", line.origin);
        } else if (j == n - 1) {
            framed[j + k - 1] = head.Marker(" END", line.origin);
        } else {
            framed[j + k - 1] = head.Body(line);
        }
    }
    if (platform::SameText(prefix, "ITEMS")) {
        framed.pop_back();
        framed.insert(framed.begin(), Line());
    }
    framed.front() = Line(FinishFrameLine(block.front().text), block.front().origin);
    framed.back() = Line(FinishFrameLine(block.back().text), block.back().origin);
    return framed;
}

// Each "create KIND [NAME];" or "new KIND [NAME];" line adds "NAME::TKIND". The
// line is read by its first blank, not by the "[".
void BuildCreationTable(const TFILELOADED& framedItems) {
    TFILELOADED table;
    for (const Line& line : framedItems) {
        const std::string& s = line.text;
        const auto n = static_cast<long long>(s.size());
        std::string argument;
        if (platform::StartsWithText(s, "create")) argument = platform::Copy(s, 8, n - 8);
        else if (platform::StartsWithText(s, "new")) argument = platform::Copy(s, 5, n - 5);
        else continue;
        const auto length = static_cast<long long>(argument.size());
        const auto blank = argument.find(' ');
        long long k = length;
        if (blank != std::string::npos && static_cast<long long>(blank) + 1 <= length - 1)
            k = static_cast<long long>(blank) + 1;
        const std::string kind = platform::Copy(argument, 1, k - 1);
        const std::string name = platform::Copy(argument, k + 2, length - k - 2);
        table.emplace_back(name + "::T" + kind, line.origin);
    }
    MainCore12::SetCreationTable(table);
}

// Keeps the frames whose names the creation table declares, looking every line
// up in the set of their upper-case markers.
TFILELOADED FilterDeclaredObjects(const TFILELOADED& framedObjects, const TFILELOADED& creationTable) {
    std::unordered_set<std::string> starts, ends;
    for (const Line& name : MainCore12::CutAtDoubleColon(creationTable)) {
        const std::string upper = platform::UpperCase(name.text);
        starts.insert("OBJ" + upper + " START");
        ends.insert("OBJ" + upper + " END");
    }
    TFILELOADED kept;
    kept.reserve(framedObjects.size());
    bool inside = false;
    for (const Line& line : framedObjects) {
        const bool marker = platform::StartsWith(line.text, "OBJ");
        if (marker && starts.contains(line.text)) inside = true;
        if (!inside) continue;
        kept.push_back(line);
        if (marker && ends.contains(line.text)) inside = false;
    }
    return kept;
}

}  // namespace Rorararede12
