// Tick count, sleep and local time, as the Windows calls give them.
#pragma once

#include <cstdint>

namespace win {

// Milliseconds since system start, unsigned 32-bit: wraps to 0 after about 49.7 days.
uint32_t GetTickCount();

// Suspends the calling thread for at least ms milliseconds.
void Sleep(uint32_t ms);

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

SYSTEMTIME GetLocalTime();

}  // namespace win
