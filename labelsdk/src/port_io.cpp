// Ports of a handle and raw input and output over them.
#include "port_io.h"

#include <cstdlib>
#include <cstring>

#include "export.h"
#include "text_convert.h"
#include "vexaio/vexaio.h"
#include "win/CodePage.h"
#include "win/SysTime.h"

namespace larkwire {
namespace {

constexpr int kDescriptorBufferSize = 255;

void DropPort(QelPrinter& printer) {
    if (printer.port == nullptr) return;
    vexa_io_port_destroy(printer.port);
    printer.port = nullptr;
    printer.portOpen = 0;
}

int CreateAndOpen(QelPrinter& printer, const char* descriptor) {
    void* made = nullptr;
    const int created = vexa_io_port_creator(&made, descriptor);
    if (created != 0) return created;
    printer.port = static_cast<vexa_io_port*>(made);
    const int opened = printer.port->open(printer.port);
    if (opened == 0) printer.portOpen = 1;
    return opened;
}

// Feeds one poll's bytes to the frame; answers true once the end byte is stored.
struct FrameReader {
    uint8_t* out;
    int room;
    uint8_t beginByte;
    uint8_t endByte;
    bool started;
    int count = 0;

    bool Take(const uint8_t* bytes, int n) {
        for (int i = 0; i < n; ++i) {
            if (!started) {
                started = bytes[i] == beginByte;
                continue;
            }
            if (count >= room) return false;
            out[count++] = bytes[i];
            if (bytes[i] == endByte) return true;
        }
        return false;
    }
};

}  // namespace

int QelPortFlush(QelPrinter* printer) {
    QelLabelContext& context = *printer->context;
    int written = 0;
    const int result = printer->port->write(printer->port, context.buffer, 0,
                                            static_cast<int>(context.length), &written);
    if (result == 0) context.length = 0;
    return result;
}

}  // namespace larkwire

using namespace larkwire;

LARKWIRE_API int QelPortOpenA(void* handle, const char* descriptor) {
    QelPrinter* printer = QelCheckHandle(handle);
    if (printer == nullptr) return QEL_ERR_HANDLE;
    if (descriptor == nullptr) return QEL_ERR_PARAM;
    DropPort(*printer);
    return CreateAndOpen(*printer, descriptor);
}

LARKWIRE_API int QelPortOpenW(void* handle, const QelWChar* descriptor) {
    QelPrinter* printer = QelCheckHandle(handle);
    if (printer == nullptr) return QEL_ERR_HANDLE;
    if (descriptor == nullptr) return QEL_ERR_PARAM;
    const auto* text = reinterpret_cast<const char16_t*>(descriptor);
    const int units = QelWideLength(text);
    DropPort(*printer);
    char converted[kDescriptorBufferSize] = {};
    if (win::WideCharToMultiByte(win::CP_ACP, 0, text, units, converted,
                                 kDescriptorBufferSize - 1) <= 0) {
        return QEL_ERR_PARAM;
    }
    return CreateAndOpen(*printer, converted);
}

LARKWIRE_API int QelPortClose(void* handle) {
    QelPrinter* printer = QelCheckHandle(handle);
    if (printer == nullptr) return QEL_ERR_HANDLE;
    if (printer->portOpen == 0 || printer->port == nullptr) return QEL_ERR_IO_NOT_OPEN;
    printer->portOpen = 0;
    printer->port->close(printer->port);
    return QEL_SUCCESS;
}

LARKWIRE_API int QelWriteData(void* handle, const void* data, int length) {
    QelPrinter* printer = QelCheckHandle(handle);
    if (printer == nullptr) return QEL_ERR_HANDLE;
    if (printer->port == nullptr) return QEL_ERR_IO_NOT_OPEN;
    if (data == nullptr) return QEL_ERR_PARAM;
    int written = 0;
    return printer->port->write(printer->port, data, 0, length, &written);
}

LARKWIRE_API int QelReadData(void* handle, void* buffer, int length, int* outRead) {
    QelPrinter* printer = QelCheckHandle(handle);
    if (printer == nullptr) return QEL_ERR_HANDLE;
    if (printer->port == nullptr) return QEL_ERR_IO_NOT_OPEN;
    if (buffer == nullptr || outRead == nullptr) return QEL_ERR_PARAM;
    *outRead = 0;
    return printer->port->read(printer->port, buffer, 0, length, outRead);
}

LARKWIRE_API int QelReadDataEOF(void* handle, uint8_t* buffer, int start, int end,
                                uint8_t beginByte, uint8_t endByte, int* outCount) {
    QelPrinter* printer = QelCheckHandle(handle);
    if (printer == nullptr) return QEL_ERR_HANDLE;
    if (printer->port == nullptr) return QEL_ERR_IO_NOT_OPEN;
    if (buffer == nullptr || outCount == nullptr || start < 0 || end <= start) {
        return QEL_ERR_PARAM;
    }
    const int size = end - start;
    auto* scratch = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size)));
    if (scratch == nullptr) return QEL_ERR_NO_MEMORY;
    FrameReader frame{buffer + start, size, beginByte, endByte, beginByte == 0};
    bool found = false;
    int result = 0;
    for (int round = 0; round < QEL_READ_ROUNDS; ++round) {
        int got = 0;
        result = printer->port->read_poll(printer->port, scratch, 0, size, &got);
        if (result != 0) break;
        found = frame.Take(scratch, got < 0 ? 0 : got > size ? size : got);
        if (found) break;
        win::Sleep(QEL_READ_POLL_MS);
    }
    *outCount = frame.count;
    std::free(scratch);
    if (found) return QEL_SUCCESS;
    return result != 0 ? result : QEL_ERR_IO_READ_TIMEOUT;
}
