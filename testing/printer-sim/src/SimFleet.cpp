#include "printersim/SimFleet.h"

#include <chrono>
#include <stdexcept>
#include <string_view>

namespace printersim {

std::string NextAddress(const std::string& first, std::size_t offset) {
    Ipv4 ip{};
    if (!ParseIpv4(first, ip) || ip[0] != 127)
        throw std::runtime_error("not a loopback address: " + first);
    uint32_t value = (uint32_t{ip[0]} << 24 | uint32_t{ip[1]} << 16 | uint32_t{ip[2]} << 8 | ip[3]);
    uint64_t next = uint64_t{value} + offset;
    if ((next >> 24) != 127 || (next & 0xFF) == 0 || (next & 0xFF) == 255)
        throw std::runtime_error("printer " + std::to_string(offset) + " after " + first +
                                 " would leave the usable loopback addresses");
    Ipv4 out{127, static_cast<uint8_t>(next >> 16), static_cast<uint8_t>(next >> 8),
             static_cast<uint8_t>(next)};
    return FormatIpv4(out);
}

SimFleet::SimFleet(const FleetOptions& options, const CommandTable& commands) {
    for (std::size_t i = 0; i < options.count; ++i) {
        PrinterSettings settings =
            i < options.settings.size() ? options.settings[i] : PrinterSettings{};
        printers_.push_back(std::make_unique<SimPrinter>(
            NextAddress(options.first, i), options.port, commands, std::move(settings)));
    }
    if (!options.discovery) return;
    Ipv4 broadcast{};
    ParseIpv4(kDiscoveryListenAddress, broadcast);
    listener_ = net::UdpSocket::Bind({broadcast, kDiscoveryPort}, {.reuseAddress = true});
    if (!listener_.IsOpen()) throw std::runtime_error("cannot listen for discovery requests");
    for (auto& printer : printers_) {
        Ipv4 own{};
        ParseIpv4(printer->Address(), own);
        net::UdpSocket socket = net::UdpSocket::Bind({own, 0});
        if (!socket.IsOpen())
            throw std::runtime_error("cannot bind a reply socket to " + printer->Address());
        replySockets_.push_back(std::move(socket));
    }
    responder_ = std::thread([this] { Respond(); });
}

SimFleet::~SimFleet() {
    stop_ = true;
    if (responder_.joinable()) responder_.join();
}

void SimFleet::Respond() {
    const std::string_view request = kDiscoveryRequest;
    while (!stop_) {
        auto datagram = listener_.Receive(net::Clock::now() + std::chrono::milliseconds(20));
        if (!datagram) continue;
        const auto& bytes = datagram->bytes;
        if (std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()) != request)
            continue;
        // Answers stay on loopback whoever asked.
        const net::Ipv4Endpoint sender = datagram->from;
        if (sender.ip[0] != 127) continue;
        ++requests_;
        for (std::size_t i = 0; i < printers_.size(); ++i) {
            const std::string reply = printers_[i]->DiscoveryReply();
            net::Ipv4Endpoint target = sender;
            if (printers_[i]->Settings().mode == NetMode::kWifi) target.port = kDiscoveryPort;
            replySockets_[i].SendTo(target, reinterpret_cast<const uint8_t*>(reply.data()),
                                    reply.size());
        }
    }
}

}  // namespace printersim
