// The window's UDP components over the socket layer: the discovery client, the discovery server
// whose read event runs on the main thread, and the local-address query.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "mdlGlobal.h"
#include "net/Udp.h"
#include "vcl/Controls.h"

// Sends from the first local IPv4 address with broadcasting allowed (127.0.0.1 while the
// broadcast hook is set) and receives on the same socket.
class TIdUDPClient : public vcl::TComponent {
  public:
    using TComponent::TComponent;

    // Binds the socket unless it is bound; false when there is no local address to bind.
    bool Activate() { return client_.Activate(); }
    bool Active() const { return client_.Active(); }
    // One datagram to the broadcast address (255.255.255.255 unless the hook replaces it).
    bool Broadcast(const uint8_t* data, std::size_t size, uint16_t port) {
        return client_.Broadcast(port, data, size);
    }
    std::chrono::milliseconds ReceiveTimeout{0};
    // The next datagram within ReceiveTimeout; empty when none came.
    BArr ReceiveBuffer();

  private:
    net::UdpClient client_;
};

// Receives on 0.0.0.0 at DefaultPort, sharing the port with other listeners, and raises
// OnUDPRead on the main thread with each datagram's bytes. At most kMaxWaitingDatagrams wait
// for the main thread at a time; a datagram beyond them is dropped, as a full socket buffer
// drops it, so that a flood cannot grow the queue without end.
class TIdUDPServer : public vcl::TComponent {
  public:
    static constexpr int kMaxWaitingDatagrams = 256;

    explicit TIdUDPServer(vcl::TComponent* owner);
    ~TIdUDPServer() override;

    uint16_t DefaultPort = net::kDiscoveryPort;
    // Starts or stops receiving; false when the port cannot be bound.
    bool SetActive(bool active);
    bool Active() const { return server_.Active(); }
    std::function<void(const BArr& data)> OnUDPRead;

    // Datagrams dropped because too many were waiting.
    int64_t Dropped() const { return inbox_->dropped.load(); }

  private:
    struct Inbox {
        TIdUDPServer* owner;  // main thread only; null once the server is gone
        std::atomic<int> waiting{0};
        std::atomic<int64_t> dropped{0};
    };
    void Take(net::Datagram datagram);

    std::shared_ptr<Inbox> inbox_;
    net::UdpServer server_;
};

// The local-address query: the address at the head of the list of local IPv4 addresses.
class TIdIPWatch : public vcl::TComponent {
  public:
    using TComponent::TComponent;
    // Dotted text; empty when the machine has no address but loopback.
    String LocalIP() const;
};
