#include "printersim/SimFleet.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string_view>

namespace printersim {
namespace {

sockaddr_in SocketAddress(const Ipv4& ip, uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    std::memcpy(&address.sin_addr, ip.data(), ip.size());
    return address;
}

int BoundUdpSocket(const Ipv4& ip, uint16_t port, bool reuse) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int on = 1;
    if (reuse) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local = SocketAddress(ip, port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

Ipv4 SenderAddress(const sockaddr_in& sender) {
    Ipv4 ip{};
    std::memcpy(ip.data(), &sender.sin_addr, ip.size());
    return ip;
}

}  // namespace

std::string NextAddress(const std::string& first, std::size_t offset) {
    Ipv4 ip{};
    if (!ParseIpv4(first, ip) || (!IsLoopback(ip) && !IsTestSegment(ip)))
        throw std::runtime_error("neither a loopback address nor one of 198.18.0.0/24: " + first);
    const unsigned blockBits = IsLoopback(ip) ? 24 : 8;  // host bits of the block
    uint32_t value = (uint32_t{ip[0]} << 24 | uint32_t{ip[1]} << 16 | uint32_t{ip[2]} << 8 | ip[3]);
    uint64_t next = uint64_t{value} + offset;
    if ((next >> blockBits) != (value >> blockBits) || (next & 0xFF) == 0 || (next & 0xFF) == 255)
        throw std::runtime_error("printer " + std::to_string(offset) + " after " + first +
                                 " would leave the usable addresses of its block");
    Ipv4 out{static_cast<uint8_t>(next >> 24), static_cast<uint8_t>(next >> 16),
             static_cast<uint8_t>(next >> 8), static_cast<uint8_t>(next)};
    return FormatIpv4(out);
}

SimFleet::SimFleet(const FleetOptions& options, const CommandTable& commands) {
    if (options.listenBroadcast && !InOwnNetworkNamespace())
        throw std::runtime_error(
            "listening for broadcasts on every address is only done inside a test's network "
            "namespace");
    for (std::size_t i = 0; i < options.count; ++i) {
        PrinterSettings settings =
            i < options.settings.size() ? options.settings[i] : PrinterSettings{};
        printers_.push_back(std::make_unique<SimPrinter>(NextAddress(options.first, i),
                                                         options.port, commands,
                                                         std::move(settings), options.onCommand));
    }
    if (!options.discovery) return;
    Ipv4 listen{};
    ParseIpv4(options.listenBroadcast ? kDiscoveryListenAnyAddress : kDiscoveryListenAddress,
              listen);
    listener_ = BoundUdpSocket(listen, kDiscoveryPort, true);
    if (listener_ < 0) throw std::runtime_error("cannot listen for discovery requests");
    responder_ = std::thread([this] { Respond(); });
}

SimFleet::~SimFleet() {
    stop_ = true;
    if (responder_.joinable()) responder_.join();
    if (listener_ >= 0) ::close(listener_);
}

void SimFleet::Respond() {
    const std::string_view request = kDiscoveryRequest;
    while (!stop_) {
        pollfd entry{listener_, POLLIN, 0};
        if (::poll(&entry, 1, 20) <= 0) continue;
        char datagram[512];
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        ssize_t got = ::recvfrom(listener_, datagram, sizeof datagram, 0,
                                 reinterpret_cast<sockaddr*>(&sender), &length);
        if (got <= 0 || std::string_view(datagram, static_cast<std::size_t>(got)) != request)
            continue;
        if (!MayAnswer(SenderAddress(sender))) continue;
        ++requests_;
        for (auto& printer : printers_) {
            // From the printer's own address, which moves when its settings are rewritten.
            Ipv4 own{};
            ParseIpv4(printer->Address(), own);
            int fd = BoundUdpSocket(own, 0, false);
            if (fd < 0) continue;
            std::string reply = printer->DiscoveryReply();
            sockaddr_in target = sender;
            if (printer->Settings().mode == NetMode::kWifi) target.sin_port = htons(kDiscoveryPort);
            ::sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&target),
                     sizeof target);
            ::close(fd);
        }
    }
}

}  // namespace printersim
