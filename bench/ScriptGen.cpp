/*
 * Builds a synthetic script as a list of SourceLine records and renders it two ways: in full, with
 * indents, remarks and comment lines, for the file on disk, and as bare code for the memo of the
 * Tk and QML windows. The script, the Tk file and the QML file take label places and texts from
 * the same index helpers, so label i stands in the same place in all three. WriteScript checks the
 * shape, writes the main script and every include file into one folder, and returns their paths
 * and counts.
 */
#include "bench/ScriptGen.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace ScriptGen {

namespace {

// One line of the main script: what the pipeline keeps, and what it strips around it.
struct SourceLine {
    std::string indent;  // leading blanks, removed by the cleaning
    std::string code;    // the statement the compiler sees
    std::string remark;  // text after the ";" or "{", cut by the cleaning
    bool comment;        // a whole line the cleaning drops
};

// These counts size the reserve in MainScriptLines, and LabelsForLines works backwards from them;
// a label's nine lines are its declaration, its create line and its seven-line object block.
constexpr int kLinesPerLabel = 9;     // variable, create line, opener, five properties, closer
constexpr int kLinesPerInclude = 3;   // start line, one entry, closing line
constexpr int kFixedLines = 24;       // header, comments, block openers and closers, form, memo

std::string VariableName(int i) { return "v" + std::to_string(i); }
std::string LabelName(int i) { return "L" + std::to_string(i); }
// Labels stand in rows of eight, 124 apart from x 8, with rows 18 apart from y 8: label 9 is at x
// 132, y 26. Rows wrap after 40, so label 321 shares the place of label 1.
int LabelLeft(int i) { return 8 + (i % 8) * 124; }
int LabelTop(int i) { return 8 + ((i / 8) % 40) * 18; }
std::string LabelText(int i) { return "Text " + std::to_string(i); }

void AddCode(std::vector<SourceLine>& out, int depth, std::string code, std::string remark = "") {
    // Each depth indents four blanks; MainScriptText puts the remark straight after the code, so a
    // remark begins with its own blank.
    out.push_back({std::string(depth * 4, ' '), std::move(code), std::move(remark), false});
}
void AddComment(std::vector<SourceLine>& out, std::string text) {
    out.push_back({"", std::move(text), "", true});
}

void AddVarSection(const ScriptShape& shape, std::vector<SourceLine>& out) {
    AddCode(out, 0, "$VAR {");
    AddCode(out, 1, "__APPLICATIONTITLE__='" + shape.name + "';");
    // Include blocks stand evenly between the declarations, so each one lies deep inside the list.
    const long long blocks = shape.includeBlocks;
    long long nextBlock = 0;
    // The loop runs past the last declaration while blocks remain, so surplus blocks land after
    // it; with zero labels all blocks come at once.
    for (int i = 1; i <= shape.labels || nextBlock < blocks; ++i) {
        // Block k goes before declaration i once k·labels ≤ (i−1)·blocks, computed in long long:
        // with 10 labels and 3 blocks, the blocks stand before v1, v5 and v8.
        while (nextBlock < blocks && nextBlock * shape.labels <= static_cast<long long>(i - 1) * blocks) {
            AddCode(out, 1, "$INCLUDE {");
            // A chain names only the first file, which includes the rest; otherwise blocks cycle
            // through the files, so the block with index 4 over 3 files names file 1,
            // name_inc2.qvs.
            const long long file = shape.chain ? 0 : nextBlock % shape.includeFiles;
            AddCode(out, 2, "[in \"" + IncludeFileName(shape, static_cast<int>(file)) +
                                "\"];");
            AddCode(out, 1, "}");
            ++nextBlock;
        }
        if (i <= shape.labels)
            AddCode(out, 1, VariableName(i) + "='" + LabelText(i) + "' as String;", " the text of " + LabelName(i));
    }
    AddCode(out, 0, "}");
}

void AddItemsSection(const ScriptShape& shape, std::vector<SourceLine>& out) {
    AddCode(out, 0, "$ITEMS {");
    AddCode(out, 1, "create form [Main];");
    if (shape.memo) AddCode(out, 1, "create sysmemo [infomemo];");
    for (int i = 1; i <= shape.labels; ++i) AddCode(out, 1, "create label [" + LabelName(i) + "];");
    AddCode(out, 0, "}");
}

void AddObjectsSection(const ScriptShape& shape, std::vector<SourceLine>& out) {
    AddCode(out, 0, "$OBJECTS {");
    AddCode(out, 1, "Main {");
    AddCode(out, 2, "property title='" + shape.name + "';");
    AddCode(out, 2, "property width=1024;");
    AddCode(out, 2, "property height=768;");
    AddCode(out, 1, "}");
    if (shape.memo) {
        AddCode(out, 1, "infomemo {");
        AddCode(out, 2, "clear;");
        AddCode(out, 2, "load __LINKEDCODE__;");
        AddCode(out, 1, "}");
    }
    for (int i = 1; i <= shape.labels; ++i) {
        AddCode(out, 1, LabelName(i) + " {");
        AddCode(out, 2, "property title=$" + VariableName(i) + ";", " its own variable");
        AddCode(out, 2, "property left=" + std::to_string(LabelLeft(i)) + ";");
        AddCode(out, 2, "property top=" + std::to_string(LabelTop(i)) + ";");
        AddCode(out, 2, "property hint='" + LabelAt(i).hint + "';");
        AddCode(out, 2, "property showhint=yes;");
        AddCode(out, 1, "}");
    }
    AddCode(out, 0, "}");
}

std::vector<SourceLine> MainScriptLines(const ScriptShape& shape) {
    std::vector<SourceLine> out;
    out.reserve(static_cast<size_t>(shape.labels) * kLinesPerLabel +
                static_cast<size_t>(shape.includeBlocks) * kLinesPerInclude + kFixedLines);
    AddComment(out, "#PROJECT REF=\"" + shape.name + "\" VERSION=\"1.0\"");
    AddCode(out, 0, "script " + shape.name + ";");
    AddComment(out, "# A synthetic script: " + std::to_string(shape.labels) + " labels, " +
                        std::to_string(shape.includeBlocks) + " include blocks.");
    AddComment(out, "/* Each label shows its own variable");
    AddComment(out, "   and carries five property lines. */");
    AddVarSection(shape, out);
    AddItemsSection(shape, out);
    AddObjectsSection(shape, out);
    AddComment(out, "* the window appears when the run is over");
    AddCode(out, 0, "$SHOWFORM;");
    return out;
}

std::string QuotedTcl(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Escapes what Tcl substitutes or groups on inside a quoted word, so the text comes out
        // literally; \n stands for a newline, which Tcl reads back as one.
        if (c == '\\' || c == '"' || c == '$' || c == '[' || c == ']' || c == '{' || c == '}') out += '\\';
        if (c == '\n') { out += "\\n"; continue; }
        out += c;
    }
    return out + "\"";
}

