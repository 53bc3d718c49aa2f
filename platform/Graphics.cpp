#include "platform/Graphics.h"

#include <array>

namespace platform {

namespace {
// The classic system palette, indexed by the low byte of a system colour (stored as 0xRRGGBB).
constexpr std::array<uint32_t, 31> kSystemColors = {
    0xC8C8C8, 0x000000, 0x0054E3, 0x7A96DF, 0xECE9D8, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xD4D0C8, 0xD4D0C8, 0xABABAB, 0x316AC5, 0xFFFFFF, 0xECE9D8,
    0xACA899, 0xACA899, 0x000000, 0xD8E4F8, 0xFFFFFF, 0x716F64, 0xF1EFE2, 0x000000,
    0xFFFFE1, 0xB5B5B5, 0x000080, 0x3D95FF, 0x9DB9EB, 0x316AC5, 0xECE9D8};
}  // namespace

uint32_t ColorToRGB(TColor color) {
    const auto bits = static_cast<uint32_t>(color);
    if (bits & 0x80000000u) {
        const auto index = bits & 0xFFu;
        return index < kSystemColors.size() ? kSystemColors[index] : 0;
    }
    const uint32_t r = bits & 0xFF, g = (bits >> 8) & 0xFF, b = (bits >> 16) & 0xFF;
    return (r << 16) | (g << 8) | b;
}

}  // namespace platform
