// Waiting on what a UDP server hands over, and a scoped setting of the broadcast hook.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/Udp.h"

// Collects what the server's dispatcher is handed, from its thread.
class Inbox {
  public:
    net::UdpServer::Dispatcher Dispatcher() {
        return [this](net::Datagram datagram) {
            {
                std::lock_guard guard(lock_);
                datagrams_.push_back(std::move(datagram));
            }
            changed_.notify_all();
        };
    }
    // Waits (with a generous bound) until `count` datagrams have come; answers those there.
    std::vector<net::Datagram> WaitFor(std::size_t count) {
        std::unique_lock guard(lock_);
        changed_.wait_for(guard, std::chrono::seconds(10),
                          [&] { return datagrams_.size() >= count; });
        return datagrams_;
    }
    // Waits (with the same bound) until these bytes have come from there; false when not.
    bool WaitFor(const std::vector<uint8_t>& bytes, const net::Ipv4Endpoint& from) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(10), [&] {
            return std::any_of(datagrams_.begin(), datagrams_.end(), [&](const net::Datagram& d) {
                return d.bytes == bytes && d.from.ip == from.ip && d.from.port == from.port;
            });
        });
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<net::Datagram> datagrams_;
};

inline std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Senders bind 127.0.0.1: under Wine a datagram from any other loopback address is reported
// as coming from 127.0.0.1.
inline net::Ipv4Endpoint Loopback(uint16_t port) {
    return {{127, 0, 0, 1}, port};
}