std::string QuotedJs(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // A QML string literal needs only backslash and quote escaped, and \n keeps the literal on
        // one line.
        if (c == '\\' || c == '"') out += '\\';
        if (c == '\n') { out += "\\n"; continue; }
        out += c;
    }
    return out + "\"";
}

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    // Binary mode writes each \n unchanged, so the counted lines and bytes match the file; the
    // check after writing catches an open failure as well as a failed write.
    std::ofstream file(path, std::ios::binary);
    file << text;
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

long long CountLines(const std::string& text) {
    long long n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

}  // namespace

std::string IncludeFileName(const ScriptShape& shape, int file) {
    return shape.name + "_inc" + std::to_string(file + 1) + ".qvs";
}

std::string MainScriptText(const ScriptShape& shape) {
    std::string text;
    for (const SourceLine& line : MainScriptLines(shape)) {
        text += line.indent;
        text += line.code;
        // The remark follows the code without a separator, giving lines such as v1='Text 1' as
        // String; the text of L1.
        text += line.remark;
        text += '\n';
    }
    return text;
}

// A link of a chain: one declaration, then the block that brings in the next link.
std::string ChainFileText(const ScriptShape& shape, int file) {
    // Link f declares chain(f+1), one distinct variable per link, and is reached only through the
    // block of link f−1, or for link 0 through the main script's block.
    std::string text = "script " + shape.name + ";\n    chain" + std::to_string(file + 1) + "=1 as Integer;\n";
    // The last link has no block, which ends the chain: with 3 files, link 2 stops.
    if (file + 1 < shape.includeFiles) text += "    $INCLUDE {\n        [in \"" + IncludeFileName(shape, file + 1) + "\"];\n    }\n";
    return text;
}

