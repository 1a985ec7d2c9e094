// Deadlines and retries of the TCP calls, the same on every platform.
#include "net/Tcp.h"

#include <algorithm>

#include "SocketBackend.h"
#include "Wait.h"

namespace net {
namespace {

using backend::Io;
using backend::Readiness;

// While a send waits for room it offers its bytes again this often: the system reports a
// socket writable only once much of its buffer is free, long after a slow reader began to
// take bytes again.
constexpr auto kSendRetryStep = std::chrono::milliseconds(20);

}  // namespace

// Each early return destroys `socket` and so closes it; only a link that stands is moved into the
// stream.
TcpStream TcpStream::Connect(const Ipv4Endpoint& peer, Clock::time_point deadline) {
    Socket socket(backend::Open(backend::Kind::kStream));
    if (!socket.IsOpen()) return {};
    const Io started = backend::StartConnect(socket.Handle(), peer);
    // Writable says only that the attempt has ended, since a refused connect ends the wait too;
    // ConnectSucceeded tells the two apart.
    const bool connected =
        started == Io::kDone ||
        (started == Io::kWouldBlock && WaitUntil(socket.Handle(), Readiness::kWritable, deadline) &&
         backend::ConnectSucceeded(socket.Handle()));
    if (!connected) return {};
    backend::SetNoDelay(socket.Handle());
    return TcpStream(std::move(socket));
}

IoResult TcpStream::SendSome(const uint8_t* data, std::size_t size, Clock::time_point deadline,
                             std::size_t& sent) {
    sent = 0;
    // Nothing to send is done at once, with `sent` left at 0 and the socket untouched.
    if (size == 0) return IoResult::kDone;
    for (;;) {
        switch (backend::SendOnce(socket_.Handle(), data, size, sent)) {
            case Io::kDone:
                return IoResult::kDone;
            case Io::kInterrupted:
                continue;
            case Io::kWouldBlock: {
                const auto now = Clock::now();
                // The deadline is looked at only after a send found no room, so even one already
                // past gets an attempt.
                if (now >= deadline) return IoResult::kTimeout;
                // The result is ignored on purpose, because the bytes are offered again whether or
                // not the socket was reported writable. With 5 ms left the step shrinks from 20 to
                // 5 ms, which keeps the deadline.
                WaitUntil(socket_.Handle(), Readiness::kWritable,
                          std::min(deadline, now + kSendRetryStep));
                continue;
            }
            default:
                return IoResult::kError;
        }
    }
}

// One deadline covers the whole buffer, not each piece: 1000 bytes may go as 600 and then 400
// within it. After a failure some bytes may already be out, and their count is not reported, so
// the caller cannot resume.
IoResult TcpStream::SendAll(const uint8_t* data, std::size_t size, Clock::time_point deadline) {
    while (size > 0) {
        std::size_t sent = 0;
        const IoResult result = SendSome(data, size, deadline, sent);
        if (result != IoResult::kDone) return result;
        data += sent;
        size -= sent;
    }
    return IoResult::kDone;
}

IoResult TcpStream::ReceiveSome(uint8_t* buffer, std::size_t capacity, Clock::time_point deadline,
                                std::size_t& received) {
    received = 0;
    // The backend's receive needs room for at least one byte, so an empty buffer is answered here.
    if (capacity == 0) return IoResult::kDone;
    for (;;) {
        switch (backend::ReceiveOnce(socket_.Handle(), buffer, capacity, received)) {
            case Io::kDone:
                return IoResult::kDone;
            case Io::kClosed:
                return IoResult::kClosed;
            case Io::kInterrupted:
                continue;
            case Io::kWouldBlock:
                // With kNoWait the first test ends the call after one receive. A wait that
                // succeeds promises no bytes, so the loop receives again and lets that call
                // decide.
                if (Clock::now() >= deadline ||
                    !WaitUntil(socket_.Handle(), Readiness::kReadable, deadline))
                    return IoResult::kTimeout;
                continue;
            default:
                return IoResult::kError;
        }
    }
}

void TcpStream::DiscardPending(std::size_t limit) {
    uint8_t scratch[512];
    // The limit ends the loop even when the peer keeps sending. An interrupted read is simply
    // repeated; an empty, closed or failed socket ends the work.
    for (std::size_t discarded = 0; discarded < limit;) {
        std::size_t received = 0;
        const Io result = backend::ReceiveOnce(socket_.Handle(), scratch, sizeof scratch, received);
        if (result != Io::kDone && result != Io::kInterrupted) return;
        discarded += received;
    }
}

TcpListener TcpListener::Listen(const Ipv4Endpoint& local, int backlog) {
    TcpListener listener;
    Socket socket(backend::Open(backend::Kind::kStream));
    Ipv4Endpoint bound{};
    // The order matters: address reuse has to be set before the bind, and the bound endpoint is
    // read back because port 0 becomes a real port only there.
    if (!socket.IsOpen() || !backend::SetReuseAddress(socket.Handle()) ||
        !backend::Bind(socket.Handle(), local) || !backend::Listen(socket.Handle(), backlog) ||
        !backend::LocalEndpoint(socket.Handle(), bound))
        return listener;
    listener.socket_ = std::move(socket);
    listener.port_ = bound.port;
    return listener;
}

TcpStream TcpListener::Accept(Clock::time_point deadline) {
    for (;;) {
        SocketHandle client = kNoSocket;
        switch (backend::Accept(socket_.Handle(), client)) {
            case Io::kDone:
                backend::SetNoDelay(client);
                return TcpStream(Socket(client));
            case Io::kInterrupted:
                continue;
            case Io::kWouldBlock:
                // A client seen by the wait can be gone before it is accepted, so the loop goes
                // back to waiting.
                if (Clock::now() >= deadline ||
                    !WaitUntil(socket_.Handle(), Readiness::kReadable, deadline))
                    return {};
                continue;
            default:
                return {};
        }
    }
}

}  // namespace net
