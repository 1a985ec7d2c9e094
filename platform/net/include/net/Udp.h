// UDP over the socket layer: a plain datagram socket, and the discovery client and server.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "net/Endpoint.h"
#include "net/Socket.h"

namespace net {

struct Datagram {
    std::vector<uint8_t> bytes;
    Ipv4Endpoint from;
};

struct UdpOptions {
    bool reuseAddress = false;  // SO_REUSEADDR: share the port with other such sockets
    bool broadcast = false;     // SO_BROADCAST: may send to broadcast addresses
};

class UdpSocket {
  public:
    // Bound to `local` (port 0 picks a free one); closed when it cannot be.
    static UdpSocket Bind(const Ipv4Endpoint& local, UdpOptions options = {});

    bool IsOpen() const { return socket_.IsOpen(); }
    void Close() { socket_.Close(); }
    // The address and port the socket is bound to.
    Ipv4Endpoint Local() const { return local_; }

    // Sends the bytes as one datagram; false when it could not be sent whole.
    bool SendTo(const Ipv4Endpoint& to, const uint8_t* data, std::size_t size);
    // The first datagram that arrives before the deadline, whole (up to the largest UDP
    // payload); nullopt on time-out or failure.
    std::optional<Datagram> Receive(Clock::time_point deadline);

    SocketHandle Handle() const { return socket_.Handle(); }

  private:
    Socket socket_;
    Ipv4Endpoint local_{};
};

// The port that discovery requests go to and that WIFI-mode replies come back to.
constexpr uint16_t kDiscoveryPort = 3289;

// Where discovery broadcasts go: 255.255.255.255, or, while the environment variable
// BRAMBLEWAY_BROADCAST_ADDR is set (a test and demo hook), the address it holds. nullopt when
// it is set to anything but a dotted IPv4 address: nothing is sent then.
std::optional<Ipv4Address> BroadcastAddress();

// The discovery client: a UDP socket on the first local IPv4 address (see LocalAddresses.h)
// that may broadcast. While BRAMBLEWAY_BROADCAST_ADDR is set it is bound to 127.0.0.1
// instead, so that no discovery packet involves a real interface.
class UdpClient {
  public:
    // Binds the socket unless it is bound already; false when there is no local address or
    // the socket cannot be bound.
    bool Activate();
    void Deactivate() { socket_.Close(); }
    bool Active() const { return socket_.IsOpen(); }
    Ipv4Endpoint Local() const { return socket_.Local(); }

    // Sends one datagram to BroadcastAddress() at `port`; false when nothing was sent.
    bool Broadcast(uint16_t port, const uint8_t* data, std::size_t size);
    // The first datagram that arrives within `timeout`, or nullopt.
    std::optional<Datagram> Receive(std::chrono::milliseconds timeout);

  private:
    UdpSocket socket_;
};

// The discovery server: receives on 0.0.0.0 at its port (SO_REUSEADDR, so that it shares the
// port with other listeners) on a thread of its own, and hands every datagram, as it came, to
// the caller's dispatcher on that thread, empty datagrams too. The dispatcher should not throw;
// what it throws is dropped so that receiving goes on.
class UdpServer {
  public:
    using Dispatcher = std::function<void(Datagram)>;

    UdpServer() = default;
    ~UdpServer() { Stop(); }
    UdpServer(const UdpServer&) = delete;
    UdpServer& operator=(const UdpServer&) = delete;

    // Binds 0.0.0.0:port (0 picks a free port) and starts receiving; false when it is active
    // already or cannot bind.
    bool Start(uint16_t port, Dispatcher dispatch);
    // Wakes the receiving thread and joins it; no dispatch runs once it returns. Must not be
    // called from the dispatcher.
    void Stop();
    bool Active() const { return thread_.joinable(); }
    uint16_t Port() const { return socket_.Local().port; }

  private:
    void Receive();

    UdpSocket socket_;
    UdpSocket wake_;  // on 127.0.0.1: Stop sends it one byte, which ends the thread's wait
    Dispatcher dispatch_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace net
