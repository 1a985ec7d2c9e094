// The object behind every handle.
#pragma once

#include <cstdint>
#include <vector>

#include "label_context.h"

struct vexa_io_port;

namespace larkwire {

constexpr int32_t QEL_PRINTER_MAGIC = 528;

struct QelPrinter {
    int32_t magic;  // QEL_PRINTER_MAGIC while the object lives
    QelLabelContext* context;
    vexa_io_port* port;  // NULL until a port is opened
    uint8_t portOpen;
    uint8_t reserved[512];
    uint8_t reservedByte;
    // Bytes the port delivered after the end of the last frame read: the next read's first.
    std::vector<uint8_t> unread;
};

// The live printer behind a handle, or nullptr when the handle is not one that a creator made
// and QelPrinterDestroy has not yet freed (NULL, foreign, destroyed), or its magic is wrong.
// Liveness is decided before the pointer is read.
QelPrinter* QelCheckHandle(void* handle);

// A new live record with its label context for a catalogue id; nullptr when memory runs out.
QelPrinter* QelPrinterNew(int32_t id);

}  // namespace larkwire
