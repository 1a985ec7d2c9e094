// TCP ports: "NET,<IPv4>,<port>".
#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "fd_port.h"
#include "net/Endpoint.h"
#include "port_kinds.h"

namespace vexaio {
namespace {

// An unreachable printer must not hold the caller for long.
constexpr int kConnectTimeoutMs = 3000;

// Connects without blocking for longer than the connect time-out.
int ConnectFd(const FdPort& port, int& fd) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return VEXA_IO_ERR_NET_CONNECT;
    int rc = connect(s, reinterpret_cast<const sockaddr*>(&port.address), sizeof port.address);
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd entry{s, POLLOUT, 0};
        do {
            rc = poll(&entry, 1, kConnectTimeoutMs);
        } while (rc < 0 && errno == EINTR);
        int error = 0;
        socklen_t size = sizeof error;
        rc = (rc == 1 && getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
                 ? 0
                 : -1;
    }
    if (rc != 0) {
        close(s);
        return VEXA_IO_ERR_NET_CONNECT;
    }
    // Commands are small and each is sent at once; do not hold them back.
    const int on = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    fd = s;
    return 0;
}

constexpr PortKind kNetKind{"NET", ConnectFd, true};

}  // namespace

int CreateNetPort(std::string_view target, vexa_io_port*& out) {
    const auto endpoint = net::ParseIpv4Endpoint(target);
    if (!endpoint) return VEXA_IO_ERR_SETTING;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    std::memcpy(&address.sin_addr, endpoint->ip.data(), endpoint->ip.size());
    address.sin_port = htons(endpoint->port);
    out = NewFdPort(kNetKind, std::string(), address);
    return out != nullptr ? 0 : VEXA_IO_ERR_NO_MEMORY;
}

}  // namespace vexaio
