// Image files to CPCL graphics rows: each decoded row is reduced to one bit per dot as the
// decoder produces it, so that no decoded image of the whole file is held.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "imaging/Bitmap.h"

namespace larkwire {

class CpclDitherer;

// The rows of a converted image: bytesPerRow * height bytes, bytesPerRow = (width + 7) / 8,
// 1 for a dark dot and 0 for a light dot and for pad bits.
struct CpclImageRows {
    struct FreeBytes {
        void operator()(uint8_t* bytes) const { std::free(bytes); }
    };

    uint32_t width = 0;
    uint32_t height = 0;
    std::unique_ptr<uint8_t[], FreeBytes> bits;
};

// Decodes the file at a UTF-16 path (the format is chosen by the file's first bytes) and
// reduces it: images of one bit per pixel are copied, every other depth is dithered. Answers 0
// with the rows, -1 for a null path, the non-zero code of the decoder (Windows error numbers
// such as 2 for a missing file, -21 for undecodable data, -9 for an image too large to hold), or
// -9 when memory for the rows or the diffusion runs out. That last is answered only once the
// file has decoded to its end, so that a file's own fault comes first, as when the whole image
// is decoded before anything else.
int CpclLoadImageBits(const char16_t* path, CpclImageRows& rows);

// Reduces the rows of one image as they arrive.
class CpclRowReducer {
  public:
    CpclRowReducer();
    ~CpclRowReducer();
    CpclRowReducer(const CpclRowReducer&) = delete;
    CpclRowReducer& operator=(const CpclRowReducer&) = delete;

    // Chooses the copy for one bit per pixel and the diffusion for every other depth. Answers
    // 0, or -9 when the diffusion's row buffers cannot be had.
    int start(const imaging::ImageFormat& format);
    // The next row, top row first, into bytesPerRow bytes. Dithered rows are filled a band at a
    // time, so out must stay valid until the image's last row has been given.
    void reduce(const uint8_t* pixels, uint8_t* out);

  private:
    const imaging::ImageFormat* format_ = nullptr;
    // For one bit per pixel: all ones for the stored bit whose entry prints dark, else none.
    uint8_t inkOfOne_ = 0;
    uint8_t inkOfZero_ = 0;
    std::unique_ptr<CpclDitherer> ditherer_;
};

// The grey values that the diffusion starts from, for a row of red, green and blue bytes:
// (R * 0.29891 + G * 0.58661) + B * 0.11448 in double precision, truncated.
void CpclGreyOfRgb(const uint8_t* pixels, uint32_t width, int16_t* grey);

// The conversion uses the widest vector unit the processor has; for tests, true keeps it to the
// forms that every processor of its kind has (SSE2 on x86). Not for use while converting.
void CpclUseBaselineVectors(bool baseline);

// The two reductions applied to a whole bitmap; width and height are the bitmap's own.
// One bit per pixel: the rows as stored, inverted when entry 1 of the colour table is white.
void CpclCopyMonoBitmap(const imaging::Bitmap& image, uint32_t width, uint32_t height,
                        uint8_t* rows);
// Every other depth: Floyd-Steinberg error diffusion of the grey values, each pixel first
// composited over white by its alpha. Answers 0 or -9.
int CpclDitherBitmap(uint8_t* rows, const imaging::Bitmap& image, uint32_t width, uint32_t height);

}  // namespace larkwire
