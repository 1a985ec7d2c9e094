// Both C libraries when memory runs out: no exception reaches the caller, the memory code is
// answered, and nothing leaks (LeakSanitizer checks the last point under the asan preset).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "cpcl_run.h"
#include "failing_allocator.h"
#include "larkwire.h"
#include "printer.h"
#include "testsupport/QelText.h"
#include "testsupport/System.h"
#include "thornlet/Thornlet.h"
#include "vexaio/vexaio.h"

namespace {

using testsupport::Qel;

namespace fa = failing_allocator;

// Larger than anything the calls below need, far smaller than the inputs given them.
constexpr size_t kMemoryLimit = 64u << 20;

// Runs call once with no allocation allowed, once with one, and so on until a run needs no
// more than it was allowed; check sees each result and whether an allocation failed in it.
void SweepAllocationFailures(const std::function<int()>& call,
                             const std::function<void(int result, bool failed)>& check) {
    for (size_t allowed = 0; allowed < 1000; ++allowed) {
        fa::FailAfter(allowed);
        const int result = call();
        fa::Disarm();
        const bool failed = fa::Failures() > 0;
        check(result, failed);
        if (!failed) return;
    }
    ADD_FAILURE() << "the call never finished without a failed allocation";
}

// A 24-bit BMP of 9 x 2 grey pixels, in a file named per process.
std::string ImageFile() {
    std::string bmp = "BM";
    auto put = [&bmp](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) bmp += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const uint32_t stride = 28;
    put(54 + 2 * stride, 4), put(0, 4), put(54, 4), put(40, 4), put(9, 4), put(2, 4);
    put(1, 2), put(24, 2), put(0, 4), put(2 * stride, 4), put(2835, 4), put(2835, 4);
    put(0, 4), put(0, 4);
    bmp += std::string(2 * stride, '\x80');
    const std::string path =
        ::testing::TempDir() + "boundary-" + std::to_string(testsupport::ProcessId()) + ".bmp";
    std::ofstream(path, std::ios::binary) << bmp;
    return path;
}

class LarkwireOutOfMemory : public ::testing::Test {
  protected:
    void SetUp() override {
        larkwire::QelCpclStatus = 0;
        ASSERT_EQ(QelPrinterCreatorA(&handle, "QLR80"), 0);
        ASSERT_EQ(QelPortOpenA(handle, testsupport::NullFilePort().c_str()), 0);
    }
    void TearDown() override {
        QelPrinterDestroy(handle);
        larkwire::QelCpclStatus = 0;
    }

    // A CPCL call: 0, or -9 latched when an allocation failed.
    void SweepCpcl(const std::function<int()>& call) {
        SweepAllocationFailures(
            [&] {
                larkwire::QelCpclStatus = 0;
                return call();
            },
            [](int result, bool failed) {
                EXPECT_EQ(result, failed ? QEL_ERR_NO_MEMORY : 0);
                EXPECT_EQ(larkwire::QelCpclStatus, result);
            });
    }

