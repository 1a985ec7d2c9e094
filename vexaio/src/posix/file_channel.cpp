// Device nodes and files over a non-blocking POSIX file descriptor.
#include "../file_channel.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace vexaio {
namespace {

// While a write waits for room it offers its bytes again this often, so that room a slow
// reader frees counts as soon as it is there, not only once "writable" is reported.
constexpr int kWriteRetryMs = 20;

class FdChannel : public Channel {
  public:
    explicit FdChannel(int fd) : fd_(fd) {}
    ~FdChannel() override { ::close(fd_); }
    FdChannel(const FdChannel&) = delete;
    FdChannel& operator=(const FdChannel&) = delete;

    IoResult Write(const uint8_t* data, std::size_t size, Clock::time_point deadline,
                   std::size_t& moved) override {
        moved = 0;
        for (;;) {
            const ssize_t n = ::write(fd_, data, size);
            if (n > 0) {
                moved = static_cast<std::size_t>(n);
                return IoResult::kDone;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return IoResult::kError;
            const int left = MillisecondsLeft(deadline, kWriteRetryMs);
            if (left == 0) return IoResult::kTimeout;
            if (!WaitFor(POLLOUT, left)) return IoResult::kError;
        }
    }

    IoResult Read(uint8_t* buffer, std::size_t size, Clock::time_point deadline,
                  std::size_t& moved) override {
        moved = 0;
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, size);
            if (n >= 0) {
                moved = static_cast<std::size_t>(n);  // 0: the end of a file
                return IoResult::kDone;
            }
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return IoResult::kError;
            const int left = MillisecondsLeft(deadline, INT_MAX);
            if (left == 0) return IoResult::kTimeout;
            if (!WaitFor(POLLIN, left)) return IoResult::kError;
        }
    }

  private:
    // False only when the wait itself fails; a time-out shows at the next try.
    bool WaitFor(short events, int milliseconds) {
        pollfd entry{fd_, events, 0};
        const int ready = ::poll(&entry, 1, milliseconds);
        return ready >= 0 || errno == EINTR;
    }

    int fd_;
};

}  // namespace

const std::size_t kMaxPathLength = PATH_MAX - 1;

int OpenFileChannel(const std::string& path, std::unique_ptr<Channel>& channel) {
    // Non-blocking, so that a device that stops taking data hits the write stall limit.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return VEXA_IO_ERR_OPEN_FAILED;
    struct stat info {};
    // What was in a regular file before is not part of what the port writes.
    if (::fstat(fd, &info) != 0 || (S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return VEXA_IO_ERR_OPEN_FAILED;
    }
    auto* made = new (std::nothrow) FdChannel(fd);
    if (made == nullptr) {
        ::close(fd);
        return VEXA_IO_ERR_NO_MEMORY;
    }
    channel.reset(made);
    return 0;
}

}  // namespace vexaio
