#pragma once
// Windows only: script bytes and UTF-8 as the system's wide-character (UTF-16) strings and back.
#include <string>
#include <string_view>

namespace qvlc::platform {

// Script bytes as a wide string: valid UTF-8 as UTF-8, other bytes as Latin-1 (see Unicode.h).
std::wstring ToWide(std::string_view bytes);
// A wide string from the system as UTF-8.
std::string FromWide(std::wstring_view text);

}  // namespace qvlc::platform
