// The current clock and the Windows calls over it; the system clock is in posix/ and win32/.
#include "win/SysTime.h"

#include <atomic>

namespace win {
namespace {

// Null: the system clock. Constant-initialised, so usable before any static constructor runs.
std::atomic<Clock*> replacement{nullptr};

}  // namespace

Clock& CurrentClock() {
    Clock* clock = replacement.load(std::memory_order_acquire);
    return clock != nullptr ? *clock : SystemClock();
}

ScopedClock::ScopedClock(Clock& clock)
    : previous_(replacement.exchange(&clock, std::memory_order_acq_rel)) {}

ScopedClock::~ScopedClock() {
    replacement.store(previous_, std::memory_order_release);
}

uint32_t GetTickCount() {
    return CurrentClock().TickCount();
}

void Sleep(uint32_t ms) {
    CurrentClock().Sleep(ms);
}

SYSTEMTIME GetLocalTime() {
    return CurrentClock().LocalTime();
}

}  // namespace win
