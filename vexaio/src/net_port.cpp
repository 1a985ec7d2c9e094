// TCP ports: "NET,<IPv4>,<port>", over the socket layer.
#include <memory>
#include <string>

#include "net/Tcp.h"
#include "port_kinds.h"
#include "stream_port.h"
#include "timeouts.h"

namespace vexaio {
namespace {

class NetChannel : public Channel {
  public:
    explicit NetChannel(net::TcpStream link) : link_(std::move(link)) {}

    // May take only part of the data; the port's Write loop offers the rest with a new deadline.
    IoResult Write(const uint8_t* data, std::size_t size, Clock::time_point deadline,
                   std::size_t& moved) override {
        return link_.SendSome(data, size, deadline, moved);
    }
    IoResult Read(uint8_t* buffer, std::size_t size, Clock::time_point deadline,
                  std::size_t& moved) override {
        return link_.ReceiveSome(buffer, size, deadline, moved);
    }

  private:
    net::TcpStream link_;
};

// The deadline is fixed once, 3000 ms from the call, and whatever keeps the link from opening in
// that time ends as the same code. The channel is set only after that, so a failed open leaves the
// port closed.
int Connect(const StreamPort& port, std::unique_ptr<Channel>& channel) {
    auto link = net::TcpStream::Connect(port.peer, Clock::now() + kConnectTimeout);
    if (!link.IsOpen()) return VEXA_IO_ERR_NET_CONNECT;
    channel = std::make_unique<NetChannel>(std::move(link));
    return 0;
}

constexpr PortKind kNetKind{"NET", Connect};

}  // namespace

int CreateNetPort(std::string_view target, vexa_io_port*& out) {
    // Parsed at creation, so a malformed target is refused before a port exists.
    const auto endpoint = net::ParseIpv4Endpoint(target);
    if (!endpoint) return VEXA_IO_ERR_SETTING;
    out = NewStreamPort(kNetKind, std::string(), *endpoint);
    return out != nullptr ? 0 : VEXA_IO_ERR_NO_MEMORY;
}

}  // namespace vexaio
