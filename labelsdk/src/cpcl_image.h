// Image files to CPCL graphics rows: decoding and the reduction to one bit per dot.
#pragma once

#include <cstdint>
#include <memory>

#include "imaging/Bitmap.h"

namespace larkwire {

// A decoded image, held between the probe and the conversion.
struct CpclImage;
struct CpclImageDeleter {
    void operator()(CpclImage* image) const;
};
using CpclImagePtr = std::unique_ptr<CpclImage, CpclImageDeleter>;

// Decodes the file at a UTF-16 path (the format is chosen by the file's first bytes).
// Answers 0 with the image and its size, -1 for a null path, or the non-zero error code of the
// decoder (Windows error numbers such as 2 for a missing file, -21 for undecodable data, -9
// for an image too large to hold).
int CpclProbeImage(const char16_t* path, CpclImagePtr& image, uint32_t& width, uint32_t& height);

// Fills rows (bytesPerRow * height zeroed bytes, bytesPerRow = (width + 7) / 8) with 1 for a
// dark dot and 0 for a light dot and for pad bits: images of one bit per pixel are copied,
// every other depth is dithered. Answers 0, -1 for null rows or a size other than the probed
// one, or -9 when memory runs out.
int CpclLoadImageBits(const CpclImage& image, uint32_t width, uint32_t height, uint8_t* rows);

// The two converters behind CpclLoadImageBits; width and height are the bitmap's own.
// One bit per pixel: the rows as stored, inverted when entry 1 of the colour table is white.
void CpclCopyMonoBitmap(const imaging::Bitmap& image, uint32_t width, uint32_t height,
                        uint8_t* rows);
// Every other depth: Floyd-Steinberg error diffusion of the grey values, each pixel first
// composited over white by its alpha. Answers 0 or -9.
int CpclDitherBitmap(uint8_t* rows, const imaging::Bitmap& image, uint32_t width, uint32_t height);

}  // namespace larkwire
