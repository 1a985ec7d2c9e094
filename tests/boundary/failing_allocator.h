// A replacement of the global operator new for tests: while armed, allocations fail the way a
// process under a memory limit sees them fail (std::bad_alloc, or nullptr from the nothrow
// forms). Disarmed, it is plain malloc and free.
#pragma once

#include <cstddef>

namespace failing_allocator {

// Fails every allocation larger than `bytes`.
void FailAbove(std::size_t bytes);

// Lets `successes` more allocations through, then fails every one.
void FailAfter(std::size_t successes);

void Disarm();

// Allocations that failed since the last arming.
std::size_t Failures();

}  // namespace failing_allocator
