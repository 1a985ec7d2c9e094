// The system default language and language names, as the Windows calls give them.
// Here the language comes from the locale variables' text (LC_ALL, then LC_MESSAGES, then
// LANG), mapped to the Windows language identifiers; the C and POSIX locales count as
// English (United States).
#pragma once

#include <cstdint>

namespace win {

uint16_t GetSystemDefaultLangID();

// Writes the language's name into buffer (room for `size` characters including the zero) and
// answers the number of characters written without the zero; an unknown identifier gets
// "Language Neutral". A zero size or no buffer answers 0.
uint32_t VerLanguageNameW(uint32_t langId, char16_t* buffer, uint32_t size);

}  // namespace win
