// qvlc::core::ValueToBoolean on any string value: a truth value or one of the
// two Variant conversion errors.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Evaluate.h"
#include "platform/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        volatile bool value = qvlc::core::ValueToBoolean(qvlc::core::Variant::FromString(text));
        (void)value;
    } catch (const qvlc::platform::EVariantError&) {
    }
    return 0;
}
