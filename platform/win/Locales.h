// The locales this layer knows: locale names ("zh_CN.UTF-8", "pt-PT", "C") mapped to the Windows
// language identifiers, and the identifiers' names.
#pragma once

#include <cstdint>
#include <string_view>

namespace win::detail {

constexpr uint16_t kEnglishUnitedStates = 0x0409;

// The identifier of a locale name: its language and territory, else its language's first
// territory in the table; the C and POSIX locales, an empty name and unknown languages count as
// English (United States).
uint16_t LangIdOfLocale(std::string_view localeName);

// The English name of a language identifier, "Language Neutral" for one the table lacks.
std::u16string_view NameOfLangId(uint32_t langId);

}  // namespace win::detail
