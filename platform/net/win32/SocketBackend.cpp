// The socket calls over Winsock 2.
#include "../SocketBackend.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <mswsock.h>
// clang-format on

#include <algorithm>
#include <cstring>
#include <mutex>

namespace net::backend {
namespace {

// Winsock counts in int: no single call moves more than this.
constexpr std::size_t kMaxChunk = 1 << 20;

SOCKET Sock(SocketHandle socket) {
    return static_cast<SOCKET>(socket);
}

// Winsock is started once for the process, on the first socket.
bool StartWinsock() {
    // The first caller runs WSAStartup while others wait in call_once, so started is settled by
    // the time it is read. The outcome is kept: after a failure there is no second try, and Open
    // keeps returning kNoSocket.
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] {
        WSADATA data;
        started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    });
    return started;
}

Io Failure() {
    // The last error is kept per thread and must be read before the thread makes another Winsock
    // call.
    switch (::WSAGetLastError()) {
        case WSAEWOULDBLOCK:
            return Io::kWouldBlock;
        case WSAEINTR:
            return Io::kInterrupted;
        default:
            return Io::kError;
    }
}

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
    // Winsock expects a whole BOOL here, passed through a char pointer.
    const BOOL on = TRUE;
    return ::setsockopt(Sock(socket), level, name, reinterpret_cast<const char*>(&on), sizeof on) ==
           0;
}

bool MakeNonBlocking(SOCKET socket) {
    u_long nonBlocking = 1;
    return ::ioctlsocket(socket, FIONBIO, &nonBlocking) == 0;
}

// Caps a length so that it fits Winsock's int. A stream send of 3000000 bytes takes at least three
// calls, offering 1048576, 1048576 and 902848 bytes if each is taken whole; the caller moves on by
// the count it gets back.
int ChunkOf(std::size_t size) {
    return static_cast<int>(std::min(size, kMaxChunk));
}

}  // namespace

SocketHandle Open(Kind kind) {
    // Other sockets come from Accept on a listener that was opened here, so this is the one place
    // that has to start Winsock.
    if (!StartWinsock()) return kNoSocket;
    const bool stream = kind == Kind::kStream;
    // WSA_FLAG_NO_HANDLE_INHERIT: started programs do not inherit the socket.
    SOCKET socket =
        ::WSASocketW(AF_INET, stream ? SOCK_STREAM : SOCK_DGRAM, stream ? IPPROTO_TCP : IPPROTO_UDP,
                     nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET) return kNoSocket;
    // A socket left blocking could hold a thread inside recv or accept for longer than the time
    // given to Wait, so it is closed instead of handed out.
    if (!MakeNonBlocking(socket)) {
        ::closesocket(socket);
        return kNoSocket;
    }
    if (!stream) {
        // A port-unreachable answer to an earlier datagram must not fail the next receive.
        BOOL report = FALSE;
        // WSAIoctl needs a place for the byte count when no OVERLAPPED is passed. Its result is
        // dropped, because the socket can be used without the setting.
        DWORD returned = 0;
        ::WSAIoctl(socket, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned,
                   nullptr, nullptr);
    }
    return static_cast<SocketHandle>(socket);
}

void Close(SocketHandle socket) {
    ::closesocket(Sock(socket));
}

void Shutdown(SocketHandle socket) {
    ::shutdown(Sock(socket), SD_BOTH);
}

// Has to be set before Bind to have an effect on it.
bool SetReuseAddress(SocketHandle socket) {
    return SetOption(socket, SOL_SOCKET, SO_REUSEADDR);
}

bool SetBroadcast(SocketHandle socket) {
    return SetOption(socket, SOL_SOCKET, SO_BROADCAST);
}

void SetNoDelay(SocketHandle socket) {
    // Best effort: without the option small writes may be held back for a while, but the
    // connection still works, so the result is dropped.
    SetOption(socket, IPPROTO_TCP, TCP_NODELAY);
}

