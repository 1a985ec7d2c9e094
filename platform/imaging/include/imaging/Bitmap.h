// A decoded image as the label library's image conversion reads it: size, the bit depth as
// stored in the file, the colour table, and rows of one of four layouts; either handed over row
// by row as the decoder produces them, or held whole as a bitmap.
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
// The file is not an image in a format the decoder knows, or its data is corrupt or cut short.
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

// How the pixels of a row are held: Mono1 packs 8 pixels a byte (leftmost in bit 0x80) and
// indexes a two-entry colour table; Indexed8 holds one colour-table index a pixel; Rgb24 and
// Rgba32 hold the colour bytes in that order.
enum class Layout : uint8_t { Mono1, Indexed8, Rgb24, Rgba32 };

// 0 for a size the decoder takes, kErrorUndecodable for a zero side, kErrorOutOfMemory for one
// over the caps.
int CheckSize(uint32_t width, uint32_t height);

// An image's size, stored depth, layout and colour table: what reading its rows needs.
struct ImageFormat {
    uint32_t width = 0;
    uint32_t height = 0;
    Layout layout = Layout::Rgb24;
    // The depth the file stores (1 exactly for Mono1).
    unsigned bitsPerPixel = 0;
    // Entries beyond the file's own table are opaque black.
    std::array<Colour, 256> palette{};

    size_t stride() const;
    void setPalette(std::span<const Colour> entries);
    Colour pixel(const uint8_t* row, uint32_t x) const;
    // The colours of a row into out (width entries).
    void rowColours(const uint8_t* row, Colour* out) const;
};

// Takes an image row by row, top row first, as the decoder produces it.
class RowSink {
  public:
    virtual ~RowSink() = default;
    // Once, before any row; the format stays valid until decoding ends. A non-zero answer ends
    // decoding with that code.
    virtual int begin(const ImageFormat& format) = 0;
    // Each row once, in order, format.stride() bytes; valid only during the call.
    virtual void row(uint32_t y, const uint8_t* pixels) = 0;
};

class Bitmap {
  public:
    using Layout = imaging::Layout;

    // Answers 0 with a bitmap of zeroed pixels, or CheckSize's code, or kErrorOutOfMemory when
    // memory runs out.
    static int Create(Layout layout, uint32_t width, uint32_t height, unsigned storedBitsPerPixel,
                      std::unique_ptr<Bitmap>& bitmap);

    const ImageFormat& format() const { return format_; }
    uint32_t width() const { return format_.width; }
    uint32_t height() const { return format_.height; }
    Layout layout() const { return format_.layout; }
    unsigned bitsPerPixel() const { return format_.bitsPerPixel; }
    size_t stride() const { return stride_; }

    // Rows top row first, stride() bytes each.
    const uint8_t* row(uint32_t y) const { return pixels_.get() + size_t{y} * stride_; }
    uint8_t* row(uint32_t y) { return pixels_.get() + size_t{y} * stride_; }

    Colour paletteEntry(unsigned index) const;
    void setPalette(std::span<const Colour> entries) { format_.setPalette(entries); }

    Colour pixel(uint32_t x, uint32_t y) const { return format_.pixel(row(y), x); }
    void rowColours(uint32_t y, Colour* out) const { format_.rowColours(row(y), out); }

    // Hands the whole bitmap to a sink, as a decoder would.
    int sendRows(RowSink& sink) const;

  private:
    struct FreePixels {
        void operator()(uint8_t* pixels) const { std::free(pixels); }
    };

    Bitmap() = default;

    ImageFormat format_;
    size_t stride_ = 0;
    std::unique_ptr<uint8_t[], FreePixels> pixels_;
};

// Keeps the rows it is given as a bitmap.
class BitmapSink : public RowSink {
  public:
    int begin(const ImageFormat& format) override;
    void row(uint32_t y, const uint8_t* pixels) override;
    std::unique_ptr<Bitmap> bitmap;
};

// Decodes the file at a UTF-16 path, handing its rows to the sink as they are decoded. The
// format is chosen by the file's first bytes (PNG, JPEG, GIF, TIFF, BMP). Answers 0, one of the
// error codes above, or the sink's own. A file that fails part way may have handed over some
// rows first.
int DecodeRows(const char16_t* path, RowSink& sink);

// Decodes the whole file into a bitmap. Answers 0 with the bitmap, or one of the codes above.
int Decode(const char16_t* path, std::unique_ptr<Bitmap>& bitmap);

}  // namespace imaging
