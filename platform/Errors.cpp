/*
 * Fills the "%s" placeholders of message patterns, replacing only the first one for each argument;
 * a pattern without one comes back unchanged.
 */
#include "platform/Errors.h"

namespace qvlc::platform {

namespace {
std::string ReplaceFirst(std::string text, const std::string& arg) {
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, arg);
    return text;
}
}  // namespace

std::string FormatMessage(const std::string& pattern, const std::string& arg) {
    return ReplaceFirst(pattern, arg);
}

std::string FormatMessage(const std::string& pattern, const std::string& arg1, const std::string& arg2) {
    const auto at = pattern.find("%s");
    if (at == std::string::npos) return pattern;
    // The second argument is placed only after the first placeholder, so a "%s" inside arg1 stays:
    // "%s at %s" with "x%s", "y" gives "x%s at y".
    return pattern.substr(0, at) + arg1 + ReplaceFirst(pattern.substr(at + 2), arg2);
}

}  // namespace qvlc::platform
