/*
 * Sends each message box either to the recorder installed by SetMessageRecorder or to standard
 * error and then to the current backend. While a recorder is set, it receives the caption and text
 * and nothing is written, and AskToSave answers Cancel. ShowErrorBox skips the recorder and always
 * writes its given terminal line first.
 */
#include "platform/Dialogs.h"

#include <cstdio>

#include "platform/Application.h"
#include "platform/Backend.h"
#include "platform/Files.h"

namespace qvlc::platform {

namespace {
MessageRecorder recorder;  // set by tests and the inspect tool

void WriteLine(std::string line) {
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

bool IsBreak(char c) { return c == '\r' || c == '\n'; }
}  // namespace

void SetMessageRecorder(MessageRecorder r) { recorder = std::move(r); }

std::string TerminalLine(const std::string& where, const std::string& text) {
    // An empty place falls back to the executable's file name.
    std::string line = (where.empty() ? ExtractFileName(ExecutablePath()) : where) + ": ";
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsBreak(text[i])) {
            line += text[i];
            continue;
        }
        while (i + 1 < text.size() && IsBreak(text[i + 1])) ++i;
        // The loop above has skipped to the last break of a run, and the separator is added only
        // if text follows, so "a\r\nb\n" gives "a / b".
        if (i + 1 < text.size()) line += " / ";
    }
    return line;
}

void ShowMessage(const std::string& text, const std::string& where) {
    const std::string& caption = Application().Title();
    if (recorder) {
        recorder(caption, text);
        return;
    }
    WriteLine(TerminalLine(where, text));
    // Without a backend only the terminal line appears.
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

void ShowErrorBox(const std::string& title, const std::string& text, const std::string& terminalLine) {
    WriteLine(terminalLine);
    if (Backend* backend = CurrentBackend()) backend->ShowErrorBox(title, text);
}

}  // namespace qvlc::platform
