// The discovery client and server, and plain datagram sockets, on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "UdpTestSupport.h"
#include "net/LocalAddresses.h"
#include "net/Udp.h"
#include "testsupport/System.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Runs the discovery client, the server and bare datagram sockets against each other on loopback.
// An environment variable redirects broadcasts to the loopback broadcast address, and the client
// tests also change or remove it to see which address the client binds and whether it sends.
// Server tests pass an Inbox's dispatcher to Start, send from a plain socket and wait on the
// Inbox, since datagrams are handed over on the server's thread. Where a port is left as 0 the
// system picks one, which the test reads back.
constexpr net::Ipv4Address kLoopbackBroadcast{127, 255, 255, 255};
const std::string kRequest = "getval \"printer_message\"";
// Read by net::BroadcastAddress at each call, so a test can change it while the process runs.
constexpr const char* kHook = "BRAMBLEWAY_BROADCAST_ADDR";

// Stands in for the printers' side: listens on the loopback broadcast address, as the
// simulator does, on a port of its own.
net::UdpSocket BroadcastListener() {
    return net::UdpSocket::Bind({kLoopbackBroadcast, 0}, {.reuseAddress = true});
}

TEST(UdpClient, BroadcastsOnLoopbackAndReceivesTheReply) {
    // Stops the test before anything is sent if the variable is missing: the broadcast would then
    // go to 255.255.255.255.
    ASSERT_NE(std::getenv(kHook), nullptr) << "the tests' own hook";
    EXPECT_EQ(net::BroadcastAddress(), kLoopbackBroadcast);
    net::UdpSocket printer = BroadcastListener();
    ASSERT_TRUE(printer.IsOpen());

    net::UdpClient client;
    ASSERT_TRUE(client.Activate());
    EXPECT_TRUE(client.Activate());  // once active, it stays as it is
    EXPECT_EQ(client.Local().ip, (net::Ipv4Address{127, 0, 0, 1}));
    const auto request = Bytes(kRequest);
    ASSERT_TRUE(client.Broadcast(printer.Local().port, request.data(), request.size()));

    auto asked = printer.Receive(Clock::now() + 10s);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->bytes, request);
    EXPECT_EQ(asked->from.ip, client.Local().ip);
    // The sender's port must be the client's own, because the reply below is addressed to
    // asked->from.
    EXPECT_EQ(asked->from.port, client.Local().port);

    // The reply goes back to the socket that asked.
    net::UdpSocket replier = net::UdpSocket::Bind(Loopback(0));
    ASSERT_TRUE(replier.IsOpen());
    const auto reply = Bytes("127.0.5.10\r\nready");
    ASSERT_TRUE(replier.SendTo(asked->from, reply.data(), reply.size()));
    auto answer = client.Receive(10s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->bytes, reply);
    EXPECT_EQ(answer->from.ip, replier.Local().ip);
    EXPECT_EQ(answer->from.port, replier.Local().port);
}

TEST(UdpClient, ReceiveEndsAtItsTimeOut) {
    net::UdpClient client;
    // Without a socket the call must not wait.
    EXPECT_FALSE(client.Receive(10ms));  // not active: nothing, at once
    ASSERT_TRUE(client.Activate());
    const auto start = Clock::now();
    EXPECT_FALSE(client.Receive(200ms));
    EXPECT_GE(Clock::now() - start, 200ms);
    client.Deactivate();
    EXPECT_FALSE(client.Active());
    const auto request = Bytes(kRequest);
    // A deactivated client refuses to send, so the port number given here does not matter.
    EXPECT_FALSE(client.Broadcast(9, request.data(), request.size()));
}

TEST(UdpClient, AHookThatIsNoAddressSendsNothing) {
    // Three parts instead of four, so it does not parse. The result is no address at all, not a
    // fall back to 255.255.255.255.
    testsupport::ScopedEnv hook(kHook, "127.255.255");
    EXPECT_EQ(net::BroadcastAddress(), std::nullopt);
    net::UdpClient client;
    ASSERT_TRUE(client.Activate());  // still bound to 127.0.0.1, never to a real interface
    EXPECT_EQ(client.Local().ip, (net::Ipv4Address{127, 0, 0, 1}));
    const auto request = Bytes(kRequest);
    EXPECT_FALSE(client.Broadcast(9, request.data(), request.size()));
}

TEST(UdpClient, WithoutTheHookBindsTheFirstLocalAddress) {
    // Only bound, never sent from: no packet reaches a real interface.
    testsupport::ScopedEnv hook(kHook, "");
    // Removes the variable altogether, which selects the real broadcast address.
    testsupport::UnsetEnv(kHook);
    EXPECT_EQ(net::BroadcastAddress(), (net::Ipv4Address{255, 255, 255, 255}));
    const auto first = net::FirstLocalIpv4Address();
    net::UdpClient client;
    // Activation succeeds exactly when the machine has a non-loopback IPv4 address, so the test
    // also holds on a machine without a network.
    EXPECT_EQ(client.Activate(), first.has_value());
    if (first) {
        EXPECT_EQ(client.Local().ip, *first);
    }
    client.Deactivate();
}

