// The system clock over Win32: GetTickCount, Sleep and GetLocalTime themselves.
#include "win/SysTime.h"

#include <windows.h>

namespace win {
namespace {

class Win32Clock final : public Clock {
  public:
    uint32_t TickCount() override { return ::GetTickCount(); }

    void Sleep(uint32_t ms) override { ::Sleep(ms); }

    SYSTEMTIME LocalTime() override {
        ::SYSTEMTIME local{};
        ::GetLocalTime(&local);
        return {local.wYear, local.wMonth,  local.wDayOfWeek, local.wDay,
                local.wHour, local.wMinute, local.wSecond,    local.wMilliseconds};
    }
};

}  // namespace

Clock& SystemClock() {
    static Win32Clock clock;
    return clock;
}

}  // namespace win
