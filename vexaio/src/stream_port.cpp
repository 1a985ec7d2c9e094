/*
 * Runs the calls of a port object over whatever channel its kind opens, and turns channel results
 * into VEXA_IO codes. NewStreamPort fills in the function pointers and leaves the port closed.
 * Open lets the kind set the channel, which Write and both reads require, and Close drops it,
 * after which the port can be opened again. The two reads share one path and differ only in
 * deadline and in what a time-out returns.
 */
#include "stream_port.h"

#include <new>
#include <utility>

#include "timeouts.h"

namespace vexaio {
namespace {

StreamPort* Self(vexa_io_port* port) {
    return static_cast<StreamPort*>(port->state);
}

// The checks every read starts with; answers 1 when the read goes on.
int CheckRead(vexa_io_port* port, const void* buffer, int length, int* got, int& result) {
    result = 0;
    if (port == nullptr) {
        result = VEXA_IO_ERR_HANDLE;
    } else if (got == nullptr || length < 0 || (buffer == nullptr && length > 0)) {
        result = VEXA_IO_ERR_PARAM;
    } else if (!Self(port)->channel) {
        *got = 0;
        result = VEXA_IO_ERR_NOT_OPEN;
    } else {
        *got = 0;
        // A zero-length read on an open port succeeds at once, without touching the channel.
        return length > 0 ? 1 : 0;
    }
    return 0;
}

int ReadUntil(vexa_io_port* port, void* buffer, int length, int* got, Clock::time_point deadline,
              int timeoutResult) {
    int result;
    if (CheckRead(port, buffer, length, got, result) == 0) return result;
    std::size_t moved = 0;
    switch (Self(port)->channel->Read(static_cast<uint8_t*>(buffer),
                                      static_cast<std::size_t>(length), deadline, moved)) {
        case IoResult::kDone:
            *got = static_cast<int>(moved);
            return 0;
        case IoResult::kTimeout:
            // Read passes an error code here; ReadPoll passes 0, so finding nothing is a success
            // with *got at 0.
            return timeoutResult;
        // A peer that has gone (kClosed) ends here too, as a read error.
        default:
            return VEXA_IO_ERR_READ;
    }
}

int Open(vexa_io_port* port) {
    if (port == nullptr) return VEXA_IO_ERR_HANDLE;
    StreamPort& self = *Self(port);
    if (self.channel) return VEXA_IO_ERR_ALREADY_OPEN;
    try {
        // The kind writes straight into the port's channel and does so only on success, so after a
        // failure the port still counts as closed.
        return self.kind->open(self, self.channel);
    } catch (const std::bad_alloc&) {
        return VEXA_IO_ERR_NO_MEMORY;
    }
}

int Close(vexa_io_port* port) {
    if (port == nullptr) return VEXA_IO_ERR_HANDLE;
    StreamPort& self = *Self(port);
    if (!self.channel) return VEXA_IO_ERR_NOT_OPEN;
    self.channel.reset();
    return 0;
}

int Write(vexa_io_port* port, const void* data, int, int length, int* written) {
    if (port == nullptr) return VEXA_IO_ERR_HANDLE;
    // Zeroed before the other checks and updated after each step, so the count also holds when the
    // write fails midway.
    if (written != nullptr) *written = 0;
    if (length < 0 || (data == nullptr && length > 0)) return VEXA_IO_ERR_PARAM;
    Channel* channel = Self(port)->channel.get();
    if (channel == nullptr) return VEXA_IO_ERR_NOT_OPEN;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const auto size = static_cast<std::size_t>(length);
    std::size_t done = 0;
    while (done < size) {
        // Every byte that moves starts the stall limit again.
        std::size_t moved = 0;
        // With 10 bytes of which 4 move first, the next pass offers 6 from offset 4 with a fresh
        // deadline, so the whole write may outlast the limit.
        switch (channel->Write(bytes + done, size - done, Clock::now() + kWriteStallLimit, moved)) {
            case IoResult::kDone:
                done += moved;
                if (written != nullptr) *written = static_cast<int>(done);
                continue;
            case IoResult::kTimeout:
                return VEXA_IO_ERR_WRITE_TIMEOUT;
            default:
                return VEXA_IO_ERR_WRITE;
        }
    }
    return 0;
}

int Read(vexa_io_port* port, void* buffer, int, int length, int* got) {
    return ReadUntil(port, buffer, length, got, Clock::now() + kReadTimeout,
                     VEXA_IO_ERR_READ_TIMEOUT);
}

int ReadPoll(vexa_io_port* port, void* buffer, int, int length, int* got) {
    return ReadUntil(port, buffer, length, got, net::kNoWait, 0);
}

void Destroy(vexa_io_port* port) {
    // Frees the channel as well, so an open port needs no Close first.
    delete Self(port);
}

}  // namespace

vexa_io_port* NewStreamPort(const PortKind& kind, std::string path, const net::Ipv4Endpoint& peer) {
    auto* self = new (std::nothrow) StreamPort;
    if (self == nullptr) return nullptr;
    // Only the address is kept, so the kind must outlive the port.
    self->kind = &kind;
    self->path = std::move(path);
    self->peer = peer;
    vexa_io_port& port = self->port;
    port.state = self;
    port.destroy = Destroy;
    port.kind = kind.name;
    port.open = Open;
    port.close = Close;
    port.write = Write;
    port.read = Read;
    port.read_poll = ReadPoll;
    return &port;
}

// Rounding up keeps 0 for a deadline that has passed: 0.3 ms left gives 1, not an early time-out.
// With a cap of 20, 4990 ms left gives 20.
int MillisecondsLeft(Clock::time_point deadline, int cap) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return 0;
    return left.count() > cap ? cap : static_cast<int>(left.count());
}

}  // namespace vexaio
