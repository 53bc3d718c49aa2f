#pragma once
// Modal message boxes go through one function, so tests and the inspect tool
// can answer them at once and keep their texts. Every box the user sees is also written to
// standard error as one line, so that errors reach a terminal, an editor or a CI log.
#include <functional>
#include <string>

namespace qvlc::platform {

// A modal message box with an OK button, captioned with the application title. `where` is the
// script place the message is about ("FILE:LINE" or "FILE"), "" when none is known.
void ShowMessage(const std::string& text, const std::string& where = {});

// What a question about unsaved changes was answered with (closing the box is Cancel).
enum class SaveAnswer { Save, DontSave, Cancel };

// A modal question with the buttons Save, Don't Save and Cancel, captioned with the application
// title. Its text also goes to standard error. Without a backend, or while a recorder answers
// boxes, the answer is Cancel: nothing is lost that the user did not choose to lose.
SaveAnswer AskToSave(const std::string& text);

// The start-up failure box ("Application Error", with an error icon); `terminalLine` is its
// line on standard error.
void ShowErrorBox(const std::string& title, const std::string& text, const std::string& terminalLine);

// The one line a box's text takes on standard error: "WHERE: text", or "PROGRAM: text" when
// no place is known. The text's line breaks (CR, LF, CR LF, and runs of them) become " / ".
std::string TerminalLine(const std::string& where, const std::string& text);

// Replaces every message box by a call; an empty function restores the backend's boxes. A
// recorded message is not written to standard error: whoever records it reports it.
using MessageRecorder = std::function<void(const std::string& caption, const std::string& text)>;
void SetMessageRecorder(MessageRecorder recorder);

}  // namespace qvlc::platform
