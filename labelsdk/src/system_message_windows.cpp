// On Windows the system's own message table answers.
#include <iterator>

#include "system_message.h"
#include "win/Errors.h"

namespace larkwire {
namespace {

constexpr uint32_t kSublanguageDefaultBits = 0x400;
// Longer than every message of the system's table.
constexpr uint32_t kMessageUnits = 1024;

}  // namespace

int QelSystemMessageText(int code, int language, std::u16string& text) {
    const uint32_t languageId =
        (static_cast<uint32_t>(language) & 0xFFFF) | kSublanguageDefaultBits;
    char16_t buffer[kMessageUnits];
    win::SetLastError(0);
    const uint32_t units =
        win::FormatMessageW(static_cast<uint32_t>(code), languageId, buffer, std::size(buffer));
    if (units == 0) return static_cast<int>(win::GetLastError());
    text.assign(buffer, units);
    return 0;
}

}  // namespace larkwire
