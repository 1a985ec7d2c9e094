/*
 * Runs one simulated printer, whose serving thread takes one client at a time. ServeClient feeds
 * the received bytes to ParseNext, hands each message to state_ and carries out the reaction: an
 * answer, a restart or a move to another address. The settings, address_, received_ and log_ are
 * shared with other threads under lock_, and changed_ wakes those who wait for a change. The
 * listener and bindIp_ belong to the serving thread once it runs. Faults change how the printer
 * accepts or answers, not how it parses.
 */
#include "printersim/SimPrinter.h"

#include <cstdio>
#include <stdexcept>

namespace printersim {
namespace {

// How quickly the serving thread notices a stop or a new fault.
constexpr auto kPoll = std::chrono::milliseconds(20);
// How long an answer may take to leave; a client that stops reading does not hold the printer.
constexpr auto kSendBound = std::chrono::seconds(5);

// The bound starts anew with each call, so an answer sent byte by byte gets it for every byte.
void SendRaw(net::TcpStream& client, const Bytes& bytes) {
    client.SendAll(bytes.data(), bytes.size(), net::Clock::now() + kSendBound);
}

std::string FormatMac(const std::array<uint8_t, 6>& mac) {
    // Six pairs of digits, five colons and the closing zero make 18.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

// Runs in the constructor's initializer list, so a forbidden address throws before a socket or
// thread exists.
Ipv4 ServableAddress(const std::string& address) {
    Ipv4 ip{};
    if (!ParseIpv4(address, ip)) throw std::runtime_error("not an IPv4 address: " + address);
    if (!MayServeAt(ip)) throw std::runtime_error("no printer may serve here: " + WhyNotServed(ip));
    return ip;
}

PrinterSettings AtAddress(PrinterSettings settings, const Ipv4& ip) {
    settings.ip = ip;
    return settings;
}

void AddNote(LogEntry& entry, const std::string& text) {
    entry.note += (entry.note.empty() ? "" : "; ") + text;
}

}  // namespace

// Members are built in the order the class declares them, so bindIp_ has to be declared before
// address_ and state_, which are made from it. AtAddress overrides the address in the given
// settings with the one served.
SimPrinter::SimPrinter(const std::string& address, uint16_t port, CommandTable commands,
                       PrinterSettings settings, CommandSink sink)
    : bindIp_(ServableAddress(address)),
      port_(port),
      commands_(std::move(commands)),
      sink_(std::move(sink)),
      address_(FormatIpv4(bindIp_)),
      state_(AtAddress(std::move(settings), bindIp_)) {
    if (!OpenListener())
        throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port));
    port_ = listener_.Port();  // the free port picked for port 0
    // Started last, because the thread uses the listener, port_ and state_ at once.
    server_ = std::thread([this] { Serve(); });
}

SimPrinter::~SimPrinter() {
    {
        // Setting stop_ under the lock keeps a waiter from checking it, missing the notification
        // and then sleeping on.
        std::lock_guard guard(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    // The listener may be closed only after the join, since the serving thread uses it without a
    // lock.
    server_.join();
    CloseListener();
}

std::string SimPrinter::Address() const {
    std::lock_guard guard(lock_);
    return address_;
}

std::u16string SimPrinter::PortAddress() const {
    std::string text = "NET," + Address() + "," + std::to_string(port_);
    return std::u16string(text.begin(), text.end());
}

PrinterSettings SimPrinter::Settings() const {
    std::lock_guard guard(lock_);
    return state_.Settings();
}

void SimPrinter::Update(const std::function<void(PrinterSettings&)>& change) {
    {
        std::lock_guard guard(lock_);
        // `change` runs with lock_ held, so it should touch only the settings passed to it.
        state_.Update(change);
    }
    changed_.notify_all();
}

void SimPrinter::SetFault(Fault fault, std::chrono::milliseconds delay) {
    std::unique_lock guard(lock_);
    // Goes to state_ directly because lock_ is already held here and Update would take it again.
    state_.Update([&](PrinterSettings& s) {
        s.fault = fault;
        s.faultDelay = delay;
    });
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

std::vector<LogEntry> SimPrinter::CommandLog() const {
    std::lock_guard guard(lock_);
    return log_;
}

void SimPrinter::ClearReceived() {
    std::lock_guard guard(lock_);
    received_.clear();
    log_.clear();
}

bool SimPrinter::WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) const {
    // A run of unknown bytes counts as one message, since Record merges it.
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, timeout, [&] { return received_.size() >= count; });
}

bool SimPrinter::WaitForCommands(std::size_t count, std::chrono::milliseconds timeout) const {
    // Unknown bytes enter log_ when their run ends, so their entry can come later than the message
    // in received_.
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, timeout, [&] { return log_.size() >= count; });
}

std::string SimPrinter::DiscoveryReply() const {
    std::lock_guard guard(lock_);
    // A reference into state_, so the lock must be held until the text is built.
    const PrinterSettings& s = state_.Settings();
    return address_ + "\r\n" + s.statusWord + "\r\n" + "9100\r\n" + s.serial + "\r\n" +
           FormatMac(s.mac) + "\r\n" + s.model + "\r\n" + s.firmware;
}

// On the port the printer took when it was made; other threads read port_ unlocked.
net::TcpListener SimPrinter::Listen(const Ipv4& ip) {
    return net::TcpListener::Listen({ip, port_});
}

bool SimPrinter::OpenListener() {
    listener_ = Listen(bindIp_);
    return listener_.IsOpen();
}

void SimPrinter::CloseListener() {
    listener_.Close();
}

