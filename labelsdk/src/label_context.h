// The label context of a handle: its model and the command bytes waiting for the port.
#pragma once

#include <cstdint>

namespace larkwire {

constexpr uint32_t QEL_BUFFER_INITIAL_SIZE = 256;
constexpr uint32_t QEL_BUFFER_GROW_STEP = 128;

struct QelLabelContext {
    int32_t modelId;
    char modelName[256];  // of the earliest catalogue row with modelId
    uint32_t modelCode;   // modelId << 16 | that row's flags
    uint8_t* buffer;
    uint32_t capacity;
    uint32_t length;  // bytes waiting, from the start of buffer
    uint8_t ownsBuffer;
    uint8_t labelState[3];
    uint8_t labelStateMore[32];
};

// 0 and a new context bound to the catalogue id in *out, or QEL_ERR_NO_MEMORY.
int QelContextCreate(QelLabelContext** out, int32_t id);

// Takes modelId, modelName and modelCode from the earliest catalogue row with that id.
void QelContextBind(QelLabelContext* context, int32_t id);

// Grows the buffer by n rounded up to a multiple of the grow step; the new bytes are zero.
// 0, QEL_ERR_HANDLE for a NULL context, QEL_ERR_NO_MEMORY (the buffer unchanged then).
int QelContextGrow(QelLabelContext* context, uint32_t n);

// Makes sure of `amount` free bytes: when fewer are free, grows by amount.
int QelContextReserve(QelLabelContext* context, uint32_t amount);

void QelContextClear(QelLabelContext* context);

// 0, or QEL_ERR_PARAM for NULL.
int QelContextFree(QelLabelContext* context);

}  // namespace larkwire
