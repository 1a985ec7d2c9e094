// The platform's device and file channel (posix/, win32/).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "stream_port.h"

namespace vexaio {

// The longest path the platform opens.
extern const std::size_t kMaxPathLength;

// Opens the device node or file at `path` (in the system code page) for reading and writing,
// never creating it: 0 and the channel, or VEXA_IO_ERR_OPEN_FAILED. A regular file starts
// empty; a device is opened as it is.
int OpenFileChannel(const std::string& path, std::unique_ptr<Channel>& channel);

}  // namespace vexaio