// Takes up a new address, listening there before it lets the old one go; a printer that may
// not or cannot serve there stays where it is. Notes either in the entry.
bool SimPrinter::MoveTo(const Ipv4& target, LogEntry& entry) {
    if (target == bindIp_) return false;
    const std::string to = FormatIpv4(target);
    if (!MayServeAt(target)) {
        AddNote(entry, "did not move: " + WhyNotServed(target));
        return false;
    }
    // Uses a separate listener, so that a failure leaves the old one serving.
    net::TcpListener moved = Listen(target);
    if (!moved.IsOpen()) {
        AddNote(entry, "did not move: cannot listen on " + to + ":" + std::to_string(port_));
        return false;
    }
    // While refusing connections the printer has no listener: it opens at the new address later.
    if (listener_.IsOpen()) listener_ = std::move(moved);
    // bindIp_ is where OpenListener listens next; address_ is the copy that other threads read,
    // hence the lock for it alone.
    bindIp_ = target;
    {
        std::lock_guard guard(lock_);
        address_ = to;
    }
    AddNote(entry, "moved to " + to);
    return true;
}

void SimPrinter::Serve() {
    while (!stop_) {
        bool refuse = Settings().fault == Fault::kRefuse;
        // True when the listener is in the wrong state: open while refusing, or closed while not.
        // If opening fails, the next round tries again.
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
            // Wakes on a notification or after kPoll, and the loop then looks at the settings
            // afresh.
            changed_.wait_for(guard, kPoll);
            continue;
        }
        net::TcpStream client = listener_.Accept(net::Clock::now() + kPoll);
        if (!client.IsOpen()) continue;
        ++connections_;
        ServeClient(client);
    }
}

// Bytes of an unfinished command stay in `input` across reads. The loop ends when the link closes,
// the printer stops, or a reaction or fault drops the client.
void SimPrinter::ServeClient(net::TcpStream& client) {
    Bytes input;
    LogEntry garbage;  // a run of bytes that make no command: one entry when the run ends
    auto endGarbage = [&] {
        if (garbage.raw.empty()) return;
        Log(std::move(garbage));
        garbage = {};
    };
    bool open = true;
    while (open && !stop_) {
        uint8_t chunk[1024];
        std::size_t got = 0;
        const auto received =
            client.ReceiveSome(chunk, sizeof chunk, net::Clock::now() + kPoll, got);
        if (received == net::IoResult::kTimeout) continue;
        if (received != net::IoResult::kDone) break;
        input.insert(input.end(), chunk, chunk + got);
        while (open) {
            ParseResult parsed = ParseNext(input, commands_);
            if (parsed.outcome == ParseResult::Outcome::kNeedMore) break;
            LogEntry entry;
            Reaction reaction;
            {
                // The lock covers just the state change: Record, MoveTo and Log take lock_
                // themselves. The entry gets the address from before a possible move.
                std::lock_guard guard(lock_);
                reaction = state_.Take(parsed.message, entry);
                entry.address = address_;
            }
            Record(std::move(parsed.message));
            if (entry.outcome == Outcome::kUnknown) {
                if (garbage.raw.empty())
                    garbage = std::move(entry);
                else
                    garbage.raw.insert(garbage.raw.end(), entry.raw.begin(), entry.raw.end());
                continue;
            }
            // Logs the garbage before the command that ended it, which keeps the log in order of
            // arrival.
            endGarbage();
            const bool moved = reaction.moveTo && MoveTo(*reaction.moveTo, entry);
            // Logged before the answer leaves, so a client that has its answer finds the command
            // in the log. MoveTo comes earlier because it adds its note to the entry.
            Log(std::move(entry));
            // A printer that restarts or takes up another address drops the link.
            if (reaction.restart || moved) {
                open = false;
            } else if (!reaction.answer.empty()) {
                // Reads the fault now, so one set while the link is open applies to the next
                // answer.
                PrinterSettings now = Settings();
                Answer(client, std::move(reaction.answer), now.fault, now.faultDelay, open);
            }
        }
    }
    endGarbage();
    // What remains is an unfinished command or bytes behind one that dropped the link. They go to
    // the log but not to received_.
    if (input.empty()) return;
    LogEntry left;
    left.address = Address();
    left.command = "unknown";
    left.raw = std::move(input);
    left.note = "left over when the link closed";
    Log(std::move(left));
}

void SimPrinter::Answer(net::TcpStream& client, Bytes answer, Fault fault,
                        std::chrono::milliseconds delay, bool& keepOpen) {
    auto pause = [&](std::chrono::milliseconds length) {
        std::unique_lock guard(lock_);
        // Other notifications do not cut the pause short, but a stop does.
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
            // Keeps the length and replaces the content.
            answer.assign(answer.size(), '?');
            break;
        case Fault::kShort:
            // Rounds down: five bytes become two, and a single byte becomes none.
            answer.resize(answer.size() / 2);
            break;
        case Fault::kDropMidAnswer:
            answer.resize(answer.size() / 2);
            SendRaw(client, answer);
            // Ends both loops in ServeClient, so no further command is taken from this link.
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

void SimPrinter::Record(Message message) {
    {
        std::lock_guard guard(lock_);
        // ParseNext hands out unknown bytes one at a time; joining them keeps a run as one
        // message.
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

void SimPrinter::Log(LogEntry entry) {
    // Called without lock_, on the serving thread, so the sink may ask the printer for its state.
    // It runs before the entry is added, so whoever WaitForCommands releases can rely on the sink
    // having seen it.
    if (sink_) sink_(entry);
    {
        std::lock_guard guard(lock_);
        log_.push_back(std::move(entry));
    }
    changed_.notify_all();
}

}  // namespace printersim
