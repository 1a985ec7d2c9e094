// Tick count, sleep and local time: the Windows calls themselves.
#include "win/SysTime.h"

#include <windows.h>

namespace win {

uint32_t GetTickCount() {
    return ::GetTickCount();
}

void Sleep(uint32_t ms) {
    ::Sleep(ms);
}

SYSTEMTIME GetLocalTime() {
    ::SYSTEMTIME local{};
    ::GetLocalTime(&local);
    return {local.wYear, local.wMonth,  local.wDayOfWeek, local.wDay,
            local.wHour, local.wMinute, local.wSecond,    local.wMilliseconds};
}

}  // namespace win