TEST(UdpServer, HandsEveryDatagramWithItsSenderToTheDispatcher) {
    // Declared before the server and so destroyed after it, because the dispatcher keeps a pointer
    // to the inbox.
    Inbox inbox;
    net::UdpServer server;
    ASSERT_TRUE(server.Start(0, inbox.Dispatcher()));
    EXPECT_TRUE(server.Active());
    EXPECT_FALSE(server.Start(0, inbox.Dispatcher()));  // one socket per server
    ASSERT_NE(server.Port(), 0);

    net::UdpSocket sender = net::UdpSocket::Bind(Loopback(0));
    ASSERT_TRUE(sender.IsOpen());
    // Covers the limits of a datagram: an empty one must still be delivered, and 65507 bytes is
    // the largest IPv4 UDP payload, 65535 less 20 for the IP header and 8 for the UDP header.
    const std::vector<uint8_t> sent[] = {
        Bytes("first"), {}, std::vector<uint8_t>(65507, 0xA5), Bytes("last\r\n")};
    for (const auto& bytes : sent)
        ASSERT_TRUE(sender.SendTo(Loopback(server.Port()), bytes.data(), bytes.size()));
    const auto got = inbox.WaitFor(std::size(sent));
    ASSERT_EQ(got.size(), std::size(sent));
    for (std::size_t i = 0; i < got.size(); ++i) {
        // Compared by position, so the order of arrival is checked as well as the content.
        EXPECT_EQ(got[i].bytes, sent[i]) << i;
        EXPECT_EQ(got[i].from.ip, sender.Local().ip) << i;
        EXPECT_EQ(got[i].from.port, sender.Local().port) << i;
    }
}

TEST(UdpServer, StopIsPromptAndEndsTheDispatching) {
    Inbox inbox;
    net::UdpServer server;
    ASSERT_TRUE(server.Start(0, inbox.Dispatcher()));
    // Kept from before the stop, so that the late datagram can be aimed at the port the server
    // used to have.
    const uint16_t port = server.Port();
    const auto start = Clock::now();
    server.Stop();
    // Well under the server's own one-second wait step: the stop wakes it.
    EXPECT_LT(Clock::now() - start, 500ms);
    EXPECT_FALSE(server.Active());
    server.Stop();  // twice is harmless

    net::UdpSocket sender = net::UdpSocket::Bind(Loopback(0));
    const auto bytes = Bytes("late");
    // The result is not checked: nobody listens on that port now, and what matters is that the
    // datagram never reaches the inbox.
    sender.SendTo(Loopback(port), bytes.data(), bytes.size());
    // Started again, the server takes new datagrams; the one sent while it was stopped is gone.
    ASSERT_TRUE(server.Start(0, inbox.Dispatcher()));
    // The port is read again because starting on port 0 may pick a different one.
    ASSERT_TRUE(sender.SendTo(Loopback(server.Port()), bytes.data(), bytes.size()));
    // Both datagrams carry the same bytes, so it is the count that tells them apart: had the first
    // one been delivered too, there could be two.
    EXPECT_EQ(inbox.WaitFor(1).size(), 1u);
}

TEST(UdpServer, ADispatcherThatThrowsDoesNotEndTheServer) {
    Inbox inbox;
    // The lambda below captures this by reference and runs on the server's thread, so it is
    // declared before the server and outlives it.
    auto record = inbox.Dispatcher();
    net::UdpServer server;
    ASSERT_TRUE(server.Start(0, [&](net::Datagram datagram) {
        // Recorded before the throw, so the failing datagram counts as well and the wait below is
        // for two.
        record(datagram);
        if (datagram.bytes == Bytes("throw")) throw std::runtime_error("the caller's fault");
    }));
    net::UdpSocket sender = net::UdpSocket::Bind(Loopback(0));
    for (const char* text : {"throw", "after"}) {
        const auto bytes = Bytes(text);
        ASSERT_TRUE(sender.SendTo(Loopback(server.Port()), bytes.data(), bytes.size()));
    }
    const auto got = inbox.WaitFor(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].bytes, Bytes("after"));
}

TEST(UdpServer, APortTakenWithoutSharingCannotBeServed) {
    if (testsupport::RunsOnWindows())
        GTEST_SKIP() << "Winsock lets a socket with SO_REUSEADDR take a port that is not shared";
    // Bound without reuseAddress, which makes the port exclusive.
    net::UdpSocket taken = net::UdpSocket::Bind({{0, 0, 0, 0}, 0});
    ASSERT_TRUE(taken.IsOpen());
    Inbox inbox;
    net::UdpServer server;
    EXPECT_FALSE(server.Start(taken.Local().port, inbox.Dispatcher()));
    EXPECT_FALSE(server.Active());
}

TEST(UdpSocket, ReceiveEndsAtTheDeadline) {
    net::UdpSocket socket = net::UdpSocket::Bind(Loopback(0));
    ASSERT_TRUE(socket.IsOpen());
    // With nothing queued, a receive that may not wait comes back empty.
    EXPECT_FALSE(socket.Receive(net::kNoWait));
    const auto start = Clock::now();
    EXPECT_FALSE(socket.Receive(start + 100ms));
    // The steady clock does not jump, so this lower bound shows that the wait was not cut short.
    EXPECT_GE(Clock::now() - start, 100ms);
}

}  // namespace
