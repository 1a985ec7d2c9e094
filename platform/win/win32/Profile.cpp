// The profile-string call: GetPrivateProfileStringW itself, which reads ANSI files in the system
// code page and UTF-16 files by their byte-order mark.
#include "win/Profile.h"

#include <windows.h>

#include "win/Path.h"

namespace win {

String ReadProfileString(const String& section, const String& key, const String& defaultValue,
                         const String& fileName) {
    std::filesystem::path native;
    if (ToNativePath(fileName, native) != kErrorSuccess || native.empty()) return defaultValue;
    const std::wstring wideSection(section.begin(), section.end());
    const std::wstring wideKey(key.begin(), key.end());
    const std::wstring wideDefault(defaultValue.begin(), defaultValue.end());
    // The call cuts a value to the room it is given: grow until the value fits with room to spare.
    std::wstring value(256, L'\0');
    while (true) {
        const DWORD size = static_cast<DWORD>(value.size());
        const DWORD length =
            ::GetPrivateProfileStringW(wideSection.c_str(), wideKey.c_str(), wideDefault.c_str(),
                                       value.data(), size, native.c_str());
        if (length + 1 < size || value.size() >= (1u << 24)) {
            return String(value.begin(), value.begin() + length);
        }
        value.assign(value.size() * 4, L'\0');
    }
}

}  // namespace win
