// Deadlines and retries of the link's TCP calls, the same on every platform.
#include "Socket.h"

#include "SocketBackend.h"

namespace thornlet {
namespace {

using backend::Io;
using backend::Readiness;

// Milliseconds left until the deadline, rounded up; 0 once it has passed.
int MillisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// True when the socket became ready (or the wait failed) before the deadline.
bool WaitFor(SocketHandle socket, Readiness readiness, Clock::time_point deadline) {
    for (;;) {
        Io result = backend::Wait(socket, readiness, MillisecondsLeft(deadline));
        if (result != Io::kInterrupted) return result == Io::kDone;
    }
}

}  // namespace

SocketHandle ConnectTcp(const PortAddress& address, Clock::time_point deadline) {
    SocketHandle socket = backend::OpenSocket();
    if (socket == kNoSocket) return kNoSocket;
    Io started = backend::StartConnect(socket, address);
    bool connected = started == Io::kDone || (started == Io::kWouldBlock &&
                                              WaitFor(socket, Readiness::kWritable, deadline) &&
                                              backend::ConnectSucceeded(socket));
    if (!connected) {
        backend::Close(socket);
        return kNoSocket;
    }
    backend::SetNoDelay(socket);
    return socket;
}

void CloseSocket(SocketHandle socket) {
    if (socket != kNoSocket) backend::Close(socket);
}

bool SendAll(SocketHandle socket, const uint8_t* data, std::size_t size,
             Clock::time_point deadline) {
    while (size > 0) {
        std::size_t sent = 0;
        switch (backend::SendOnce(socket, data, size, sent)) {
            case Io::kDone:
                data += sent;
                size -= sent;
                continue;
            case Io::kInterrupted:
                continue;
            case Io::kWouldBlock:
                if (WaitFor(socket, Readiness::kWritable, deadline) && Clock::now() < deadline)
                    continue;
                return false;
            default:
                return false;
        }
    }
    return true;
}

ReceiveResult ReceiveSome(SocketHandle socket, uint8_t* buffer, std::size_t capacity,
                          Clock::time_point deadline, std::size_t& received) {
    received = 0;
    for (;;) {
        switch (backend::ReceiveOnce(socket, buffer, capacity, received)) {
            case Io::kDone:
                return ReceiveResult::kData;
            case Io::kClosed:
                return ReceiveResult::kClosed;
            case Io::kInterrupted:
                continue;
            case Io::kWouldBlock:
                if (Clock::now() >= deadline || !WaitFor(socket, Readiness::kReadable, deadline))
                    return ReceiveResult::kTimeout;
                continue;
            default:
                return ReceiveResult::kError;
        }
    }
}

void DiscardPending(SocketHandle socket) {
    // Far more than any stale answer; a peer that never stops sending must not hold up the write.
    constexpr std::size_t kDiscardLimit = 64 * 1024;
    uint8_t scratch[512];
    for (std::size_t discarded = 0; discarded < kDiscardLimit;) {
        std::size_t received = 0;
        Io result = backend::ReceiveOnce(socket, scratch, sizeof scratch, received);
        if (result != Io::kDone && result != Io::kInterrupted) return;
        discarded += received;
    }
}

}  // namespace thornlet
