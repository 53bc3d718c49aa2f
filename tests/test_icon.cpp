// Icon images: the icons of 32-bit bitmaps are decoded without Qt's image plugins, and what is
// drawn is the very image Qt's own "ico" reader gives; other icons still go through Qt.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/qt/QtBackend.h"
#include "tests/TestSupport.h"

namespace {

std::string ProgramIcon() { return testing_support::ReadTextFile(testing_support::SourceDir() + "/res/icon.ico"); }

// Appends the low `bytes` bytes of value, least significant first, as icon and bitmap headers
// store them; for example, 0x0102 with two bytes appends 0x02 then 0x01.
void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The pixel at (x, y) of a generated image of a size, as blue, green, red, alpha bytes.
uint32_t TestPixel(int size, int x, int y, int alphaKind) {
    // alphaKind 0 gives a fully transparent pixel and 1 an opaque one; any other value grades
    // alpha by position, so (3, 2) gets (111 + 22) % 256 = 133.
    const uint32_t alpha = alphaKind == 0 ? 0 : alphaKind == 1 ? 255 : static_cast<uint32_t>((x * 37 + y * 11) % 256);
    // Red grows with x and green with y, and the size is ORed into the low bits so that images of
    // different sizes differ.
    return (alpha << 24) | (static_cast<uint32_t>(x * 7 % 256) << 16) | (static_cast<uint32_t>(y * 5 % 256) << 8) |
           static_cast<uint32_t>(size);
}

std::string BitmapEntry(int size, int bits, int alphaKind) {
    std::string bmp;
    // Bitmap rows are padded to whole 32-bit words: 16 pixels at 24 bits is (384 + 31) / 32 * 4 =
    // 48 bytes, and the 1-bit mask row for 16 pixels is 4 bytes.
    const int rowBytes = ((size * bits + 31) / 32) * 4;
    const int maskRow = ((size + 31) / 32) * 4;
    // The header is 40 bytes long, and the height is doubled because an icon's bitmap height
    // counts the colour rows and the AND mask together.
    for (uint32_t v : {40u, static_cast<uint32_t>(size), static_cast<uint32_t>(size * 2)}) PutLittleEndian(bmp, v, 4);
    PutLittleEndian(bmp, 1, 2);
    PutLittleEndian(bmp, static_cast<uint32_t>(bits), 2);
    // No compression, an image size that covers colour and mask data, then zero resolution and
    // palette fields.
    for (uint32_t v : {0u, static_cast<uint32_t>((rowBytes + maskRow) * size), 0u, 0u, 0u, 0u}) PutLittleEndian(bmp, v, 4);
    // Rows are written bottom-up, as bitmaps store them.
    for (int y = size - 1; y >= 0; --y) {
        std::string row;
        // Only bits / 8 bytes of each pixel are kept, so a 24-bit entry drops the alpha byte.
        for (int x = 0; x < size; ++x) PutLittleEndian(row, TestPixel(size, x, y, alphaKind), bits / 8);
        row.resize(static_cast<size_t>(rowBytes), '\0');
        bmp += row;
    }
    // The AND mask: every other row opaque.
    for (int y = 0; y < size; ++y) bmp += std::string(static_cast<size_t>(maskRow), y % 2 ? '\xFF' : '\0');
    // The result has no file header; IconFile places it behind a directory entry.
    return bmp;
}

// A uniformly filled image saved as PNG in memory, giving an entry that only Qt's reader decodes.
std::string PngEntry(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// An icon file holding the given images, each {size, bytes}.
std::string IconFile(const std::vector<std::pair<int, std::string>>& images) {
    std::string out;
    // Reserved 0, type 1, then the image count.
    PutLittleEndian(out, 0, 2);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, static_cast<uint32_t>(images.size()), 2);
    // Image data begins after the 6-byte header and one 16-byte directory entry per image.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (const auto& [size, bytes] : images) {
        // Width and height bytes; a size of 256 becomes 0, which the format reads as 256.
        PutLittleEndian(out, static_cast<uint32_t>(size & 0xFF), 1);
        PutLittleEndian(out, static_cast<uint32_t>(size & 0xFF), 1);
        PutLittleEndian(out, 0, 2);
        PutLittleEndian(out, 1, 2);
        // The bit count is always 32 here, even for 24-bit and PNG entries.
        PutLittleEndian(out, 32, 2);
        PutLittleEndian(out, static_cast<uint32_t>(bytes.size()), 4);
        PutLittleEndian(out, offset, 4);
        // Entries lie back to back in the order given.
        offset += static_cast<uint32_t>(bytes.size());
    }
    for (const auto& image : images) out += image.second;
    return out;
}

