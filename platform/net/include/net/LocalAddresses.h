// The local-address query: the machine's own IPv4 addresses.
#pragma once

#include <optional>
#include <vector>

#include "net/Endpoint.h"

namespace net {

// The IPv4 addresses of the interfaces that are up, without loopback, in the system's order.
std::vector<Ipv4Address> LocalIpv4Addresses();

// "The first local IPv4 address": the first of the list above; nullopt when it is empty.
std::optional<Ipv4Address> FirstLocalIpv4Address();

}  // namespace net
