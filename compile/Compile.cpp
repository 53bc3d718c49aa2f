// The block compiler. It marks the lines of the object, item and code blocks,
// cuts them out into three block lists, frames every object and code unit,
// keeps the frames of created objects only, and puts the results back in place
// of the marked lines, one entry per marked line, in order.
#include "compile/Compile.h"
#include "compile/CompileSteps.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <unordered_set>

#include "compile/BlockLines.h"
#include "compile/BlockStructure.h"
#include "core/Lint.h"
#include "platform/Text.h"

namespace qvlc::compile {

using core::Line;
using core::LineOrigin;
using core::LineText;
using core::NativeCode;
using core::Session;

namespace {

constexpr std::string_view kItemsMark = "ITEMS%";
constexpr std::string_view kObjectMark = "OBJECT%";
constexpr std::string_view kCodeMark = "CODE%";
constexpr std::string_view kNullLine = "NULL_LINE";

// Where the marking pass stands while it walks the linked code.
struct Marking {
    std::string block;    // name of the most recent opener; blocks do not nest
    bool object = false;  // lines are marked "OBJECT%"
    bool items = false;   // lines are marked "ITEMS%"
    bool code = false;    // lines are marked "CODE%"
};

// The three lists cut out of the marked lines.
struct BlockLists {
    LineList items;    // ITEMS lines without their marks
    LineList objects;  // OBJECTS lines without marks and closers, plus a final "END OBJECT(S)"
    LineList code;     // CODE lines without marks and closers, plus a final "END CODE" or ""
};

}  // namespace

std::optional<std::string> OpenedBlockName(std::string_view line) {
    if (ClassifyLine(line) != LineKind::Opener) return std::nullopt;
    return BlockNameOf(line);
}

bool ClosesBlock(std::string_view line) { return ClassifyLine(line) == LineKind::Closer; }

namespace {

void SetFlagsFromBlock(Marking& m) {
    m.object = IsObjectBlock(m.block);
    m.items = m.block == "ITEMS";
    m.code = m.block == "CODE";
}

void ClearFlags(Marking& m) { m.object = m.items = m.code = false; }

// The block a line stands in, as the marking step records it beside the line.
enum class Mark : uint8_t { None, Items, Object, Code };

constexpr std::string_view kMarkTexts[] = {"", kItemsMark, kObjectMark, kCodeMark};

// Step 1 for one line: an opener, a closer or "$SHOWFORM" gets its marker text in `marker`
// (returns true then), and `mark` the block the line stands in.
bool MarkLine(std::string_view text, Marking& m, std::string& marker, Mark& mark) {
    bool renamed = true;
    switch (ClassifyLine(text)) {
    case LineKind::Opener:
        m.block = BlockNameOf(text);
        marker = core::SectionBegin(m.block);
        SetFlagsFromBlock(m);
        break;
    case LineKind::Show:
        marker = core::kShowFormMarker;
        ClearFlags(m);
        break;
    case LineKind::Closer:
        marker = core::SectionEnd(m.block);
        SetFlagsFromBlock(m);
        break;
    case LineKind::Reset:
        renamed = false;
        ClearFlags(m);
        break;
    case LineKind::Body:
        renamed = false;
        if (IsObjectBlock(m.block)) m.object = true;
        break;
    }
    mark = m.object ? Mark::Object : m.items ? Mark::Items : m.code ? Mark::Code : Mark::None;
    return renamed;
}

// Lint: an opener of a block that nothing reads.
void ReportUnknownBlock(Session& session, const Line& line) {
    if (!core::LintEnabled(session) || ClassifyLine(line.text) != LineKind::Opener) return;
    const std::string name = BlockNameOf(line.text);
    if (std::ranges::find(kKnownBlocks, name) == std::end(kKnownBlocks))
        core::ReportSuggesting(session, line.origin,
                               "unknown block \"" + name + "\" (from \"" + line.text + "\"); its lines are not read",
                               core::ClosestName(name, {std::begin(kKnownBlocks), std::end(kKnownBlocks)}));
}

// One linked-code line as the marking step leaves it. The marks stand beside the texts
// instead of around them: a marked line reads as mark + text + "%" would, and a line
// outside the blocks that begins with a mark's text counts as marked by it.
struct MarkedLine {
    LineText text;         // an opener's, closer's or "$SHOWFORM" line's marker text, else the line's own
    Mark mark;             // the block the line stands in
    bool literal = false;  // the line's own text begins with the mark's text
};

// The linked code with one marked line per line.
struct MarkedCode {
    const LineList& lines;         // the linked code
    std::vector<MarkedLine> marks;  // per line, in order
    bool objects = false;           // a line carries the object mark
    bool code = false;              // a line carries the code mark
};

Mark LiteralMark(std::string_view text) {
    for (Mark mark : {Mark::Items, Mark::Object, Mark::Code})
        if (platform::StartsWith(text, kMarkTexts[static_cast<size_t>(mark)])) return mark;
    return Mark::None;
}

// Step 1: openers and closers become marker lines, block lines get their marks.
MarkedCode MarkLines(Session& session, const LineList& lines) {
    MarkedCode code{lines, {}};
    code.marks.reserve(lines.size());
    Marking m;
    std::string marker;
    for (const Line& line : lines) {
        ReportUnknownBlock(session, line);
        MarkedLine marked{line.text, Mark::None};
        if (MarkLine(line.text, m, marker, marked.mark)) marked.text = LineText(marker);
        if (marked.mark == Mark::None) {
            marked.mark = LiteralMark(line.text);
            marked.literal = marked.mark != Mark::None;
        }
        code.objects |= marked.mark == Mark::Object;
        code.code |= marked.mark == Mark::Code;
        code.marks.push_back(std::move(marked));
    }
    return code;
}

// A marked line without its mark: for a line that carried the mark in its own
// text, characters mark length + 1 to n - 1. A line the marking left as it was keeps
// its text, shared with the linked code.
LineText EntryText(const MarkedLine& marked) {
    if (!marked.literal) return marked.text;
    const std::string_view text = marked.text;
    const auto n = static_cast<long long>(text.size());
    const auto from = static_cast<long long>(kMarkTexts[static_cast<size_t>(marked.mark)].size()) + 1;
    return LineText(platform::Copy(text, from, n - from));
}

// Whether a line reads as mark + closer + "%".
bool IsMarkedCloser(const MarkedLine& marked, std::string_view closer) {
    const std::string_view text = marked.text;
    if (!marked.literal) return text == closer;
    const std::string_view markText = kMarkTexts[static_cast<size_t>(marked.mark)];
    return text.size() == markText.size() + closer.size() + 1 && text.back() == '%' &&
           text.substr(markText.size(), closer.size()) == closer;
}

// Step 2: the item, object and code lists.
BlockLists SplitMarkedLines(const MarkedCode& code) {
    BlockLists lists;
    bool closedAsObject = false;  // the last object closer met read "END OBJECT"
    bool codeClosed = false;      // a code closer was met
    for (size_t i = 0; i < code.lines.size(); ++i) {
        const MarkedLine& marked = code.marks[i];
        const LineOrigin origin = code.lines[i].origin;
        if (marked.mark == Mark::Items) {
            lists.items.emplace_back(EntryText(marked), origin);
        } else if (marked.mark == Mark::Object) {
            if (IsMarkedCloser(marked, core::kEndObject)) closedAsObject = true;
            else if (IsMarkedCloser(marked, core::kEndObjects)) closedAsObject = false;
            else lists.objects.emplace_back(EntryText(marked), origin);
        } else if (marked.mark == Mark::Code) {
            if (IsMarkedCloser(marked, core::kEndCode)) codeClosed = true;
            else lists.code.emplace_back(EntryText(marked), origin);
        }
    }
    lists.objects.emplace_back(std::string(closedAsObject ? core::kEndObject : core::kEndObjects));
    lists.code.emplace_back(codeClosed ? std::string(core::kEndCode) : std::string());
    return lists;
}

// The last framing step on one line: a line holding "%" keeps what follows its
// first "%", any other line goes to upper case.
std::string FinishFrameLine(std::string_view s) {
    const auto at = s.find('%');
    return at == std::string_view::npos ? platform::UpperCase(s) : std::string(s.substr(at + 1));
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
    Line Body(Line body) const {
        if (percent == std::string::npos) return body;
        return Line(text.substr(percent + 1) + "%" + body.text, body.origin);
    }
};

// Step 4: marked lines take the next entry of their list, positionally.
struct ListCursor {
    LineList list;  // the entries to hand out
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
void ReportDroppedObjectLines(Session& session, const LineList& objects, const LineList& creationTable) {
    if (!core::LintEnabled(session)) return;
    std::unordered_set<std::string> declared;
    for (const Line& name : core::CutAtDoubleColon(creationTable))
        declared.insert(platform::UpperCase(name.text));
    bool framed = false;
    for (size_t i = 1; i + 1 < objects.size(); ++i) {
        const Line& line = objects[i];
        if (!IsOpenerLine(line.text)) {
            if (!framed) core::ReportIgnored(session, line.origin, "\"" + line.text + "\" stands outside any object block; it is dropped");
            continue;
        }
        framed = true;
        if (IsCutValue(line.text)) continue;
        const std::string name = FrameNameOf(line.text);
        if (declared.contains(platform::UpperCase(name))) continue;
        const bool blank = line.text.size() >= 2 && line.text[line.text.size() - 2] == ' ';
        core::ReportIgnored(session, line.origin, "object block \"" + name +
                                                    "\" is not declared by any create or new line; its lines are dropped" +
                                                    (blank ? "" : " (write a blank before \"{\")"));
    }
}

// Every unit opened by an opener line becomes a frame: prefix + name + " START",
// its body lines, prefix + name + " END". The first and last lines of the block
// stay where they are. Body lines before the first opener keep their slots with
// the ITEMS prefix; with others they slide one place up over the first line.
// With Owned, body lines are moved out of the block instead of copied.
template <bool Owned>
LineList FrameLines(std::conditional_t<Owned, LineList&, const LineList&> block, const std::string& prefix) {
    const size_t n = block.size();
    if (n == 0) return {};
    size_t m = 0;
    for (const Line& line : block)
        if (IsOpenerLine(line.text)) ++m;

    LineList framed(n + m);
    size_t k = 0;  // opener lines met so far
    FrameHead head(prefix);
    for (size_t j = 1; j < n; ++j) {
        const Line& line = block[j];
        if (IsOpenerLine(line.text)) {
            ++k;
            if (k >= 2) framed[j + k - 2] = head.Marker(core::kFrameEnd, {});
            head = FrameHead(prefix + FrameNameOf(line.text));
            framed[j + k - 1] = head.Marker(core::kFrameStart, line.origin);
        } else if (j == n - 1) {
            framed[j + k - 1] = head.Marker(core::kFrameEnd, line.origin);
        } else if constexpr (Owned) {
            framed[j + k - 1] = head.Body(std::move(block[j]));
        } else {
            framed[j + k - 1] = head.Body(line);
        }
    }
    if (platform::SameText(prefix, core::kItemsFramePrefix)) {
        framed.pop_back();
        framed.insert(framed.begin(), Line());
    }
    framed.front() = Line(FinishFrameLine(block.front().text), block.front().origin);
    framed.back() = Line(FinishFrameLine(block.back().text), block.back().origin);
    return framed;
}

// Keeps the frames whose names the creation table declares, in place. A marker
// reads "OBJ" + upper-case name + " START" or " END"; its name is looked up in
// the set of declared names.
void KeepDeclaredFrames(LineList& framed, const LineList& creationTable) {
    std::vector<std::string> names;
    for (const Line& name : core::CutAtDoubleColon(creationTable)) names.push_back(platform::UpperCase(name.text));
    const std::unordered_set<std::string_view> declared(names.begin(), names.end());
    const auto isMarker = [&declared](std::string_view text, std::string_view suffix) {
        const std::optional<std::string_view> name = core::ObjectFrameName(text, suffix);
        return name && declared.contains(*name);
    };
    size_t out = 0;
    bool inside = false;
    for (size_t in = 0; in < framed.size(); ++in) {
        const std::string_view text = framed[in].text;
        if (isMarker(text, core::kFrameStart)) inside = true;
        if (!inside) continue;
        const bool closes = isMarker(text, core::kFrameEnd);
        if (out != in) framed[out] = std::move(framed[in]);
        ++out;
        if (closes) inside = false;
    }
    framed.resize(out);
}

// Step 3.2: the frames of created objects between "BEGIN OBJECTS" and "END OBJECTS".
// The object list is used up.
LineList KeepCreatedObjects(Session& session, LineList& objects, const LineList& creationTable) {
    ReportDroppedObjectLines(session, objects, creationTable);
    LineList framed = FrameLines<true>(objects, std::string(core::kObjectFramePrefix));
    LineList().swap(objects);
    KeepDeclaredFrames(framed, creationTable);
    LineList kept;
    kept.reserve(framed.size() + 2);
    kept.emplace_back(std::string(core::kBeginObjects));
    kept.insert(kept.end(), std::make_move_iterator(framed.begin()), std::make_move_iterator(framed.end()));
    kept.emplace_back(std::string(core::kEndObjects));
    return kept;
}

bool IsCompact(const LineList& list) {
    return std::none_of(list.begin(), list.end(), [](const Line& l) { return l.text.empty() || l.text == "\t"; });
}

// Steps 4 and 5: the block lists back in place of the marked lines, without "NULL_LINE".
LineList MergeBlockLists(const MarkedCode& code, BlockLists lists) {
    ListCursor items{std::move(lists.items)}, objects{std::move(lists.objects)}, blockCode{std::move(lists.code)};
    LineList native;
    native.reserve(code.lines.size());
    for (size_t i = 0; i < code.lines.size(); ++i) {
        const Line& line = code.lines[i];
        const MarkedLine& marked = code.marks[i];
        Line out;
        switch (marked.mark) {
        case Mark::Items: out = items.Take(line); break;
        case Mark::Object: out = objects.Take(line); break;
        case Mark::Code: out = blockCode.Take(line); break;
        case Mark::None: out = Line(marked.text, line.origin); break;
        }
        if (out.text != kNullLine) native.push_back(std::move(out));
    }
    return native;
}

// The native code and its creation table; the marks go before the object blocks are indexed.
std::pair<LineList, LineList> NativeLines(Session& session, const LineList& linkedCode) {
    const MarkedCode marked = MarkLines(session, linkedCode);
    BlockLists lists = SplitMarkedLines(marked);
    LineList creationTable = BuildCreationTable(FrameLines<false>(lists.items, std::string(core::kItemsFramePrefix)));
    if (marked.objects) lists.objects = KeepCreatedObjects(session, lists.objects, creationTable);
    else lists.objects.clear();
    if (marked.code) lists.code = FrameLines<true>(lists.code, "CODE");
    else lists.code.clear();
    return {MergeBlockLists(marked, std::move(lists)), std::move(creationTable)};
}

}  // namespace

NativeCode BuildNativeCode(Session& session, const LineList& linkedCode) {
    auto [lines, creationTable] = NativeLines(session, linkedCode);
    ReportBlockStructure(session, linkedCode, lines);
    return core::MakeNativeCode(std::move(lines), std::move(creationTable));
}

NativeCode CompileLinkedCode(Session& session, const LineList& linkedCode) {
    if (IsCompact(linkedCode)) return BuildNativeCode(session, linkedCode);
    return BuildNativeCode(session, core::CompactLines(linkedCode));
}

LineList FrameBlock(const LineList& block, const std::string& prefix) { return FrameLines<false>(block, prefix); }

// Each "create KIND [NAME];" or "new KIND [NAME];" line adds "NAME::TKIND". The
// line is read by its first blank, not by the "[".
LineList BuildCreationTable(const LineList& framedItems) {
    LineList table;
    for (const Line& line : framedItems) {
        std::string argument;
        if (!core::CutObjectArgument(line.text, argument)) continue;
        const auto length = static_cast<long long>(argument.size());
        const auto blank = argument.find(' ');
        long long k = length;
        if (blank != std::string::npos && static_cast<long long>(blank) + 1 <= length - 1)
            k = static_cast<long long>(blank) + 1;
        const std::string kind = platform::Copy(argument, 1, k - 1);
        const std::string name = platform::Copy(argument, k + 2, length - k - 2);
        table.emplace_back(name + "::T" + kind, line.origin);
    }
    return table;
}

// Keeps the frames whose names the creation table declares.
LineList FilterDeclaredObjects(const LineList& framedObjects, const LineList& creationTable) {
    LineList kept = framedObjects;
    KeepDeclaredFrames(kept, creationTable);
    return kept;
}

}  // namespace qvlc::compile
