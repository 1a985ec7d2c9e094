#include "vcl/IniFiles.h"

#include "win/Profile.h"

namespace vcl {

String TIniFile::ReadString(const String& section, const String& key,
                            const String& defaultValue) const {
    return win::GetPrivateProfileString(section, key, defaultValue, fileName_);
}

}  // namespace vcl
