// Handles: creation for a catalogue model, the handle check and destruction.
#include "printer.h"

#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include "boundary.h"
#include "export.h"
#include "model_catalogue.h"
#include "text_convert.h"
#include "vexaio/vexaio.h"

namespace larkwire {
namespace {

// The creator's converted model name; its last byte always stays zero.
char QelModelNameBuffer[32];

// More UTF-16 units than this convert to more than the 31 bytes a model name may take: a unit
// becomes at least one byte, a surrogate pair at least one.
constexpr int kModelNameUnitsUsed = 2 * static_cast<int>(sizeof QelModelNameBuffer);

// The live handles. A handle is looked up here before it is read: the magic number alone would
// be read from freed memory once the handle is destroyed.
std::mutex liveLock;
std::unordered_set<const void*> liveHandles;

void QelPrinterFree(QelPrinter* printer) {
    if (printer->context != nullptr) QelContextFree(printer->context);
    if (printer->port != nullptr) vexa_io_port_destroy(printer->port);
    printer->magic = 0;
    delete printer;
}

// The handle check, with liveLock held.
QelPrinter* FindLive(void* handle) {
    if (liveHandles.count(handle) == 0) return nullptr;
    auto* printer = static_cast<QelPrinter*>(handle);
    return printer->magic == QEL_PRINTER_MAGIC ? printer : nullptr;
}

// Checks the handle and takes it out of the live set in one step, so that it is freed once.
QelPrinter* TakeLive(void* handle) {
    std::lock_guard lock(liveLock);
    QelPrinter* printer = FindLive(handle);
    if (printer != nullptr) liveHandles.erase(handle);
    return printer;
}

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
    std::lock_guard lock(liveLock);
    return FindLive(handle);
}

QelPrinter* QelPrinterNew(int32_t id) {
    auto* printer = new (std::nothrow) QelPrinter{};
    if (printer == nullptr) return nullptr;
    if (QelContextCreate(&printer->context, id) != QEL_SUCCESS) {
        delete printer;
        return nullptr;
    }
    printer->magic = QEL_PRINTER_MAGIC;
    printer->port = nullptr;
    printer->portOpen = 0;
    printer->reservedByte = 0;
    try {
        std::lock_guard lock(liveLock);
        liveHandles.insert(printer);
    } catch (...) {
        QelPrinterFree(printer);
        return nullptr;
    }
    return printer;
}

}  // namespace larkwire

using namespace larkwire;

LARKWIRE_API int QelPrinterCreatorA(void** outHandle, const char* model) {
    return QelGuard([&] { return CreateForModel(outHandle, model); });
}

LARKWIRE_API int QelPrinterCreatorW(void** outHandle, const QelWChar* model) {
    return QelGuard([&] {
        if (model == nullptr) return QEL_ERR_PARAM;
        const auto* name = reinterpret_cast<const char16_t*>(model);
        std::memset(QelModelNameBuffer, 0, sizeof QelModelNameBuffer);
        if (QelWideToAnsi(QelModelNameBuffer, sizeof QelModelNameBuffer - 1, name,
                          QelWideLength(name, kModelNameUnitsUsed), 0, nullptr) != QEL_SUCCESS) {
            return QEL_ERR_UNKNOWN_MODEL;
        }
        return CreateForModel(outHandle, QelModelNameBuffer);
    });
}

LARKWIRE_API void* QelPrinterCreatorS(const char* model) {
    void* handle = nullptr;
    QelGuard([&] { return CreateForModel(&handle, model); });
    return handle;
}

LARKWIRE_API int QelPrinterDestroy(void* handle) {
    return QelGuard([&] {
        QelPrinter* printer = TakeLive(handle);
        if (printer == nullptr) return QEL_ERR_HANDLE;
        QelPrinterFree(printer);
        return QEL_SUCCESS;
    });
}
