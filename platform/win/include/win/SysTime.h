// Tick count, sleep and local time, as the Windows calls give them, through one replaceable
// clock: the system's by default, a virtual one (win/ManualClock.h) in tests and fuzz targets.
#pragma once

#include <cstdint>

namespace win {

struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;      // 1..12
    uint16_t wDayOfWeek;  // 0 = Sunday
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

// The source of every tick count, sleep and local time. Implementations are thread-safe.
class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds since system start, unsigned 32-bit: wraps to 0 after about 49.7 days.
    virtual uint32_t TickCount() = 0;
    // Suspends the calling thread for at least ms milliseconds.
    virtual void Sleep(uint32_t ms) = 0;
    virtual SYSTEMTIME LocalTime() = 0;
};

// The operating system's clock.
Clock& SystemClock();

// The clock in use: the one a live ScopedClock set, else the system clock.
Clock& CurrentClock();

// Puts a clock in place of the current one for its lifetime (a test hook). Guards nest; each
// restores the clock that was current when it was made. Install before the threads that use
// the clock start, and let them end before the guard goes.
class ScopedClock {
  public:
    explicit ScopedClock(Clock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

  private:
    Clock* previous_;
};

// The Windows calls, on the current clock.
uint32_t GetTickCount();
void Sleep(uint32_t ms);
SYSTEMTIME GetLocalTime();

}  // namespace win
