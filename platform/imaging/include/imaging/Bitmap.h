// A decoded image as the label library's image conversion reads it: size, the bit depth as
// stored in the file, the colour table, packed rows of one-bit images, and each pixel's colour.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace imaging {

// Error codes of the decoder besides the Windows system error numbers (win/Errors.h) that
// opening the file gives.
constexpr int kErrorOutOfMemory = -9;
// The file is not an image in a format the decoder knows, or its data is corrupt.
constexpr int kErrorUndecodable = -21;

// Sizes refused before anything is allocated: answered as kErrorOutOfMemory.
constexpr uint32_t kMaxSide = 65535;
constexpr uint64_t kMaxPixels = uint64_t{1} << 26;

struct Colour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;

    friend bool operator==(const Colour&, const Colour&) = default;
};

class Bitmap {
  public:
    // How the pixels are held: Mono1 packs 8 pixels a byte (leftmost in bit 0x80) and indexes a
    // two-entry colour table; Indexed8 holds one colour-table index a pixel; Rgb24 and Rgba32
    // hold the colour bytes in that order.
    enum class Layout : uint8_t { Mono1, Indexed8, Rgb24, Rgba32 };

    // Answers 0 with a bitmap of zeroed pixels, kErrorUndecodable for a zero side, or
    // kErrorOutOfMemory when the size is over the caps or memory runs out.
    static int Create(Layout layout, uint32_t width, uint32_t height, unsigned storedBitsPerPixel,
                      std::unique_ptr<Bitmap>& bitmap);

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    Layout layout() const { return layout_; }
    // The depth the file stores (1 exactly for Mono1).
    unsigned bitsPerPixel() const { return bitsPerPixel_; }
    size_t stride() const { return stride_; }

    // Rows top row first, stride() bytes each.
    const uint8_t* row(uint32_t y) const { return pixels_.get() + size_t{y} * stride_; }
    uint8_t* row(uint32_t y) { return pixels_.get() + size_t{y} * stride_; }

    // Entries beyond the table are opaque black.
    Colour paletteEntry(unsigned index) const;
    void setPalette(std::span<const Colour> entries);

    Colour pixel(uint32_t x, uint32_t y) const;
    // The colours of row y into out (width() entries).
    void rowColours(uint32_t y, Colour* out) const;

  private:
    struct FreePixels {
        void operator()(uint8_t* pixels) const { std::free(pixels); }
    };

    Bitmap() = default;

    uint32_t width_ = 0;
    uint32_t height_ = 0;
    Layout layout_ = Layout::Rgb24;
    unsigned bitsPerPixel_ = 0;
    size_t stride_ = 0;
    std::unique_ptr<uint8_t[], FreePixels> pixels_;
    std::array<Colour, 256> palette_{};
};

// Decodes the file at a UTF-16 path; the format is chosen by the file's first bytes (PNG, JPEG,
// GIF, TIFF, BMP). Answers 0 with the bitmap, or one of the error codes above.
int Decode(const char16_t* path, std::unique_ptr<Bitmap>& bitmap);

}  // namespace imaging
