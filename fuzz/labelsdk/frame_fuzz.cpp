// The frame reader over a port whose polls deliver the input in arbitrary pieces.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "larkwire.h"
#include "port_io.h"
#include "printer.h"
#include "vexaio/vexaio.h"
#include "win/ManualClock.h"

namespace {

struct ScriptedPort {
    vexa_io_port port{};
    std::string bytes;
    size_t next = 0;
    std::vector<uint8_t> pieces;  // bytes per poll; 0 delivers nothing, 255 fails the poll
    size_t poll = 0;

    ScriptedPort() {
        port.state = this;
        port.destroy = [](vexa_io_port*) {};
        port.read_poll = [](vexa_io_port* p, void* buffer, int, int length, int* got) {
            auto& self = *static_cast<ScriptedPort*>(p->state);
            *got = 0;
            const uint8_t piece = self.poll < self.pieces.size() ? self.pieces[self.poll] : 0;
            ++self.poll;
            if (piece == 255) return -331;
            size_t n = std::min<size_t>(
                {piece, static_cast<size_t>(length), self.bytes.size() - self.next});
            std::memcpy(buffer, self.bytes.data() + self.next, n);
            self.next += n;
            *got = static_cast<int>(n);
            return 0;
        };
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static void* handle = [] {
        void* made = nullptr;
        QelPrinterCreatorA(&made, "QN80");
        return made;
    }();
    FuzzInput in(data, size);
    const int start = in.Take<uint8_t>() % 16;
    const int room = in.Take<uint8_t>() % 64 + 1;
    const auto beginByte = in.Take<uint8_t>();
    const auto endByte = in.Take<uint8_t>();
    ScriptedPort port;
    for (int i = 0; i < larkwire::QEL_READ_ROUNDS; ++i)
        port.pieces.push_back(in.Take<uint8_t>() % 40);
    if (in.Take<uint8_t>() == 0xFF) port.pieces[port.pieces.size() / 2] = 255;
    port.bytes = in.Rest();
    // Virtual time: the reader's pauses cost nothing, and each one is checked.
    win::ManualClock clock;
    win::ScopedClock useClock(clock);
    auto* printer = static_cast<larkwire::QelPrinter*>(handle);
    printer->port = &port.port;
    // Exactly as large as the frame may fill, so that a byte too many is caught.
    std::vector<uint8_t> buffer(static_cast<size_t>(start + room));
    int count = -1;
    const int result =
        QelReadDataEOF(handle, buffer.data(), start, start + room, beginByte, endByte, &count);
    if (count < 0 || count > room) std::abort();
    if (result == 0 && (count == 0 || buffer[static_cast<size_t>(start + count - 1)] != endByte)) {
        std::abort();
    }
    // One pause of the poll interval after every poll that neither ends the frame nor fails.
    const size_t pauses =
        result == QEL_ERR_IO_READ_TIMEOUT || port.poll == 0 ? port.poll : port.poll - 1;
    const std::vector<uint32_t> sleeps = clock.Sleeps();
    if (sleeps != std::vector<uint32_t>(pauses, larkwire::QEL_READ_POLL_MS)) std::abort();
    // Bytes kept after the frame would carry over into the next input.
    printer->unread.clear();
    printer->port = nullptr;
    return 0;
}
