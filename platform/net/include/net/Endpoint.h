// The strict form of an IPv4 endpoint text, "<a.b.c.d>,<port>", shared by the two link libraries.
// Such texts arrive from the network, so nothing but the canonical form is accepted.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace net {

// In written order: 192.168.1.100 is {192, 168, 1, 100}.
using Ipv4Address = std::array<uint8_t, 4>;

struct Ipv4Endpoint {
    Ipv4Address ip;
    uint16_t port;
};

// Longest endpoint text: "255.255.255.255" + "," + "65535".
constexpr std::size_t kMaxEndpointLength = 21;

// Accepts exactly four decimal numbers 0..255 joined by "." + "," + a decimal port 1..65535.
// No blanks, signs, leading zeros (a leading zero reads as octal elsewhere), host names or
// further fields.
std::optional<Ipv4Endpoint> ParseIpv4Endpoint(std::string_view text);
std::optional<Ipv4Endpoint> ParseIpv4Endpoint(std::u16string_view text);

// The address part alone, by the same rules: "a.b.c.d".
std::optional<Ipv4Address> ParseIpv4Address(std::string_view text);

}  // namespace net