    void* handle = nullptr;
};

TEST_F(LarkwireOutOfMemory, CreatorsAnswerTheMemoryCodeAndLeaveNothing) {
    using Creator = std::function<int(void**)>;
    const Creator creators[] = {
        [](void** out) { return QelPrinterCreatorA(out, "QLR80"); },
        [](void** out) { return QelPrinterCreatorW(out, Qel(u"QLR80").c_str()); },
        [](void** out) {
            *out = QelPrinterCreatorS("QLR80");
            return *out == nullptr ? QEL_ERR_NO_MEMORY : 0;
        },
    };
    for (const Creator& create : creators) {
        void* made = nullptr;
        SweepAllocationFailures([&] { return create(&made); },
                                [&](int result, bool failed) {
                                    EXPECT_EQ(result, failed ? QEL_ERR_NO_MEMORY : 0);
                                    EXPECT_EQ(made == nullptr, failed);
                                    if (made != nullptr) {
                                        EXPECT_EQ(QelPrinterDestroy(made), 0);
                                    }
                                });
    }
}

TEST_F(LarkwireOutOfMemory, CpclCallsLatchTheMemoryCode) {
    // The texts are made before the sweeps: only the library's allocations may fail.
    const testsupport::QelString text = Qel(u"中文");
    const testsupport::QelString data = Qel(u"abc");
    SweepCpcl([&] { return CPCL_AddTextW(handle, 0, 0, 0, 0, 0, text.c_str()); });
    SweepCpcl([&] { return CPCL_AddQRCodeW(handle, 0, 0, 0, 2, 6, 1, data.c_str()); });
    const std::string image = ImageFile();
    SweepCpcl([&] { return CPCL_AddImageA(handle, 0, 0, 0, image.c_str()); });
    std::remove(image.c_str());
}

TEST_F(LarkwireOutOfMemory, PortsFramesAndTexts) {
    const testsupport::QelString nullPort = Qel(testsupport::NullFilePort());
    SweepAllocationFailures(
        [&] { return QelPortOpenW(handle, nullPort.c_str()); },
        [](int result, bool failed) { EXPECT_EQ(result, failed ? QEL_ERR_NO_MEMORY : 0); });
    SweepAllocationFailures(
        [] {
            QelWChar text[128];
            return QelFormatErrorW(5, 4, text, 0, sizeof text);
        },
        [](int result, bool failed) { EXPECT_EQ(result, failed ? QEL_ERR_NO_MEMORY : 0); });

    // A frame with bytes after it, which are kept for the next read.
    struct OnePoll {
        vexa_io_port port{};
        bool delivered = false;
    } source;
    source.port.state = &source;
    source.port.destroy = [](vexa_io_port*) {};
    source.port.read_poll = [](vexa_io_port* p, void* buffer, int, int, int* got) {
        auto& self = *static_cast<OnePoll*>(p->state);
        *got = 0;
        if (!self.delivered) {
            std::memcpy(buffer,
                        "\x02"
                        "ab\x03"
                        "cd",
                        6);
            *got = 6;
        }
        self.delivered = true;
        return 0;
    };
    auto* printer = static_cast<larkwire::QelPrinter*>(handle);
    vexa_io_port* own = printer->port;
    printer->port = &source.port;
    SweepAllocationFailures(
        [&] {
            source.delivered = false;
            printer->unread.clear();
            uint8_t frame[16];
            int count = 0;
            return QelReadDataEOF(handle, frame, 0, 16, 0x02, 0x03, &count);
        },
        [](int result, bool failed) { EXPECT_EQ(result, failed ? QEL_ERR_NO_MEMORY : 0); });
    printer->port = own;
}

// Inputs far larger than their limits are converted only as far as the limit can use: they
// get their usual answers under a memory limit, quickly, with no allocation refused.
TEST_F(LarkwireOutOfMemory, HugeInputsAreAnsweredWithinAMemoryLimit) {
    const testsupport::QelString units(150'000'000, QelWChar{'x'});
    const std::string bytes(150'000'000, 'x');
    fa::FailAbove(kMemoryLimit);
    const int text = CPCL_AddTextW(handle, 0, 0, 0, 0, 0, units.c_str());
    larkwire::QelCpclStatus = 0;
    const int barcode = CPCL_AddBarCodeW(handle, 0, 42, 0, 0, 0, 0, 0, units.c_str());
    larkwire::QelCpclStatus = 0;
    const int path = CPCL_AddImageA(handle, 0, 0, 0, bytes.c_str());
    const int descriptor = QelPortOpenW(handle, units.c_str());
    void* made = reinterpret_cast<void*>(1);
    const int model = QelPrinterCreatorW(&made, units.c_str());
    fa::Disarm();
    EXPECT_EQ(fa::Failures(), 0u);
    EXPECT_EQ(text, QEL_ERR_BUFFER);
    EXPECT_EQ(barcode, QEL_ERR_PARAM);  // the type is checked before the length
    EXPECT_EQ(path, QEL_ERR_BUFFER);
    EXPECT_EQ(descriptor, QEL_ERR_PARAM);
    EXPECT_EQ(model, QEL_ERR_UNKNOWN_MODEL);
}

TEST(ThornletOutOfMemory, CreatorAnswersTheMemoryCodeAndLeavesNothing) {
    if (testsupport::RunsOnWindows())
        GTEST_SKIP() << "Thornlet.dll allocates through an operator new of its own, which the "
                        "test's replacement does not reach";
    void* made = nullptr;
    SweepAllocationFailures([&] { return PrinterCreator(&made, u"QN518"); },
                            [&](int result, bool failed) {
                                EXPECT_EQ(result, failed ? THORNLET_ERR_NO_MEMORY : 0);
                                EXPECT_EQ(made == nullptr, failed);
                                if (made != nullptr) {
                                    EXPECT_EQ(PrinterDestroy(&made), 0);
                                }
                            });

    // A model name larger than the memory limit.
    const std::u16string huge(150'000'000, u'Q');
    fa::FailAbove(kMemoryLimit);
    const int result = PrinterCreator(&made, huge.c_str());
    fa::Disarm();
    EXPECT_EQ(result, THORNLET_ERR_NO_MEMORY);
    EXPECT_EQ(made, nullptr);
}

}  // namespace
