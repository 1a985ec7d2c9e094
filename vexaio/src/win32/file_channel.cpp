// Device nodes and files over a Win32 file handle, with overlapped calls so that every wait
// ends at its deadline.
#include "../file_channel.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <new>
#include <string>

namespace vexaio {
namespace {

// No single call moves more than this; the callers go on with the rest.
constexpr std::size_t kMaxChunk = 1 << 20;

std::wstring Widen(const std::string& text) {
    const int units =
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (units <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                          units);
    return wide;
}

class HandleChannel : public Channel {
  public:
    // `seekable`: a disk file, whose overlapped calls name their offset; a device has none.
    HandleChannel(HANDLE file, HANDLE event, bool seekable)
        : file_(file), event_(event), seekable_(seekable) {}
    ~HandleChannel() override {
        ::CloseHandle(file_);
        ::CloseHandle(event_);
    }
    HandleChannel(const HandleChannel&) = delete;
    HandleChannel& operator=(const HandleChannel&) = delete;

    IoResult Write(const uint8_t* data, std::size_t size, Clock::time_point deadline,
                   std::size_t& moved) override {
        OVERLAPPED call = Prepare();
        const BOOL done = ::WriteFile(file_, data, Chunk(size), nullptr, &call);
        return Finish(done, call, deadline, moved);
    }

    IoResult Read(uint8_t* buffer, std::size_t size, Clock::time_point deadline,
                  std::size_t& moved) override {
        OVERLAPPED call = Prepare();
        const BOOL done = ::ReadFile(file_, buffer, Chunk(size), nullptr, &call);
        const IoResult result = Finish(done, call, deadline, moved);
        // The end of a file, or of a pipe whose writer has gone: nothing more to read.
        if (result == IoResult::kError &&
            (error_ == ERROR_HANDLE_EOF || error_ == ERROR_BROKEN_PIPE)) {
            moved = 0;
            return IoResult::kDone;
        }
        return result;
    }

  private:
    static DWORD Chunk(std::size_t size) { return static_cast<DWORD>(std::min(size, kMaxChunk)); }

    OVERLAPPED Prepare() {
        OVERLAPPED call{};
        call.hEvent = event_;
        if (seekable_) {
            call.Offset = static_cast<DWORD>(offset_ & 0xFFFFFFFFu);
            call.OffsetHigh = static_cast<DWORD>(offset_ >> 32);
        }
        error_ = ERROR_SUCCESS;
        cancelled_ = false;
        return call;
    }

    // Waits for the call until the deadline; one cut off there is cancelled, and what it moved
    // before counts.
    IoResult Finish(BOOL done, OVERLAPPED& call, Clock::time_point deadline, std::size_t& moved) {
        moved = 0;
        if (!done && ::GetLastError() != ERROR_IO_PENDING) {
            error_ = ::GetLastError();
            return IoResult::kError;
        }
        if (!done) {
            // A disk file's call always ends soon: it is waited for, so that a poll never cuts
            // off bytes that are there.
            const DWORD wait = seekable_ ? INFINITE : Milliseconds(deadline);
            const DWORD waited = ::WaitForSingleObject(event_, wait);
            if (waited != WAIT_OBJECT_0) {
                ::CancelIoEx(file_, &call);
                cancelled_ = true;
            }
        }
        DWORD count = 0;
        if (!::GetOverlappedResult(file_, &call, &count, TRUE)) {
            error_ = ::GetLastError();
            if (error_ == ERROR_OPERATION_ABORTED) return IoResult::kTimeout;
            return IoResult::kError;
        }
        moved = count;
        offset_ += count;
        if (cancelled_ && count == 0) return IoResult::kTimeout;
        return IoResult::kDone;
    }

    static DWORD Milliseconds(Clock::time_point deadline) {
        return static_cast<DWORD>(MillisecondsLeft(deadline, INT_MAX));
    }

    HANDLE file_;
    HANDLE event_;
    bool seekable_;
    unsigned long long offset_ = 0;  // disk files: where the next call reads or writes
    DWORD error_ = ERROR_SUCCESS;    // of the last call that failed
    bool cancelled_ = false;         // the last call was cut off at its deadline
};

}  // namespace

const std::size_t kMaxPathLength = MAX_PATH - 1;

int OpenFileChannel(const std::string& path, std::unique_ptr<Channel>& channel) {
    const std::wstring wide = Widen(path);
    if (wide.empty()) return VEXA_IO_ERR_OPEN_FAILED;
    HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (file == INVALID_HANDLE_VALUE) return VEXA_IO_ERR_OPEN_FAILED;
    const bool disk = ::GetFileType(file) == FILE_TYPE_DISK;
    // What was in a regular file before is not part of what the port writes.
    FILE_END_OF_FILE_INFO empty{};
    HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (event == nullptr ||
        (disk && !::SetFileInformationByHandle(file, FileEndOfFileInfo, &empty, sizeof empty))) {
        if (event != nullptr) ::CloseHandle(event);
        ::CloseHandle(file);
        return VEXA_IO_ERR_OPEN_FAILED;
    }
    auto* made = new (std::nothrow) HandleChannel(file, event, disk);
    if (made == nullptr) {
        ::CloseHandle(event);
        ::CloseHandle(file);
        return VEXA_IO_ERR_NO_MEMORY;
    }
    channel.reset(made);
    return 0;
}

}  // namespace vexaio
