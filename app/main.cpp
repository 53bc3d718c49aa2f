// cmpqvl12: runs a script and shows the window it describes.
#include <exception>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Driver.h"
#include "app/Watch.h"
#include "design/DesignMode.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/NativeBackend.h"

namespace {

constexpr const char* kFailureTitle = "Application Error";

// Start-up, then the message loop; a start-up failure shows its box and ends with 1.
int RunProgram(const qvlc::app::CommandLine& commandLine) {
    // The session lives as long as the window: the host menu's handlers work on it.
    qvlc::core::Session session = qvlc::app::NewSession(commandLine.pins);
    try {
        qvlc::app::StartProgram(session, commandLine.scriptName);
    } catch (const qvlc::platform::Exception& e) {
        qvlc::platform::ShowErrorBox(kFailureTitle, qvlc::app::StartupFailureText(e),
                                     qvlc::app::StartupFailureLine(session, e, ""));
        return 1;
    } catch (const std::exception& e) {
        qvlc::platform::ShowErrorBox(kFailureTitle, std::string("Exception\r") + e.what(),
                                     qvlc::platform::TerminalLine("", std::string("error: ") + e.what()));
        return 1;
    }
    return qvlc::platform::Application().Run();
}

}  // namespace

int main(int argc, char** argv) {
    // The command line is the script's alone; the window system is given none of it.
    const qvlc::app::CommandLine commandLine = qvlc::app::ReadCommandLine(
        qvlc::app::Program::kViewer, qvlc::platform::CommandLineArguments(argc, argv));
    if (const auto exitCode = qvlc::app::AnswerCommandLine(qvlc::app::Program::kViewer, commandLine)) return *exitCode;
    qvlc::platform::StartNativeBackend();
    const int rc = commandLine.design  ? qvlc::design::RunDesign(commandLine)
                   : commandLine.watch ? qvlc::app::RunWatched(commandLine)
                                       : RunProgram(commandLine);
    qvlc::platform::StopNativeBackend();
    return rc;
}
