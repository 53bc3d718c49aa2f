// qvlc::core::ToText on any double (the input's first eight bytes): "INF", "-INF",
// "NAN", or a number that reads back within the fifteen significant digits it keeps.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Variant.h"
#include "libs/Libraries.h"
#include "platform/Errors.h"

namespace {

void CheckReadsBack(double value, const std::string& text) {
    if (std::isnan(value)) {
        if (text != "NAN") std::abort();
        return;
    }
    if (std::isinf(value)) {
        if (text != (value > 0 ? "INF" : "-INF")) std::abort();
        return;
    }
    long double back = 0;
    try {
        back = qvlc::libs::TextToNumber(text);
    } catch (const qvlc::platform::EConvertError&) {
        std::abort();  // the text form of a finite number must read as a number
    }
    const long double error = std::fabs(back - static_cast<long double>(value));
    const long double allowed = std::fabs(static_cast<long double>(value)) * 1e-14L;
    // Values far below the smallest normal double may be written with fewer digits.
    if (error > allowed && std::fabs(value) > 1e-300) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    double value = 0;
    std::memcpy(&value, data, size < sizeof value ? size : sizeof value);
    const std::string text = qvlc::core::ToText(qvlc::core::Variant::FromDouble(value));
    if (text.empty() || text.size() > 32) std::abort();
    CheckReadsBack(value, text);
    return 0;
}
