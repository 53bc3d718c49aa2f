#pragma once
// Colours and fonts in the toolkit's encoding.
#include <cstdint>
#include <string>

namespace platform {

// A colour: low byte red, then green, then blue; the top bit set names a system colour.
using TColor = int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clScrollBar = static_cast<TColor>(0xFF000000);
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
inline constexpr TColor clInfoBk = static_cast<TColor>(0xFF000018);

// The RGB value a colour shows on screen (system colours resolved to the classic palette).
uint32_t ColorToRGB(TColor color);

struct TFont {
    std::string name = "Tahoma";
    int size = 8;              // points; height -11 at 96 pixels per inch
    TColor color = clWindowText;
    friend bool operator==(const TFont&, const TFont&) = default;
};

}  // namespace platform
