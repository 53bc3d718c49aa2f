#pragma once
// The window-system backend this build ships: Qt 6 Widgets on Linux (platform/qt/), Win32 on
// Windows (platform/win32/). The programs and the test suites start it through these calls only.
#include <string>

namespace qvlc::platform {

class TForm;

// Installs the backend as CurrentBackend(). With hidden true its windows are never shown and no
// display is needed (the inspect tool, the tests).
void StartNativeBackend(bool hidden = false);
// Destroys the backend's windows and state; call before main returns.
void StopNativeBackend();
// Shows the form (on a hidden backend, off screen) and writes its client area as a PNG file, as
// the window draws it. Returns "" when written, else why not.
std::string SaveClientAreaPicture(TForm& form, const std::string& path);

}  // namespace qvlc::platform
