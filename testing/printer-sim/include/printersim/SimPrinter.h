// One simulated printer: serves its command port on a loopback address, answers from its
// settings, records what it received, and misbehaves on request.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/Tcp.h"
#include "printersim/Protocol.h"

namespace printersim {

enum class NetMode { kEthernet, kWifi };

enum class Fault {
    kNone,
    kRefuse,         // no listener: every connection is refused
    kSilent,         // takes every command, answers none
    kLate,           // every answer comes `faultDelay` late
    kSplit,          // every answer comes one byte per TCP segment, `faultDelay` apart
    kExtra,          // every answer is followed by bytes nobody asked for
    kGarbage,        // every answer is replaced by as many '?' bytes (so no end byte either)
    kShort,          // only the first half of every answer is sent
    kDropMidAnswer,  // half of the answer is sent, then the link is closed
};

// Extra bytes that Fault::kExtra appends to every answer.
inline const Bytes kExtraBytes{0x55, 0xAA, 0x33};

using Ipv4 = std::array<uint8_t, 4>;

struct PrinterSettings {
    std::string model = "QN518";
    std::string firmware = "V1.0.0";
    std::string serial = "SN000001";
    std::array<uint8_t, 6> mac{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    Ipv4 ip{};  // the printer's own address, filled in by the simulator
    Ipv4 mask{255, 255, 255, 0};
    Ipv4 gateway{127, 0, 0, 1};
    bool dhcp = false;
    NetMode mode = NetMode::kEthernet;
    std::string statusWord = "ready";  // discovery reply: "ready", "warning" or "error"
    std::array<uint8_t, 4> status{};   // the answers to status queries 1 to 4
    uint8_t silentQueries = 0;         // bit n - 1 set: status query n goes unanswered
    // Text parameters read with "getval" and written with "setval", by name without quotes.
    std::map<std::string, std::string> values{{"wifi_mode", "1"},
                                              {"wifi_dhcp", "disable"},
                                              {"wifi_gatew", "127.0.0.1"},
                                              {"wifi_netmask", "255.255.255.0"}};
    Fault fault = Fault::kNone;
    std::chrono::milliseconds faultDelay{300};  // for kLate and kSplit
};

std::string FormatIpv4(const Ipv4& ip);
bool ParseIpv4(const std::string& text, Ipv4& ip);  // dotted decimal only

class SimPrinter {
  public:
    // Listens on address:port (port 0 picks a free one). Throws std::runtime_error when the
    // address is outside 127.0.0.0/8 or cannot be bound.
    SimPrinter(const std::string& address, uint16_t port, CommandTable commands,
               PrinterSettings settings = {});
    ~SimPrinter();
    SimPrinter(const SimPrinter&) = delete;
    SimPrinter& operator=(const SimPrinter&) = delete;

    const std::string& Address() const { return address_; }
    uint16_t Port() const { return port_; }
    // "NET," + address + "," + port: what the tool opens.
    std::u16string PortAddress() const;

    PrinterSettings Settings() const;
    void Update(const std::function<void(PrinterSettings&)>& change);
    void SetFault(Fault fault, std::chrono::milliseconds delay = std::chrono::milliseconds(300));
    void SetStatus(std::array<uint8_t, 4> status);

    std::vector<Message> Received() const;
    void ClearReceived();
    // Waits until at least `count` messages have arrived; false when the time-out passes.
    bool WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) const;
    int Connections() const { return connections_.load(); }

    // The datagram this printer sends in answer to a discovery request.
    std::string DiscoveryReply() const;

  private:
    void Serve();
    void ServeClient(net::TcpStream& client);
    void Answer(net::TcpStream& client, Bytes answer, Fault fault, std::chrono::milliseconds delay,
                bool& keepOpen);
    Bytes Respond(const Message& message, bool& expectBlock);
    void Record(Message message);
    bool OpenListener();
    void CloseListener();

    std::string address_;
    Ipv4 bindIp_{};
    uint16_t port_ = 0;
    CommandTable commands_;

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;  // settings, received messages, stop
    PrinterSettings settings_;
    std::vector<Message> received_;

    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    net::TcpListener listener_;  // owned by the serving thread once it runs
    bool listening_ = true;      // under lock_: whether the listener is open
    std::thread server_;
};

}  // namespace printersim
