// Handles: creation for a catalogue model, the handle check and destruction.
#include "printer.h"

#include <cstdlib>
#include <cstring>

#include "export.h"
#include "model_catalogue.h"
#include "text_convert.h"
#include "vexaio/vexaio.h"

namespace larkwire {
namespace {

// The creator's converted model name; its last byte always stays zero.
char QelModelNameBuffer[32];

int CreateForModel(void** outHandle, const char* model) {
    if (outHandle == nullptr) return QEL_ERR_PARAM;
    *outHandle = nullptr;
    if (model == nullptr) return QEL_ERR_PARAM;
    const QelModelEntry* row = QelFindModelByName(model);
    if (row == nullptr) return QEL_ERR_UNKNOWN_MODEL;
    *outHandle = QelPrinterNew(row->id);
    return *outHandle == nullptr ? QEL_ERR_NO_MEMORY : QEL_SUCCESS;
}

}  // namespace

QelPrinter* QelCheckHandle(void* handle) {
    auto* printer = static_cast<QelPrinter*>(handle);
    if (printer == nullptr || printer->magic != QEL_PRINTER_MAGIC) return nullptr;
    return printer;
}

QelPrinter* QelPrinterNew(int32_t id) {
    auto* printer = static_cast<QelPrinter*>(std::calloc(1, sizeof(QelPrinter)));
    if (printer == nullptr) return nullptr;
    QelLabelContext* context = nullptr;
    if (QelContextCreate(&context, id) != QEL_SUCCESS) {
        std::free(printer);
        return nullptr;
    }
    printer->context = context;
    printer->magic = QEL_PRINTER_MAGIC;
    printer->port = nullptr;
    printer->portOpen = 0;
    printer->reservedByte = 0;
    return printer;
}

}  // namespace larkwire

using namespace larkwire;

LARKWIRE_API int QelPrinterCreatorA(void** outHandle, const char* model) {
    return CreateForModel(outHandle, model);
}

LARKWIRE_API int QelPrinterCreatorW(void** outHandle, const QelWChar* model) {
    if (model == nullptr) return QEL_ERR_PARAM;
    const auto* name = reinterpret_cast<const char16_t*>(model);
    std::memset(QelModelNameBuffer, 0, sizeof QelModelNameBuffer);
    if (QelWideToAnsi(QelModelNameBuffer, sizeof QelModelNameBuffer - 1, name, QelWideLength(name),
                      0, nullptr) != QEL_SUCCESS) {
        return QEL_ERR_UNKNOWN_MODEL;
    }
    return CreateForModel(outHandle, QelModelNameBuffer);
}

LARKWIRE_API void* QelPrinterCreatorS(const char* model) {
    const QelModelEntry* row = QelFindModelByName(model);
    return row == nullptr ? nullptr : QelPrinterNew(row->id);
}

LARKWIRE_API int QelPrinterDestroy(void* handle) {
    QelPrinter* printer = QelCheckHandle(handle);
    if (printer == nullptr) return QEL_ERR_HANDLE;
    if (printer->context != nullptr) QelContextFree(printer->context);
    if (printer->port != nullptr) vexa_io_port_destroy(printer->port);
    std::free(printer);
    return QEL_SUCCESS;
}