// What Qt's "ico" reader gives for the image drawn at a size: the first of that size, else the widest.
QImage ReadWithQt(const std::string& data, QSize wanted) {
    QByteArray bytes(data.data(), static_cast<qsizetype>(data.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    QImage best;
    // At least one read is tried even when imageCount reports none.
    for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        const QImage image = reader.read();
        if (image.isNull()) continue;
        const bool exact = image.size() == wanted;
        // The first exact size wins and stops the loop; before that the widest image is kept, and
        // an equal width keeps the earlier one.
        if (best.isNull() || exact || (best.size() != wanted && image.width() > best.width())) best = image;
        if (exact) break;
    }
    return best;
}

struct IconCase {
    std::string name;
    std::string data;
    bool decodedHere;  // a 32-bit bitmap icon, decoded without Qt's reader
};

// "cut short" keeps only 900 bytes of a 32-pixel 32-bit icon, and one PNG entry makes the whole
// file go to Qt.
std::vector<IconCase> IconCases() {
    return {
        {"the program's icon", ProgramIcon(), true},
        {"opaque, largest first", IconFile({{48, BitmapEntry(48, 32, 1)}, {16, BitmapEntry(16, 32, 1)}}), true},
        {"graded alpha", IconFile({{16, BitmapEntry(16, 32, 2)}, {32, BitmapEntry(32, 32, 2)}}), true},
        {"no alpha at all", IconFile({{32, BitmapEntry(32, 32, 0)}}), true},
        {"256 pixels", IconFile({{256, BitmapEntry(256, 32, 2)}}), true},
        {"24-bit bitmap", IconFile({{32, BitmapEntry(32, 24, 1)}}), false},
        {"PNG image", IconFile({{32, PngEntry(32)}}), false},
        {"bitmap and PNG", IconFile({{16, BitmapEntry(16, 32, 2)}, {32, PngEntry(32)}}), false},
        {"cut short", IconFile({{32, BitmapEntry(32, 32, 2)}}).substr(0, 900), false},
    };
}

TEST(IconImage, DrawsWhatQtsReaderGives) {
    for (const auto& c : IconCases()) {
        // No case holds a 20-pixel image, so that size checks the widest-image fallback.
        for (const QSize wanted : {QSize(32, 32), QSize(16, 16), QSize(48, 48), QSize(20, 20)}) {
            SCOPED_TRACE(c.name + " at " + std::to_string(wanted.width()));
            const QImage ours = qvlc::platform::qt::IconImage(c.data, wanted);
            const QImage qts = ReadWithQt(c.data, wanted);
            EXPECT_EQ(ours.size(), qts.size());
            EXPECT_EQ(ours.format(), qts.format());
            EXPECT_TRUE(ours == qts);
        }
    }
}

TEST(IconImage, DecodesOnlyIconsOf32BitBitmaps) {
    for (const auto& c : IconCases()) {
        std::vector<qvlc::platform::IconImage> images;
        // True is expected only for cases marked decodedHere; otherwise images must stay empty.
        EXPECT_EQ(qvlc::platform::DecodeIconImages(c.data, images), c.decodedHere) << c.name;
        if (!c.decodedHere) {
            EXPECT_TRUE(images.empty()) << c.name;
        }
    }
}

TEST(IconImage, ProgramIconHasItsThreeSizes) {
    std::vector<qvlc::platform::IconImage> images;
    ASSERT_TRUE(qvlc::platform::DecodeIconImages(ProgramIcon(), images));
    ASSERT_EQ(images.size(), 3u);
    const std::vector<int> sizes = {images[0].width, images[1].width, images[2].width};
    // The decoded images must come back in ascending size order.
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48}));
    // Rounded corners are transparent; the middle of the ring is opaque.
    EXPECT_EQ(images[1].pixels.front() >> 24, 0u);
    // Index 16 * 32 + 16 is row 16, column 16, the centre of the 32-pixel image.
    EXPECT_EQ(images[1].pixels[16 * 32 + 16] >> 24, 255u);
}

TEST(IconImage, NoImageForDataWithoutOne) {
    EXPECT_TRUE(qvlc::platform::qt::IconImage("", QSize(32, 32)).isNull());
    // A bare header with a count of 0 holds no image.
    EXPECT_TRUE(qvlc::platform::qt::IconImage(std::string("\0\0\1\0\0\0", 6), QSize(32, 32)).isNull());
}

}  // namespace
