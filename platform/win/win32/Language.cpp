// The system default language and language names: the Windows calls themselves.
#include "win/Language.h"

#include <windows.h>

#include <cstdlib>

#include "Locales.h"

namespace win {

// Test hook: BRAMBLEWAY_SYSTEM_LOCALE names a locale ("zh_CN", "C") whose identifier stands for
// the system's, so that tests can choose the system language per case as the locale variables
// do elsewhere.
uint16_t GetSystemDefaultLangID() {
    const char* hook = std::getenv("BRAMBLEWAY_SYSTEM_LOCALE");
    if (hook != nullptr && *hook != '\0') return detail::LangIdOfLocale(hook);
    return ::GetSystemDefaultLangID();
}

uint32_t VerLanguageNameW(uint32_t langId, char16_t* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0) return 0;
    buffer[0] = u'\0';
    ::VerLanguageNameW(langId, reinterpret_cast<LPWSTR>(buffer), size);
    // Answered from the text itself: not every implementation leaves the zero out of its count.
    uint32_t length = 0;
    while (length < size && buffer[length] != u'\0') ++length;
    return length;
}

}  // namespace win
