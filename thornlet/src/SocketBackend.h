// The few socket calls that differ between platforms, one implementation each (posix/, win32/).
// Deadlines, retries and the meaning of each outcome are shared above them (Socket.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "PortAddress.h"
#include "Socket.h"

namespace thornlet::backend {

// The outcome of one non-blocking call.
enum class Io {
    kDone,         // connected, or some bytes moved
    kWouldBlock,   // nothing can move yet (a connect is under way)
    kInterrupted,  // a signal came first: call again
    kClosed,       // receive only: the peer closed the link
    kError,
};

enum class Readiness { kReadable, kWritable };

// A non-blocking TCP socket, or kNoSocket.
SocketHandle OpenSocket();

// Starts connecting: kDone when the link stands at once, kWouldBlock while it is under way,
// else kError.
Io StartConnect(SocketHandle socket, const PortAddress& address);

// Once a connect under way has made the socket writable: whether it succeeded.
bool ConnectSucceeded(SocketHandle socket);

// Sends each write at once, without Nagle's delay.
void SetNoDelay(SocketHandle socket);

// Waits up to `milliseconds` for the socket to become ready. kDone also when the wait itself
// fails, so that the call that follows reports the error; kWouldBlock when the time ran out.
Io Wait(SocketHandle socket, Readiness readiness, int milliseconds);

// One send of at most `size` bytes; `sent` is the count sent when kDone.
Io SendOnce(SocketHandle socket, const uint8_t* data, std::size_t size, std::size_t& sent);

// One receive of at most `capacity` bytes; `received` is the count (> 0) when kDone.
Io ReceiveOnce(SocketHandle socket, uint8_t* buffer, std::size_t capacity, std::size_t& received);

void Close(SocketHandle socket);

}  // namespace thornlet::backend
