// Decoding through the platform's image decoder, and the reduction to one bit per dot.
#include "cpcl_image.h"

#include <algorithm>
#include <new>
#include <utility>

namespace larkwire {

struct CpclImage {
    std::unique_ptr<imaging::Bitmap> bitmap;
};

void CpclImageDeleter::operator()(CpclImage* image) const {
    delete image;
}

int CpclProbeImage(const char16_t* path, CpclImagePtr& image, uint32_t& width, uint32_t& height) {
    if (!path) return -1;
    std::unique_ptr<imaging::Bitmap> bitmap;
    if (int rc = imaging::Decode(path, bitmap)) return rc;
    const uint32_t decodedWidth = bitmap->width();
    const uint32_t decodedHeight = bitmap->height();
    image.reset(new (std::nothrow) CpclImage{std::move(bitmap)});
    if (!image) return imaging::kErrorOutOfMemory;
    width = decodedWidth;
    height = decodedHeight;
    return 0;
}

int CpclLoadImageBits(const CpclImage& image, uint32_t width, uint32_t height, uint8_t* rows) {
    const imaging::Bitmap& bitmap = *image.bitmap;
    if (!rows || width != bitmap.width() || height != bitmap.height()) return -1;
    if (bitmap.bitsPerPixel() == 1) {
        CpclCopyMonoBitmap(bitmap, width, height, rows);
        return 0;
    }
    return CpclDitherBitmap(rows, bitmap, width, height);
}

void CpclCopyMonoBitmap(const imaging::Bitmap& image, uint32_t width, uint32_t height,
                        uint8_t* rows) {
    if (width == 0 || height == 0) return;
    const size_t bytesPerRow = (size_t{width} + 7) / 8;
    const unsigned pad = unsigned(bytesPerRow * 8 - width);
    // Only the blue component decides whether entry 1 is the light one.
    const uint8_t flip = image.paletteEntry(1).blue == 255 ? 0xFF : 0x00;
    const auto padMask = static_cast<uint8_t>(0xFF << pad);
    for (uint32_t y = 0; y < height; ++y, rows += bytesPerRow) {
        const uint8_t* stored = image.row(y);
        for (size_t i = 0; i < bytesPerRow; ++i) rows[i] = stored[i] ^ flip;
        rows[bytesPerRow - 1] &= padMask;
    }
}

namespace {

// Transparent pixels would otherwise count by their colour alone: a logo's clear background
// stored as transparent black would print solid. Opaque pixels are unchanged.
imaging::Colour OverWhite(imaging::Colour c) {
    const unsigned a = c.alpha;
    auto blend = [a](unsigned v) { return uint8_t((v * a + 255 * (255 - a) + 127) / 255); };
    return {blend(c.red), blend(c.green), blend(c.blue), 255};
}

// The grey weights summed in double precision in this order and truncated, not rounded, so
// that white gives 254.
int32_t GreyOf(imaging::Colour c) {
    if (c.alpha != 255) c = OverWhite(c);
    return static_cast<int32_t>((c.red * 0.29891 + c.green * 0.58661) + c.blue * 0.11448);
}

// Error diffusion one row at a time with two rows of error. Each error e is a whole number,
// so e times 7/16, 3/16, 5/16 and 1/16 in double precision truncated toward zero equals the
// integer division below.
class Ditherer {
  public:
    explicit Ditherer(uint32_t width) : width_(width) {}

    bool allocate() {
        colours_.reset(new (std::nothrow) imaging::Colour[width_]);
        current_.reset(new (std::nothrow) int32_t[width_]());
        below_.reset(new (std::nothrow) int32_t[width_]());
        return colours_ && current_ && below_;
    }

    void ditherRow(const imaging::Bitmap& image, uint32_t y, uint8_t* out) {
        image.rowColours(y, colours_.get());
        int32_t* value = current_.get();
        for (uint32_t x = 0; x < width_; ++x) value[x] += GreyOf(colours_[x]);
        int32_t* below = below_.get();

        int32_t right = 0;      // share for the next pixel of this row
        int32_t belowLeft = 0;  // shares gathered so far for the cell below the previous pixel
        int32_t belowHere = 0;  // shares gathered so far for the cell below this pixel
        uint8_t bits = 0;
        for (uint32_t x = 0; x < width_; ++x) {
            const int32_t v = value[x] + right;
            const bool dark = v <= 128;
            const int32_t e = dark ? v : v - 255;
            right = e * 7 / 16;
            if (x > 0) below[x - 1] = belowLeft + e * 3 / 16;
            belowLeft = belowHere + e * 5 / 16;
            belowHere = e / 16;
            bits = static_cast<uint8_t>(bits | (dark ? 0x80u >> (x % 8) : 0u));
            if (x % 8 == 7) {
                out[x / 8] = bits;
                bits = 0;
            }
        }
        below[width_ - 1] = belowLeft;
        if (width_ % 8 != 0) out[width_ / 8] = bits;
        std::swap(current_, below_);
    }

  private:
    uint32_t width_;
    std::unique_ptr<imaging::Colour[]> colours_;
    std::unique_ptr<int32_t[]> current_;
    std::unique_ptr<int32_t[]> below_;
};

}  // namespace

int CpclDitherBitmap(uint8_t* rows, const imaging::Bitmap& image, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return 0;
    Ditherer ditherer(width);
    if (!ditherer.allocate()) return imaging::kErrorOutOfMemory;
    const size_t bytesPerRow = (size_t{width} + 7) / 8;
    for (uint32_t y = 0; y < height; ++y) ditherer.ditherRow(image, y, rows + y * bytesPerRow);
    return 0;
}

}  // namespace larkwire
