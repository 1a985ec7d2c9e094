/*
 * Makes one system call at a time and translates its outcome to an Io value, leaving loops and
 * deadlines to the caller. A connection starts with OpenSocket and StartConnect; after
 * kWouldBlock, Wait for writability comes before ConnectSucceeded. For sends and receives,
 * kWouldBlock likewise calls for a Wait and another attempt.
 */
#include "../SocketBackend.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace thornlet::backend {
namespace {

int Fd(SocketHandle socket) {
    return static_cast<int>(socket);
}

// What a failed call's errno means for the caller.
Io Failure() {
    // errno must be read straight after the failed call, before another call can overwrite it.
    if (errno == EINTR) return Io::kInterrupted;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Io::kWouldBlock;
    return Io::kError;
}

}  // namespace

SocketHandle OpenSocket() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return fd >= 0 ? fd : kNoSocket;
}

Io StartConnect(SocketHandle socket, const PortAddress& address) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(address.port);
    std::memcpy(&peer.sin_addr, address.ip.data(), address.ip.size());
    if (::connect(Fd(socket), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0)
        return Io::kDone;
    // EINPROGRESS is the usual answer of a non-blocking connect: the attempt goes on in the
    // background.
    return errno == EINPROGRESS ? Io::kWouldBlock : Io::kError;
}

bool ConnectSucceeded(SocketHandle socket) {
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR also clears it, so the result of an attempt should be fetched once, after
    // the socket turns writable.
    return ::getsockopt(Fd(socket), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

void SetNoDelay(SocketHandle socket) {
    int on = 1;
    ::setsockopt(Fd(socket), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

Io Wait(SocketHandle socket, Readiness readiness, int milliseconds) {
    pollfd entry{Fd(socket),
                 static_cast<short>(readiness == Readiness::kReadable ? POLLIN : POLLOUT), 0};
    int ready = ::poll(&entry, 1, milliseconds);
    if (ready > 0) return Io::kDone;
    if (ready == 0) return Io::kWouldBlock;
    // Other poll errors count as ready, so that the next call on the socket reports them.
    return errno == EINTR ? Io::kInterrupted : Io::kDone;
}

Io SendOnce(SocketHandle socket, const uint8_t* data, std::size_t size, std::size_t& sent) {
    ssize_t result = ::send(Fd(socket), data, size, MSG_NOSIGNAL);
    // On failure sent keeps its old value, so it counts only with kDone. A short send is also
    // kDone, and the rest needs another call.
    if (result < 0) return Failure();
    sent = static_cast<std::size_t>(result);
    return sent > 0 ? Io::kDone : Io::kError;
}

Io ReceiveOnce(SocketHandle socket, uint8_t* buffer, std::size_t capacity, std::size_t& received) {
    ssize_t result = ::recv(Fd(socket), buffer, capacity, 0);
    if (result < 0) return Failure();
    received = static_cast<std::size_t>(result);
    // A read of 0 bytes marks the end of the peer's stream, provided that capacity was above 0.
    return received > 0 ? Io::kDone : Io::kClosed;
}

void Close(SocketHandle socket) {
    ::close(Fd(socket));
}

}  // namespace thornlet::backend
