#pragma once
// Modal message boxes go through one function, so tests and the inspect tool
// can answer them at once and keep their texts. Every box the user sees is also written to
// standard error as one line, so that errors reach a terminal, an editor or a CI log.
#include <functional>
#include <string>
#include <vector>

namespace qvlc::platform {

// A modal message box with an OK button and the caption. `where` is the script place the
// message is about ("FILE:LINE" or "FILE"), "" when none is known.
void ShowCaptionedMessage(const std::string& caption, const std::string& text, const std::string& where);
// The same box captioned with the title of the window on screen (the message loop's boxes).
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

// The text of the findings strip of a watched window: "2 findings (click to list)", and with
// `listed` one finding a line below "2 findings (click to fold)".
std::string FindingsStripText(const std::vector<std::string>& findings, bool listed);

// While it lives, every message box is replaced by a call; when it goes, the boxes are
// answered as before it came (by the recorder it replaced, or by the backend). A recorded
// message is not written to standard error: whoever records it reports it.
using MessageRecorder = std::function<void(const std::string& caption, const std::string& text)>;
class MessageRecording {
public:
    explicit MessageRecording(MessageRecorder recorder);
    ~MessageRecording();
    MessageRecording(const MessageRecording&) = delete;
    MessageRecording& operator=(const MessageRecording&) = delete;

private:
    MessageRecorder previous_;  // the recorder in force before this one; empty: the backend's boxes
};

}  // namespace qvlc::platform
