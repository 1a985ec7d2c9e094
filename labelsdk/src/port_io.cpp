// Ports of a handle and raw input and output over them.
#include "port_io.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "boundary.h"
#include "export.h"
#include "text_convert.h"
#include "vexaio/vexaio.h"
#include "win/CodePage.h"
#include "win/SysTime.h"

namespace larkwire {
namespace {

constexpr int kDescriptorBufferSize = 255;
// More UTF-16 units than this convert to more than the 254 bytes a descriptor may take: a unit
// becomes at least one byte, a surrogate pair at least one.
constexpr int kDescriptorUnitsUsed = 2 * kDescriptorBufferSize;

void DropPort(QelPrinter& printer) {
    printer.unread.clear();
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

// Collects one frame from the bytes fed to it, poll by poll.
struct FrameReader {
    uint8_t* out;
    int room;
    uint8_t beginByte;
    uint8_t endByte;
    bool started;
    int count = 0;
    bool found = false;

    // Answers how many of the n bytes the frame used: those up to and including the end byte
    // once it is stored, else all (a frame longer than its room drops the rest).
    int Take(const uint8_t* bytes, int n) {
        for (int i = 0; i < n; ++i) {
            if (!started) {
                started = bytes[i] == beginByte;
                continue;
            }
            if (count >= room) return n;
            out[count++] = bytes[i];
            if (bytes[i] == endByte) {
                found = true;
                return i + 1;
            }
        }
        return n;
    }

    // Feeds the bytes; what follows the frame's end stays with the printer for the next read.
    void Feed(QelPrinter& printer, const uint8_t* bytes, int n) {
        const int used = Take(bytes, n);
        if (found) printer.unread.assign(bytes + used, bytes + n);
    }
};

// Polls the port for the rest of the frame.
int PollFrame(QelPrinter& printer, FrameReader& frame, int size) {
    std::unique_ptr<uint8_t, decltype(&std::free)> scratch(
        static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size))), &std::free);
    if (scratch == nullptr) return QEL_ERR_NO_MEMORY;
    for (int round = 0; round < QEL_READ_ROUNDS; ++round) {
        int got = 0;
        const int result = printer.port->read_poll(printer.port, scratch.get(), 0, size, &got);
        if (result != 0) return result;
        frame.Feed(printer, scratch.get(), std::clamp(got, 0, size));
        if (frame.found) return QEL_SUCCESS;
        win::Sleep(QEL_READ_POLL_MS);
    }
    return QEL_ERR_IO_READ_TIMEOUT;
}

// Serves a raw read from the bytes kept after the last frame; answers how many it gave.
int TakeUnread(QelPrinter& printer, uint8_t* buffer, int length) {
    const auto n = std::min(printer.unread.size(), static_cast<size_t>(length));
    std::copy_n(printer.unread.begin(), n, buffer);
    printer.unread.erase(printer.unread.begin(), printer.unread.begin() + static_cast<long>(n));
    return static_cast<int>(n);
}

}  // namespace

int QelPortFlush(QelPrinter* printer) {
    QelLabelContext& context = *printer->context;
    int written = 0;
    const int result = printer->port->write(printer->port, context.buffer, 0,
                                            static_cast<int>(context.length), &written);
    if (result == 0) {
        context.length = 0;
        return result;
    }
    // A write that failed part way delivered its first bytes: only the others stay pending,
    // so that no byte goes out twice.
    const auto sent =
        static_cast<uint32_t>(std::clamp(written, 0, static_cast<int>(context.length)));
    std::memmove(context.buffer, context.buffer + sent, context.length - sent);
    context.length -= sent;
    return result;
}

}  // namespace larkwire

using namespace larkwire;

LARKWIRE_API int QelPortOpenA(void* handle, const char* descriptor) {
    return QelGuard([&] {
        QelPrinter* printer = QelCheckHandle(handle);
        if (printer == nullptr) return QEL_ERR_HANDLE;
        if (descriptor == nullptr) return QEL_ERR_PARAM;
        DropPort(*printer);
        return CreateAndOpen(*printer, descriptor);
    });
}

LARKWIRE_API int QelPortOpenW(void* handle, const QelWChar* descriptor) {
    return QelGuard([&] {
        QelPrinter* printer = QelCheckHandle(handle);
        if (printer == nullptr) return QEL_ERR_HANDLE;
        if (descriptor == nullptr) return QEL_ERR_PARAM;
        const auto* text = reinterpret_cast<const char16_t*>(descriptor);
        const int units = QelWideLength(text, kDescriptorUnitsUsed);
        DropPort(*printer);
        char converted[kDescriptorBufferSize] = {};
        if (win::WideCharToMultiByte(win::kCodePageAnsi, 0, text, units, converted,
                                     kDescriptorBufferSize - 1) <= 0) {
            return QEL_ERR_PARAM;
        }
        return CreateAndOpen(*printer, converted);
    });
}

LARKWIRE_API int QelPortClose(void* handle) {
    return QelGuard([&] {
        QelPrinter* printer = QelCheckHandle(handle);
        if (printer == nullptr) return QEL_ERR_HANDLE;
        if (printer->portOpen == 0 || printer->port == nullptr) return QEL_ERR_IO_NOT_OPEN;
        printer->portOpen = 0;
        printer->unread.clear();
        printer->port->close(printer->port);
        return QEL_SUCCESS;
    });
}

LARKWIRE_API int QelWriteData(void* handle, const void* data, int length) {
    return QelGuard([&] {
        QelPrinter* printer = QelCheckHandle(handle);
        if (printer == nullptr) return QEL_ERR_HANDLE;
        if (printer->port == nullptr) return QEL_ERR_IO_NOT_OPEN;
        if (data == nullptr) return QEL_ERR_PARAM;
        int written = 0;
        return printer->port->write(printer->port, data, 0, length, &written);
    });
}

LARKWIRE_API int QelReadData(void* handle, void* buffer, int length, int* outRead) {
    return QelGuard([&] {
        QelPrinter* printer = QelCheckHandle(handle);
        if (printer == nullptr) return QEL_ERR_HANDLE;
        if (printer->port == nullptr) return QEL_ERR_IO_NOT_OPEN;
        if (buffer == nullptr || outRead == nullptr) return QEL_ERR_PARAM;
        *outRead = 0;
        // Bytes that came after the last frame were delivered already: they are the answer.
        if (!printer->unread.empty() && length > 0) {
            *outRead = TakeUnread(*printer, static_cast<uint8_t*>(buffer), length);
            return QEL_SUCCESS;
        }
        return printer->port->read(printer->port, buffer, 0, length, outRead);
    });
}

LARKWIRE_API int QelReadDataEOF(void* handle, uint8_t* buffer, int start, int end,
                                uint8_t beginByte, uint8_t endByte, int* outCount) {
    return QelGuard([&] {
        QelPrinter* printer = QelCheckHandle(handle);
        if (printer == nullptr) return QEL_ERR_HANDLE;
        if (printer->port == nullptr) return QEL_ERR_IO_NOT_OPEN;
        if (buffer == nullptr || outCount == nullptr || start < 0 || end <= start) {
            return QEL_ERR_PARAM;
        }
        const int size = end - start;
        FrameReader frame{buffer + start, size, beginByte, endByte, beginByte == 0};
        // What came after the last frame comes first.
        std::vector<uint8_t> earlier;
        earlier.swap(printer->unread);
        frame.Feed(*printer, earlier.data(), static_cast<int>(earlier.size()));
        const int result = frame.found ? QEL_SUCCESS : PollFrame(*printer, frame, size);
        *outCount = frame.count;
        return result;
    });
}
