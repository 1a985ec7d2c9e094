// The socket calls over POSIX sockets.
#include "../SocketBackend.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace net::backend {
namespace {

int Fd(SocketHandle socket) {
    return static_cast<int>(socket);
}

// What a failed call's errno means for the caller.
Io Failure() {
    // errno has to be read straight after the failed call, since a later library call may
    // overwrite it.
    if (errno == EINTR) return Io::kInterrupted;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return Io::kWouldBlock;
    return Io::kError;
}

// The port is swapped to network order but the address is not: its bytes are copied as they stand.
// Port 3289 is 0x0CD9 and is stored as the bytes 0C D9, whatever the byte order of the machine.
sockaddr_in ToSockaddr(const Ipv4Endpoint& endpoint) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(endpoint.port);
    std::memcpy(&address.sin_addr, endpoint.ip.data(), endpoint.ip.size());
    return address;
}

Ipv4Endpoint FromSockaddr(const sockaddr_in& address) {
    Ipv4Endpoint endpoint{};
    std::memcpy(endpoint.ip.data(), &address.sin_addr, endpoint.ip.size());
    endpoint.port = ntohs(address.sin_port);
    return endpoint;
}

bool SetOption(SocketHandle socket, int level, int name) {
    const int on = 1;
    return ::setsockopt(Fd(socket), level, name, &on, sizeof on) == 0;
}

}  // namespace

SocketHandle Open(Kind kind) {
    const int type = kind == Kind::kStream ? SOCK_STREAM : SOCK_DGRAM;
    // Both flags go into the one call, so a program started by another thread cannot inherit the
    // descriptor in between. Calls on the socket return at once; Wait does the waiting.
    const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return fd >= 0 ? fd : kNoSocket;
}

void Close(SocketHandle socket) {
    ::close(Fd(socket));
}

// Ends both directions but keeps the descriptor, which still has to go to Close.
void Shutdown(SocketHandle socket) {
    ::shutdown(Fd(socket), SHUT_RDWR);
}

bool SetReuseAddress(SocketHandle socket) {
    return SetOption(socket, SOL_SOCKET, SO_REUSEADDR);
}

bool SetBroadcast(SocketHandle socket) {
    return SetOption(socket, SOL_SOCKET, SO_BROADCAST);
}

void SetNoDelay(SocketHandle socket) {
    SetOption(socket, IPPROTO_TCP, TCP_NODELAY);
}

bool Bind(SocketHandle socket, const Ipv4Endpoint& local) {
    const sockaddr_in address = ToSockaddr(local);
    return ::bind(Fd(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool LocalEndpoint(SocketHandle socket, Ipv4Endpoint& local) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(Fd(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    local = FromSockaddr(address);
    return true;
}

bool Listen(SocketHandle socket, int backlog) {
    return ::listen(Fd(socket), backlog) == 0;
}

Io Accept(SocketHandle listener, SocketHandle& client) {
    // On Linux an accepted socket does not inherit the listener's flags, so they are given again.
    const int fd = ::accept4(Fd(listener), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return Failure();
    client = fd;
    return Io::kDone;
}

Io StartConnect(SocketHandle socket, const Ipv4Endpoint& peer) {
    const sockaddr_in address = ToSockaddr(peer);
    if (::connect(Fd(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return Io::kDone;
    // EINPROGRESS means the connect is under way: wait for write readiness, then ask
    // ConnectSucceeded how it ended.
    return errno == EINPROGRESS ? Io::kWouldBlock : Io::kError;
}

bool ConnectSucceeded(SocketHandle socket) {
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR also clears it, so a failure shows only on the first call. It is 0 while
    // the connect is still running too, hence the wait beforehand.
    return ::getsockopt(Fd(socket), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

// Sets ready to the index of the first socket with an event. poll reports errors and hang-ups
// unasked, so a broken socket counts as ready and the next call on it meets the error. The last
// entry is not tested: if none before it has an event, it must be the one. With three sockets and
// only the third ready, ready goes 0, 1, 2 and stops.
Io Wait(const SocketHandle* sockets, std::size_t count, Readiness readiness, int milliseconds,
        std::size_t& ready) {
    ready = 0;
    constexpr std::size_t kMostSockets = 4;
    if (count == 0 || count > kMostSockets) return Io::kError;
    const short events = readiness == Readiness::kReadable ? POLLIN : POLLOUT;
    pollfd entries[kMostSockets] = {};
    for (std::size_t i = 0; i < count; ++i) entries[i] = {Fd(sockets[i]), events, 0};
    const int result = ::poll(entries, count, milliseconds);
    if (result == 0) return Io::kWouldBlock;
    if (result < 0) return errno == EINTR ? Io::kInterrupted : Io::kDone;
    while (ready + 1 < count && entries[ready].revents == 0) ++ready;
    return Io::kDone;
}

Io SendOnce(SocketHandle socket, const uint8_t* data, std::size_t size, std::size_t& sent) {
    // MSG_NOSIGNAL: a peer that has gone must give an error, not end the process.
    const ssize_t result = ::send(Fd(socket), data, size, MSG_NOSIGNAL);
    if (result < 0) return Failure();
    // The kernel may take fewer bytes than offered, and the caller has to send the rest.
    sent = static_cast<std::size_t>(result);
    return sent > 0 ? Io::kDone : Io::kError;
}

Io ReceiveOnce(SocketHandle socket, uint8_t* buffer, std::size_t capacity, std::size_t& received) {
    const ssize_t result = ::recv(Fd(socket), buffer, capacity, 0);
    if (result < 0) return Failure();
    received = static_cast<std::size_t>(result);
    // Zero bytes on a stream mean that the peer has finished sending. capacity must be above 0, or
    // an empty read looks like kClosed.
    return received > 0 ? Io::kDone : Io::kClosed;
}

Io SendTo(SocketHandle socket, const uint8_t* data, std::size_t size, const Ipv4Endpoint& to) {
    const sockaddr_in address = ToSockaddr(to);
    const ssize_t result = ::sendto(Fd(socket), data, size, MSG_NOSIGNAL,
                                    reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (result < 0) return Failure();
    return static_cast<std::size_t>(result) == size ? Io::kDone : Io::kError;
}

Io ReceiveFrom(SocketHandle socket, uint8_t* buffer, std::size_t capacity, std::size_t& received,
               Ipv4Endpoint& from) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    const ssize_t result =
        ::recvfrom(Fd(socket), buffer, capacity, 0, reinterpret_cast<sockaddr*>(&address), &length);
    if (result < 0) return Failure();
    // An empty datagram gives kDone with received at 0, unlike ReceiveOnce. One longer than
    // capacity is cut to fit without an error.
    received = static_cast<std::size_t>(result);
    from = FromSockaddr(address);
    return Io::kDone;
}

std::vector<Ipv4Address> LocalIpv4Addresses() {
    std::vector<Ipv4Address> addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return addresses;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // There is one entry per interface and address, so an interface can add several addresses;
        // the pointer is null where an interface has none.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
        addresses.push_back(
            FromSockaddr(*reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)).ip);
    }
    ::freeifaddrs(list);
    return addresses;
}

}  // namespace net::backend
