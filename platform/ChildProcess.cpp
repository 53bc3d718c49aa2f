/*
 * Splits the child's output into lines: buffer_ keeps the bytes read past the last newline, and
 * ReadSome refills it until a newline or the end comes.
 */
#include "platform/ChildProcess.h"

namespace qvlc::platform {

std::optional<std::string> ChildProcess::ReadLine() {
    while (true) {
        if (const size_t end = buffer_.find('\n'); end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            return line;
        }
        char chunk[4096];
        const size_t n = ReadSome(chunk, sizeof chunk);
        if (n == 0) return std::nullopt;
        buffer_.append(chunk, n);
    }
}

}  // namespace qvlc::platform
