/*
 * Holds decoded images in memory and turns their packed rows into colours. ImageFormat carries the
 * size, layout and colour table, and its stride fixes how many bytes a row takes both in a Bitmap
 * and on the way to a RowSink. A sink's begin comes first and may refuse the image; the rows
 * follow from the top. BitmapSink builds a Bitmap from that sequence, and sendRows plays a Bitmap
 * back into another sink.
 */
#include "imaging/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace imaging {

int CheckSize(uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return kErrorUndecodable;
    // The pixel cap applies even when both sides fit: 8192 by 8192 is exactly 2^26 and passes,
    // 8193 by 8192 is refused.
    if (width > kMaxSide || height > kMaxSide || uint64_t{width} * height > kMaxPixels) {
        return kErrorOutOfMemory;
    }
    return 0;
}

size_t ImageFormat::stride() const {
    switch (layout) {
        case Layout::Mono1:
            // Rounds up to whole bytes with no further row padding: 10 pixels take (10 + 7) / 8 =
            // 2 bytes.
            return (size_t{width} + 7) / 8;
        case Layout::Indexed8:
            return width;
        case Layout::Rgb24:
            return size_t{width} * 3;
        case Layout::Rgba32:
            return size_t{width} * 4;
    }
    return 0;
}

void ImageFormat::setPalette(std::span<const Colour> entries) {
    palette.fill(Colour{});
    // Surplus entries are dropped; after a short table the rest stay opaque black from the fill,
    // not left over from an earlier table.
    std::copy_n(entries.begin(), std::min(entries.size(), palette.size()), palette.begin());
}

Colour ImageFormat::pixel(const uint8_t* p, uint32_t x) const {
    switch (layout) {
        case Layout::Mono1:
            // Pixel 10 is in byte 1, shifted right by 7 - 2 = 5, which is bit 0x20.
            return palette[(p[x / 8] >> (7 - x % 8)) & 1];
        case Layout::Indexed8:
            return palette[p[x]];
        case Layout::Rgb24:
            p += size_t{x} * 3;
            return {p[0], p[1], p[2], 255};
        case Layout::Rgba32:
            p += size_t{x} * 4;
            return {p[0], p[1], p[2], p[3]};
    }
    return {};
}

void ImageFormat::rowColours(const uint8_t* p, Colour* out) const {
    switch (layout) {
        case Layout::Mono1:
            for (uint32_t x = 0; x < width; ++x) out[x] = palette[(p[x / 8] >> (7 - x % 8)) & 1];
            return;
        case Layout::Indexed8:
            for (uint32_t x = 0; x < width; ++x) out[x] = palette[p[x]];
            return;
        case Layout::Rgb24:
            for (uint32_t x = 0; x < width; ++x, p += 3) out[x] = {p[0], p[1], p[2], 255};
            return;
        case Layout::Rgba32:
            for (uint32_t x = 0; x < width; ++x, p += 4) out[x] = {p[0], p[1], p[2], p[3]};
            return;
    }
}

int Bitmap::Create(Layout layout, uint32_t width, uint32_t height, unsigned storedBitsPerPixel,
                   std::unique_ptr<Bitmap>& bitmap) {
    if (int rc = CheckSize(width, height)) return rc;
    std::unique_ptr<Bitmap> created(new (std::nothrow) Bitmap);
    if (!created) return kErrorOutOfMemory;
    created->format_.width = width;
    created->format_.height = height;
    created->format_.layout = layout;
    // Indexed8 can hold a shallower file, such as 4 bits per pixel, so the caller's depth is kept
    // there.
    created->format_.bitsPerPixel = layout == Layout::Mono1 ? 1 : storedBitsPerPixel;
    created->stride_ = created->format_.stride();
    // calloc hands out fresh zero pages for large sizes without writing them.
    created->pixels_.reset(static_cast<uint8_t*>(std::calloc(created->stride_, height)));
    if (!created->pixels_) return kErrorOutOfMemory;
    // Handed over only once complete: a failure above leaves the caller's bitmap as it was.
    bitmap = std::move(created);
    return 0;
}

Colour Bitmap::paletteEntry(unsigned index) const {
    return index < format_.palette.size() ? format_.palette[index] : Colour{};
}

int Bitmap::sendRows(RowSink& sink) const {
    if (int rc = sink.begin(format_)) return rc;
    for (uint32_t y = 0; y < height(); ++y) sink.row(y, row(y));
    return 0;
}

int BitmapSink::begin(const ImageFormat& format) {
    std::unique_ptr<Bitmap> created;
    if (int rc = Bitmap::Create(format.layout, format.width, format.height, format.bitsPerPixel,
                                created)) {
        return rc;
    }
    created->setPalette(format.palette);
    bitmap = std::move(created);
    return 0;
}

void BitmapSink::row(uint32_t y, const uint8_t* pixels) {
    // The row must be copied, as it is valid only during this call. Needs a successful begin,
    // which made the bitmap with the same width and layout, hence the same stride.
    std::memcpy(bitmap->row(y), pixels, bitmap->stride());
}

}  // namespace imaging
