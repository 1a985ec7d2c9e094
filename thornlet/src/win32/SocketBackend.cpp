/*
 * Turns single Winsock calls into Io values and keeps no state for a connection beyond its handle.
 * OpenSocket has to come first, since it starts the library and sets non-blocking mode.
 * StartConnect may return kWouldBlock; Wait for writability and then ConnectSucceeded complete the
 * attempt. Transfers move at most one chunk, so repeating them is up to the caller.
 */
#include "../SocketBackend.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace thornlet::backend {
namespace {

// Winsock counts in int: no single call moves more than this.
constexpr std::size_t kMaxChunk = 1 << 20;

SOCKET Sock(SocketHandle socket) {
    return static_cast<SOCKET>(socket);
}

// Winsock is started once for the process, on the first connect.
bool StartWinsock() {
    // The start runs once even with several threads opening sockets, and later calls get the
    // stored result, including a failure.
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        WSADATA data;
        started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    });
    return started;
}

Io Failure() {
    // Winsock keeps its error code apart from errno. Nothing here maps to kInterrupted.
    return ::WSAGetLastError() == WSAEWOULDBLOCK ? Io::kWouldBlock : Io::kError;
}

}  // namespace

SocketHandle OpenSocket() {
    if (!StartWinsock()) return kNoSocket;
    SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket == INVALID_SOCKET) return kNoSocket;
    u_long nonBlocking = 1;
    // A socket left in blocking mode could stall the later calls, so it is closed and the open
    // fails.
    if (::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) {
        ::closesocket(socket);
        return kNoSocket;
    }
    return static_cast<SocketHandle>(socket);
}

Io StartConnect(SocketHandle socket, const PortAddress& address) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(address.port);
    std::memcpy(&peer.sin_addr, address.ip.data(), address.ip.size());
    if (::connect(Sock(socket), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0)
        return Io::kDone;
    // Failure fits here because Winsock reports a pending connect as WSAEWOULDBLOCK, the same code
    // as for a transfer that must wait.
    return Failure();
}

bool ConnectSucceeded(SocketHandle socket) {
    int error = 0;
    int length = sizeof error;
    return ::getsockopt(Sock(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                        &length) == 0 &&
           error == 0;
}

void SetNoDelay(SocketHandle socket) {
    BOOL on = TRUE;
    ::setsockopt(Sock(socket), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
                 sizeof on);
}

Io Wait(SocketHandle socket, Readiness readiness, int milliseconds) {
    WSAPOLLFD entry{Sock(socket),
                    static_cast<short>(readiness == Readiness::kReadable ? POLLIN : POLLOUT), 0};
    // Both readiness and SOCKET_ERROR give kDone; the next socket call then brings the error to
    // light.
    return ::WSAPoll(&entry, 1, milliseconds) == 0 ? Io::kWouldBlock : Io::kDone;
}

Io SendOnce(SocketHandle socket, const uint8_t* data, std::size_t size, std::size_t& sent) {
    // The cap applies before the cast to int, so a large size cannot turn negative. With 3,000,000
    // bytes, one call offers 1,048,576, and the caller continues from sent.
    int result = ::send(Sock(socket), reinterpret_cast<const char*>(data),
                        static_cast<int>(std::min(size, kMaxChunk)), 0);
    if (result == SOCKET_ERROR) return Failure();
    sent = static_cast<std::size_t>(result);
    return sent > 0 ? Io::kDone : Io::kError;
}

Io ReceiveOnce(SocketHandle socket, uint8_t* buffer, std::size_t capacity, std::size_t& received) {
    int result = ::recv(Sock(socket), reinterpret_cast<char*>(buffer),
                        static_cast<int>(std::min(capacity, kMaxChunk)), 0);
    // This test precedes the cast: SOCKET_ERROR is -1 and would become a huge byte count in
    // received.
    if (result == SOCKET_ERROR) return Failure();
    received = static_cast<std::size_t>(result);
    return received > 0 ? Io::kDone : Io::kClosed;
}

void Close(SocketHandle socket) {
    ::closesocket(Sock(socket));
}

}  // namespace thornlet::backend
