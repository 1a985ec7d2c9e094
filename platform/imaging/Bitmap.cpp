#include "imaging/Bitmap.h"

#include <algorithm>
#include <new>

namespace imaging {

namespace {

size_t StrideOf(Bitmap::Layout layout, uint32_t width) {
    switch (layout) {
        case Bitmap::Layout::Mono1:
            return (size_t{width} + 7) / 8;
        case Bitmap::Layout::Indexed8:
            return width;
        case Bitmap::Layout::Rgb24:
            return size_t{width} * 3;
        case Bitmap::Layout::Rgba32:
            return size_t{width} * 4;
    }
    return 0;
}

}  // namespace

int Bitmap::Create(Layout layout, uint32_t width, uint32_t height, unsigned storedBitsPerPixel,
                   std::unique_ptr<Bitmap>& bitmap) {
    if (width == 0 || height == 0) return kErrorUndecodable;
    if (width > kMaxSide || height > kMaxSide || uint64_t{width} * height > kMaxPixels) {
        return kErrorOutOfMemory;
    }
    std::unique_ptr<Bitmap> created(new (std::nothrow) Bitmap);
    if (!created) return kErrorOutOfMemory;
    created->width_ = width;
    created->height_ = height;
    created->layout_ = layout;
    created->bitsPerPixel_ = layout == Layout::Mono1 ? 1 : storedBitsPerPixel;
    created->stride_ = StrideOf(layout, width);
    // calloc hands out fresh zero pages for large sizes without writing them.
    created->pixels_.reset(static_cast<uint8_t*>(std::calloc(created->stride_, height)));
    if (!created->pixels_) return kErrorOutOfMemory;
    bitmap = std::move(created);
    return 0;
}

Colour Bitmap::paletteEntry(unsigned index) const {
    return index < palette_.size() ? palette_[index] : Colour{};
}

void Bitmap::setPalette(std::span<const Colour> entries) {
    palette_.fill(Colour{});
    std::copy_n(entries.begin(), std::min(entries.size(), palette_.size()), palette_.begin());
}

Colour Bitmap::pixel(uint32_t x, uint32_t y) const {
    const uint8_t* p = row(y);
    switch (layout_) {
        case Layout::Mono1:
            return palette_[(p[x / 8] >> (7 - x % 8)) & 1];
        case Layout::Indexed8:
            return palette_[p[x]];
        case Layout::Rgb24:
            p += size_t{x} * 3;
            return {p[0], p[1], p[2], 255};
        case Layout::Rgba32:
            p += size_t{x} * 4;
            return {p[0], p[1], p[2], p[3]};
    }
    return {};
}

void Bitmap::rowColours(uint32_t y, Colour* out) const {
    const uint8_t* p = row(y);
    switch (layout_) {
        case Layout::Mono1:
            for (uint32_t x = 0; x < width_; ++x) out[x] = palette_[(p[x / 8] >> (7 - x % 8)) & 1];
            return;
        case Layout::Indexed8:
            for (uint32_t x = 0; x < width_; ++x) out[x] = palette_[p[x]];
            return;
        case Layout::Rgb24:
            for (uint32_t x = 0; x < width_; ++x, p += 3) out[x] = {p[0], p[1], p[2], 255};
            return;
        case Layout::Rgba32:
            for (uint32_t x = 0; x < width_; ++x, p += 4) out[x] = {p[0], p[1], p[2], p[3]};
            return;
    }
}

}  // namespace imaging
