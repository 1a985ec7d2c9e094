// TCP over the socket layer: connect, send and receive against deadlines, and a listener for
// the test peers. Every socket here is non-blocking; waits end at the deadline given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "net/Endpoint.h"
#include "net/Socket.h"

namespace net {

class TcpStream {
  public:
    TcpStream() = default;
    explicit TcpStream(Socket socket) : socket_(std::move(socket)) {}

    // A connected stream with Nagle's delay off, or a closed one when the peer refused or the
    // deadline passed first.
    static TcpStream Connect(const Ipv4Endpoint& peer, Clock::time_point deadline);

    bool IsOpen() const { return socket_.IsOpen(); }
    void Close() { socket_.Close(); }
    void Shutdown() { socket_.Shutdown(); }

    // Waits until the link takes at least one byte or the deadline passes: kDone with `sent`
    // > 0, kTimeout, kError. While it waits it offers the bytes again every few milliseconds,
    // since the system's "writable" lags well behind the room a slow reader frees.
    IoResult SendSome(const uint8_t* data, std::size_t size, Clock::time_point deadline,
                      std::size_t& sent);
    // Sends every byte before the deadline: kDone, kTimeout or kError.
    IoResult SendAll(const uint8_t* data, std::size_t size, Clock::time_point deadline);

    // Waits until bytes arrive or the deadline passes, then takes what has arrived, at most
    // `capacity`: kDone with `received` > 0, kTimeout, kClosed, kError. A deadline already
    // past makes it a poll.
    IoResult ReceiveSome(uint8_t* buffer, std::size_t capacity, Clock::time_point deadline,
                         std::size_t& received);

    // Throws away what has arrived and not been read, up to `limit` bytes, without waiting.
    void DiscardPending(std::size_t limit);

  private:
    Socket socket_;
};

class TcpListener {
  public:
    // Listens on `local` (port 0 picks a free one), with SO_REUSEADDR; closed when it cannot.
    static TcpListener Listen(const Ipv4Endpoint& local, int backlog = 16);

    bool IsOpen() const { return socket_.IsOpen(); }
    void Close() { socket_.Close(); }
    uint16_t Port() const { return port_; }

    // A client that connected before the deadline (Nagle's delay off), or a closed stream.
    TcpStream Accept(Clock::time_point deadline);

  private:
    Socket socket_;
    uint16_t port_ = 0;
};

}  // namespace net
