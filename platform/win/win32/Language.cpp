// The system default language and language names: the Windows calls themselves.
#include "win/Language.h"

#include <windows.h>

namespace win {

uint16_t GetSystemDefaultLangID() {
    return ::GetSystemDefaultLangID();
}

uint32_t VerLanguageNameW(uint32_t langId, char16_t* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0) return 0;
    return ::VerLanguageNameW(langId, reinterpret_cast<LPWSTR>(buffer), size);
}

}  // namespace win
