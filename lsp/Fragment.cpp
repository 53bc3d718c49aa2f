#include "lsp/Fragment.h"

#include <algorithm>

#include "load/Load.h"
#include "load/ScriptFiles.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace qvlc::lsp {

namespace {

constexpr std::string_view kShowForm = "$SHOWFORM";
constexpr std::string_view kStandInForm = "StandInForm";

std::string WithoutIndentation(std::string_view line) {
    const size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string() : std::string(line.substr(first));
}

// The cleaned lines of the text, script lines left out.
std::vector<std::string> BodyLines(const Outline& outline) {
    core::LineList raw;
    for (size_t i = 0; i < outline.lines.size(); ++i)
        raw.emplace_back(outline.lines[i], core::LineOrigin{1, static_cast<uint32_t>(i + 1)});
    std::vector<std::string> body;
    for (const core::Line& line : load::CleanLines(std::move(raw)))
        if (!load::IsScriptLineOfInclude(line.text.str())) body.push_back(line.text.str());
    return body;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

bool StartsWithWord(std::string_view text, std::string_view word) {
    return platform::StartsWithText(text, word) && text.size() > word.size() &&
           (text[word.size()] == ' ' || text[word.size()] == ';');
}

// The last script line as written: the stand-in script declares the same namespace with it.
std::string LastScriptLine(const Outline& outline) {
    std::string found;
    for (const std::string& line : outline.lines)
        if (platform::StartsWithText(line, "script")) found = line;
    return found;
}

// The kind of an object a fragment's block sets up: a memo when the block loads or clears
// text, else a label.
std::string KindOf(const Outline& outline, const ObjectBlock& object) {
    for (uint32_t line = object.name.line + 1; line <= object.endLine && line < outline.lines.size(); ++line) {
        const std::string text = WithoutIndentation(outline.lines[line]);
        for (const std::string_view word : {"file", "load", "clear"})
            if (StartsWithWord(text, word)) return "sysmemo";
    }
    return "label";
}

std::string StandInScript(const Outline& fragment, const std::string& scriptLine, const std::string& block,
                          const std::string& fileName) {
    const std::string include = "$INCLUDE {\n(in \"" + fileName + "\");\n}\n";
    std::string text = scriptLine + "\n";
    if (block == "ITEMS") {
        // Objects are made inside the form: a fragment that creates none gets one before its lines.
        const bool makesForm = std::any_of(fragment.lines.begin(), fragment.lines.end(), [](const std::string& line) {
            const std::string text = platform::LowerCase(WithoutIndentation(line));
            return text.starts_with("create form ") || text.starts_with("new form ");
        });
        text += "$ITEMS {\n";
        if (!makesForm) text += "create form [" + std::string(kStandInForm) + "];\n";
        return text + include + "}\n" + std::string(kShowForm) + ";\n";
    }
    if (block == "OBJECTS") {
        text += "$ITEMS {\ncreate form [" + std::string(kStandInForm) + "];\n";
        for (const ObjectBlock& object : ReadOutline(Joined(fragment.lines), "OBJECTS").objects)
            text += "create " + KindOf(fragment, object) + " [" + object.name.name + "];\n";
        text += "}\n";
    }
    text += "$" + block + " {\n" + include + "}\n" + std::string(kShowForm) + ";\n";
    return text;
}

}  // namespace

bool IsFragment(const Outline& outline) {
    const bool opensBlock = std::any_of(outline.blocks.begin(), outline.blocks.end(),
                                        [](const Block& b) { return b.name != kIncludeBlock; });
    if (opensBlock) return false;
    const std::vector<std::string> body = BodyLines(outline);
    return std::none_of(body.begin(), body.end(), [](const std::string& l) { return l.starts_with(kShowForm); });
}

std::string FragmentBlock(const Outline& outline) {
    for (const std::string& line : BodyLines(outline)) {
        if (StartsWithWord(line, "create") || StartsWithWord(line, "new")) return "ITEMS";
        if (line.ends_with("{") || StartsWithWord(line, "property")) return "OBJECTS";
        if (line.starts_with("$")) continue;  // an include block of its own
        return "VAR";
    }
    return "VAR";
}

Analysis AnalyzeFragment(const AnalysisInput& input, const Outline& outline) {
    Analysis analysis;
    analysis.uses.insert(input.path);
    const std::string scriptLine = LastScriptLine(outline);
    // Without a script line the file belongs to no namespace: no script takes its lines.
    if (scriptLine.size() <= 8) return analysis;
    const std::string name = platform::Copy(scriptLine, 8, static_cast<long long>(scriptLine.size()) - 8);
    const std::string fileName = platform::ExtractFileName(input.path);
    if (name.find_first_of("/\\\"") != std::string::npos || fileName.find('"') != std::string::npos) return analysis;

    // The stand-in lives beside the fragment, so that the fragment's include entries and memo
    // files are found as from a script of that folder; it is never written to disk.
    AnalysisInput standIn = input;
    standIn.path = load::OpenTextKey(platform::ExtractFilePath(input.path) + name + ".qvs");
    standIn.openTexts[standIn.path] = StandInScript(outline, scriptLine, FragmentBlock(outline), fileName);
    Analysis run = Analyze(standIn);

    for (Finding& f : run.findings)
        if (f.file == input.path) analysis.findings.push_back(std::move(f));
    analysis.values = std::move(run.values);
    analysis.variables = std::move(run.variables);
    analysis.scriptNamespace = std::move(run.scriptNamespace);
    for (const std::string& file : run.uses)
        if (file != standIn.path) analysis.uses.insert(file);
    return analysis;
}

}  // namespace qvlc::lsp
