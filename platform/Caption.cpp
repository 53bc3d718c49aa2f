/*
 * Builds a caption's shown text with ReadCaption, appending each shown character and each line
 * break as written.
 */
#include "platform/Caption.h"

namespace qvlc::platform {

std::string ShownCaption(std::string_view caption) {
    std::string out;
    out.reserve(caption.size());
    ReadCaption(caption, [&](char c, bool) { out += c; }, [&](std::string_view brk) { out += brk; });
    return out;
}

}  // namespace qvlc::platform
