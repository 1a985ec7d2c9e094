// Open, close, write and read over a non-blocking file descriptor, with bounded waits.
#include "fd_port.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <utility>

namespace vexaio {
namespace {

// A write that makes no progress for this long gives up (a printer that stopped reading).
constexpr int kWriteStallTimeoutMs = 5000;
// `read` waits this long for the first byte.
constexpr int kReadTimeoutMs = 1000;

// NewFdPort points state at the FdPort that contains the port itself.
FdPort* Self(vexa_io_port* port) {
    return static_cast<FdPort*>(port->state);
}

// 1 when the fd is ready for `events`, 0 on time-out, -1 on failure.
int WaitFor(int fd, short events, int timeoutMs) {
    pollfd entry{fd, events, 0};
    while (true) {
        const int ready = poll(&entry, 1, timeoutMs);
        // A hang-up or error on the descriptor also counts as ready; the read or write that
        // follows then reports it.
        if (ready >= 0) return ready > 0 ? 1 : 0;
        // A signal does not end the wait: it starts again with the full time.
        if (errno != EINTR) return -1;
    }
}

ssize_t WriteSome(const FdPort& self, const char* data, size_t length) {
    // MSG_NOSIGNAL: a peer that has gone must give an error, not end the process.
    if (self.kind->isSocket) return send(self.fd, data, length, MSG_NOSIGNAL);
    // Device nodes and files are not sockets, and send would fail on them.
    return write(self.fd, data, length);
}

// Takes what has arrived without waiting.
int ReadAvailable(const FdPort& self, void* buffer, int length, int* got) {
    while (true) {
        const ssize_t n = read(self.fd, buffer, static_cast<size_t>(length));
        if (n > 0) {
            *got = static_cast<int>(n);
            return 0;
        }
        // Zero bytes mean that a socket's peer has closed, but for a file only its end, which is a
        // success with *got left at 0.
        if (n == 0) return self.kind->isSocket ? VEXA_IO_ERR_READ : 0;
        if (errno == EINTR) continue;
        // Nothing has arrived yet, which is no error on a non-blocking descriptor.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return VEXA_IO_ERR_READ;
    }
}

// The checks every read starts with; answers 1 when the read goes on.
int CheckRead(vexa_io_port* port, const void* buffer, int length, int* got, int& result) {
    result = 0;
    if (port == nullptr) {
        result = VEXA_IO_ERR_HANDLE;
    } else if (got == nullptr || length < 0 || (buffer == nullptr && length > 0)) {
        result = VEXA_IO_ERR_PARAM;
    } else if (Self(port)->fd < 0) {
        *got = 0;
        result = VEXA_IO_ERR_NOT_OPEN;
    } else {
        *got = 0;
        // A zero length ends here with success. If it went on, the zero that read returns would
        // look like a closed connection.
        return length > 0 ? 1 : 0;
    }
    return 0;
}

int Open(vexa_io_port* port) {
    if (port == nullptr) return VEXA_IO_ERR_HANDLE;
    FdPort& self = *Self(port);
    if (self.fd >= 0) return VEXA_IO_ERR_ALREADY_OPEN;
    // The kind's own function does the opening and receives the fd field to fill; its result is
    // passed on unchanged.
    return self.kind->openFd(self, self.fd);
}

int Close(vexa_io_port* port) {
    if (port == nullptr) return VEXA_IO_ERR_HANDLE;
    FdPort& self = *Self(port);
    if (self.fd < 0) return VEXA_IO_ERR_NOT_OPEN;
    close(self.fd);
    // The negative value marks the port closed. It allows a new Open and keeps a second Close from
    // hitting a descriptor number the system has since given to something else.
    self.fd = -1;
    return 0;
}

int Write(vexa_io_port* port, const void* data, int, int length, int* written) {
    if (port == nullptr) return VEXA_IO_ERR_HANDLE;
    // Cleared before the other checks, so a refused call reports 0 bytes.
    if (written != nullptr) *written = 0;
    if (length < 0 || (data == nullptr && length > 0)) return VEXA_IO_ERR_PARAM;
    const FdPort& self = *Self(port);
    if (self.fd < 0) return VEXA_IO_ERR_NOT_OPEN;
    const char* bytes = static_cast<const char*>(data);
    size_t done = 0;
    // One call may take only part of the data. With 10 bytes, the peer may take 4, make the loop
    // wait, then take 6; *written goes from 0 to 4 to 10.
    while (done < static_cast<size_t>(length)) {
        const ssize_t n = WriteSome(self, bytes + done, static_cast<size_t>(length) - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            // Updated after each part, so the count is right even when a later part fails or times
            // out.
            if (written != nullptr) *written = static_cast<int>(done);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Each wait gets the full time again, so a slow peer is given up only when it stalls,
            // however long the whole write lasts.
            const int ready = WaitFor(self.fd, POLLOUT, kWriteStallTimeoutMs);
            if (ready == 0) return VEXA_IO_ERR_WRITE_TIMEOUT;
            if (ready < 0) return VEXA_IO_ERR_WRITE;
            continue;
        }
        // A result of zero also ends here, since trying again could loop without progress.
        return VEXA_IO_ERR_WRITE;
    }
    return 0;
}

int Read(vexa_io_port* port, void* buffer, int, int length, int* got) {
    int result;
    if (CheckRead(port, buffer, length, got, result) == 0) return result;
    const FdPort& self = *Self(port);
    // Only the first byte is waited for; the read then takes what is there, which may be less than
    // length.
    const int ready = WaitFor(self.fd, POLLIN, kReadTimeoutMs);
    if (ready == 0) return VEXA_IO_ERR_READ_TIMEOUT;
    if (ready < 0) return VEXA_IO_ERR_READ;
    return ReadAvailable(self, buffer, length, got);
}

int ReadPoll(vexa_io_port* port, void* buffer, int, int length, int* got) {
    int result;
    if (CheckRead(port, buffer, length, got, result) == 0) return result;
    // CheckRead has already set *got to 0, so nothing arrived shows as success with no bytes.
    return ReadAvailable(*Self(port), buffer, length, got);
}

void Destroy(vexa_io_port* port) {
    FdPort* self = Self(port);
    if (self->fd >= 0) close(self->fd);
    // The port is a member of this object, so the caller's pointer is invalid from here on.
    delete self;
}

}  // namespace

// The returned port lies inside the new FdPort, so it must be released through its destroy member
// and not freed directly. The kind is kept by address and must outlive the port. Null means that
// memory ran out.
vexa_io_port* NewFdPort(const PortKind& kind, std::string path, const sockaddr_in& address) {
    auto* self = new (std::nothrow) FdPort;
    if (self == nullptr) return nullptr;
    self->kind = &kind;
    self->path = std::move(path);
    self->address = address;
    vexa_io_port& port = self->port;
    port.state = self;
    port.destroy = Destroy;
    port.kind = kind.name;
    port.open = Open;
    port.close = Close;
    port.write = Write;
    port.read = Read;
    port.read_poll = ReadPoll;
    return &port;
}

}  // namespace vexaio
