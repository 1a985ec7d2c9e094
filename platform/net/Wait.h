// Waiting on sockets until a deadline, over the backend's bounded waits.
#pragma once

#include <cstddef>

#include "SocketBackend.h"

namespace net {

// The longest single wait handed to the backend; longer ones are waited in such steps.
constexpr int kLongestWaitMs = 60 * 60 * 1000;

// Milliseconds left until the deadline, rounded up; 0 once it has passed.
int MillisecondsLeft(Clock::time_point deadline);

// True when one of the sockets became ready (or the wait failed) before the deadline; `ready`
// is its index. Interrupted waits are resumed.
bool WaitUntil(const SocketHandle* sockets, std::size_t count, backend::Readiness readiness,
               Clock::time_point deadline, std::size_t& ready);
bool WaitUntil(SocketHandle socket, backend::Readiness readiness, Clock::time_point deadline);

}  // namespace net
