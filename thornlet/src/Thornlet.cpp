// The seven exported calls over one TCP link per handle.
#include "thornlet/Thornlet.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "PortAddress.h"
#include "net/Tcp.h"

namespace thornlet {
namespace {

using net::Clock;
using net::IoResult;

// Far more than any stale answer; a peer that never stops sending must not hold up the write.
constexpr std::size_t kDiscardLimit = 64 * 1024;

struct Printer {
    std::u16string model;
    net::TcpStream link;
    // Bytes received past the end of the last answer read with ReadDataEOF.
    std::vector<uint8_t> pending;
};

// Live handles: a handle is checked against this set before it is used, so that a stale or
// foreign pointer is answered with a code instead of being dereferenced.
std::mutex registryLock;
std::unordered_set<const void*> registry;

Printer* Find(void* handle) {
    std::lock_guard lock(registryLock);
    return registry.count(handle) != 0 ? static_cast<Printer*>(handle) : nullptr;
}

std::chrono::milliseconds Ms(int value) {
    return std::chrono::milliseconds(value);
}

// Moves up to `capacity` pending bytes to `out`.
std::size_t TakePending(Printer& printer, uint8_t* out, std::size_t capacity) {
    std::size_t n = std::min(capacity, printer.pending.size());
    std::copy_n(printer.pending.begin(), n, out);
    printer.pending.erase(printer.pending.begin(), printer.pending.begin() + static_cast<long>(n));
    return n;
}

int32_t FailureCode(IoResult result) {
    switch (result) {
        case IoResult::kClosed:
            return THORNLET_ERR_CLOSED;
        case IoResult::kTimeout:
            return THORNLET_ERR_TIMEOUT;
        default:
            return THORNLET_ERR_READ;
    }
}

// Runs the body of an export; see the exports below.
template <typename Body>
int32_t Guard(Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return THORNLET_ERR_NO_MEMORY;
    }
}

void Disconnect(Printer& printer) {
    printer.link.Close();
    printer.pending.clear();
}

// The bodies of the exports.
int32_t PrinterCreatorBody(void** handle, const ThornletChar* model) {
    if (handle == nullptr) return THORNLET_ERR_ARGUMENT;
    *handle = nullptr;
    if (model == nullptr || *model == u'\0') return THORNLET_ERR_ARGUMENT;
    std::unique_ptr<Printer> printer(new (std::nothrow) Printer);
    if (printer == nullptr) return THORNLET_ERR_NO_MEMORY;
    printer->model = model;
    std::lock_guard lock(registryLock);
    registry.insert(printer.get());
    *handle = printer.release();
    return THORNLET_OK;
}

int32_t PrinterDestroyBody(void** handle) {
    if (handle == nullptr) return THORNLET_ERR_ARGUMENT;
    {
        // Checked and removed in one step, so that a handle is freed once.
        std::lock_guard lock(registryLock);
        if (registry.erase(*handle) == 0) return THORNLET_ERR_HANDLE;
    }
    auto* printer = static_cast<Printer*>(*handle);
    Disconnect(*printer);
    delete printer;
    *handle = nullptr;
    return THORNLET_OK;
}

int32_t PortOpenBody(void* handle, const ThornletChar* port) {
    Printer* printer = Find(handle);
    if (printer == nullptr) return THORNLET_ERR_HANDLE;
    if (printer->link.IsOpen()) return THORNLET_ERR_ALREADY_OPEN;
    auto address = ParsePortAddress(port);
    if (!address) return THORNLET_ERR_ADDRESS;
    printer->link =
        net::TcpStream::Connect(*address, Clock::now() + Ms(THORNLET_CONNECT_TIMEOUT_MS));
    return printer->link.IsOpen() ? THORNLET_OK : THORNLET_ERR_CONNECT;
}

int32_t PortCloseBody(void* handle) {
    Printer* printer = Find(handle);
    if (printer == nullptr) return THORNLET_ERR_HANDLE;
    Disconnect(*printer);
    return THORNLET_OK;
}

int32_t WriteDataBody(void* handle, const unsigned char* data, int32_t count) {
    Printer* printer = Find(handle);
    if (printer == nullptr) return THORNLET_ERR_HANDLE;
    if (count < 0 || (data == nullptr && count > 0)) return THORNLET_ERR_ARGUMENT;
    if (!printer->link.IsOpen()) return THORNLET_ERR_NOT_OPEN;
    printer->pending.clear();
    printer->link.DiscardPending(kDiscardLimit);
    const IoResult sent = printer->link.SendAll(data, static_cast<std::size_t>(count),
                                                Clock::now() + Ms(THORNLET_WRITE_TIMEOUT_MS));
    return sent == IoResult::kDone ? THORNLET_OK : THORNLET_ERR_WRITE;
}

int32_t ReadDataBody(void* handle, unsigned char* buffer, int32_t capacity, int32_t* count) {
    if (count != nullptr) *count = 0;
    Printer* printer = Find(handle);
    if (printer == nullptr) return THORNLET_ERR_HANDLE;
    if (buffer == nullptr || count == nullptr || capacity < 0) return THORNLET_ERR_ARGUMENT;
    if (!printer->link.IsOpen()) return THORNLET_ERR_NOT_OPEN;
    const auto size = static_cast<std::size_t>(capacity);
    const auto start = Clock::now();
    const auto firstByteDeadline = start + Ms(THORNLET_FIRST_BYTE_TIMEOUT_MS);
    const auto lastDeadline = start + Ms(THORNLET_ANSWER_TIMEOUT_MS);
    std::size_t stored = TakePending(*printer, buffer, size);
    int32_t code = THORNLET_OK;
    while (stored < size) {
        auto deadline = stored == 0
                            ? firstByteDeadline
                            : std::min(lastDeadline, Clock::now() + Ms(THORNLET_QUIET_GAP_MS));
        std::size_t received = 0;
        auto result = printer->link.ReceiveSome(buffer + stored, size - stored, deadline, received);
        stored += received;
        if (result == IoResult::kDone) continue;
        // A quiet line ends the answer; a broken one matters only when nothing came.
        if (result != IoResult::kTimeout && stored == 0) code = FailureCode(result);
        break;
    }
    *count = static_cast<int32_t>(stored);
    return code;
}

int32_t ReadDataEOFBody(void* handle, unsigned char* buffer, int32_t offset, int32_t capacity,
                        uint8_t endByte, uint8_t dropEnd, int32_t* count) {
    if (count != nullptr) *count = 0;
    Printer* printer = Find(handle);
    if (printer == nullptr) return THORNLET_ERR_HANDLE;
    if (buffer == nullptr || count == nullptr || offset < 0 || capacity < 0 || dropEnd > 1)
        return THORNLET_ERR_ARGUMENT;
    if (!printer->link.IsOpen()) return THORNLET_ERR_NOT_OPEN;
    unsigned char* out = buffer + offset;
    const auto size = static_cast<std::size_t>(capacity);
    const auto deadline = Clock::now() + Ms(THORNLET_ANSWER_TIMEOUT_MS);
    // Bytes pass through a small chunk, so that what follows the end byte can be kept for the
    // next read without landing in the caller's buffer, and a huge capacity allocates nothing.
    std::array<uint8_t, 512> chunk;
    std::size_t stored = 0;
    while (stored < size) {
        const std::size_t room = std::min(chunk.size(), size - stored);
        std::size_t received = TakePending(*printer, chunk.data(), room);
        if (received == 0) {
            auto result = printer->link.ReceiveSome(chunk.data(), room, deadline, received);
            if (result != IoResult::kDone) {
                *count = static_cast<int32_t>(stored);
                return FailureCode(result);
            }
        }
        auto end = std::find(chunk.begin(), chunk.begin() + static_cast<long>(received), endByte);
        stored = static_cast<std::size_t>(std::copy(chunk.begin(), end, out + stored) - out);
        if (end != chunk.begin() + static_cast<long>(received)) {
            if (dropEnd == 0) out[stored++] = endByte;
            // In front of what is still pending: those bytes came later.
            printer->pending.insert(printer->pending.begin(), end + 1,
                                    chunk.begin() + static_cast<long>(received));
            break;
        }
    }
    *count = static_cast<int32_t>(stored);
    return THORNLET_OK;
}

}  // namespace
}  // namespace thornlet

