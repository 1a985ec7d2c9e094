// The system language from the locale variables, in the order POSIX gives them.
#include "win/Language.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "Locales.h"

namespace win {
namespace {

// The locale name in force for messages.
std::string_view MessagesLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

}  // namespace

uint16_t GetSystemDefaultLangID() {
    return detail::LangIdOfLocale(MessagesLocale());
}

uint32_t VerLanguageNameW(uint32_t langId, char16_t* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0) return 0;
    const std::u16string_view name = detail::NameOfLangId(langId);
    const size_t count = std::min<size_t>(name.size(), size - 1);
    std::copy_n(name.data(), count, buffer);
    buffer[count] = u'\0';
    return static_cast<uint32_t>(count);
}

}  // namespace win
