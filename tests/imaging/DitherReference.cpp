/*
 * Reduces a bitmap to rows of one bit per dot, leftmost dot in the top bit, with a set bit for a
 * dark dot. Dithering composites each pixel over white, keeps a grey value per pixel, spreads the
 * error through that array and then packs it. The one-bit copy needs no greys: it decides once
 * from the palette which stored bit is dark, then ORs dots in, so it relies on zeroed rows.
 */
#include "DitherReference.h"

#include <new>
#include <vector>

namespace reference {

namespace {

imaging::Colour CompositeOverWhite(imaging::Colour c) {
    const unsigned a = c.alpha;
    // Adding 127 rounds to nearest: black at alpha 128 gives (0 + 32385 + 127) / 255 = 127.
    auto blend = [a](unsigned v) { return uint8_t((v * a + 255 * (255 - a) + 127) / 255); };
    return {blend(c.red), blend(c.green), blend(c.blue), 255};
}

}  // namespace

bool DitherBitmap(const imaging::Bitmap& image, uint8_t* rows) {
    const size_t width = image.width();
    const size_t height = image.height();
    std::vector<int32_t> work;
    try {
        work.assign(width * height, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            const imaging::Colour c = CompositeOverWhite(image.pixel(uint32_t(x), uint32_t(y)));
            const double grey = (c.red * 0.29891 + c.green * 0.58661) + c.blue * 0.11448;
            work[y * width + x] = static_cast<int32_t>(grey) & 0xFF;
        }
    }
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            int32_t& v = work[y * width + x];
            float e = 0;
            // By now v holds its neighbours' shares unclamped, so it can be below 0 or above 255.
            // Each share is truncated towards zero: 129 turns light with error -126 and sends -55
            // to the right.
            if (v > 128) {
                e = static_cast<float>(v - 255);
                v = 255;
            } else {
                e = static_cast<float>(v);
                v = 0;
            }
            if (x < width - 1) work[y * width + x + 1] += static_cast<int32_t>(e * 0.4375);
            if (y < height - 1) {
                int32_t* below = &work[(y + 1) * width + x];
                if (x >= 1) below[-1] += static_cast<int32_t>(e * 0.1875);
                below[0] += static_cast<int32_t>(e * 0.3125);
                if (x < width - 1) below[1] += static_cast<int32_t>(e * 0.0625);
            }
        }
    }
    const size_t bytesPerRow = (width + 7) / 8;
    for (size_t y = 0; y < height; ++y) {
        uint8_t byte = 0;
        for (size_t x = 0; x < width; ++x) {
            if (work[y * width + x] <= 128) byte = static_cast<uint8_t>(byte | (0x80 >> (x % 8)));
            // The last dot also flushes, so a row 10 wide stores its second byte with six clear
            // pad bits.
            if (x % 8 == 7 || x == width - 1) {
                rows[y * bytesPerRow + x / 8] = byte;
                byte = 0;
            }
        }
    }
    return true;
}

void CopyMonoBitmap(const imaging::Bitmap& image, uint8_t* rows) {
    const imaging::Colour entry0 = image.paletteEntry(0), entry1 = image.paletteEntry(1);
    const bool dark1 = entry1.alpha != 0 && entry1.blue != 255;
    // With two opaque entries exactly one is dark, and entry 1 alone decides which.
    const bool dark0 =
        entry0.alpha != 0 && (entry1.alpha == 0 ? entry0.blue != 255 : entry1.blue == 255);
    const size_t bytesPerRow = (size_t{image.width()} + 7) / 8;
    for (uint32_t y = 0; y < image.height(); ++y) {
        for (uint32_t x = 0; x < image.width(); ++x) {
            const bool one = (image.row(y)[x / 8] >> (7 - x % 8)) & 1;
            if (one ? dark1 : dark0) rows[y * bytesPerRow + x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    }
}

}  // namespace reference
