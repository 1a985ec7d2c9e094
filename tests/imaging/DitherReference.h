// The image conversion's dithering in its plain per-pixel form: the whole image as 32-bit
// grey values, then the diffusion, then the packing. The library's streaming form must give
// the same rows.
#pragma once

#include <cstdint>

#include "imaging/Bitmap.h"

namespace reference {

// rows: bytesPerRow * height zeroed bytes. Answers false when the work array cannot be had.
bool DitherBitmap(const imaging::Bitmap& image, uint8_t* rows);

}  // namespace reference
