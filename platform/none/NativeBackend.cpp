// A build without a window-system backend: no backend is installed, so the model measures texts
// by its fixed-width rule and message boxes go to the message recorder only. The build uses this
// file only while the platform has no backend folder of its own.
#include "platform/NativeBackend.h"

namespace qvlc::platform {

void StartNativeBackend(bool) {}
void StopNativeBackend() {}
std::string SaveClientAreaPicture(TForm&, const std::string&) { return "this build has no window system"; }

}  // namespace qvlc::platform
