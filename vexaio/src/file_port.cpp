// Device nodes and files: "FILE,<path>".
#include <string>

#include "file_channel.h"
#include "port_kinds.h"
#include "stream_port.h"

namespace vexaio {
namespace {

int OpenFile(const StreamPort& port, std::unique_ptr<Channel>& channel) {
    return OpenFileChannel(port.path, channel);
}

constexpr PortKind kFileKind{"FILE", OpenFile};

}  // namespace

int CreateFilePort(std::string_view target, vexa_io_port*& out) {
    // A NUL inside the path would cut it short once it is opened as a C string.
    if (target.empty() || target.find('\0') != std::string_view::npos) return VEXA_IO_ERR_SETTING;
    if (target.size() > kMaxPathLength) return VEXA_IO_ERR_NAME_TOO_LONG;
    // Nothing is opened here, so a path that does not exist is reported by the port's open call,
    // not now.
    out = NewStreamPort(kFileKind, std::string(target), net::Ipv4Endpoint{});
    return out != nullptr ? 0 : VEXA_IO_ERR_NO_MEMORY;
}

}  // namespace vexaio
