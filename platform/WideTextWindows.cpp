#include "platform/WideText.h"

#include "platform/Unicode.h"

namespace qvlc::platform {

// wchar_t is UTF-16 on Windows, so the two string types hold the same units.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

std::wstring ToWide(std::string_view bytes) {
    const std::u16string text = ScriptBytesToUtf16(bytes);
    return std::wstring(text.begin(), text.end());
}

std::string FromWide(std::wstring_view text) {
    return Utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

}  // namespace qvlc::platform
