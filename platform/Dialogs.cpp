#include "platform/Dialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/Application.h"
#include "platform/Backend.h"
#include "platform/Files.h"

namespace qvlc::platform {

namespace {
MessageRecorder recorder;  // the innermost MessageRecording's, if any

void WriteLine(std::string line) { WriteStandardError(line + "\n"); }

bool IsBreak(char c) { return c == '\r' || c == '\n'; }
}  // namespace

MessageRecording::MessageRecording(MessageRecorder r) : previous_(std::exchange(recorder, std::move(r))) {}

MessageRecording::~MessageRecording() { recorder = std::move(previous_); }

namespace {

// The program's name as its lines start: the executable's file name without a Windows ".exe".
std::string ProgramName() {
    std::string name = ExtractFileName(ExecutablePath());
    constexpr std::string_view kExe = ".exe";
    if (name.size() > kExe.size() &&
        std::equal(kExe.begin(), kExe.end(), name.end() - static_cast<long>(kExe.size()),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
        name.resize(name.size() - kExe.size());
    return name;
}

}  // namespace

std::string TerminalLine(const std::string& where, const std::string& text) {
    std::string line = (where.empty() ? ProgramName() : where) + ": ";
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsBreak(text[i])) {
            line += text[i];
            continue;
        }
        while (i + 1 < text.size() && IsBreak(text[i + 1])) ++i;
        if (i + 1 < text.size()) line += " / ";
    }
    return line;
}

void ShowMessage(const std::string& text, const std::string& where) {
    ShowCaptionedMessage(Application().Title(), text, where);
}

void ShowCaptionedMessage(const std::string& caption, const std::string& text, const std::string& where) {
    if (recorder) {
        recorder(caption, text);
        return;
    }
    WriteLine(TerminalLine(where, text));
    if (Backend* backend = CurrentBackend()) backend->ShowMessage(caption, text);
}

SaveAnswer AskToSave(const std::string& text) {
    const std::string& caption = Application().Title();
    if (recorder) {
        recorder(caption, text);
        return SaveAnswer::Cancel;
    }
    WriteLine(TerminalLine("", text));
    Backend* backend = CurrentBackend();
    return backend ? backend->AskToSave(caption, text) : SaveAnswer::Cancel;
}

std::string FindingsStripText(const std::vector<std::string>& findings, bool listed) {
    std::string text = std::to_string(findings.size()) + (findings.size() == 1 ? " finding" : " findings") +
                       (listed ? " (click to fold)" : " (click to list)");
    if (listed)
        for (const std::string& line : findings) text += "\n" + line;
    return text;
}

void ShowErrorBox(const std::string& title, const std::string& text, const std::string& terminalLine) {
    WriteLine(terminalLine);
    if (Backend* backend = CurrentBackend()) backend->ShowErrorBox(title, text);
}

}  // namespace qvlc::platform
