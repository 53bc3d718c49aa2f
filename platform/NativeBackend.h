#pragma once
// The window-system backend this build ships: Qt 6 Widgets on Linux (platform/qt/), Win32 on
// Windows (platform/win32/). The programs and the test suites start it through these calls only.
namespace qvlc::platform {

// Installs the backend as CurrentBackend(). With hidden true its windows are never shown and no
// display is needed (the inspect tool, the tests).
void StartNativeBackend(bool hidden = false);
// Destroys the backend's windows and state; call before main returns.
void StopNativeBackend();

}  // namespace qvlc::platform
