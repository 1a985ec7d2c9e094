// Device nodes and files: "FILE,<path>".
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <string>

#include "fd_port.h"
#include "port_kinds.h"

namespace vexaio {
namespace {

int OpenFd(const FdPort& port, int& fd) {
    // Non-blocking, so that a device that stops taking data hits the write time-out.
    const int opened = open(port.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) return VEXA_IO_ERR_OPEN_FAILED;
    fd = opened;
    return 0;
}

constexpr PortKind kFileKind{"FILE", OpenFd, false};

}  // namespace

int CreateFilePort(std::string_view target, vexa_io_port*& out) {
    if (target.empty() || target.find('\0') != std::string_view::npos) return VEXA_IO_ERR_SETTING;
    if (target.size() >= PATH_MAX) return VEXA_IO_ERR_NAME_TOO_LONG;
    out = NewFdPort(kFileKind, std::string(target), sockaddr_in{});
    return out != nullptr ? 0 : VEXA_IO_ERR_NO_MEMORY;
}

}  // namespace vexaio
