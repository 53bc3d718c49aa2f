// qvlc-lsp: the language server for .qvs scripts, on standard input and output. Scripts are
// loaded, compiled and run as the program runs them, headless: windows are never shown and
// message boxes are recorded.
#include <cstdio>
#include <iostream>

#include "lsp/Server.h"
#include "platform/NativeBackend.h"

int main() {
    // The protocol's bytes pass unchanged; the standard streams are used by no C code here.
    std::ios::sync_with_stdio(false);
    qvlc::platform::StartNativeBackend(/*hidden=*/true);
    qvlc::lsp::Server server(std::cin, std::cout);
    const int code = server.Run();
    qvlc::platform::StopNativeBackend();
    return code;
}
