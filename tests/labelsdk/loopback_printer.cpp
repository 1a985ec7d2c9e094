/*
 * Plays a printer on the loopback interface: a background thread accepts one client at a time and
 * appends what it receives to a shared buffer. The test's thread waits on a condition variable for
 * bytes or a connection, and sends or disconnects through the shared descriptor. The mutex guards
 * the buffer, the connection state and that descriptor. A pipe wakes the thread when the object is
 * destroyed.
 */
#include "loopback_printer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace {

constexpr auto kWaitBound = std::chrono::seconds(10);

}  // namespace

LoopbackPrinter::LoopbackPrinter() {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The address leaves the port at 0, so bind picks a free one and getsockname reads it back.
    // Parallel tests therefore do not collide.
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listenFd_, 4) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        pipe(wakeFds_) != 0) {
        throw std::runtime_error("loopback listener");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

LoopbackPrinter::~LoopbackPrinter() {
    // The thread may be blocked in poll without a limit, so a byte in the pipe ends it. The
    // descriptors are closed only after the join, when the thread no longer uses them.
    const char stop = 's';
    (void)!write(wakeFds_[1], &stop, 1);
    thread_.join();
    if (connectionFd_ >= 0) close(connectionFd_);
    close(listenFd_);
    close(wakeFds_[0]);
    close(wakeFds_[1]);
}

std::string LoopbackPrinter::Descriptor() const {
    return "NET,127.0.0.1," + std::to_string(port_);
}

void LoopbackPrinter::Serve() {
    int fd = -1;
    while (true) {
        // Watches the listener or the client, not both, so a second client waits in the backlog
        // until the first is gone.
        pollfd entries[2] = {{wakeFds_[0], POLLIN, 0}, {fd >= 0 ? fd : listenFd_, POLLIN, 0}};
        if (poll(entries, 2, -1) < 0) continue;
        if (entries[0].revents != 0) return;
        if (fd < 0) {
            fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            std::lock_guard lock(mutex_);
            connectionFd_ = fd;
            connected_ = fd >= 0;
            changed_.notify_all();
            continue;
        }
        char bytes[4096];
        const ssize_t n = recv(fd, bytes, sizeof bytes, 0);
        // Held while the descriptor is closed and reset, so Disconnect cannot use it after it was
        // closed.
        std::lock_guard lock(mutex_);
        if (n <= 0) {
            // The client went; the next one may connect.
            close(fd);
            fd = connectionFd_ = -1;
            connected_ = false;
            continue;
        }
        received_.append(bytes, static_cast<size_t>(n));
        changed_.notify_all();
    }
}

std::string LoopbackPrinter::WaitForBytes(size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kWaitBound, [&] { return received_.size() >= count; });
    return received_;
}

bool LoopbackPrinter::WaitForConnection() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kWaitBound, [&] { return connected_; });
}

void LoopbackPrinter::Send(const std::string& bytes) {
    if (!WaitForConnection()) throw std::runtime_error("no client connected");
    std::lock_guard lock(mutex_);
    (void)!send(connectionFd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void LoopbackPrinter::Disconnect() {
    std::lock_guard lock(mutex_);
    // Shuts the connection down without closing it. Serve then sees the end of the stream and
    // closes the descriptor itself.
    if (connectionFd_ >= 0) shutdown(connectionFd_, SHUT_RDWR);
}
