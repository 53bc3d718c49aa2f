// qvlc::core::TextToInteger on any text: a value or the conversion error, and a
// value read back from its own decimal text is the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Evaluate.h"
#include "platform/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    int32_t value = 0;
    try {
        value = qvlc::core::TextToInteger(text);
    } catch (const qvlc::platform::EConvertError&) {
        return 0;
    }
    if (qvlc::core::TextToInteger(std::to_string(value)) != value) std::abort();
    return 0;
}
