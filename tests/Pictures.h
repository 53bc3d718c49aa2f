#pragma once
// Comparing pictures of windows.
#include <QImage>

namespace testing_support {

// How many pixels of two pictures of one size differ by more than a quarter of a channel's range
// in some channel: glyph edges rasterised a little differently by another FreeType differ in a
// few pixels, a missing or misplaced face in hundreds.
int PixelsUnlike(const QImage& a, const QImage& b);

}  // namespace testing_support
