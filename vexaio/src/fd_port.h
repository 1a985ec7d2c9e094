// The port object over a file descriptor, shared by every descriptor kind.
#pragma once

#include <netinet/in.h>

#include <string>

#include "vexaio/vexaio.h"

namespace vexaio {

struct FdPort;

// What sets one descriptor kind apart: how its descriptor is opened, and whether it is a
// stream socket (where the end of the stream means the peer has gone).
struct PortKind {
    const char* name;
    int (*openFd)(const FdPort& port, int& fd);  // 0 and an open non-blocking fd, or a code
    bool isSocket;
};

struct FdPort {
    vexa_io_port port{};
    const PortKind* kind = nullptr;
    std::string path;       // FILE
    sockaddr_in address{};  // NET
    int fd = -1;
};

// A closed port object of the kind; its `state` is the FdPort. nullptr when memory runs out.
vexa_io_port* NewFdPort(const PortKind& kind, std::string path, const sockaddr_in& address);

}  // namespace vexaio
