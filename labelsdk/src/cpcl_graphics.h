// The graphics command from an image file or from rows the application made.
#pragma once

#include <cstdint>

#include "label_context.h"

namespace larkwire {

// Decodes the file, reduces it to rows with 1 for a light dot (every converted byte inverted)
// and appends the graphics command; the context is as before on failure.
int CpclAppendImageFile(QelLabelContext* context, int32_t vertical, int32_t x, int32_t y,
                        const char16_t* path);

// Appends the graphics command with the caller's rows unchanged.
int CpclAppendImageData(QelLabelContext* context, int32_t vertical, int32_t bytesPerRow,
                        int32_t height, int32_t x, int32_t y, const uint8_t* rows);

}  // namespace larkwire
