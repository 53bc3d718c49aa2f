/*
 * Decodes icon files and turns the toolkit's colours into screen RGB. ReadIconDirectory checks the
 * 6-byte header and reads each 16-byte directory entry. DecodeIconImages runs that same check
 * first, then passes each entry's position to DecodeIconEntry, which accepts only an uncompressed
 * 32-bit bitmap and turns its bottom-up rows into top-first pixels. One failing entry empties the
 * whole result, so callers get every image or none. ColorToRGB reorders plain colours and looks
 * system colours up in a fixed palette.
 */
#include "platform/Graphics.h"

#include <algorithm>
#include <array>

namespace qvlc::platform {

namespace {
// The classic system palette, indexed by the low byte of a system colour (stored as 0xRRGGBB).
constexpr std::array<uint32_t, 31> kSystemColors = {
    0xC8C8C8, 0x000000, 0x0054E3, 0x7A96DF, 0xECE9D8, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xD4D0C8, 0xD4D0C8, 0xABABAB, 0x316AC5, 0xFFFFFF, 0xECE9D8,
    0xACA899, 0xACA899, 0x000000, 0xD8E4F8, 0xFFFFFF, 0x716F64, 0xF1EFE2, 0x000000,
    0xFFFFE1, 0xB5B5B5, 0x000080, 0x3D95FF, 0x9DB9EB, 0x316AC5, 0xECE9D8};
}  // namespace

namespace {

// Assembles `bytes` bytes starting at `at`, least significant first: the bytes 0x28 0x00 0x00 0x00
// give 40.
uint32_t ReadLittleEndian(const std::string& data, size_t at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(data[at + i]);
    return value;
}

constexpr size_t kIconHeaderSize = 6;    // reserved, type, image count
constexpr size_t kIconEntrySize = 16;    // one directory entry per image
constexpr size_t kBitmapHeaderSize = 40;

// Decodes the image of one directory entry; false when it is not a 32-bit bitmap of the entry's size.
bool DecodeIconEntry(const std::string& data, size_t entry, IconImage& image) {
    // Bytes 12 to 15 of an entry hold where its image starts; the test after it is written as a
    // subtraction so that offset plus the header size cannot overflow.
    const uint32_t offset = ReadLittleEndian(data, entry + 12, 4);
    if (offset > data.size() || data.size() - offset < kBitmapHeaderSize) return false;
    // A bitmap header begins with its own length, which must be the 40 bytes read here.
    if (ReadLittleEndian(data, offset, 4) != kBitmapHeaderSize) return false;  // also rules out PNG
    const auto width = static_cast<int32_t>(ReadLittleEndian(data, offset + 4, 4));
    const auto doubleHeight = static_cast<int32_t>(ReadLittleEndian(data, offset + 8, 4));
    const uint32_t planes = ReadLittleEndian(data, offset + 12, 2);
    const uint32_t bits = ReadLittleEndian(data, offset + 14, 2);
    const uint32_t compression = ReadLittleEndian(data, offset + 16, 4);
    const uint32_t colors = ReadLittleEndian(data, offset + 32, 4);
    if (planes != 1 || bits != 32 || compression != 0 || colors != 0) return false;
    // The stored height counts the colour rows and the mask rows together, so it must be even and
    // is halved: 64 means a 32-pixel-high image.
    if (width <= 0 || width > 256 || doubleHeight <= 0 || doubleHeight % 2 != 0 || doubleHeight / 2 > 256) return false;
    const int height = doubleHeight / 2;
    // The directory's sizes (0 for 256) agree with the bitmap's.
    if (ReadLittleEndian(data, entry, 1) != static_cast<uint32_t>(width & 0xFF) ||
        ReadLittleEndian(data, entry + 1, 1) != static_cast<uint32_t>(height & 0xFF))
        return false;
    // Rows of 32-bit pixels need no padding, so a width of 16 gives 64 bytes per row.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const size_t pixelsAt = offset + kBitmapHeaderSize;
    // Only the colour rows must lie inside the data; the mask after them is never read.
    if (data.size() - pixelsAt < rowBytes * static_cast<size_t>(height)) return false;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Rows are stored bottom-up, each pixel as blue, green, red, alpha.
    for (int y = 0; y < height; ++y) {
        // Output row y comes from stored row height-1-y: with a height of 4, row 0 is read from
        // the last stored row.
        const size_t row = pixelsAt + static_cast<size_t>(height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x)
            image.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                ReadLittleEndian(data, row + static_cast<size_t>(x) * 4, 4);
    }
    return true;
}

}  // namespace

// The reserved field must be 0 and the type 1, and every entry must fit after the header: 3 images
// need 6 + 3 × 16 = 54 bytes.
bool ReadIconDirectory(const std::string& data, std::vector<IconEntry>& entries) {
    entries.clear();
    if (data.size() < kIconHeaderSize || ReadLittleEndian(data, 0, 2) != 0 || ReadLittleEndian(data, 2, 2) != 1)
        return false;
    const size_t count = ReadLittleEndian(data, 4, 2);
    if (count == 0 || data.size() < kIconHeaderSize + count * kIconEntrySize) return false;
    entries.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = kIconHeaderSize + i * kIconEntrySize;
        IconEntry& e = entries[i];
        e.width = static_cast<int>(ReadLittleEndian(data, entry, 1));
        e.height = static_cast<int>(ReadLittleEndian(data, entry + 1, 1));
        // One byte cannot hold 256, so a stored 0 stands for it.
        if (e.width == 0) e.width = 256;
        if (e.height == 0) e.height = 256;
        e.offset = ReadLittleEndian(data, entry + 12, 4);
        if (e.offset > data.size()) {
            entries.clear();
            return false;
        }
        // A size that reaches past the data is cut at its end; the image's own header decides.
        e.size = std::min<size_t>(ReadLittleEndian(data, entry + 8, 4), data.size() - e.offset);
    }
    return true;
}

bool DecodeIconImages(const std::string& data, std::vector<IconImage>& images) {
    images.clear();
    std::vector<IconEntry> entries;
    if (!ReadIconDirectory(data, entries)) return false;
    const size_t count = entries.size();
    images.resize(count);
    for (size_t i = 0; i < count; ++i) {
        if (!DecodeIconEntry(data, kIconHeaderSize + i * kIconEntrySize, images[i])) {
            images.clear();
            return false;
        }
    }
    return true;
}

uint32_t ColorToRGB(TColor color) {
    const auto bits = static_cast<uint32_t>(color);
    // With the top bit set, the low byte picks from kSystemColors, and an index past its 31
    // entries gives black: clWindow (0xFF000005) gives 0xFFFFFF.
    if (bits & 0x80000000u) {
        const auto index = bits & 0xFFu;
        return index < kSystemColors.size() ? kSystemColors[index] : 0;
    }
    // Plain colours hold red in the low byte, so the bytes are swapped: clRed (0x0000FF) gives
    // 0xFF0000.
    const uint32_t r = bits & 0xFF, g = (bits >> 8) & 0xFF, b = (bits >> 16) & 0xFF;
    return (r << 16) | (g << 8) | b;
}

}  // namespace qvlc::platform
