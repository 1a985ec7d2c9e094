// The object behind every handle.
#pragma once

#include <cstdint>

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
};

// The printer behind a handle, or nullptr when it is NULL or its magic is wrong.
QelPrinter* QelCheckHandle(void* handle);

// The record with its label context for a catalogue id; nullptr when memory runs out.
QelPrinter* QelPrinterNew(int32_t id);

}  // namespace larkwire
