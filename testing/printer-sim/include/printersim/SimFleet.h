// Simulated printers on consecutive addresses, with the discovery responder.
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
// Where the request arrives: the loopback broadcast address, never a real interface; inside a
// test's network namespace every address of the namespace (see FleetOptions::listenBroadcast).
inline constexpr const char* kDiscoveryListenAddress = "127.255.255.255";
inline constexpr const char* kDiscoveryListenAnyAddress = "0.0.0.0";

struct FleetOptions {
    std::string first = "127.0.0.10";  // address of printer 0; the others follow it
    std::size_t count = 1;
    uint16_t port = 9100;  // 0: each printer picks a free port
    bool discovery = false;
    // Hear requests on 0.0.0.0:3289, the broadcasts to 255.255.255.255 among them. Only inside a
    // network namespace of the simulator's own, where no real interface is.
    bool listenBroadcast = false;
    std::vector<PrinterSettings> settings;  // per printer; missing entries use the defaults
    CommandSink onCommand;  // every printer's command log entries, on its serving thread
};

class SimFleet {
  public:
    // Throws std::runtime_error when an address may not be served (MayServeAt) or cannot be
    // bound, or when listenBroadcast is asked for outside a namespace of the simulator's own.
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
    net::UdpSocket listener_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread responder_;
};

// The address `offset` places after `first`, as dotted text; throws when it leaves the block
// of `first` (127.0.0.0/8 or 198.18.0.0/24, no other) or ends in .0 or .255.
std::string NextAddress(const std::string& first, std::size_t offset);

}  // namespace printersim
