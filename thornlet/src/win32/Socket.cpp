/*
 * Carries out deadline-bounded TCP calls through Winsock. ConnectTcp starts the library, opens a
 * non-blocking socket and hands out the handle that the other functions need. SendAll and
 * ReceiveSome attempt the transfer first and wait in WaitFor only on WSAEWOULDBLOCK, then try
 * again while time remains. CloseSocket ends the handle's use and accepts kNoSocket.
 */
#include "../Socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <mutex>

namespace thornlet {
namespace {

SOCKET Sock(SocketHandle socket) {
    return static_cast<SOCKET>(socket);
}

// Winsock is started once for the process, on the first connect.
bool StartWinsock() {
    // Threads that arrive during the first start wait for it in call_once. Its outcome stays in
    // started, so a failed start is not tried again.
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        WSADATA data;
        started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    });
    return started;
}

int MillisecondsLeft(Clock::time_point deadline) {
    // The ceiling keeps a last fraction of a millisecond as a 1 ms wait; a deadline already passed
    // gives 0, which polls without waiting.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool WaitFor(SOCKET socket, short events, Clock::time_point deadline) {
    WSAPOLLFD entry{socket, events, 0};
    // Only a timeout returns 0. SOCKET_ERROR passes as ready, so that the socket call that follows
    // reports the failure.
    return ::WSAPoll(&entry, 1, MillisecondsLeft(deadline)) != 0;
}

}  // namespace

SocketHandle ConnectTcp(const PortAddress& address, Clock::time_point deadline) {
    if (!StartWinsock()) return kNoSocket;
    SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET) return kNoSocket;
    u_long nonBlocking = 1;
    ::ioctlsocket(socket, FIONBIO, &nonBlocking);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(address.port);
    std::memcpy(&peer.sin_addr, address.ip.data(), address.ip.size());
    int rc = ::connect(socket, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    // A connect in progress shows as WSAEWOULDBLOCK. Writability alone does not settle the result,
    // so rc becomes 0 only when SO_ERROR holds no error.
    if (rc != 0 && ::WSAGetLastError() == WSAEWOULDBLOCK && WaitFor(socket, POLLOUT, deadline)) {
        int error = 0;
        int length = sizeof error;
        if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) ==
                0 &&
            error == 0)
            rc = 0;
    }
    if (rc != 0) {
        ::closesocket(socket);
        return kNoSocket;
    }
    BOOL on = TRUE;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    return static_cast<SocketHandle>(socket);
}

void CloseSocket(SocketHandle socket) {
    if (socket != kNoSocket) ::closesocket(Sock(socket));
}

bool SendAll(SocketHandle socket, const uint8_t* data, std::size_t size,
             Clock::time_point deadline) {
    while (size > 0) {
        // Winsock takes the length as an int, so it is capped before the cast. For example,
        // 2,500,000 bytes need at least three calls: 1,048,576, 1,048,576 and 402,848.
        int sent = ::send(Sock(socket), reinterpret_cast<const char*>(data),
                          static_cast<int>(std::min<std::size_t>(size, 1 << 20)), 0);
        if (sent > 0) {
            data += sent;
            size -= static_cast<std::size_t>(sent);
            continue;
        }
        // A failure here may follow chunks that were already accepted; false does not mean that
        // nothing was sent.
        if (sent == SOCKET_ERROR && ::WSAGetLastError() == WSAEWOULDBLOCK &&
            WaitFor(Sock(socket), POLLOUT, deadline) && Clock::now() < deadline)
            continue;
        return false;
    }
    return true;
}

ReceiveResult ReceiveSome(SocketHandle socket, uint8_t* buffer, std::size_t capacity,
                          Clock::time_point deadline, std::size_t& received) {
    received = 0;
    for (;;) {
        int got = ::recv(Sock(socket), reinterpret_cast<char*>(buffer),
                         static_cast<int>(std::min<std::size_t>(capacity, 1 << 20)), 0);
        if (got > 0) {
            received = static_cast<std::size_t>(got);
            return ReceiveResult::kData;
        }
        if (got == 0) return ReceiveResult::kClosed;
        if (::WSAGetLastError() != WSAEWOULDBLOCK) return ReceiveResult::kError;
        // Data that is ready has been returned by now, so an expired deadline gives kTimeout only
        // when there is nothing to read.
        if (Clock::now() >= deadline || !WaitFor(Sock(socket), POLLIN, deadline))
            return ReceiveResult::kTimeout;
    }
}

void DiscardPending(SocketHandle socket) {
    char scratch[512];
    // Non-blocking mode ends this loop once the queue is empty, through the WSAEWOULDBLOCK error.
    while (::recv(Sock(socket), scratch, sizeof scratch, 0) > 0) {
    }
}

}  // namespace thornlet
