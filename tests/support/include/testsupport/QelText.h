// Larkwire's wide texts from UTF-16 literals. QelWChar is wchar_t on Windows and char16_t
// elsewhere, UTF-16 on both, so a test writes u"" and passes Qel(u"...").c_str().
#pragma once

#include <string>
#include <string_view>

#include "larkwire.h"

namespace testsupport {

using QelString = std::basic_string<QelWChar>;

inline QelString Qel(std::u16string_view text) {
    static_assert(sizeof(QelWChar) == sizeof(char16_t));
    return QelString(text.begin(), text.end());
}

// An ASCII text, unit by unit.
inline QelString Qel(std::string_view ascii) {
    return QelString(ascii.begin(), ascii.end());
}

// The other way, for comparing what an export wrote with a u"" literal.
inline std::u16string Utf16(const QelWChar* text) {
    const QelString units(text);
    return std::u16string(units.begin(), units.end());
}

}  // namespace testsupport
