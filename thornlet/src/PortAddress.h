// The strict parser of port address texts.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "net/Endpoint.h"

namespace thornlet {

using PortAddress = net::Ipv4Endpoint;

// Longest text that can be a port address: "NET," + "255.255.255.255" + "," + "65535".
constexpr std::size_t kMaxPortAddressLength = 4 + net::kMaxEndpointLength;

// Accepts exactly "NET," + the strict endpoint form of net::ParseIpv4Endpoint: the text
// arrives from the network.
std::optional<PortAddress> ParsePortAddress(std::u16string_view text);

// Reads a NUL-terminated UTF-16 text, giving up past the longest port address so that an
// unterminated or hostile argument is never scanned further.
std::optional<PortAddress> ParsePortAddress(const char16_t* text);

}  // namespace thornlet
