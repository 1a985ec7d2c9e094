// Simulated printers on consecutive loopback addresses, with the discovery responder.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/Udp.h"
#include "printersim/SimPrinter.h"

namespace printersim {

// The discovery request every printer answers: `getval "printer_message"`.
inline constexpr const char* kDiscoveryRequest = "getval \"printer_message\"";
inline constexpr uint16_t kDiscoveryPort = 3289;
// Where the request arrives: the loopback broadcast address, never a real interface.
inline constexpr const char* kDiscoveryListenAddress = "127.255.255.255";

struct FleetOptions {
    std::string first = "127.0.0.10";  // address of printer 0; the others follow it
    std::size_t count = 1;
    uint16_t port = 9100;  // 0: each printer picks a free port
    bool discovery = false;
    std::vector<PrinterSettings> settings;  // per printer; missing entries use the defaults
};

class SimFleet {
  public:
    // Throws std::runtime_error when an address leaves 127.0.0.0/8 or cannot be bound.
    SimFleet(const FleetOptions& options, const CommandTable& commands);
    ~SimFleet();
    SimFleet(const SimFleet&) = delete;
    SimFleet& operator=(const SimFleet&) = delete;

    std::size_t Size() const { return printers_.size(); }
    SimPrinter& operator[](std::size_t index) { return *printers_[index]; }
    // Discovery requests answered so far.
    int Requests() const { return requests_.load(); }

  private:
    void Respond();

    std::vector<std::unique_ptr<SimPrinter>> printers_;
    std::vector<net::UdpSocket> replySockets_;  // one per printer, bound to its own address
    net::UdpSocket listener_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread responder_;
};

// The address `offset` places after `first`, as dotted text; throws when it leaves
// 127.0.0.0/8 or lands on a network or broadcast address of that block.
std::string NextAddress(const std::string& first, std::size_t offset);

}  // namespace printersim
