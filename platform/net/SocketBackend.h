// The socket calls that differ between platforms, one implementation each (posix/, win32/).
// Deadlines, retries and the meaning of each outcome are shared above them (Socket.cpp,
// Tcp.cpp, Udp.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/Endpoint.h"
#include "net/Socket.h"

namespace net::backend {

// The outcome of one non-blocking call.
enum class Io {
    kDone,         // connected, or some bytes moved
    kWouldBlock,   // nothing can move yet (a connect is under way)
    kInterrupted,  // a signal came first: call again
    kClosed,       // receive only: the peer closed the link
    kError,
};

enum class Kind { kStream, kDatagram };
enum class Readiness { kReadable, kWritable };

// A non-blocking socket that child processes do not inherit, or kNoSocket.
SocketHandle Open(Kind kind);
void Close(SocketHandle socket);
void Shutdown(SocketHandle socket);

bool SetReuseAddress(SocketHandle socket);
bool SetBroadcast(SocketHandle socket);
// Sends each write at once, without Nagle's delay.
void SetNoDelay(SocketHandle socket);

bool Bind(SocketHandle socket, const Ipv4Endpoint& local);
// The address and port the socket is bound to; false when they cannot be read.
bool LocalEndpoint(SocketHandle socket, Ipv4Endpoint& local);
bool Listen(SocketHandle socket, int backlog);
// One waiting client as a non-blocking socket: kDone and `client`, kWouldBlock, kInterrupted
// or kError.
Io Accept(SocketHandle listener, SocketHandle& client);

// Starts connecting: kDone when the link stands at once, kWouldBlock while it is under way,
// else kError.
Io StartConnect(SocketHandle socket, const Ipv4Endpoint& peer);
// Once a connect under way has made the socket writable: whether it succeeded.
bool ConnectSucceeded(SocketHandle socket);

// Waits up to `milliseconds` until one of the sockets becomes ready; `ready` is its index.
// kDone also when the wait itself fails, so that the call that follows reports the error;
// kWouldBlock when the time ran out.
Io Wait(const SocketHandle* sockets, std::size_t count, Readiness readiness, int milliseconds,
        std::size_t& ready);

// One send of at most `size` bytes; `sent` is the count sent when kDone.
Io SendOnce(SocketHandle socket, const uint8_t* data, std::size_t size, std::size_t& sent);
// One receive of at most `capacity` (> 0) bytes; `received` is the count (> 0) when kDone.
Io ReceiveOnce(SocketHandle socket, uint8_t* buffer, std::size_t capacity, std::size_t& received);

// One datagram, whole: kDone only when every byte went out.
Io SendTo(SocketHandle socket, const uint8_t* data, std::size_t size, const Ipv4Endpoint& to);
// One datagram of up to `capacity` bytes (an empty one too) and its sender.
Io ReceiveFrom(SocketHandle socket, uint8_t* buffer, std::size_t capacity, std::size_t& received,
               Ipv4Endpoint& from);

// The IPv4 addresses of the interfaces that are up, loopback left out, in the system's order.
std::vector<Ipv4Address> LocalIpv4Addresses();

}  // namespace net::backend
