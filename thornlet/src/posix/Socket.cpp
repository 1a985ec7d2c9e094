/*
 * Builds deadline-bounded TCP calls on top of non-blocking IPv4 sockets. ConnectTcp yields the
 * handle that the send, receive and discard functions work on until CloseSocket. The send and
 * receive loops try the system call first and poll through WaitFor only when it would block. The
 * deadline is an absolute time, so retries share one time budget.
 */
#include "../Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace thornlet {
namespace {

int Fd(SocketHandle socket) {
    return static_cast<int>(socket);
}

// Milliseconds left until the deadline, for poll(); 0 once it has passed.
int MillisecondsLeft(Clock::time_point deadline) {
    // Rounding up makes 0.3 ms left a 1 ms poll; rounding down would give 0 and end the wait
    // early.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Polls for `events` until the deadline; true when they are signalled (or an error is).
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    // The time left is worked out again after each signal, so interruptions do not stretch the
    // wait.
    for (;;) {
        pollfd entry{fd, events, 0};
        int ready = ::poll(&entry, 1, MillisecondsLeft(deadline));
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return true;  // the call that follows reports the error
    }
}

}  // namespace

SocketHandle ConnectTcp(const PortAddress& address, Clock::time_point deadline) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return kNoSocket;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(address.port);
    std::memcpy(&peer.sin_addr, address.ip.data(), address.ip.size());
    int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    // POLLOUT says only that the connection attempt has ended; SO_ERROR tells success from
    // failure. On a timeout rc stays nonzero and the socket is closed below.
    if (rc != 0 && errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline)) {
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) rc = 0;
    }
    if (rc != 0) {
        ::close(fd);
        return kNoSocket;
    }
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

void CloseSocket(SocketHandle socket) {
    if (socket != kNoSocket) ::close(Fd(socket));
}

bool SendAll(SocketHandle socket, const uint8_t* data, std::size_t size,
             Clock::time_point deadline) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE, which by default ends the process.
        ssize_t sent = ::send(Fd(socket), data, size, MSG_NOSIGNAL);
        if (sent > 0) {
            data += sent;
            size -= static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        // The clock matters only once the send buffer is full. When this ends in false, part of
        // the data may already have been sent.
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            WaitFor(Fd(socket), POLLOUT, deadline) && Clock::now() < deadline)
            continue;
        return false;
    }
    return true;
}

ReceiveResult ReceiveSome(SocketHandle socket, uint8_t* buffer, std::size_t capacity,
                          Clock::time_point deadline, std::size_t& received) {
    received = 0;
    for (;;) {
        // Reading comes before the deadline check, so bytes already queued are returned even when
        // time is up.
        ssize_t got = ::recv(Fd(socket), buffer, capacity, 0);
        if (got > 0) {
            received = static_cast<std::size_t>(got);
            return ReceiveResult::kData;
        }
        if (got == 0) return ReceiveResult::kClosed;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return ReceiveResult::kError;
        if (Clock::now() >= deadline || !WaitFor(Fd(socket), POLLIN, deadline))
            return ReceiveResult::kTimeout;
    }
}

void DiscardPending(SocketHandle socket) {
    uint8_t scratch[512];
    // The loop ends on an empty queue because the socket is non-blocking; a blocking one would
    // wait here for more data.
    while (::recv(Fd(socket), scratch, sizeof scratch, 0) > 0) {
    }
}

}  // namespace thornlet
