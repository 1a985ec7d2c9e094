#include "printersim/SimPrinter.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace printersim {
namespace {

// How quickly the serving thread notices a stop or a new fault.
constexpr auto kPoll = std::chrono::milliseconds(20);
// How long an answer may take to leave; a client that stops reading does not hold the printer.
constexpr auto kSendBound = std::chrono::seconds(5);

Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

void AppendReversed(Bytes& out, const Ipv4& ip) {
    out.insert(out.end(), ip.rbegin(), ip.rend());
}

Ipv4 FromReversed(const Bytes& data, std::size_t offset) {
    return {data[offset + 3], data[offset + 2], data[offset + 1], data[offset]};
}

void SendRaw(net::TcpStream& client, const Bytes& bytes) {
    client.SendAll(bytes.data(), bytes.size(), net::Clock::now() + kSendBound);
}

std::string FormatMac(const std::array<uint8_t, 6>& mac) {
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

}  // namespace

std::string FormatIpv4(const Ipv4& ip) {
    return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
           std::to_string(ip[3]);
}

bool ParseIpv4(const std::string& text, Ipv4& ip) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
    std::memcpy(ip.data(), &parsed, ip.size());
    return true;
}

SimPrinter::SimPrinter(const std::string& address, uint16_t port, CommandTable commands,
                       PrinterSettings settings)
    : address_(address),
      port_(port),
      commands_(std::move(commands)),
      settings_(std::move(settings)) {
    if (!ParseIpv4(address, bindIp_) || bindIp_[0] != 127)
        throw std::runtime_error("simulated printers live on 127.0.0.0/8 only, not " + address);
    settings_.ip = bindIp_;
    if (!OpenListener())
        throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port));
    server_ = std::thread([this] { Serve(); });
}

SimPrinter::~SimPrinter() {
    {
        std::lock_guard guard(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    server_.join();
    CloseListener();
}

std::u16string SimPrinter::PortAddress() const {
    std::string text = "NET," + address_ + "," + std::to_string(port_);
    return std::u16string(text.begin(), text.end());
}

PrinterSettings SimPrinter::Settings() const {
    std::lock_guard guard(lock_);
    return settings_;
}

void SimPrinter::Update(const std::function<void(PrinterSettings&)>& change) {
    {
        std::lock_guard guard(lock_);
        change(settings_);
    }
    changed_.notify_all();
}

void SimPrinter::SetFault(Fault fault, std::chrono::milliseconds delay) {
    std::unique_lock guard(lock_);
    settings_.fault = fault;
    settings_.faultDelay = delay;
    changed_.notify_all();
    // Refusing takes effect before this returns, so that a test's next connect is refused.
    changed_.wait_for(guard, std::chrono::seconds(5),
                      [&] { return listening_ == (fault != Fault::kRefuse); });
}

void SimPrinter::SetStatus(std::array<uint8_t, 4> status) {
    Update([&](PrinterSettings& s) { s.status = status; });
}

std::vector<Message> SimPrinter::Received() const {
    std::lock_guard guard(lock_);
    return received_;
}

void SimPrinter::ClearReceived() {
    std::lock_guard guard(lock_);
    received_.clear();
}

bool SimPrinter::WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, timeout, [&] { return received_.size() >= count; });
}

std::string SimPrinter::DiscoveryReply() const {
    std::lock_guard guard(lock_);
    const PrinterSettings& s = settings_;
    return FormatIpv4(s.ip) + "\r\n" + s.statusWord + "\r\n" + "9100\r\n" + s.serial + "\r\n" +
           FormatMac(s.mac) + "\r\n" + s.model + "\r\n" + s.firmware;
}

bool SimPrinter::OpenListener() {
    listener_ = net::TcpListener::Listen({bindIp_, port_});
    if (!listener_.IsOpen()) return false;
    port_ = listener_.Port();
    return true;
}

void SimPrinter::CloseListener() {
    listener_.Close();
}

void SimPrinter::Serve() {
    while (!stop_) {
        bool refuse = Settings().fault == Fault::kRefuse;
        if (refuse == listener_.IsOpen()) {
            if (refuse)
                CloseListener();
            else
                OpenListener();
            {
                std::lock_guard guard(lock_);
                listening_ = listener_.IsOpen();
            }
            changed_.notify_all();
        }
        if (!listener_.IsOpen()) {
            std::unique_lock guard(lock_);
            changed_.wait_for(guard, kPoll);
            continue;
        }
        net::TcpStream client = listener_.Accept(net::Clock::now() + kPoll);
        if (!client.IsOpen()) continue;
        ++connections_;
        ServeClient(client);
    }
}

