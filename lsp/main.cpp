// qvlc-lsp: the language server for .qvs scripts, on standard input and output. Scripts are
// loaded, compiled and run as the program runs them, headless: windows are never shown and
// message boxes are recorded.
//   qvlc-lsp [--pin REFERENCE=VALUE]... | --help | --version
// Pinned references give the same fixed text in every analysis, as in cmpqvl12 and qvlc-inspect.
#include <iostream>

#include "app/CommandLine.h"
#include "lsp/Server.h"
#include "platform/Application.h"
#include "platform/NativeBackend.h"

int main(int argc, char** argv) {
    using qvlc::app::Program;
    qvlc::app::CommandLine commandLine =
        qvlc::app::ReadCommandLine(Program::kServer, qvlc::platform::CommandLineArguments(argc, argv));
    if (const auto exitCode = qvlc::app::AnswerCommandLine(Program::kServer, commandLine)) return *exitCode;
    // The protocol's bytes pass unchanged; the standard streams are used by no C code here.
    std::ios::sync_with_stdio(false);
    qvlc::platform::UseBinaryStandardStreams();
    qvlc::platform::StartNativeBackend(/*hidden=*/true);
    qvlc::lsp::Server server(std::cin, std::cout, std::move(commandLine.pins));
    const int code = server.Run();
    qvlc::platform::StopNativeBackend();
    return code;
}
