// Decoding through the platform's image decoder, and the reduction to one bit per dot.
#include "cpcl_image.h"

#include <array>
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

namespace {

// Which of the two entries print dark, as a mask of all ones or none for the stored bits 1 and 0.
struct MonoInk {
    uint8_t one, zero;
};

// Only the blue component decides whether entry 1 is the light one, and entry 0 is then the
// dark one. A fully transparent entry is light, like the clear pixels of a dithered image; the
// entry beside a clear entry 1 is judged by its own blue.
MonoInk MonoInkOf(imaging::Colour entry0, imaging::Colour entry1) {
    const bool clear0 = entry0.alpha == 0;
    const bool clear1 = entry1.alpha == 0;
    const bool dark1 = !clear1 && entry1.blue != 255;
    const bool dark0 = !clear0 && (clear1 ? entry0.blue != 255 : entry1.blue == 255);
    return {uint8_t(dark1 ? 0xFF : 0x00), uint8_t(dark0 ? 0xFF : 0x00)};
}

}  // namespace

void CpclCopyMonoBitmap(const imaging::Bitmap& image, uint32_t width, uint32_t height,
                        uint8_t* rows) {
    if (width == 0 || height == 0) return;
    const size_t bytesPerRow = (size_t{width} + 7) / 8;
    const unsigned pad = unsigned(bytesPerRow * 8 - width);
    const MonoInk ink = MonoInkOf(image.paletteEntry(0), image.paletteEntry(1));
    const auto padMask = static_cast<uint8_t>(0xFF << pad);
    for (uint32_t y = 0; y < height; ++y, rows += bytesPerRow) {
        const uint8_t* stored = image.row(y);
        for (size_t i = 0; i < bytesPerRow; ++i) {
            rows[i] = static_cast<uint8_t>((stored[i] & ink.one) | (~stored[i] & ink.zero));
        }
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
// that white gives 254. The tables hold the very products the sum is made of.
struct GreyWeights {
    std::array<double, 256> red, green, blue;

    GreyWeights() {
        for (int v = 0; v < 256; ++v) {
            red[v] = v * 0.29891;
            green[v] = v * 0.58661;
            blue[v] = v * 0.11448;
        }
    }

    int32_t greyOf(imaging::Colour c) const {
        if (c.alpha != 255) c = OverWhite(c);
        return opaqueGrey(c.red, c.green, c.blue);
    }
    int32_t opaqueGrey(uint8_t r, uint8_t g, uint8_t b) const {
        return static_cast<int32_t>((red[r] + green[g]) + blue[b]);
    }
};
const GreyWeights kGreyWeights;

// An error e is always a whole number, so e times 7/16, 3/16, 5/16 or 1/16 in double precision
// truncated toward zero is exactly the integer division.
constexpr int32_t Share(int32_t error, int32_t sixteenths) {
    return error * sixteenths / 16;
}

// The shares for the row below, looked up for the errors that occur in practice (a few hundred
// either side of 0) and computed for any other.
struct BelowShares {
    int32_t lowerLeft, below, lowerRight;
};
class BelowShareTable {
  public:
    BelowShareTable() {
        for (int32_t i = 0; i < kRange; ++i) entries_[i] = compute(i - kRange / 2);
    }
    BelowShares operator()(int32_t error) const {
        const auto index = static_cast<uint32_t>(error + kRange / 2);
        return index < kRange ? entries_[index] : compute(error);
    }

  private:
    static constexpr int32_t kRange = 1024;
    static BelowShares compute(int32_t e) { return {Share(e, 3), Share(e, 5), Share(e, 1)}; }
    std::array<BelowShares, kRange> entries_;
};
const BelowShareTable kBelowShares;

// Error diffusion a row at a time, in one pass over the row: the row's values arrive holding the
// shares from the row above, and leave holding this row's shares for the row below.
class Ditherer {
  public:
    explicit Ditherer(uint32_t width) : width_(width) {}

    bool allocate() {
        colours_.reset(new (std::nothrow) imaging::Colour[width_]);
        values_.reset(new (std::nothrow) int32_t[width_]());
        dark_.reset(new (std::nothrow) uint8_t[width_]);
        return colours_ && values_ && dark_;
    }

    void ditherRow(const imaging::Bitmap& image, uint32_t y, uint8_t* out) {
        // The common opaque RGB layout is read in place rather than copied out as colours.
        if (image.layout() == imaging::Bitmap::Layout::Rgb24) {
            const uint8_t* p = image.row(y);
            diffuse(out, [p](uint32_t x) {
                const uint8_t* c = p + 3 * size_t{x};
                return kGreyWeights.opaqueGrey(c[0], c[1], c[2]);
            });
            return;
        }
        image.rowColours(y, colours_.get());
        const imaging::Colour* colours = colours_.get();
        diffuse(out, [colours](uint32_t x) { return kGreyWeights.greyOf(colours[x]); });
    }

    template <typename Grey>
    void diffuse(uint8_t* out, Grey grey) {
        int32_t* values = values_.get();
        uint8_t* dark = dark_.get();
        int32_t right = 0;      // for the next pixel of this row
        int32_t belowLeft = 0;  // gathered so far for the cell below the previous pixel
        int32_t belowHere = 0;  // gathered so far for the cell below this pixel
        auto step = [&](uint32_t x) {
            const int32_t v = values[x] + grey(x) + right;
            dark[x] = v <= 128;
            const int32_t e = dark[x] ? v : v - 255;
            right = Share(e, 7);
            const BelowShares shares = kBelowShares(e);
            const int32_t lowerLeft = belowLeft + shares.lowerLeft;
            belowLeft = belowHere + shares.below;
            belowHere = shares.lowerRight;
            return lowerLeft;
        };
        // Pixel 0 has no lower-left neighbour, and the last pixel's shares to the right and
        // lower right have no cell: those shares go nowhere.
        step(0);
        for (uint32_t x = 1; x < width_; ++x) values[x - 1] = step(x);
        values[width_ - 1] = belowLeft;
        Pack(dark, out);
    }

  private:
    // Dark dots to bits, leftmost in 0x80; the pad bits of the last byte stay 0.
    void Pack(const uint8_t* dark, uint8_t* out) const {
        const uint32_t whole = width_ / 8;
        for (uint32_t i = 0; i < whole; ++i, dark += 8) {
            out[i] =
                static_cast<uint8_t>(dark[0] << 7 | dark[1] << 6 | dark[2] << 5 | dark[3] << 4 |
                                     dark[4] << 3 | dark[5] << 2 | dark[6] << 1 | dark[7]);
        }
        if (width_ % 8 == 0) return;
        uint8_t bits = 0;
        for (uint32_t x = 0; x < width_ % 8; ++x) {
            bits = static_cast<uint8_t>(bits | dark[x] << (7 - x));
        }
        out[whole] = bits;
    }

    uint32_t width_;
    std::unique_ptr<imaging::Colour[]> colours_;
    std::unique_ptr<int32_t[]> values_;
    std::unique_ptr<uint8_t[]> dark_;
};

}  // namespace

int CpclDitherBitmap(uint8_t* rows, const imaging::Bitmap& image, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return 0;
    Ditherer ditherer(width);
    if (!ditherer.allocate()) return imaging::kErrorOutOfMemory;
    const size_t bytesPerRow = (size_t{width} + 7) / 8;
    for (uint32_t y = 0; y < height; ++y) {
        ditherer.ditherRow(image, y, rows + y * bytesPerRow);
    }
    return 0;
}

}  // namespace larkwire
