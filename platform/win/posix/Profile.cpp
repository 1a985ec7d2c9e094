// The profile-string call over the one reader of the INI rules (Profile.cpp).
#include "win/Profile.h"

#include "win/Files.h"

namespace win {

String ReadProfileString(const String& section, const String& key, const String& defaultValue,
                         const String& fileName) {
    std::string content;
    if (!ReadWholeFile(fileName, content)) return defaultValue;
    return ProfileStringFromContent(content, section, key, defaultValue);
}

}  // namespace win
