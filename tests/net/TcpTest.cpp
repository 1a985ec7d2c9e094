// TCP connect, send and receive against their deadlines, on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "loopback/Peer.h"
#include "net/Tcp.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(Tcp, ConnectSendAndReceive) {
    loopback::Peer peer({.address = {127, 0, 5, 40}, .greeting = {'h', 'i'}});
    auto link = net::TcpStream::Connect({{127, 0, 5, 40}, peer.Port()}, Clock::now() + 10s);
    ASSERT_TRUE(link.IsOpen());
    uint8_t buffer[8] = {};
    std::size_t got = 0;
    ASSERT_EQ(link.ReceiveSome(buffer, sizeof buffer, Clock::now() + 10s, got),
              net::IoResult::kDone);
    EXPECT_EQ(std::string(buffer, buffer + got), "hi");
    // The greeting has been consumed, so a receive that may not wait times out and sets the count
    // back to 0.
    EXPECT_EQ(link.ReceiveSome(buffer, sizeof buffer, net::kNoWait, got), net::IoResult::kTimeout);
    EXPECT_EQ(got, 0u);

    const uint8_t bytes[] = {1, 2, 3};
    ASSERT_EQ(link.SendAll(bytes, sizeof bytes, Clock::now() + 10s), net::IoResult::kDone);
    EXPECT_EQ(peer.WaitForBytes(3), (loopback::Bytes{1, 2, 3}));

    peer.Disconnect();
    EXPECT_EQ(link.ReceiveSome(buffer, sizeof buffer, Clock::now() + 10s, got),
              net::IoResult::kClosed);
}

TEST(Tcp, ARefusedConnectEndsAtOnce) {
    // Declared outside the block so that the port number outlives the peer that held it.
    uint16_t port = 0;
    {
        loopback::Peer gone({.address = {127, 0, 5, 41}});
        port = gone.Port();
    }
    const auto start = Clock::now();
    EXPECT_FALSE(net::TcpStream::Connect({{127, 0, 5, 41}, port}, start + 10s).IsOpen());
    // Half the 10-second deadline: a connect that merely ran out of time would fail here.
    EXPECT_LT(Clock::now() - start, 5s);
}

TEST(Tcp, AcceptEndsAtTheDeadline) {
    auto listener = net::TcpListener::Listen({{127, 0, 5, 42}, 0});
    ASSERT_TRUE(listener.IsOpen());
    EXPECT_NE(listener.Port(), 0);
    const auto start = Clock::now();
    EXPECT_FALSE(listener.Accept(start + 100ms).IsOpen());
    EXPECT_GE(Clock::now() - start, 100ms);
    // One thread is enough, because the system completes the connect from the listen queue before
    // Accept is called.
    auto link = net::TcpStream::Connect({{127, 0, 5, 42}, listener.Port()}, Clock::now() + 10s);
    ASSERT_TRUE(link.IsOpen());
    EXPECT_TRUE(listener.Accept(Clock::now() + 10s).IsOpen());
}

}  // namespace