void SimPrinter::ServeClient(net::TcpStream& client) {
    Bytes input;
    bool expectBlock = false;
    while (!stop_) {
        uint8_t chunk[1024];
        std::size_t got = 0;
        const auto received =
            client.ReceiveSome(chunk, sizeof chunk, net::Clock::now() + kPoll, got);
        if (received == net::IoResult::kTimeout) continue;
        if (received != net::IoResult::kDone) return;
        input.insert(input.end(), chunk, chunk + got);
        for (;;) {
            ParseResult parsed = ParseNext(input, commands_, expectBlock);
            if (parsed.outcome == ParseResult::Outcome::kNeedMore) break;
            if (parsed.outcome == ParseResult::Outcome::kSkipByte) {
                Record(std::move(parsed.message));
                continue;
            }
            expectBlock = false;
            Bytes answer = Respond(parsed.message, expectBlock);
            Record(std::move(parsed.message));
            if (answer.empty()) continue;
            PrinterSettings now = Settings();
            bool keepOpen = true;
            Answer(client, std::move(answer), now.fault, now.faultDelay, keepOpen);
            if (!keepOpen) return;
        }
    }
}

void SimPrinter::Answer(net::TcpStream& client, Bytes answer, Fault fault,
                        std::chrono::milliseconds delay, bool& keepOpen) {
    auto pause = [&](std::chrono::milliseconds length) {
        std::unique_lock guard(lock_);
        changed_.wait_for(guard, length, [&] { return stop_.load(); });
    };
    switch (fault) {
        case Fault::kSilent:
            return;
        case Fault::kLate:
            pause(delay);
            break;
        case Fault::kExtra:
            answer.insert(answer.end(), kExtraBytes.begin(), kExtraBytes.end());
            break;
        case Fault::kGarbage:
            answer.assign(answer.size(), '?');
            break;
        case Fault::kShort:
            answer.resize(answer.size() / 2);
            break;
        case Fault::kDropMidAnswer:
            answer.resize(answer.size() / 2);
            SendRaw(client, answer);
            keepOpen = false;
            return;
        case Fault::kSplit:
            for (uint8_t byte : answer) {
                SendRaw(client, {byte});
                pause(delay);
            }
            return;
        default:
            break;
    }
    SendRaw(client, answer);
}

Bytes SimPrinter::Respond(const Message& message, bool& expectBlock) {
    std::lock_guard guard(lock_);
    PrinterSettings& s = settings_;
    switch (message.kind) {
        case Message::Kind::kStatus:
            if (message.value < 1 || message.value > 4) return {};
            if (s.silentQueries & (1u << (message.value - 1))) return {};
            return {s.status[message.value - 1]};
        case Message::Kind::kCommand:
            if (message.name == kGetName) {
                Bytes name = ToBytes("_" + s.model);
                name.push_back(0);
                return name;
            }
            if (message.name == kGetEthernet) {
                Bytes para{0x45, 0x54, 0x48, 0x00};  // bytes 0..7 are no business of the tool
                AppendReversed(para, s.ip);
                AppendReversed(para, s.mask);
                AppendReversed(para, s.gateway);
                para.insert(para.end(), s.mac.begin(), s.mac.end());
                para.push_back(s.dhcp ? 2 : 1);
                return para;
            }
            expectBlock = message.name == kSetEthernet;
            return {};
        case Message::Kind::kEthernetBlock:
            s.dhcp = message.data[12] == 2;
            if (!s.dhcp) {
                s.ip = FromReversed(message.data, 0);
                s.mask = FromReversed(message.data, 4);
                s.gateway = FromReversed(message.data, 8);
            }
            return {};
        case Message::Kind::kGetKey: {
            Bytes value;
            if (message.id == 100) value = {static_cast<uint8_t>(s.dhcp ? 1 : 0)};
            if (message.id == 101) value.assign(s.ip.begin(), s.ip.end());
            if (message.id == 102) value.assign(s.mask.begin(), s.mask.end());
            if (message.id == 103) value.assign(s.gateway.begin(), s.gateway.end());
            if (message.id == 113) value.assign(s.mac.begin(), s.mac.end());
            if (value.size() > message.value) value.resize(message.value);
            return value;
        }
        case Message::Kind::kSetKey: {
            const Bytes& d = message.data;
            if (message.id == 100 && d.size() == 1) s.dhcp = d[0] == 1;
            Ipv4* target = message.id == 101   ? &s.ip
                           : message.id == 102 ? &s.mask
                           : message.id == 103 ? &s.gateway
                                               : nullptr;
            if (target && d.size() == 4) std::copy(d.begin(), d.end(), target->begin());
            return {};
        }
        case Message::Kind::kGetVal: {
            auto found = s.values.find(message.name);
            return found != s.values.end() ? ToBytes(found->second) : Bytes{};
        }
        case Message::Kind::kSetVal:
            s.values[message.name] = message.text;
            return {};
        default:
            return {};
    }
}

void SimPrinter::Record(Message message) {
    {
        std::lock_guard guard(lock_);
        bool merge = message.kind == Message::Kind::kUnknown && !received_.empty() &&
                     received_.back().kind == Message::Kind::kUnknown;
        if (merge)
            received_.back().raw.insert(received_.back().raw.end(), message.raw.begin(),
                                        message.raw.end());
        else
            received_.push_back(std::move(message));
    }
    changed_.notify_all();
}

}  // namespace printersim
