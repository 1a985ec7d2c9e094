// Decoding through the platform's image decoder, and the reduction to one bit per dot.
#include "cpcl_image.h"

// The grey sum must be rounded as double precision rounds it. 32-bit x86 compilers keep doubles
// in the x87 unit's wider registers, which would round some sums differently; SSE2 rounds as
// double does.
#if defined(__GNUC__) && defined(__i386__) && !defined(__SSE2_MATH__)
#pragma GCC target("sse2", "fpmath=sse")
#endif

#include <array>
#include <new>
#include <utility>

namespace larkwire {

namespace {

// Transparent pixels would otherwise count by their colour alone: a logo's clear background
// stored as transparent black would print solid. Opaque pixels are unchanged.
imaging::Colour OverWhite(imaging::Colour c) {
    const unsigned a = c.alpha;
    auto blend = [a](unsigned v) { return uint8_t((v * a + 255 * (255 - a) + 127) / 255); };
    return {blend(c.red), blend(c.green), blend(c.blue), 255};
}

// The grey weights summed in double precision in this order and truncated, not rounded, so
// that white gives 254. The tables hold the very products the sum is made of: looking them up
// costs less than converting the bytes to double and multiplying. No integer form gives the
// same result for every colour: the double roundings take 61 of the 255 grey levels one below.
struct GreyWeights {
    std::array<double, 256> red, green, blue;

    GreyWeights() {
        for (int v = 0; v < 256; ++v) {
            red[v] = v * 0.29891;
            green[v] = v * 0.58661;
            blue[v] = v * 0.11448;
        }
    }
    int32_t operator()(uint8_t r, uint8_t g, uint8_t b) const {
        return static_cast<int32_t>((red[r] + green[g]) + blue[b]);
    }
};
const GreyWeights kGrey;

// Whole rows at a time, apart from the diffusion's chain.
void GreyOfRgb(const uint8_t* p, uint32_t width, int32_t* grey) {
    for (uint32_t x = 0; x < width; ++x, p += 3) grey[x] = kGrey(p[0], p[1], p[2]);
}
void GreyOfColours(const imaging::Colour* colours, uint32_t width, int32_t* grey) {
    for (uint32_t x = 0; x < width; ++x) {
        const imaging::Colour c = colours[x].alpha == 255 ? colours[x] : OverWhite(colours[x]);
        grey[x] = kGrey(c.red, c.green, c.blue);
    }
}

// e times k/16 in double precision, truncated toward zero, is exactly the integer division of
// e * k by 16 toward zero: the error is a whole number far inside the range a float holds
// exactly. Adding 15 before the shift turns its rounding down into rounding toward zero for a
// negative product, and a product has the error's sign, so one bias serves every weight.
struct Shares {
    int32_t bias;
    explicit Shares(int32_t e) : bias((e >> 31) & 15) {}
    int32_t of(int32_t product) const { return (product + bias) >> 4; }
};

// Which of the two entries print dark. Only the blue component decides whether entry 1 is the
// light one, and entry 0 is then the dark one. A fully transparent entry is light, like the
// clear pixels of a dithered image; the entry beside a clear entry 1 is judged by its own blue.
std::pair<bool, bool> DarkEntries(imaging::Colour entry0, imaging::Colour entry1) {
    const bool clear0 = entry0.alpha == 0;
    const bool clear1 = entry1.alpha == 0;
    const bool dark1 = !clear1 && entry1.blue != 255;
    const bool dark0 = !clear0 && (clear1 ? entry0.blue != 255 : entry1.blue == 255);
    return {dark0, dark1};
}

}  // namespace

// Error diffusion a row at a time, in one pass over the row: the row's values arrive holding
// the shares from the row above, and leave holding this row's shares for the row below.
class CpclDitherer {
  public:
    explicit CpclDitherer(uint32_t width) : width_(width) {}

    bool allocate() {
        colours_.reset(new (std::nothrow) imaging::Colour[width_]);
        grey_.reset(new (std::nothrow) int32_t[width_]);
        values_.reset(new (std::nothrow) int32_t[width_]());
        dark_.reset(new (std::nothrow) uint8_t[width_]);
        return colours_ && grey_ && values_ && dark_;
    }

    void row(const imaging::ImageFormat& format, const uint8_t* pixels, uint8_t* out) {
        if (format.layout == imaging::Layout::Rgb24) {
            GreyOfRgb(pixels, width_, grey_.get());
        } else {
            format.rowColours(pixels, colours_.get());
            GreyOfColours(colours_.get(), width_, grey_.get());
        }
        diffuse();
        pack(out);
    }