using namespace thornlet;

// The exports: no exception crosses into the caller. What the bodies throw is a failure to get
// memory (std::bad_alloc, std::length_error).
extern "C" {

THORNLET_API int32_t THORNLET_CALL PrinterCreator(void** handle, const ThornletChar* model) {
    return Guard([&] { return PrinterCreatorBody(handle, model); });
}

THORNLET_API int32_t THORNLET_CALL PrinterDestroy(void** handle) {
    return Guard([&] { return PrinterDestroyBody(handle); });
}

THORNLET_API int32_t THORNLET_CALL PortOpen(void* handle, const ThornletChar* port) {
    return Guard([&] { return PortOpenBody(handle, port); });
}

THORNLET_API int32_t THORNLET_CALL PortClose(void* handle) {
    return Guard([&] { return PortCloseBody(handle); });
}

THORNLET_API int32_t THORNLET_CALL WriteData(void* handle, const unsigned char* data,
                                             int32_t count) {
    return Guard([&] { return WriteDataBody(handle, data, count); });
}

THORNLET_API int32_t THORNLET_CALL ReadData(void* handle, unsigned char* buffer, int32_t capacity,
                                            int32_t* count) {
    return Guard([&] { return ReadDataBody(handle, buffer, capacity, count); });
}

THORNLET_API int32_t THORNLET_CALL ReadDataEOF(void* handle, unsigned char* buffer, int32_t offset,
                                               int32_t capacity, uint8_t endByte, uint8_t dropEnd,
                                               int32_t* count) {
    return Guard(
        [&] { return ReadDataEOFBody(handle, buffer, offset, capacity, endByte, dropEnd, count); });
}
}  // extern "C"
