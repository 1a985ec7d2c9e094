// Creation, growth and release of label contexts.
#include "label_context.h"

#include <cstdlib>
#include <cstring>

#include "larkwire.h"
#include "model_catalogue.h"

namespace larkwire {

// A context and its command buffer are two separate zeroed heap blocks, created together, grown on
// demand and released together. Appending code reserves room first, which may move the buffer, so
// a pointer into it must not be kept across a reserve or grow. An id without a catalogue row still
// yields a context, with an empty name and a zero model code.
int QelContextCreate(QelLabelContext** out, int32_t id) {
    auto* buffer = static_cast<uint8_t*>(std::calloc(QEL_BUFFER_INITIAL_SIZE, 1));
    if (buffer == nullptr) return QEL_ERR_NO_MEMORY;
    auto* context = static_cast<QelLabelContext*>(std::calloc(1, sizeof(QelLabelContext)));
    if (context == nullptr) {
        std::free(buffer);
        return QEL_ERR_NO_MEMORY;
    }
    context->ownsBuffer = 1;
    context->buffer = buffer;
    context->capacity = QEL_BUFFER_INITIAL_SIZE;
    context->length = 0;
    QelContextClear(context);
    QelContextBind(context, id);
    *out = context;
    return QEL_SUCCESS;
}

void QelContextBind(QelLabelContext* context, int32_t id) {
    context->modelId = id;
    const QelModelEntry* row = QelFindModelById(id);
    if (row == nullptr) return;
    // Byte 255 is never written here and stays zero from calloc, which terminates a cut name.
    std::strncpy(context->modelName, row->model, sizeof context->modelName - 1);
    // Id 3 with flags 0x40 gives 0x00030040.
    context->modelCode = (static_cast<uint32_t>(id) << 16) | row->flags;
}

int QelContextGrow(QelLabelContext* context, uint32_t n) {
    if (context == nullptr) return QEL_ERR_HANDLE;
    if (n == 0) return QEL_SUCCESS;
    // Rounds up in 64 bits, so a large n cannot wrap: 100 gives 128, 129 gives 256.
    const uint64_t step =
        (uint64_t{n} + QEL_BUFFER_GROW_STEP - 1) / QEL_BUFFER_GROW_STEP * QEL_BUFFER_GROW_STEP;
    const uint64_t grown = uint64_t{context->capacity} + step;
    // Within 32 bits, so that size_t holds it on 32-bit Windows too.
    if (grown > UINT32_MAX) return QEL_ERR_NO_MEMORY;
    auto* buffer = static_cast<uint8_t*>(std::realloc(context->buffer, static_cast<size_t>(grown)));
    if (buffer == nullptr) return QEL_ERR_NO_MEMORY;
    // Needs the old capacity, so this comes before the update below.
    std::memset(buffer + context->capacity, 0, static_cast<size_t>(step));
    context->buffer = buffer;
    context->capacity = static_cast<uint32_t>(grown);
    return QEL_SUCCESS;
}

int QelContextReserve(QelLabelContext* context, uint32_t amount) {
    // The subtraction is unsigned and relies on length never exceeding capacity.
    if (context->ownsBuffer == 0 || context->capacity - context->length >= amount) return 0;
    return QelContextGrow(context, amount);
}

void QelContextClear(QelLabelContext* context) {
    std::memset(context->labelState, 0, sizeof context->labelState);
    std::memset(context->labelStateMore, 0, sizeof context->labelStateMore);
}

int QelContextFree(QelLabelContext* context) {
    if (context == nullptr) return QEL_ERR_PARAM;
    if (context->ownsBuffer != 0 && context->buffer != nullptr) std::free(context->buffer);
    std::free(context);
    return QEL_SUCCESS;
}

}  // namespace larkwire
