// The program's command-line arguments, as ParamStr gives them.
#pragma once

#include "win/Text.h"

namespace win {

// Keeps the arguments (argument 0 is the program); main calls it first.
void SetCommandLine(int argc, const char* const* argv);

// The number of arguments after the program's name.
int ParamCount();

// Argument i (0 the program), converted from the system code page; empty when out of range.
String ParamStr(int index);

}  // namespace win
