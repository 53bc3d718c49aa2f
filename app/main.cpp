// cmpqvl12: runs a script and shows the window it describes.
#include <exception>
#include <string>
#include <vector>

#include "app/Driver.h"
#include "platform/Application.h"
#include "platform/Backend.h"
#include "platform/NativeBackend.h"

namespace {

// Start-up, then the message loop; a start-up failure shows its box and ends with 1.
int RunProgram(const std::vector<std::string>& args) {
    // The session lives as long as the window: the host menu's handlers work on it.
    qvlc::core::Session session = qvlc::app::NewSession();
    try {
        qvlc::app::StartProgram(session, qvlc::app::ScriptNameFromArguments(args));
    } catch (const qvlc::platform::Exception& e) {
        qvlc::platform::CurrentBackend()->ShowErrorBox("Application Error", qvlc::app::StartupFailureText(e));
        return 1;
    } catch (const std::exception& e) {
        qvlc::platform::CurrentBackend()->ShowErrorBox("Application Error", std::string("Exception\r") + e.what());
        return 1;
    }
    return qvlc::platform::Application().Run();
}

}  // namespace

int main(int argc, char** argv) {
    // The command line is the script's alone; the window system is given none of it.
    const std::vector<std::string> args = qvlc::platform::CommandLineArguments(argc, argv);
    qvlc::platform::StartNativeBackend();
    const int rc = RunProgram(args);
    qvlc::platform::StopNativeBackend();
    return rc;
}