std::string IncludeFileText(const ScriptShape& shape, int file) {
    if (shape.chain) return ChainFileText(shape, file);
    const std::string prefix = "inc" + std::to_string(file + 1) + "_";
    // The file mixes a comment line, blank and tab indents and a trailing remark, and the prefix
    // keeps its names apart from those of the other files.
    return "script " + shape.name + ";\n"
           "# shared declarations " + std::to_string(file + 1) + "\n"
           "    " + prefix + "1=1 as Integer; first\n"
           "    " + prefix + "2='two' as String;\n"
           "\t" + prefix + "3=3 as Integer;\n";
}

std::string CleanedMainText(const ScriptShape& shape) {
    std::string text;
    for (const SourceLine& line : MainScriptLines(shape)) {
        if (line.comment) continue;
        text += line.code;
        text += '\n';
    }
    return text;
}

int LabelsForLines(long long lines, int includeBlocks) {
    const long long rest = lines - kFixedLines - static_cast<long long>(includeBlocks) * kLinesPerInclude;
    // For example, 20000 lines with 100 blocks leave 20000 − 24 − 300 = 19676 lines, hence 2186
    // labels; when nothing is left, the answer is 1.
    return rest <= 0 ? 1 : static_cast<int>(rest / kLinesPerLabel);
}

GeneratedScript WriteScript(const ScriptShape& shape, const std::string& folder) {
    namespace fs = std::filesystem;
    // includeFiles must be at least 1 because AddVarSection takes the block index modulo it.
    if (shape.labels < 0 || shape.includeBlocks < 0 || shape.includeFiles < 1)
        throw std::invalid_argument("labels and include blocks must not be negative, include files at least 1");
    const fs::path dir = fs::absolute(folder);
    fs::create_directories(dir);
    GeneratedScript result;
    const std::string text = MainScriptText(shape);
    result.mainPath = (dir / (shape.name + ".qvs")).string();
    WriteFile(result.mainPath, text);
    result.lines = CountLines(text);
    result.bytes = static_cast<long long>(text.size());
    // Every include file is written even when no block names it, as with zero include blocks.
    for (int f = 0; f < shape.includeFiles; ++f) {
        const fs::path path = dir / IncludeFileName(shape, f);
        WriteFile(path, IncludeFileText(shape, f));
        result.includePaths.push_back(path.string());
    }
    // Three declarations per file; a chain's links splice one declaration and a block of three lines each.
    result.includedLines = shape.chain ? static_cast<long long>(shape.includeBlocks) * (4LL * shape.includeFiles - 3)
                                       : static_cast<long long>(shape.includeBlocks) * 3;
    // In a chain of 3 files, each block of the main script thus splices 4·3 − 3 = 9 lines.
    return result;
}

LabelPlace LabelAt(int i) { return {LabelLeft(i), LabelTop(i), LabelText(i), "label " + std::to_string(i)}; }

std::string TkScriptText(const ScriptShape& shape) {
    std::string tcl = "wm title . " + QuotedTcl(shape.name) + "\nwm geometry . 1024x768\n";
    if (shape.memo) {
        // The memo fills the window through its relative size, and the labels are placed over it
        // at the script's absolute x and y.
        tcl += "text .memo -wrap word\nplace .memo -x 0 -y 0 -relwidth 1 -relheight 1\n";
        tcl += ".memo insert end " + QuotedTcl(CleanedMainText(shape)) + "\n";
    }
    for (int i = 1; i <= shape.labels; ++i) {
        const std::string w = ".l" + std::to_string(i);
        tcl += "label " + w + " -text " + QuotedTcl(LabelText(i)) + "\nplace " + w + " -x " +
               std::to_string(LabelLeft(i)) + " -y " + std::to_string(LabelTop(i)) + "\n";
    }
    return tcl;
}

std::string QmlText(const ScriptShape& shape) {
    std::string qml = "import QtQuick\nimport QtQuick.Window\n\nWindow {\n    width: 1024\n    height: 768\n"
                      "    visible: true\n    title: " + QuotedJs(shape.name) + "\n";
    // The Text items are declared after the TextEdit, so they are drawn above it, as later QML
    // siblings are.
    if (shape.memo)
        qml += "    TextEdit {\n        anchors.fill: parent\n        wrapMode: TextEdit.Wrap\n        text: " +
               QuotedJs(CleanedMainText(shape)) + "\n    }\n";
    for (int i = 1; i <= shape.labels; ++i)
        qml += "    Text { x: " + std::to_string(LabelLeft(i)) + "; y: " + std::to_string(LabelTop(i)) +
               "; text: " + QuotedJs(LabelText(i)) + " }\n";
    return qml + "}\n";
}

}  // namespace ScriptGen
