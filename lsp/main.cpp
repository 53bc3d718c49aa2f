// qvlc-lsp: the language server for .qvs scripts, on standard input and output. Scripts are
// loaded, compiled and run as the program runs them, headless: windows are never shown and
// message boxes are recorded.
//   qvlc-lsp [--pin REFERENCE=VALUE]...
// Pinned references give the same fixed text in every analysis, as in cmpqvl12 and qvlc-inspect.
#include <cstdio>
#include <iostream>
#include <string>

#include "core/Pins.h"
#include "libs/Libraries.h"
#include "lsp/Server.h"
#include "platform/Application.h"
#include "platform/NativeBackend.h"

int main(int argc, char** argv) {
    qvlc::core::Pins pins;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        try {
            if (arg == "--pin" && i + 1 < argc) {
                qvlc::core::Pin pin = qvlc::core::ParsePin(argv[++i], &qvlc::libs::StandardLibraries());
                pins[pin.reference] = std::move(pin.value);
                continue;
            }
        } catch (const qvlc::core::PinError& e) {
            qvlc::platform::WriteStandardError(std::string("qvlc-lsp: ") + e.what() + "\n");
            return 64;
        }
        qvlc::platform::WriteStandardError("qvlc-lsp: unknown argument \"" + arg +
                                           "\"\nUsage: qvlc-lsp [--pin REFERENCE=VALUE]...\n");
        return 64;
    }
    // The protocol's bytes pass unchanged; the standard streams are used by no C code here.
    std::ios::sync_with_stdio(false);
    qvlc::platform::UseBinaryStandardStreams();
    qvlc::platform::StartNativeBackend(/*hidden=*/true);
    qvlc::lsp::Server server(std::cin, std::cout, std::move(pins));
    const int code = server.Run();
    qvlc::platform::StopNativeBackend();
    return code;
}
