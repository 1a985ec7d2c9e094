// The text type of the tool: UTF-16, as the Windows W functions take it.
#pragma once

#include <string>

using String = std::u16string;
