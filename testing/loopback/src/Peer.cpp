/*
 * Runs a small TCP server for tests on a thread of its own. The constructor opens the listener and
 * starts Serve, which accepts a client, publishes it under lock_ and stays in ServeClient until
 * that connection ends. Test threads meet the serving thread through lock_ and changed_: they wait
 * there for a connection or for received bytes. Blocking steps of the serving loops are kept short
 * so that the stop flag is seen soon.
 */
#include "loopback/Peer.h"

#include <stdexcept>

namespace loopback {
namespace {

using net::Clock;
using net::IoResult;

// How quickly the serving thread notices a stop or a disconnect.
constexpr auto kStep = std::chrono::milliseconds(20);

std::string FormatIpv4(const net::Ipv4Address& ip) {
    return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
           std::to_string(ip[3]);
}

}  // namespace

Peer::Peer(PeerOptions options)
    : options_(std::move(options)),
      listener_(net::TcpListener::Listen({options_.address, options_.port})) {
    if (options_.address[0] != 127) throw std::runtime_error("test peers live on loopback only");
    if (!listener_.IsOpen())
        throw std::runtime_error("cannot listen on " + FormatIpv4(options_.address));
    port_ = listener_.Port();
    // Started last, when the members Serve uses are ready. A throw above leaves no running thread
    // behind.
    server_ = std::thread([this] { Serve(); });
}

// The thread uses this object's members, so it must have ended before they are destroyed.
Peer::~Peer() {
    stop_ = true;
    server_.join();
}

std::string Peer::Endpoint() const {
    return FormatIpv4(options_.address) + "," + std::to_string(port_);
}

Bytes Peer::WaitForBytes(std::size_t count) {
    std::unique_lock guard(lock_);
    // A timeout is not reported: the caller gets what has come so far and must check the size.
    changed_.wait_for(guard, kWaitBound, [&] { return received_.size() >= count; });
    return received_;
}

// The bytes pile up over the peer's whole life; a new connection does not clear them.
Bytes Peer::Received() {
    std::lock_guard guard(lock_);
    return received_;
}

bool Peer::Send(const Bytes& bytes) {
    std::unique_lock guard(lock_);
    // The wait releases lock_, so Serve can publish a client meanwhile. The send then holds it,
    // which keeps Serve from closing the stream midway.
    if (!changed_.wait_for(guard, kWaitBound, [&] { return connected_; })) return false;
    return client_.SendAll(bytes.data(), bytes.size(), Clock::now() + kWaitBound) ==
           IoResult::kDone;
}

void Peer::Disconnect() {
    std::lock_guard guard(lock_);
    // Only shut down, not closed: the serving thread may be using the stream without the lock, and
    // closes it itself in Serve.
    client_.Shutdown();
}

void Peer::Serve() {
    while (!Stopped()) {
        // The short deadline brings the loop back to the stop flag when no client comes.
        net::TcpStream client = listener_.Accept(Clock::now() + kStep);
        if (!client.IsOpen()) continue;
        ++connections_;
        {
            std::lock_guard guard(lock_);
            client_ = std::move(client);
            connected_ = true;
        }
        changed_.notify_all();
        ServeClient();
        {
            std::lock_guard guard(lock_);
            client_.Close();
            connected_ = false;
        }
        changed_.notify_all();
    }
}

// Runs until the client goes, the peer is told to disconnect, or the peer stops.
void Peer::ServeClient() {
    const auto& greeting = options_.greeting;
    if (client_.SendAll(greeting.data(), greeting.size(), Clock::now() + kWaitBound) !=
        IoResult::kDone)
        return;
    const auto slowUntil = Clock::now() + options_.slowFor;
    // The fill matters for kFlood, which sends it; kRecord overwrites it with what it reads.
    Bytes chunk(options_.then == PeerOptions::Then::kFlood ? 4096 : options_.readChunk, '?');
    while (!Stopped()) {
        std::size_t moved = 0;
        // Stays so for kIgnore, which makes no call on the stream, and a timeout keeps the loop
        // going.
        IoResult result = IoResult::kTimeout;
        switch (options_.then) {
            case PeerOptions::Then::kFlood:
                result = client_.SendSome(chunk.data(), chunk.size(), Clock::now() + kStep, moved);
                break;
            case PeerOptions::Then::kIgnore:
                std::this_thread::sleep_for(kStep);
                break;
            case PeerOptions::Then::kRecord: {
                const bool slow = options_.readPace.count() > 0 && Clock::now() < slowUntil;
                // One moment serves as the receive deadline and the end of the pause. With a chunk
                // of 100 and a pace of 50 ms, bytes that come after 10 ms are followed by 40 ms of
                // sleep, so at most 100 bytes are read per 50 ms.
                const auto next = Clock::now() + (slow ? options_.readPace : kStep);
                result = client_.ReceiveSome(chunk.data(), chunk.size(), next, moved);
                if (result == IoResult::kDone) {
                    {
                        // Locked for the append alone: holding it through the receive would block
                        // Send and the waiting tests.
                        std::lock_guard guard(lock_);
                        received_.insert(received_.end(), chunk.begin(),
                                         chunk.begin() + static_cast<long>(moved));
                    }
                    changed_.notify_all();
                    if (slow) std::this_thread::sleep_until(next);
                }
                break;
            }
        }
        if (result == IoResult::kClosed || result == IoResult::kError) return;
    }
}

std::string NetDescriptor(const Peer& peer) {
    return "NET," + peer.Endpoint();
}

std::u16string NetPortAddress(const Peer& peer) {
    const std::string text = NetDescriptor(peer);
    // Widening char by char is enough, as the text is ASCII: letters, digits, dots and commas.
    return std::u16string(text.begin(), text.end());
}

}  // namespace loopback
