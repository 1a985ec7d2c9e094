// One owned socket of the platform's socket layer; TCP and UDP build on it (Tcp.h, Udp.h).
#pragma once

#include <chrono>
#include <cstdint>

namespace net {

using Clock = std::chrono::steady_clock;
// A deadline that has always passed: a call given it only takes what is there.
constexpr Clock::time_point kNoWait{};

// The platform's socket handle as an integer; kNoSocket when there is none.
using SocketHandle = intptr_t;
constexpr SocketHandle kNoSocket = -1;

// How a call that waits until a deadline ended.
enum class IoResult {
    kDone,     // some bytes moved (or the link stands)
    kTimeout,  // nothing could move before the deadline
    kClosed,   // receive only: the peer closed the link
    kError,
};

// Owns one non-blocking socket and closes it when it goes.
class Socket {
  public:
    Socket() = default;
    explicit Socket(SocketHandle handle) : handle_(handle) {}
    ~Socket() { Close(); }
    Socket(Socket&& other) noexcept : handle_(other.Release()) {}
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool IsOpen() const { return handle_ != kNoSocket; }
    SocketHandle Handle() const { return handle_; }
    void Close();
    // Ends both directions at once; the peer sees the end of the link. Safe while another
    // thread waits on the socket, which the socket's closing is not.
    void Shutdown();

  private:
    SocketHandle Release() {
        SocketHandle handle = handle_;
        handle_ = kNoSocket;
        return handle;
    }

    SocketHandle handle_ = kNoSocket;
};

}  // namespace net