  private:
    void diffuse() {
        const int32_t* grey = grey_.get();
        int32_t* values = values_.get();
        uint8_t* dark = dark_.get();
        int32_t right = 0;      // for the next pixel of this row
        int32_t belowLeft = 0;  // gathered so far for the cell below the previous pixel
        int32_t belowHere = 0;  // gathered so far for the cell below this pixel
        // No table and no branch: the chain from one pixel to the next is a few integer steps.
        auto step = [&](uint32_t x) {
            const int32_t v = values[x] + grey[x] + right;
            const bool isDark = v <= 128;
            dark[x] = isDark;
            const int32_t e = isDark ? v : v - 255;
            const Shares shares(e);
            right = shares.of(7 * e);
            const int32_t lowerLeft = belowLeft + shares.of(3 * e);
            belowLeft = belowHere + shares.of(5 * e);
            belowHere = shares.of(e);
            return lowerLeft;
        };
        // Pixel 0 has no lower-left neighbour, and the last pixel's shares to the right and
        // lower right have no cell: those shares go nowhere.
        step(0);
        for (uint32_t x = 1; x < width_; ++x) values[x - 1] = step(x);
        values[width_ - 1] = belowLeft;
    }

    // Dark dots to bits, leftmost in 0x80; the pad bits of the last byte stay 0.
    void pack(uint8_t* out) const {
        const uint8_t* dark = dark_.get();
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
    std::unique_ptr<int32_t[]> grey_;
    std::unique_ptr<int32_t[]> values_;
    std::unique_ptr<uint8_t[]> dark_;
};

CpclRowReducer::CpclRowReducer() = default;
CpclRowReducer::~CpclRowReducer() = default;

int CpclRowReducer::start(const imaging::ImageFormat& format) {
    format_ = &format;
    // Copied only when held packed: a one-bit image that the decoder could only give as
    // colours (a tiled TIFF) is dithered, which keeps pure black and white as they are.
    if (format.layout == imaging::Layout::Mono1) {
        const auto [dark0, dark1] = DarkEntries(format.palette[0], format.palette[1]);
        inkOfZero_ = dark0 ? 0xFF : 0x00;
        inkOfOne_ = dark1 ? 0xFF : 0x00;
        return 0;
    }
    ditherer_.reset(new (std::nothrow) CpclDitherer(format.width));
    if (!ditherer_ || !ditherer_->allocate()) return imaging::kErrorOutOfMemory;
    return 0;
}

void CpclRowReducer::reduce(const uint8_t* pixels, uint8_t* out) {
    if (ditherer_) {
        ditherer_->row(*format_, pixels, out);
        return;
    }
    const size_t bytesPerRow = format_->stride();
    for (size_t i = 0; i < bytesPerRow; ++i) {
        out[i] = static_cast<uint8_t>((pixels[i] & inkOfOne_) | (~pixels[i] & inkOfZero_));
    }
    const unsigned pad = unsigned(bytesPerRow * 8 - format_->width);
    out[bytesPerRow - 1] &= static_cast<uint8_t>(0xFF << pad);
}

namespace {

// Collects the reduced rows. A failure to get memory is kept, not answered, so that decoding
// goes on to find out whether the file itself is at fault.
class ReducingSink : public imaging::RowSink {
  public:
    int begin(const imaging::ImageFormat& format) override {
        rows_.width = format.width;
        rows_.height = format.height;
        bytesPerRow_ = (size_t{format.width} + 7) / 8;
        rows_.bits.reset(static_cast<uint8_t*>(std::calloc(bytesPerRow_, format.height)));
        if (!rows_.bits) {
            failure_ = imaging::kErrorOutOfMemory;
            return 0;
        }
        failure_ = reducer_.start(format);
        return 0;
    }
    void row(uint32_t y, const uint8_t* pixels) override {
        if (failure_ == 0) reducer_.reduce(pixels, rows_.bits.get() + y * bytesPerRow_);
    }

    int finish(CpclImageRows& rows) {
        if (failure_ != 0) return failure_;
        rows = std::move(rows_);
        return 0;
    }

  private:
    CpclRowReducer reducer_;
    CpclImageRows rows_;
    size_t bytesPerRow_ = 0;
    int failure_ = 0;
};

}  // namespace

int CpclLoadImageBits(const char16_t* path, CpclImageRows& rows) {
    if (!path) return -1;
    ReducingSink sink;
    if (int rc = imaging::DecodeRows(path, sink)) return rc;
    return sink.finish(rows);
}

void CpclCopyMonoBitmap(const imaging::Bitmap& image, uint32_t width, uint32_t height,
                        uint8_t* rows) {
    if (width == 0 || height == 0) return;
    CpclRowReducer reducer;
    reducer.start(image.format());
    const size_t bytesPerRow = (size_t{width} + 7) / 8;
    for (uint32_t y = 0; y < height; ++y) reducer.reduce(image.row(y), rows + y * bytesPerRow);
}

int CpclDitherBitmap(uint8_t* rows, const imaging::Bitmap& image, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return 0;
    CpclDitherer ditherer(width);
    if (!ditherer.allocate()) return imaging::kErrorOutOfMemory;
    const size_t bytesPerRow = (size_t{width} + 7) / 8;
    for (uint32_t y = 0; y < height; ++y) {
        ditherer.row(image.format(), image.row(y), rows + y * bytesPerRow);
    }
    return 0;
}

}  // namespace larkwire
