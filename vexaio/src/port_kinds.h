// The descriptor kinds: each parses what follows its "KIND," prefix and makes a closed port.
#pragma once

#include <string_view>

#include "vexaio/vexaio.h"

namespace vexaio {

// "<IPv4>,<port>": a dotted IPv4 address and a decimal port 1..65535, nothing else.
int CreateNetPort(std::string_view target, vexa_io_port*& out);

// "<path>": a non-empty path shorter than the system's limit.
int CreateFilePort(std::string_view target, vexa_io_port*& out);

}  // namespace vexaio
