// The frame reader's pause between polls, on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_port.h"
#include "larkwire.h"
#include "win/ManualClock.h"

namespace {

using Sleeps = std::vector<uint32_t>;

// A fake port whose poll number failAt (counted from 1) fails; 0: none fails.
struct FailingPort : FakePort {
    int failAt = 0;

    FailingPort() {
        // Keeps the base's poll function before it is replaced. It is static because a lambda that
        // captures must not become a plain function pointer, while a static can be used without a
        // capture. Each FakePort installs the same function, so one copy serves every instance.
        static const auto deliver = port.read_poll;
        port.read_poll = [](vexa_io_port* p, void* buffer, int zero, int length, int* got) {
            auto& self = static_cast<FailingPort&>(*static_cast<FakePort*>(p->state));
            if (self.pollCount + 1 != self.failAt) return deliver(p, buffer, zero, length, got);
            // The failing branch counts its own poll, since deliver, which counts the others, is
            // not called. With failAt 3 the third call finds pollCount at 2 and fails.
            ++self.pollCount;
            *got = 0;
            return -331;
        };
    }
};

// A poll that completes the frame or fails adds no pause. In the case of the third poll failing,
// the first poll brings half a frame and the second nothing, so two pauses are recorded before
// -331 ends the read.
TEST(FramePause, TwentyMsAfterEveryPollThatEndsNoFrame) {
    const struct {
        const char* name;
        std::vector<std::string> polls;
        int failAt;
        int result;
        Sleeps sleeps;
    } cases[] = {
        {"frame in the first poll", {"\x02z\x03"}, 0, 0, {}},
        {"frame over two polls", {"\x02z", "\x03"}, 0, 0, {20}},
        {"empty polls first", {"", "", "\x02z\x03"}, 0, 0, {20, 20}},
        // Also after the last poll.
        {"nothing ever comes", {}, 0, QEL_ERR_IO_READ_TIMEOUT, Sleeps(11, 20)},
        {"frame longer than the room",
         {"\x02zzzzzzzzz\x03"},
         0,
         QEL_ERR_IO_READ_TIMEOUT,
         Sleeps(11, 20)},
        {"first poll fails", {"\x02z"}, 1, -331, {}},
        {"third poll fails", {"\x02z"}, 3, -331, {20, 20}},
    };
    void* handle = nullptr;
    ASSERT_EQ(QelPrinterCreatorA(&handle, "QN80"), 0);
    for (const auto& c : cases) {
        win::ManualClock clock;
        win::ScopedClock use(clock);
        FailingPort fake;
        fake.polls.assign(c.polls.begin(), c.polls.end());
        fake.failAt = c.failAt;
        fake.Attach(handle);
        uint8_t buffer[8] = {};
        int count = -1;
        EXPECT_EQ(QelReadDataEOF(handle, buffer, 0, 8, 0x02, 0x03, &count), c.result) << c.name;
        EXPECT_EQ(clock.Sleeps(), c.sleeps) << c.name;
        // The handle outlives each fake, so the pointer is taken out before the fake leaves scope.
        static_cast<larkwire::QelPrinter*>(handle)->port = nullptr;
    }
    QelPrinterDestroy(handle);
}

}  // namespace
