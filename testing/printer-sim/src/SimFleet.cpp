/*
 * Builds simulated printers on consecutive addresses and, if asked, answers discovery requests for
 * them. NextAddress checks where a printer goes before the constructor creates it. The constructor
 * fills printers_ and opens the listening socket before it starts the responder thread, since
 * Respond walks the vector without a lock; the destructor joins that thread before the printers
 * go. A request is answered once per printer, from that printer's own address.
 */
#include "printersim/SimFleet.h"

#include <chrono>
#include <stdexcept>
#include <string_view>

namespace printersim {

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
        // Printers beyond the end of options.settings get default settings.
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
    listener_ = net::UdpSocket::Bind({listen, kDiscoveryPort}, {.reuseAddress = true});
    if (!listener_.IsOpen()) throw std::runtime_error("cannot listen for discovery requests");
    responder_ = std::thread([this] { Respond(); });
}

SimFleet::~SimFleet() {
    stop_ = true;
    if (responder_.joinable()) responder_.join();
}

void SimFleet::Respond() {
    const std::string_view request = kDiscoveryRequest;
    while (!stop_) {
        // The short deadline bounds how long the destructor waits for stop_ to be noticed.
        auto datagram = listener_.Receive(net::Clock::now() + std::chrono::milliseconds(20));
        if (!datagram) continue;
        const auto& bytes = datagram->bytes;
        if (std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()) != request)
            continue;
        if (!MayAnswer(datagram->from.ip)) continue;
        // Counts requests accepted for an answer, not the replies sent.
        ++requests_;
        for (auto& printer : printers_) {
            // From the printer's own address, which moves when its settings are rewritten.
            Ipv4 own{};
            ParseIpv4(printer->Address(), own);
            net::UdpSocket reply = net::UdpSocket::Bind({own, 0});
            // A printer whose address cannot be bound is passed over; the others still reply.
            if (!reply.IsOpen()) continue;
            const std::string text = printer->DiscoveryReply();
            net::Ipv4Endpoint target = datagram->from;
            // In Wi-Fi mode the reply goes to the sender's discovery port instead of the port it
            // sent from.
            if (printer->Settings().mode == NetMode::kWifi) target.port = kDiscoveryPort;
            reply.SendTo(target, reinterpret_cast<const uint8_t*>(text.data()), text.size());
        }
    }
}

}  // namespace printersim
