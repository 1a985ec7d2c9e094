// Paths as the UTF-16 units the W calls take; the calls' own codes as they are.
#include "win/Path.h"

namespace win {

uint32_t ToNativePath(const String& path, std::filesystem::path& native) {
    native.clear();
    if (path.find(u'\0') != String::npos) return kErrorInvalidName;
    native = std::wstring(path.begin(), path.end());
    return kErrorSuccess;
}

uint32_t ErrorOfSystem(int systemError, const std::filesystem::path&) {
    return static_cast<uint32_t>(systemError);
}

}  // namespace win
