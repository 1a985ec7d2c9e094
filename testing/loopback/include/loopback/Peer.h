// A TCP peer on a loopback address for the tests: serves one client at a time on its own
// thread, records what it receives, sends bytes on cue, and misbehaves as told.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/Endpoint.h"
#include "net/Tcp.h"

namespace loopback {

using Bytes = std::vector<uint8_t>;

// How long the waits of the tests on a peer last at most: generous, for a loaded machine.
constexpr auto kWaitBound = std::chrono::seconds(10);

struct PeerOptions {
    enum class Then {
        kRecord,  // reads and records every byte, at `readPace` when it is set
        kFlood,   // sends '?' without end and reads nothing
        kIgnore,  // reads nothing: the client's writes pile up until they stall
    };

    net::Ipv4Address address{127, 0, 0, 1};
    uint16_t port = 0;  // 0: a free one
    Bytes greeting{};   // sent, unasked, as soon as a client connects
    Then then = Then::kRecord;
    // kRecord: at most `readChunk` bytes per `readPace` for the first `slowFor` of each
    // connection, then as fast as they come. A pace of 0 reads at full speed throughout.
    std::size_t readChunk = 64 * 1024;
    std::chrono::milliseconds readPace{0};
    std::chrono::milliseconds slowFor{0};
};

class Peer {
  public:
    explicit Peer(PeerOptions options = {});
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    uint16_t Port() const { return port_; }
    // "<address>,<port>", as the link and port descriptors end.
    std::string Endpoint() const;

    // Waits until at least `count` bytes have come (or kWaitBound); answers all received.
    Bytes WaitForBytes(std::size_t count);
    Bytes Received();
    int Connections() const { return connections_.load(); }

    // Sends bytes to the connected client once one has connected; false when none came.
    bool Send(const Bytes& bytes);
    // Ends the current connection; the next client may connect.
    void Disconnect();

  private:
    void Serve();
    void ServeClient();
    bool Stopped() const { return stop_.load(); }

    const PeerOptions options_;
    net::TcpListener listener_;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};

    std::mutex lock_;
    std::condition_variable changed_;
    net::TcpStream client_;  // under lock_; read and closed only by the serving thread
    bool connected_ = false;
    Bytes received_;
    std::thread server_;
};

// "NET," + the endpoint: a port descriptor or link address text for the peer.
std::string NetDescriptor(const Peer& peer);
std::u16string NetPortAddress(const Peer& peer);

}  // namespace loopback
