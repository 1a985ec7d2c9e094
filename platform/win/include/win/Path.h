// The one conversion of a path to the platform's form, and the one map from the system's error
// numbers to the Windows codes: every routine that opens, tests or makes a file or folder goes
// through these two, so that all of them name the same file for a text and report the same code
// for the same failure.
#pragma once

#include <cstdint>
#include <filesystem>

#include "win/Errors.h"
#include "win/Text.h"

namespace win {

// The platform's form of a path: on Windows the UTF-16 units as they are, for the W calls;
// elsewhere the path's bytes in the system code page. Answers kErrorSuccess, or
// kErrorInvalidName for a path that holds a zero unit or that the code page cannot hold exactly
// (a unit replaced by '?' would name another file).
uint32_t ToNativePath(const String& path, std::filesystem::path& native);

// The Windows code for a system error number that a call on `native` reported: on Windows the
// call's own code (GetLastError), given back as it is; elsewhere an errno value. As with the
// Windows calls, a name that does not exist gives kErrorFileNotFound when its folder exists and
// kErrorPathNotFound when a folder on the way is missing.
uint32_t ErrorOfSystem(int systemError, const std::filesystem::path& native);

}  // namespace win
