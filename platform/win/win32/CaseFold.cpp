// Case folding by the system's own table, as the profile functions compare names.
#include "CaseFold.h"

#include <windows.h>

namespace win::detail {

char16_t FoldedCase(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
    wchar_t folded = static_cast<wchar_t>(unit);
    ::CharLowerBuffW(&folded, 1);
    return static_cast<char16_t>(folded);
}

}  // namespace win::detail
