#include "platform/Dialogs.h"

#include "platform/Application.h"
#include "platform/Backend.h"

namespace qvlc::platform {

namespace {
MessageRecorder recorder;  // set by tests and the inspect tool
}  // namespace

void SetMessageRecorder(MessageRecorder r) { recorder = std::move(r); }

void ShowMessage(const std::string& text) {
    const std::string& caption = Application().Title();
    if (recorder) {
        recorder(caption, text);
        return;
    }
    if (Backend* backend = CurrentBackend()) backend->ShowMessage(caption, text);
}

}  // namespace qvlc::platform
