// Datagram sockets and the discovery client and server, the same on every platform.
#include "net/Udp.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "SocketBackend.h"
#include "Wait.h"
#include "net/LocalAddresses.h"

namespace net {
namespace {

using backend::Io;
using backend::Readiness;

// The largest payload an IPv4 datagram can carry.
constexpr std::size_t kLargestDatagram = 65507;

constexpr Ipv4Address kLoopback{127, 0, 0, 1};
constexpr Ipv4Address kLimitedBroadcast{255, 255, 255, 255};

// The server's wait ends this often even without a wake-up, so that a lost one costs no more.
constexpr auto kServerWaitStep = std::chrono::seconds(1);

// The environment is read at each call, so a change between Activate and Broadcast is seen by the
// later one.
const char* BroadcastHook() {
    return std::getenv("BRAMBLEWAY_BROADCAST_ADDR");
}

}  // namespace

UdpSocket UdpSocket::Bind(const Ipv4Endpoint& local, UdpOptions options) {
    UdpSocket bound;
    Socket socket(backend::Open(backend::Kind::kDatagram));
    if (!socket.IsOpen()) return bound;
    if (options.reuseAddress && !backend::SetReuseAddress(socket.Handle())) return bound;
    if (options.broadcast && !backend::SetBroadcast(socket.Handle())) return bound;
    // The endpoint is read back so that Local() names the real port after a bind to port 0;
    // UdpServer's wake-up depends on it.
    if (!backend::Bind(socket.Handle(), local) ||
        !backend::LocalEndpoint(socket.Handle(), bound.local_))
        return bound;
    bound.socket_ = std::move(socket);
    return bound;
}

bool UdpSocket::SendTo(const Ipv4Endpoint& to, const uint8_t* data, std::size_t size) {
    if (!IsOpen()) return false;
    for (;;) {
        const Io result = backend::SendTo(socket_.Handle(), data, size, to);
        // Only an interruption is retried. A full send buffer counts as failure, so this call does
        // not wait for room.
        if (result != Io::kInterrupted) return result == Io::kDone;
    }
}

std::optional<Datagram> UdpSocket::Receive(Clock::time_point deadline) {
    if (!IsOpen()) return std::nullopt;
    // Room for the largest payload means no datagram is cut short; the result copies only the
    // bytes received.
    std::vector<uint8_t> scratch(kLargestDatagram);
    for (;;) {
        std::size_t received = 0;
        Ipv4Endpoint from{};
        switch (backend::ReceiveFrom(socket_.Handle(), scratch.data(), scratch.size(), received,
                                     from)) {
            case Io::kDone:
                return Datagram{{scratch.begin(), scratch.begin() + static_cast<long>(received)},
                                from};
            case Io::kInterrupted:
                continue;
            case Io::kWouldBlock:
                if (Clock::now() >= deadline ||
                    !WaitUntil(socket_.Handle(), Readiness::kReadable, deadline))
                    return std::nullopt;
                continue;
            default:
                return std::nullopt;
        }
    }
}

std::optional<Ipv4Address> BroadcastAddress() {
    const char* hook = BroadcastHook();
    if (hook == nullptr) return kLimitedBroadcast;
    // A hook that is set but is no valid address gives nullopt, so Broadcast fails instead of
    // reaching the real network.
    return ParseIpv4Address(hook);
}

bool UdpClient::Activate() {
    if (Active()) return true;
    // With the hook set the client binds to loopback and does not ask for the machine's addresses,
    // so it works without a network.
    std::optional<Ipv4Address> local = kLoopback;
    if (BroadcastHook() == nullptr) local = FirstLocalIpv4Address();
    if (!local) return false;
    socket_ = UdpSocket::Bind({*local, 0}, {.broadcast = true});
    return Active();
}

bool UdpClient::Broadcast(uint16_t port, const uint8_t* data, std::size_t size) {
    const auto target = BroadcastAddress();
    // A client that is not active fails inside SendTo, which checks for an open socket.
    return target && socket_.SendTo({*target, port}, data, size);
}

std::optional<Datagram> UdpClient::Receive(std::chrono::milliseconds timeout) {
    return socket_.Receive(Clock::now() + timeout);
}

bool UdpServer::Start(uint16_t port, Dispatcher dispatch) {
    if (Active()) return false;
    socket_ = UdpSocket::Bind({{0, 0, 0, 0}, port}, {.reuseAddress = true});
    wake_ = UdpSocket::Bind({kLoopback, 0});
    const auto fail = [this] {
        socket_.Close();
        wake_.Close();
        return false;
    };
    if (!socket_.IsOpen() || !wake_.IsOpen()) return fail();
    // The dispatcher and the flag are set before the thread starts, because the thread reads both
    // from its first turn.
    dispatch_ = std::move(dispatch);
    stop_ = false;
    try {
        thread_ = std::thread([this] { Receive(); });
    } catch (const std::system_error&) {
        return fail();
    }
    return true;
}

// Must not be called from the dispatcher, which runs on the thread joined here.
void UdpServer::Stop() {
    if (!Active()) return;
    // The flag goes up before the wake-up is sent. The other way round, the thread could take the
    // byte, still see false and wait another step.
    stop_ = true;
    const uint8_t wake = 0;
    wake_.SendTo(wake_.Local(), &wake, 1);
    // The sockets close only after the join, since the thread uses their raw handles until it
    // ends.
    thread_.join();
    socket_.Close();
    wake_.Close();
    dispatch_ = nullptr;
}

void UdpServer::Receive() {
    const SocketHandle sockets[] = {socket_.Handle(), wake_.Handle()};
    while (!stop_) {
        std::size_t ready = 0;
        if (!WaitUntil(sockets, 2, Readiness::kReadable, Clock::now() + kServerWaitStep, ready))
            continue;
        try {
            // Index 1 is the wake socket. Its byte carries no meaning; reading it only clears the
            // readiness, and the loop's condition then sees `stop_`.
            if (ready != 0) {
                wake_.Receive(kNoWait);  // a stray byte from elsewhere must not keep waking it
                continue;
            }
            auto datagram = socket_.Receive(kNoWait);
            // Readiness does not promise a datagram, hence the test. `stop_` is checked again so
            // that one received while stopping is dropped.
            if (datagram && !stop_) dispatch_(std::move(*datagram));
        } catch (...) {
            // Memory that ran out, or the dispatcher's own failure: the server keeps receiving.
        }
    }
}

}  // namespace net
