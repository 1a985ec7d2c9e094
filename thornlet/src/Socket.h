// The TCP calls of the link: deadlines and retries here, the platform calls in SocketBackend.h.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "PortAddress.h"

namespace thornlet {

using Clock = std::chrono::steady_clock;
using SocketHandle = intptr_t;
constexpr SocketHandle kNoSocket = -1;

// A connected, non-blocking TCP socket with Nagle's delay off, or kNoSocket when the peer
// refused or the deadline passed first.
SocketHandle ConnectTcp(const PortAddress& address, Clock::time_point deadline);

void CloseSocket(SocketHandle socket);

// Sends every byte before the deadline; false when the link fails or the deadline passes.
bool SendAll(SocketHandle socket, const uint8_t* data, std::size_t size,
             Clock::time_point deadline);

enum class ReceiveResult { kData, kTimeout, kClosed, kError };

// Waits until bytes arrive or the deadline passes, then takes what has arrived, at most
// `capacity` bytes; `received` is the count taken.
ReceiveResult ReceiveSome(SocketHandle socket, uint8_t* buffer, std::size_t capacity,
                          Clock::time_point deadline, std::size_t& received);

// Throws away whatever has arrived and not been read (up to a generous limit), without waiting.
void DiscardPending(SocketHandle socket);

}  // namespace thornlet
