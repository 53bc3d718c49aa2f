#pragma once
// Colours and fonts in the toolkit's encoding.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qvlc::platform {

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

// An icon as the file gave it.
class TPicture {
public:
    bool Empty() const { return data_.empty(); }
    const std::string& Data() const { return data_; }  // the icon file's bytes
    void SetData(std::string d) { data_ = std::move(d); }

private:
    std::string data_;
};

struct TFont {
    std::string name = "Tahoma";
    int size = 8;              // points; height -11 at 96 pixels per inch
    TColor color = clWindowText;
    friend bool operator==(const TFont&, const TFont&) = default;
};

// One image of an icon file: width x height pixels, top row first, each 0xAARRGGBB.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// Decodes the images of an icon file, in the file's order, when every one of them is an
// uncompressed 32-bit bitmap (the alpha channel is the transparency, the AND mask unused).
// Returns false for anything else (PNG images, palettes, damaged entries): the toolkit's own
// image reader handles those.
bool DecodeIconImages(const std::string& data, std::vector<IconImage>& images);

// The entries of an icon file's directory: each image's size (0 in the file reads as 256) and
// where its bytes lie (cut at the data's end). Returns false when the header or the directory is
// damaged or an image starts past the data.
struct IconEntry {
    int width = 0;
    int height = 0;
    size_t offset = 0;
    size_t size = 0;
};
bool ReadIconDirectory(const std::string& data, std::vector<IconEntry>& entries);

struct IconSize {
    int width = 0;
    int height = 0;
};

// Which image of an icon a control shows at a size: the first image of that size, else the
// widest (the first of the widest); images.size() when none has pixels.
template <class Images, class SizeOf>
size_t ChooseIconImage(const Images& images, int wantedWidth, int wantedHeight, SizeOf sizeOf) {
    size_t best = images.size();
    for (size_t i = 0; i < images.size(); ++i) {
        const IconSize size = sizeOf(images[i]);
        if (size.width <= 0 || size.height <= 0) continue;
        if (size.width == wantedWidth && size.height == wantedHeight) return i;
        if (best == images.size() || size.width > sizeOf(images[best]).width) best = i;
    }
    return best;
}

}  // namespace qvlc::platform
