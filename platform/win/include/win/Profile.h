// Reading INI files with the rules of the Windows profile-string functions:
// - section and key names match without regard to letter case;
// - names and values are trimmed of blanks, and one pair of enclosing quotes ('"' or '\'')
//   is removed from the value;
// - the first section of the name counts, and in it the first key of the name;
// - lines end at CR LF, LF or CR; lines beginning with ';' are comments; lines without '='
//   hold no key;
// - a missing or unreadable file, section or key gives the default.
// The file is 8-bit text in the system code page, or UTF-8 or UTF-16 with a byte-order mark.
// On Windows ReadProfileString is GetPrivateProfileStringW itself, which holds to these rules
// for the files the tool reads (ANSI, or UTF-16 with a byte-order mark); elsewhere, and for
// ProfileStringFromContent everywhere, the rules are this layer's own.
#pragma once

#include <string>

#include "win/Text.h"

namespace win {

// Opens the file anew at every call; fileName is a full path.
String ReadProfileString(const String& section, const String& key, const String& defaultValue,
                         const String& fileName);

// The same rules over a file's bytes already read.
String ProfileStringFromContent(const std::string& content, const String& section,
                                const String& key, const String& defaultValue);

}  // namespace win
