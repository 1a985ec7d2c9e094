// What a printer does with each command it takes: it answers queries from its settings, checks
// every write against the rules of its command, and applies it or refuses it. No sockets here:
// the caller serves the link, takes up a new address and keeps the log.
#pragma once

#include <functional>
#include <optional>

#include "printersim/CommandLog.h"
#include "printersim/Settings.h"

namespace printersim {

// The WIFI parameters that "setval" may write, by name without quotes.
inline constexpr const char* kWifiMode = "wifi_mode";        // "1" station, "2" access point
inline constexpr const char* kWifiApIp = "wifi_ap_ip";       // address as access point
inline constexpr const char* kWifiStaIp = "wifi_sta_ip";     // address as station, DHCP off
inline constexpr const char* kWifiGateway = "wifi_gatew";    // station gateway
inline constexpr const char* kWifiDhcp = "wifi_dhcp";        // "enable" or "disable"
inline constexpr const char* kWifiNetmask = "wifi_netmask";  // station subnet mask

// The actions of "do".
inline constexpr const char* kSaveParams = "save_param_zone";
inline constexpr const char* kResetPrinter = "reset_printer";
inline constexpr const char* kWifiUpdate = "wifi_update_params";

// The parameter ids of "setkey" and "getkey", all in group 1.
inline constexpr unsigned kKeyGroup = 1;
inline constexpr unsigned kKeyDhcp = 100;
inline constexpr unsigned kKeyIp = 101;
inline constexpr unsigned kKeyMask = 102;
inline constexpr unsigned kKeyGateway = 103;
inline constexpr unsigned kKeyMac = 113;

// What taking a command makes the printer do besides answering.
struct Reaction {
    Bytes answer;
    bool restart = false;        // the printer restarts: the link the command came by drops
    std::optional<Ipv4> moveTo;  // the address the printer is to serve at from now on
};

class PrinterState {
  public:
    explicit PrinterState(PrinterSettings settings);

    const PrinterSettings& Settings() const { return settings_; }
    // Changes the settings from outside (a test, the program's options): the change also holds
    // after a restart, unlike a "setkey" that was not saved.
    void Update(const std::function<void(PrinterSettings&)>& change);

    // Takes one message: fills the entry's command, raw bytes, fields, outcome and note.
    Reaction Take(const Message& message, LogEntry& entry);

  private:
    struct Ethernet {
        Ipv4 ip, mask, gateway;
        bool dhcp;
        bool operator==(const Ethernet&) const = default;
    };
    Ethernet CurrentEthernet() const;
    void SetEthernet(const Ethernet& ethernet);

    Reaction TakeCommand(const Message& message, LogEntry& entry);
    Reaction TakeEthernetBlock(const Bytes& block, LogEntry& entry);
    Reaction TakeStatus(const Message& message, LogEntry& entry);
    Reaction TakeDo(const std::string& action, LogEntry& entry);
    Reaction TakeSetVal(const Message& message, LogEntry& entry);
    Reaction TakeGetVal(const Message& message, LogEntry& entry);
    Reaction TakeSetKey(const Message& message, LogEntry& entry);
    Reaction TakeGetKey(const Message& message, LogEntry& entry);
    Reaction Restart(LogEntry& entry);
    Reaction UpdateWifi(LogEntry& entry);

    PrinterSettings settings_;
    Ethernet saved_;  // what a restart comes back with: set by "save_param_zone" and the block
};

}  // namespace printersim
