// The port object over a channel, shared by every descriptor kind: the argument checks, the
// write that gives up only on a stall, and the two reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "net/Endpoint.h"
#include "net/Socket.h"
#include "vexaio/vexaio.h"

namespace vexaio {

using net::Clock;
using net::IoResult;

// One open connection or device of a port.
class Channel {
  public:
    virtual ~Channel() = default;
    // Waits until at least one byte is taken or the deadline passes: kDone with `moved` > 0,
    // kTimeout or kError.
    virtual IoResult Write(const uint8_t* data, std::size_t size, Clock::time_point deadline,
                           std::size_t& moved) = 0;
    // Waits until bytes arrive or the deadline passes, then takes what has arrived: kDone with
    // `moved` > 0, or 0 at the end of a file; kTimeout; kClosed when the peer has gone; kError.
    virtual IoResult Read(uint8_t* buffer, std::size_t size, Clock::time_point deadline,
                          std::size_t& moved) = 0;
};

struct StreamPort;

// What sets one descriptor kind apart: how its channel is opened.
struct PortKind {
    const char* name;
    // 0 and the open channel, or a code.
    int (*open)(const StreamPort& port, std::unique_ptr<Channel>& channel);
};

struct StreamPort {
    vexa_io_port port{};
    const PortKind* kind = nullptr;
    std::string path;                  // FILE
    net::Ipv4Endpoint peer{};          // NET
    std::unique_ptr<Channel> channel;  // set while the port is open
};

// A closed port object of the kind; its `state` is the StreamPort. nullptr when memory runs out.
vexa_io_port* NewStreamPort(const PortKind& kind, std::string path, const net::Ipv4Endpoint& peer);

// Milliseconds left until the deadline, rounded up and at most `cap`; 0 once it has passed.
int MillisecondsLeft(Clock::time_point deadline, int cap);

}  // namespace vexaio
