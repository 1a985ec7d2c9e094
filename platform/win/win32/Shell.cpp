// Starting a program with its default action: ShellExecuteW itself.
#include <windows.h>
// shellapi.h needs the types of windows.h first.
#include <shellapi.h>

#include "win/Path.h"
#include "win/Shell.h"

namespace win {

bool StartWithDefaultAction(void* ownerWindow, const String& file) {
    std::filesystem::path native;
    if (ToNativePath(file, native) != kErrorSuccess || native.empty()) return false;
    const HINSTANCE result = ::ShellExecuteW(static_cast<HWND>(ownerWindow), nullptr,
                                             native.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // Values above 32 mean the start was accepted.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace win
