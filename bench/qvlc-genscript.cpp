// qvlc-genscript: writes a synthetic script (and optionally its Tk and QML equivalents).
//   qvlc-genscript [--labels N | --lines L] [--includes K] [--include-files F] [--chain] [--no-memo]
//                  [--name NAME] [--tk FILE] [--qml FILE] [--text FILE] --out DIR
// --chain makes the include files a chain: the blocks name the first, each file includes the next.
// --text writes the memo's text of the Tk and QML equivalents, which qvlc-plainqt shows.
// Prints the main script's path, its line count and size.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/ScriptGen.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: qvlc-genscript [--labels N | --lines L] [--includes K] [--include-files F] [--chain]\n"
                 "                      [--no-memo] [--name NAME] [--tk FILE] [--qml FILE] [--text FILE] --out DIR\n");
    return 2;
}

bool WriteText(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    ScriptGen::ScriptShape shape;
    std::string out, tk, qml, text;
    long long lines = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--no-memo") shape.memo = false;
        else if (arg == "--chain") shape.chain = true;
        else if (!hasValue) return Usage();
        else if (arg == "--labels") shape.labels = std::atoi(argv[++i]);
        else if (arg == "--lines") lines = std::atoll(argv[++i]);
        else if (arg == "--includes") shape.includeBlocks = std::atoi(argv[++i]);
        else if (arg == "--include-files") shape.includeFiles = std::atoi(argv[++i]);
        else if (arg == "--name") shape.name = argv[++i];
        else if (arg == "--tk") tk = argv[++i];
        else if (arg == "--qml") qml = argv[++i];
        else if (arg == "--text") text = argv[++i];
        else if (arg == "--out") out = argv[++i];
        else return Usage();
    }
    if (out.empty()) return Usage();
    if (lines >= 0) shape.labels = ScriptGen::LabelsForLines(lines, shape.includeBlocks);
    try {
        const ScriptGen::GeneratedScript script = ScriptGen::WriteScript(shape, out);
        if (!tk.empty() && !WriteText(tk, ScriptGen::TkScriptText(shape))) return 1;
        if (!qml.empty() && !WriteText(qml, ScriptGen::QmlText(shape))) return 1;
        if (!text.empty() && !WriteText(text, shape.memo ? ScriptGen::CleanedMainText(shape) : std::string())) return 1;
        std::printf("%s lines=%lld bytes=%lld labels=%d includes=%d included_lines=%lld\n", script.mainPath.c_str(),
                    script.lines, script.bytes, shape.labels, shape.includeBlocks, script.includedLines);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qvlc-genscript: %s\n", e.what());
        return 1;
    }
    return 0;
}
