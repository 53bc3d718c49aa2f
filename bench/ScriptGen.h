#pragma once
// Synthetic scripts for the benchmarks: N labels, each with five property lines and a reference
// to its own variable; N variables; K include blocks over a few include files; a memo that loads
// the linked code. Also the equivalent Tk and QML files for the first-frame comparison.
#include <string>
#include <vector>

namespace ScriptGen {

struct ScriptShape {
    int labels = 1000;          // labels, and as many variables
    int includeBlocks = 0;      // include blocks spread over the VAR section
    int includeFiles = 3;       // distinct include files the blocks cycle through
    bool chain = false;         // the blocks name the first file only, and each file includes the next
    bool memo = true;           // a memo whose block loads the linked code
    std::string name = "bench"; // namespace; the main file is name + ".qvs"
};

struct GeneratedScript {
    std::string mainPath;                   // absolute path of the main script
    std::vector<std::string> includePaths;  // the include files written beside it
    long long lines = 0;                    // lines of the main script
    long long includedLines = 0;            // lines all include blocks splice in, in total
    long long bytes = 0;                    // size of the main script
};

// The main script and one include file, as text.
std::string MainScriptText(const ScriptShape& shape);
std::string IncludeFileText(const ScriptShape& shape, int file);
std::string IncludeFileName(const ScriptShape& shape, int file);
// Roughly what the load pipeline leaves of the main script when it has no include blocks
// (comments, indentation and remarks gone): the memo text of the Tk and QML equivalents.
std::string CleanedMainText(const ScriptShape& shape);

// The number of labels that makes a main script of about that many lines.
int LabelsForLines(long long lines, int includeBlocks);

// Writes the main script and its include files into the folder (created when missing).
GeneratedScript WriteScript(const ScriptShape& shape, const std::string& folder);

// Where label i (from 1) stands, what it shows and its hint, in every form of the window.
struct LabelPlace {
    int left = 0, top = 0;
    std::string text, hint;
};
LabelPlace LabelAt(int i);

// The same window in Tcl/Tk and in QML: labels at the same places with the same texts,
// and a text box filling the window with the cleaned script.
std::string TkScriptText(const ScriptShape& shape);
std::string QmlText(const ScriptShape& shape);

}  // namespace ScriptGen
