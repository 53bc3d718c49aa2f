#pragma once
// Modal message boxes go through one function, so tests and the inspect tool
// can answer them at once and keep their texts.
#include <functional>
#include <string>

namespace qvlc::platform {

// A modal message box with an OK button, captioned with the application title.
void ShowMessage(const std::string& text);

// Replaces every message box by a call; an empty function restores the backend's boxes.
using MessageRecorder = std::function<void(const std::string& caption, const std::string& text)>;
void SetMessageRecorder(MessageRecorder recorder);

}  // namespace qvlc::platform
