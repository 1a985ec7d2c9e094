// Starting another program or document with the shell's default action.
#pragma once

#include <cstdint>

#include "win/Text.h"

namespace win {

constexpr int SW_SHOWNORMAL = 1;

// The default action for the file, with no parameters and no working folder, as ShellExecuteW
// with no verb does: a value above 32 when it was started, else an error value (2 for a file
// that does not exist). Returns without waiting for the program.
// Here: a regular executable file runs; any other file goes to "xdg-open".
intptr_t ShellExecute(const String& file, int showCommand);

}  // namespace win
