// The owned socket and the waits shared by TCP and UDP.
#include "net/Socket.h"

#include "SocketBackend.h"
#include "Wait.h"

namespace net {

Socket& Socket::operator=(Socket&& other) noexcept {
    // Without this test a self-assignment would close the very socket it is meant to keep.
    if (this != &other) {
        Close();
        handle_ = other.Release();
    }
    return *this;
}

void Socket::Close() {
    if (handle_ != kNoSocket) backend::Close(handle_);
    // Forgetting the handle makes a second Close, such as the destructor's, do nothing.
    handle_ = kNoSocket;
}

void Socket::Shutdown() {
    if (handle_ != kNoSocket) backend::Shutdown(handle_);
}

int MillisecondsLeft(Clock::time_point deadline) {
    // Rounded down, the last 0.3 ms would become 0 and WaitUntil would spin until the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return 0;
    return left.count() > kLongestWaitMs ? kLongestWaitMs : static_cast<int>(left.count());
}

bool WaitUntil(const SocketHandle* sockets, std::size_t count, backend::Readiness readiness,
               Clock::time_point deadline, std::size_t& ready) {
    for (;;) {
        const auto result =
            backend::Wait(sockets, count, readiness, MillisecondsLeft(deadline), ready);
        if (result == backend::Io::kDone) return true;
        // A wait cut to kLongestWaitMs ends before the deadline and goes round again. An
        // interrupted one does so even past the deadline, then with 0 ms.
        if (result != backend::Io::kInterrupted && Clock::now() >= deadline) return false;
    }
}

bool WaitUntil(SocketHandle socket, backend::Readiness readiness, Clock::time_point deadline) {
    std::size_t ready = 0;
    return WaitUntil(&socket, 1, readiness, deadline, ready);
}

}  // namespace net
