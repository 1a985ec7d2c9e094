// Where simulated printers may live and whom they may answer: loopback, and the test segment
// 198.18.0.0/24 only while the simulator runs in a network namespace of its own, which a test
// made and which reaches no real interface.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace printersim {

using Ipv4 = std::array<uint8_t, 4>;  // in written order: 127.0.0.1 is {127, 0, 0, 1}

std::string FormatIpv4(const Ipv4& ip);
bool ParseIpv4(const std::string& text, Ipv4& ip);  // dotted decimal only

bool IsLoopback(const Ipv4& ip);     // 127.0.0.0/8
bool IsTestSegment(const Ipv4& ip);  // 198.18.0.0/24

// True when this process runs in a named network namespace (one that `ip netns add` made, as
// the tests do) other than process 1's. False when that cannot be told.
bool InOwnNetworkNamespace();

// An address a printer may serve at: on loopback (not 127.0.0.0 or 127.255.255.255), or on the
// test segment (not its network or broadcast address) while in a namespace of its own.
bool MayServeAt(const Ipv4& ip);

// A sender the simulator may answer: one on loopback, or on the test segment while in a
// namespace of its own.
bool MayAnswer(const Ipv4& ip);

// Why `MayServeAt` refuses `ip`, for messages.
std::string WhyNotServed(const Ipv4& ip);

}  // namespace printersim
