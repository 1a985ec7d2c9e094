/*
 * Reads string values from the profile file named by fileName_, handing the caller's default on to
 * the lookup.
 */
#include "vcl/IniFiles.h"

#include "win/Profile.h"

namespace vcl {

String TIniFile::ReadString(const String& section, const String& key,
                            const String& defaultValue) const {
    return win::ReadProfileString(section, key, defaultValue, fileName_);
}

}  // namespace vcl
