// The system clock over POSIX: the monotonic clock for ticks, the real-time clock for local time.
#include "win/SysTime.h"

#include <time.h>

#include <cerrno>

namespace win {
namespace {

class PosixClock final : public Clock {
  public:
    uint32_t TickCount() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u +
                            static_cast<uint64_t>(now.tv_nsec) / 1000000u;
        return static_cast<uint32_t>(ms);  // wraps like the Windows counter
    }

    void Sleep(uint32_t ms) override {
        timespec rest{static_cast<time_t>(ms / 1000u), static_cast<long>(ms % 1000u) * 1000000L};
        // A signal handler cuts the sleep short; sleep on for what is left.
        while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
        }
    }

    SYSTEMTIME LocalTime() override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        tm local{};
        localtime_r(&now.tv_sec, &local);
        SYSTEMTIME result{};
        result.wYear = static_cast<uint16_t>(local.tm_year + 1900);
        result.wMonth = static_cast<uint16_t>(local.tm_mon + 1);
        result.wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
        result.wDay = static_cast<uint16_t>(local.tm_mday);
        result.wHour = static_cast<uint16_t>(local.tm_hour);
        result.wMinute = static_cast<uint16_t>(local.tm_min);
        result.wSecond = static_cast<uint16_t>(local.tm_sec);
        result.wMilliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
        return result;
    }
};

}  // namespace

Clock& SystemClock() {
    static PosixClock clock;
    return clock;
}

}  // namespace win