bool Bind(SocketHandle socket, const Ipv4Endpoint& local) {
    const sockaddr_in address = ToSockaddr(local);
    return ::bind(Sock(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// After a Bind to port 0 this tells which port the system chose. On failure local keeps its old
// value.
bool LocalEndpoint(SocketHandle socket, Ipv4Endpoint& local) {
    sockaddr_in address{};
    int length = sizeof address;
    if (::getsockname(Sock(socket), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    local = FromSockaddr(address);
    return true;
}

bool Listen(SocketHandle socket, int backlog) {
    return ::listen(Sock(socket), backlog) == 0;
}

Io Accept(SocketHandle listener, SocketHandle& client) {
    // The accepted socket inherits the listener's non-blocking mode.
    SOCKET accepted = ::accept(Sock(listener), nullptr, nullptr);
    if (accepted == INVALID_SOCKET) return Failure();
    client = static_cast<SocketHandle>(accepted);
    return Io::kDone;
}

Io StartConnect(SocketHandle socket, const Ipv4Endpoint& peer) {
    const sockaddr_in address = ToSockaddr(peer);
    if (::connect(Sock(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return Io::kDone;
    // Winsock reports a non-blocking connect under way as WSAEWOULDBLOCK, where POSIX has
    // EINPROGRESS. An interrupted connect is folded into kError.
    return Failure() == Io::kWouldBlock ? Io::kWouldBlock : Io::kError;
}

bool ConnectSucceeded(SocketHandle socket) {
    int error = 0;
    int length = sizeof error;
    return ::getsockopt(Sock(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error),
                        &length) == 0 &&
           error == 0;
}

// select, not WSAPoll: WSAPoll on older Windows never reports a connect that failed, which
// would hold every refused connect until its deadline. A failed connect shows in the
// exception set.
Io Wait(const SocketHandle* sockets, std::size_t count, Readiness readiness, int milliseconds,
        std::size_t& ready) {
    ready = 0;
    // Well under FD_SETSIZE, which is 64 by default in Winsock; FD_SET ignores sockets beyond that
    // limit.
    constexpr std::size_t kMostSockets = 4;
    if (count == 0 || count > kMostSockets) return Io::kError;
    fd_set chosen;
    fd_set failed;
    FD_ZERO(&chosen);
    FD_ZERO(&failed);
    // Each socket goes into both sets. select then removes those with nothing to report, so the
    // sets must be filled anew for each call and afterwards show which sockets are ready.
    for (std::size_t i = 0; i < count; ++i) {
        FD_SET(Sock(sockets[i]), &chosen);
        FD_SET(Sock(sockets[i]), &failed);
    }
    // Split into seconds and microseconds: 2500 ms becomes 2 s and 500000 microseconds.
    timeval timeout{milliseconds / 1000, (milliseconds % 1000) * 1000};
    const bool reading = readiness == Readiness::kReadable;
    // The first argument is ignored by Winsock.
    const int result =
        ::select(0, reading ? &chosen : nullptr, reading ? nullptr : &chosen, &failed, &timeout);
    if (result == 0) return Io::kWouldBlock;
    if (result == SOCKET_ERROR) return Io::kDone;
    // The first socket left in either set is the answer, and the last one needs no test once the
    // others are ruled out. A connect that failed therefore also gives kDone; ConnectSucceeded
    // tells it from one that worked.
    while (ready + 1 < count && !FD_ISSET(Sock(sockets[ready]), &chosen) &&
           !FD_ISSET(Sock(sockets[ready]), &failed))
        ++ready;
    return Io::kDone;
}

Io SendOnce(SocketHandle socket, const uint8_t* data, std::size_t size, std::size_t& sent) {
    const int result = ::send(Sock(socket), reinterpret_cast<const char*>(data), ChunkOf(size), 0);
    if (result == SOCKET_ERROR) return Failure();
    sent = static_cast<std::size_t>(result);
    // A call that moves nothing, as with an empty buffer, is kError, so a loop that sends the rest
    // cannot spin without progress.
    return sent > 0 ? Io::kDone : Io::kError;
}

Io ReceiveOnce(SocketHandle socket, uint8_t* buffer, std::size_t capacity, std::size_t& received) {
    const int result = ::recv(Sock(socket), reinterpret_cast<char*>(buffer), ChunkOf(capacity), 0);
    if (result == SOCKET_ERROR) return Failure();
    received = static_cast<std::size_t>(result);
    return received > 0 ? Io::kDone : Io::kClosed;
}

Io SendTo(SocketHandle socket, const uint8_t* data, std::size_t size, const Ipv4Endpoint& to) {
    // Refused rather than cut with ChunkOf, which would send only the start of the datagram.
    if (size > kMaxChunk) return Io::kError;
    const sockaddr_in address = ToSockaddr(to);
    const int result =
        ::sendto(Sock(socket), reinterpret_cast<const char*>(data), static_cast<int>(size), 0,
                 reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (result == SOCKET_ERROR) return Failure();
    return static_cast<std::size_t>(result) == size ? Io::kDone : Io::kError;
}

Io ReceiveFrom(SocketHandle socket, uint8_t* buffer, std::size_t capacity, std::size_t& received,
               Ipv4Endpoint& from) {
    sockaddr_in address{};
    int length = sizeof address;
    const int result = ::recvfrom(Sock(socket), reinterpret_cast<char*>(buffer), ChunkOf(capacity),
                                  0, reinterpret_cast<sockaddr*>(&address), &length);
    // A datagram longer than capacity fails with WSAEMSGSIZE and so gives kError, where the POSIX
    // backend returns the part that fits.
    if (result == SOCKET_ERROR) return Failure();
    received = static_cast<std::size_t>(result);
    from = FromSockaddr(address);
    return Io::kDone;
}

std::vector<Ipv4Address> LocalIpv4Addresses() {
    std::vector<Ipv4Address> addresses;
    constexpr ULONG kFlags =
        GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    // The list's size changes between calls when an adapter comes or goes: ask a few times.
    std::vector<unsigned char> buffer(16 * 1024);
    ULONG size = static_cast<ULONG>(buffer.size());
    // Starts as an overflow so that the loop runs at least once. Each overflow leaves the length
    // needed in size for the next resize: if the list takes 20000 bytes, the call with 16384
    // fails, size becomes 20000 and the second call can succeed. Four overflows in a row give an
    // empty list.
    ULONG result = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        result =
            ::GetAdaptersAddresses(AF_INET, kFlags, nullptr,
                                   reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (result != NO_ERROR) return addresses;
    // The adapters and their addresses are linked by pointers into buffer, so it must not be
    // resized until the walk is done.
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data());
         adapter != nullptr; adapter = adapter->Next) {
        if (adapter->OperStatus != IfOperStatusUp || adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK)
            continue;
        // One adapter can carry several addresses, and each IPv4 one is added.
        for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
             unicast = unicast->Next) {
            const SOCKADDR* address = unicast->Address.lpSockaddr;
            if (address == nullptr || address->sa_family != AF_INET) continue;
            addresses.push_back(FromSockaddr(*reinterpret_cast<const sockaddr_in*>(address)).ip);
        }
    }
    return addresses;
}

}  // namespace net::backend
