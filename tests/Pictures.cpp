/*
 * Counts the pixels that differ noticeably between two pictures.
 */
#include "tests/Pictures.h"

#include <QColor>

#include <algorithm>
#include <cstdlib>

namespace testing_support {

// Walks a's size, so b must be at least as large; (200,10,10) against (120,10,10) differs by 80
// and counts.
int PixelsUnlike(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            const int d = std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                    std::abs(p.blue() - q.blue())});
            differing += d > 64 ? 1 : 0;
        }
    return differing;
}

}  // namespace testing_support
