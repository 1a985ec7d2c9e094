// Starting another program, as the Windows shell does.
#pragma once

#include "win/Text.h"

namespace win {

// Starts a file with the system's default action for it, as ShellExecuteW does with no verb, no
// parameters, no working folder and SW_SHOWNORMAL; ownerWindow is the native window that owns
// any message of the shell (nullptr for none). Elsewhere: a file the user may run is started as
// a program, any other is handed to xdg-open. The file's path is passed as one argument, never
// through a shell. Answers whether the system accepted the start.
bool StartWithDefaultAction(void* ownerWindow, const String& file);

}  // namespace win
