// The language identifiers and names of the locales this layer knows, by locale name.
#include "Locales.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace win::detail {
namespace {

// One row of the table. Row order matters: for a language without a matching territory, the first
// row of that language decides.
struct Locale {
    // Must be spelled as LanguageAndTerritory spells its result, lower case before the underscore
    // and upper case after it, because the lookup compares exactly.
    const char* name;  // language, or language_TERRITORY
    uint16_t langId;
    const char16_t* displayName;
};

// A bare language maps to its first row.
constexpr Locale kLocales[] = {
    {"zh_CN", 0x0804, u"Chinese (Simplified, China)"},
    {"zh_TW", 0x0404, u"Chinese (Traditional, Taiwan)"},
    {"zh_HK", 0x0C04, u"Chinese (Traditional, Hong Kong SAR)"},
    {"zh_MO", 0x1404, u"Chinese (Traditional, Macao SAR)"},
    {"zh_SG", 0x1004, u"Chinese (Simplified, Singapore)"},
    {"en_US", 0x0409, u"English (United States)"},
    {"en_GB", 0x0809, u"English (United Kingdom)"},
    {"en_AU", 0x0C09, u"English (Australia)"},
    {"en_CA", 0x1009, u"English (Canada)"},
    {"en_NZ", 0x1409, u"English (New Zealand)"},
    {"en_IE", 0x1809, u"English (Ireland)"},
    {"en_ZA", 0x1C09, u"English (South Africa)"},
    {"en_IN", 0x4009, u"English (India)"},
    {"en_SG", 0x4809, u"English (Singapore)"},
    {"es_ES", 0x0C0A, u"Spanish (Spain)"},
    {"es_MX", 0x080A, u"Spanish (Mexico)"},
    {"es_GT", 0x100A, u"Spanish (Guatemala)"},
    {"es_CR", 0x140A, u"Spanish (Costa Rica)"},
    {"es_PA", 0x180A, u"Spanish (Panama)"},
    {"es_DO", 0x1C0A, u"Spanish (Dominican Republic)"},
    {"es_VE", 0x200A, u"Spanish (Venezuela)"},
    {"es_CO", 0x240A, u"Spanish (Colombia)"},
    {"es_PE", 0x280A, u"Spanish (Peru)"},
    {"es_AR", 0x2C0A, u"Spanish (Argentina)"},
    {"es_EC", 0x300A, u"Spanish (Ecuador)"},
    {"es_CL", 0x340A, u"Spanish (Chile)"},
    {"es_UY", 0x380A, u"Spanish (Uruguay)"},
    {"es_PY", 0x3C0A, u"Spanish (Paraguay)"},
    {"es_BO", 0x400A, u"Spanish (Bolivia)"},
    {"es_SV", 0x440A, u"Spanish (El Salvador)"},
    {"es_HN", 0x480A, u"Spanish (Honduras)"},
    {"es_NI", 0x4C0A, u"Spanish (Nicaragua)"},
    {"es_PR", 0x500A, u"Spanish (Puerto Rico)"},
    {"es_US", 0x540A, u"Spanish (United States)"},
    {"pt_BR", 0x0416, u"Portuguese (Brazil)"},
    {"pt_PT", 0x0816, u"Portuguese (Portugal)"},
    {"ja_JP", 0x0411, u"Japanese (Japan)"},
    {"ru_RU", 0x0419, u"Russian (Russia)"},
    {"ko_KR", 0x0412, u"Korean (Korea)"},
    {"de_DE", 0x0407, u"German (Germany)"},
    {"fr_FR", 0x040C, u"French (France)"},
    {"it_IT", 0x0410, u"Italian (Italy)"},
};

// "zh_CN.UTF-8@euro" -> "zh_CN"; the C and POSIX locales give the empty text.
std::string LanguageAndTerritory(std::string_view locale) {
    // Cuts at whichever of '.' and '@' comes first; with neither, find_first_of gives npos and the
    // whole name stays.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale == "C" || locale == "POSIX") return {};
    std::string result(locale);
    // Has to come before the search for the underscore, so that "pt-PT" splits like "pt_PT".
    std::replace(result.begin(), result.end(), '-', '_');
    size_t underscore = result.find('_');
    for (size_t i = 0; i < result.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(result[i]);
        // Without an underscore the position is npos, so the whole name is lower-cased: "PT-pt"
        // becomes "pt_PT", while "DE" becomes "de".
        result[i] = static_cast<char>(i < underscore ? std::tolower(c) : std::toupper(c));
    }
    return result;
}

}  // namespace

// Makes one pass over the table that looks for the exact name and also remembers the first row of
// the same language as a fallback. "es_MX.UTF-8" gives 0x080A from its own row; "es" or an
// unlisted "es_XX" gives 0x0C0A from the es_ES row.
uint16_t LangIdOfLocale(std::string_view localeName) {
    const std::string wanted = LanguageAndTerritory(localeName);
    if (wanted.empty()) return kEnglishUnitedStates;
    const std::string language = wanted.substr(0, wanted.find('_'));
    const Locale* sameLanguage = nullptr;
    for (const auto& locale : kLocales) {
        const std::string_view name = locale.name;
        if (name == wanted) return locale.langId;
        // Only the first row of the language is kept, and the loop goes on because the exact row
        // may come later: es_ES is passed before es_MX is reached.
        if (sameLanguage == nullptr && name.substr(0, name.find('_')) == language) {
            sameLanguage = &locale;
        }
    }
    return sameLanguage != nullptr ? sameLanguage->langId : kEnglishUnitedStates;
}

// Compares the full 32-bit value, so an identifier with bits above the low 16 matches no row. The
// returned view refers to a string literal and stays valid for the life of the program.
std::u16string_view NameOfLangId(uint32_t langId) {
    for (const auto& locale : kLocales) {
        if (locale.langId == langId) return locale.displayName;
    }
    return u"Language Neutral";
}

}  // namespace win::detail
