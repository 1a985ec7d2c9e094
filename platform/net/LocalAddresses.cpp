// The local-address query over the backend's list of interface addresses.
#include "net/LocalAddresses.h"

#include <vector>

#include "SocketBackend.h"

namespace net {

std::vector<Ipv4Address> LocalIpv4Addresses() {
    auto addresses = backend::LocalIpv4Addresses();
    // A 127.x address on some other interface reaches no printer either.
    std::erase_if(addresses, [](const Ipv4Address& ip) { return ip[0] == 127; });
    return addresses;
}

std::optional<Ipv4Address> FirstLocalIpv4Address() {
    auto addresses = LocalIpv4Addresses();
    if (addresses.empty()) return std::nullopt;
    return addresses.front();
}

}  // namespace net
