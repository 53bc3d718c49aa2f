// qvlc::libs::TextToNumber on any text: a number or the conversion error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "libs/Libraries.h"
#include "platform/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        volatile long double value = qvlc::libs::TextToNumber(text);
        (void)value;
    } catch (const qvlc::platform::EConvertError&) {
    }
    return 0;
}
