// The three image functions and their append steps.
#include "cpcl_graphics.h"

#include <cstring>

#include "cpcl_format.h"
#include "cpcl_image.h"
#include "cpcl_run.h"
#include "export.h"
#include "text_convert.h"

namespace larkwire {
namespace {

// Room for a path in UTF-16 units, its terminating zero included.
constexpr int kPathUnits = 260;
// A code page takes at most four bytes for a character, and a character becomes at least one
// UTF-16 unit: a longer path needs more units than the room holds, and is not converted.
constexpr size_t kPathBytesUsed = 4 * (kPathUnits - 1);

}  // namespace

int CpclAppendImageData(QelLabelContext* context, int32_t vertical, int32_t bytesPerRow,
                        int32_t height, int32_t x, int32_t y, const uint8_t* rows) {
    const int64_t size = int64_t{bytesPerRow} * height;
    // Room is made only for a command the formatter can take: two negative factors must not
    // grow the buffer by gigabytes for a row width it refuses anyway. A size too large to
    // hold is left to the formatter too, which answers it as too long.
    const bool rowsFit = bytesPerRow >= 0 && bytesPerRow <= QEL_CPCL_MAX_BYTES_PER_ROW &&
                         size >= 0 && size + QEL_BUFFER_HEADROOM <= UINT32_MAX;
    if (rowsFit) {
        const int grown =
            QelContextReserve(context, static_cast<uint32_t>(size + QEL_BUFFER_HEADROOM));
        if (grown != 0) return grown;
    }
    const uint32_t before = context->length;
    const int result =
        CpclFormatGraphics(context->modelCode, vertical, bytesPerRow, height, x, y, rows,
                           context->buffer, context->capacity, &context->length);
    if (result != 0) {
        std::memset(context->buffer + before, 0, context->length - before);
        context->length = before;
    }
    return result;
}

int CpclAppendImageFile(QelLabelContext* context, int32_t vertical, int32_t x, int32_t y,
                        const char16_t* path) {
    CpclImageRows image;
    if (const int loaded = CpclLoadImageBits(path, image); loaded != 0) return loaded;
    const uint64_t bytesPerRow = (uint64_t{image.width} + 7) / 8;
    const uint64_t size = bytesPerRow * image.height;
    if (bytesPerRow > INT32_MAX || image.height > INT32_MAX) return QEL_ERR_NO_MEMORY;
    // The converters give 1 for a dark dot; the printer takes 1 for a light one.
    uint8_t* rows = image.bits.get();
    for (uint64_t i = 0; i < size; ++i) rows[i] = static_cast<uint8_t>(~rows[i]);
    return CpclAppendImageData(context, vertical, static_cast<int32_t>(bytesPerRow),
                               static_cast<int32_t>(image.height), x, y, rows);
}

}  // namespace larkwire

using namespace larkwire;

LARKWIRE_API int CPCL_AddImageW(void* handle, int vertical, int x, int y, const QelWChar* path) {
    return CpclGuard([&] {
        int result = 0;
        QelPrinter* printer = CpclEnter(handle, result, {path});
        if (printer == nullptr) return result;
        return CpclRunBody(*printer, [&](QelLabelContext& context) {
            return CpclAppendImageFile(&context, vertical, x, y,
                                       reinterpret_cast<const char16_t*>(path));
        });
    });
}

LARKWIRE_API int CPCL_AddImageA(void* handle, int vertical, int x, int y, const char* path) {
    return CpclGuard([&] {
        int result = 0;
        if (CpclEnter(handle, result, {path}) == nullptr) return result;
        const size_t bytes = strnlen(path, kPathBytesUsed + 1);
        char16_t converted[kPathUnits] = {};
        int units = 0;
        // The one way out of a latched status: a path that converts clears it.
        QelCpclStatus = bytes > kPathBytesUsed ? QEL_ERR_BUFFER
                                               : QelAnsiToWide(converted, kPathUnits - 1, path,
                                                               static_cast<int>(bytes), 0, &units);
        if (QelCpclStatus != 0) return QelCpclStatus;
        return CPCL_AddImageW(handle, vertical, x, y, reinterpret_cast<const QelWChar*>(converted));
    });
}

LARKWIRE_API int CPCL_AddImageData(void* handle, int vertical, int bytesPerRow, int height, int x,
                                   int y, const uint8_t* rows) {
    return CpclGuard([&] {
        int result = 0;
        QelPrinter* printer = CpclEnter(handle, result, {rows});
        if (printer == nullptr) return result;
        return CpclRunBody(*printer, [&](QelLabelContext& context) {
            return CpclAppendImageData(&context, vertical, bytesPerRow, height, x, y, rows);
        });
    });
}
