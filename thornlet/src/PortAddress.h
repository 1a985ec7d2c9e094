// The strict parser of port address texts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace thornlet {

struct PortAddress {
    std::array<uint8_t, 4> ip;  // in written order: 192.168.1.100 is {192, 168, 1, 100}
    uint16_t port;
};

// Longest text that can be a port address: "NET," + "255.255.255.255" + "," + "65535".
constexpr std::size_t kMaxPortAddressLength = 25;

// Accepts exactly "NET," + four decimal numbers 0..255 joined by "." + "," + a decimal port
// 1..65535. No blanks, signs, leading zeros (a leading zero would read as octal elsewhere),
// host names or further fields: the text arrives from the network.
std::optional<PortAddress> ParsePortAddress(std::u16string_view text);

// Reads a NUL-terminated UTF-16 text, giving up past the longest port address so that an
// unterminated or hostile argument is never scanned further.
std::optional<PortAddress> ParsePortAddress(const char16_t* text);

}  // namespace thornlet
