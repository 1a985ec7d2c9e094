// What a simulated printer is: its model, network settings, status bytes and text parameters,
// and how it misbehaves when told to.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "printersim/Addresses.h"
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

struct PrinterSettings {
    std::string model = "QN518";
    std::string firmware = "V1.0.0";
    std::string serial = "SN000001";
    std::array<uint8_t, 6> mac{0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    // The Ethernet settings as the printer holds them. `ip` starts as the address the printer
    // serves at; a written address it cannot take up stays here while it serves where it was.
    Ipv4 ip{};
    Ipv4 mask{255, 255, 255, 0};
    Ipv4 gateway{127, 0, 0, 1};
    bool dhcp = false;
    // How the printer is reached: by Ethernet, or by WIFI (its discovery reply then goes to
    // port 3289, and the WIFI settings decide its address).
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

}  // namespace printersim
