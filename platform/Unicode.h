#pragma once
// Script bytes as shown text: each valid UTF-8 sequence is its character, every other byte the
// Latin-1 character of its value. Every text a window system shows or takes as a file name is read
// so, on every platform.
#include <cstddef>
#include <string>
#include <string_view>

namespace qvlc::platform {

// The length of the well-formed UTF-8 sequence starting at a position (no overlong forms, no
// surrogates, nothing past U+10FFFF), or 0 when none starts there.
size_t Utf8SequenceLength(std::string_view s, size_t i);
// Script bytes as UTF-16 by the rule above.
std::u16string ScriptBytesToUtf16(std::string_view bytes);
// UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace qvlc::platform
