// The toolkit's form of the system's error texts.
#include <iterator>
#include <string>

#include "win/Errors.h"

namespace win {

// Asks in the user's default language first, then with language 0, and cuts the line breaks at the
// end of the text; if both calls yield nothing, a fixed text is returned.
std::u16string SysErrorMessage(uint32_t code) {
    constexpr uint32_t kUserDefaultLanguage = 0x400;
    char16_t text[1024] = {};
    uint32_t units = FormatMessageW(code, kUserDefaultLanguage, text, std::size(text));
    if (units == 0) units = FormatMessageW(code, 0, text, std::size(text));
    if (units == 0) return u"Unknown error.";
    while (units > 0 && (text[units - 1] == u'\r' || text[units - 1] == u'\n')) --units;
    return std::u16string(text, units);
}

}  // namespace win
