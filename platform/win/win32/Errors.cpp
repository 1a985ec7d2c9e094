// The last error and the system's message texts: the Windows calls themselves.
#include "win/Errors.h"

#include <windows.h>

namespace win {

uint32_t GetLastError() {
    return ::GetLastError();
}

void SetLastError(uint32_t code) {
    ::SetLastError(code);
}

uint32_t FormatMessageW(uint32_t code, uint32_t languageId, char16_t* buffer, uint32_t room) {
    constexpr DWORD kFlags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    return ::FormatMessageW(kFlags, nullptr, code, languageId, reinterpret_cast<LPWSTR>(buffer),
                            room, nullptr);
}

}  // namespace win
