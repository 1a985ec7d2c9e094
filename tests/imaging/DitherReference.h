// The image conversion in its plain per-pixel form: for the dithering the whole image as 32-bit
// grey values, then the diffusion, then the packing. The library's streaming form must give
// the same rows.
#pragma once

#include <cstdint>

#include "imaging/Bitmap.h"

namespace reference {

// rows: bytesPerRow * height zeroed bytes. Answers false when the work array cannot be had.
bool DitherBitmap(const imaging::Bitmap& image, uint8_t* rows);

// The copy of a one-bit image, a dot at a time: 1 for the dots of the dark entry. Entry 1 is
// light when its blue is 255, and entry 0 is then the dark one; a clear entry is light, and the
// entry beside a clear entry 1 is light when its own blue is 255.
void CopyMonoBitmap(const imaging::Bitmap& image, uint8_t* rows);

}  // namespace reference
