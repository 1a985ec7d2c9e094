// The discovery port as the tool and the simulator share it: the tool's server on 0.0.0.0 and
// the printers' listener on the loopback broadcast address, both on port 3289.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "UdpTestSupport.h"
#include "net/Udp.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(DiscoveryPort, TheBroadcastReachesTheServerAndThePrintersAlike) {
    // The printers' listener first: Wine binds a socket to a broadcast address as to 0.0.0.0,
    // and gives unicast datagrams to the socket bound last.
    net::UdpSocket printers =
        net::UdpSocket::Bind({{127, 255, 255, 255}, net::kDiscoveryPort}, {.reuseAddress = true});
    ASSERT_TRUE(printers.IsOpen());
    Inbox inbox;
    net::UdpServer server;
    ASSERT_TRUE(server.Start(net::kDiscoveryPort, inbox.Dispatcher()));
    EXPECT_EQ(server.Port(), net::kDiscoveryPort);

    net::UdpClient client;
    ASSERT_TRUE(client.Activate());
    const auto request = Bytes("getval \"printer_message\"");
    ASSERT_TRUE(client.Broadcast(net::kDiscoveryPort, request.data(), request.size()));

    auto asked = printers.Receive(Clock::now() + 10s);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->bytes, request);
    // The port is the machine's: a simulator of some other run may answer too, so each
    // datagram is looked for among all that came.
    EXPECT_TRUE(inbox.WaitFor(request, client.Local()));

    // A WIFI-mode reply: unicast to port 3289 of the asker, which only the server takes.
    net::UdpSocket printer = net::UdpSocket::Bind(Loopback(0));
    const auto reply = Bytes("127.0.5.30\r\nready");
    ASSERT_TRUE(
        printer.SendTo({client.Local().ip, net::kDiscoveryPort}, reply.data(), reply.size()));
    EXPECT_TRUE(inbox.WaitFor(reply, printer.Local()));
}

}  // namespace
