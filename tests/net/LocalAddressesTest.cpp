// The local-address query: nothing is sent, the list is only read.
#include <gtest/gtest.h>

#include "net/LocalAddresses.h"

namespace {

TEST(LocalAddresses, HoldNoLoopbackAndTheFirstIsTheFirstOfTheList) {
    const auto addresses = net::LocalIpv4Addresses();
    for (const auto& ip : addresses) {
        EXPECT_NE(ip[0], 127);
        EXPECT_NE(ip, (net::Ipv4Address{0, 0, 0, 0}));
    }
    const auto first = net::FirstLocalIpv4Address();
    EXPECT_EQ(first.has_value(), !addresses.empty());
    if (first) {
        EXPECT_EQ(*first, addresses.front());
    }
}

}  // namespace
