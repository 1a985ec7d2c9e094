// How long the port calls wait. A test build may shorten the write stall (see CMakeLists.txt)
// so that a stall shows in well under a second.
#pragma once

#include <chrono>

#ifndef VEXAIO_WRITE_STALL_MS
#define VEXAIO_WRITE_STALL_MS 5000
#endif

namespace vexaio {

// An unreachable printer must not hold the caller for long.
constexpr std::chrono::milliseconds kConnectTimeout{3000};
// A write gives up once no byte has moved for this long (a printer that stopped reading); a
// write that keeps moving, however slowly, goes on.
constexpr std::chrono::milliseconds kWriteStallLimit{VEXAIO_WRITE_STALL_MS};
// `read` waits this long for the first byte.
constexpr std::chrono::milliseconds kReadTimeout{1000};

}  // namespace vexaio
