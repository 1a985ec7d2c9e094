// The port library's descriptors and the handle's port, raw input and output and frame reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fake_port.h"
#include "larkwire.h"
#include "loopback_printer.h"
#include "printer.h"
#include "testsupport/QelText.h"
#include "testsupport/System.h"
#include "vexaio/vexaio.h"

using larkwire::QelPrinter;

namespace {

using testsupport::Qel;

// The handle is a pointer to the printer record, which lets the tests check the port fields behind
// the C interface.
QelPrinter* Printer(void* handle) {
    return static_cast<QelPrinter*>(handle);
}

// A descriptor is accepted in one exact spelling: an upper-case kind, a plain dotted address, and
// a port from 1 to 65535 without sign, space or leading zero. Host names and short or hexadecimal
// addresses are refused, as is anything after the port.
TEST(VexaioDescriptor, StrictParsing) {
    struct Case {
        const char* descriptor;
        int result;
    };
    // Both strings are named variables because the table below keeps only pointers to their
    // characters.
    const std::string longPath = "FILE," + std::string(5000, 'a');
    const std::string nullPort = testsupport::NullFilePort();
    const Case cases[] = {
        {"NET,127.0.0.1,9100", 0},
        {"NET,127.0.0.1,1", 0},
        {"NET,127.0.0.1,65535", 0},
        {nullPort.c_str(), 0},
        {"NET,127.0.0.1,0", VEXA_IO_ERR_SETTING},
        {"NET,127.0.0.1,65536", VEXA_IO_ERR_SETTING},
        {"NET,127.0.0.1,+91", VEXA_IO_ERR_SETTING},
        {"NET,127.0.0.1,09100", VEXA_IO_ERR_SETTING},
        {"NET,127.000.0.1,9100", VEXA_IO_ERR_SETTING},
        {"NET,127.0.0.1,9100,", VEXA_IO_ERR_SETTING},
        {"NET,127.0.0.1, 9100", VEXA_IO_ERR_SETTING},
        {"NET,127.0.0.1,", VEXA_IO_ERR_SETTING},
        {"NET,127.0.0.1", VEXA_IO_ERR_SETTING},
        {"NET,127.1,9100", VEXA_IO_ERR_SETTING},
        {"NET,0x7f.0.0.1,9100", VEXA_IO_ERR_SETTING},
        {"NET,127.0.0.256,9100", VEXA_IO_ERR_SETTING},
        {"NET,localhost,9100", VEXA_IO_ERR_SETTING},
        {"NET,,9100", VEXA_IO_ERR_SETTING},
        {"net,127.0.0.1,9100", VEXA_IO_ERR_SETTING},
        {"FILE,", VEXA_IO_ERR_SETTING},
        {"USB,1", VEXA_IO_ERR_SETTING},
        {"", VEXA_IO_ERR_SETTING},
        {longPath.c_str(), VEXA_IO_ERR_NAME_TOO_LONG},
    };
    for (const Case& c : cases) {
        void* port = nullptr;
        EXPECT_EQ(vexa_io_port_creator(&port, c.descriptor), c.result) << c.descriptor;
        // A port object must exist exactly when the result is 0, so a failed creation leaves
        // nothing to destroy.
        EXPECT_EQ(port != nullptr, c.result == 0) << c.descriptor;
        if (port != nullptr) vexa_io_port_destroy(port);
    }
    void* port = nullptr;
    EXPECT_EQ(vexa_io_port_creator(nullptr, testsupport::NullFilePort().c_str()),
              VEXA_IO_ERR_PARAM);
    EXPECT_EQ(vexa_io_port_creator(&port, nullptr), VEXA_IO_ERR_PARAM);
    EXPECT_EQ(vexa_io_port_destroy(nullptr), VEXA_IO_ERR_HANDLE);
}

// Gives each test a new handle. TearDown runs after the test's local objects are gone, so a test
// that attaches a FakePort must replace it or set the port to null before it returns.
class HandlePort : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(QelPrinterCreatorA(&handle, "QN80"), 0); }
    void TearDown() override { QelPrinterDestroy(handle); }
    void* handle = nullptr;
};

TEST_F(HandlePort, WritesAndReadsOverTcp) {
    LoopbackPrinter printer;
    ASSERT_EQ(QelPortOpenA(handle, printer.Descriptor().c_str()), 0);
    EXPECT_EQ(Printer(handle)->portOpen, 1);
    ASSERT_EQ(QelWriteData(handle, "\x1b@", 2), 0);
    EXPECT_EQ(printer.WaitForBytes(2), "\x1b@");

    printer.Send("OK\n");
    // A loaded machine may deliver late or in pieces: read on, within a generous bound.
    std::string read;
    // A timed-out read is tolerated and tried again, up to 20 times. The append relies on the read
    // setting got to 0 on a timeout, for the initial -1 would become a huge length.
    for (int attempt = 0; attempt < 20 && read.size() < 3; ++attempt) {
        char answer[16] = {};
        int got = -1;
        const int result = QelReadData(handle, answer, sizeof answer, &got);
        ASSERT_TRUE(result == 0 || result == VEXA_IO_ERR_READ_TIMEOUT) << result;
        read.append(answer, static_cast<size_t>(got));
    }
    EXPECT_EQ(read, "OK\n");

    // Closing twice is an error but does no harm: the second call finds portOpen cleared and
    // answers from the label library.
    EXPECT_EQ(QelPortClose(handle), 0);
    EXPECT_EQ(QelPortClose(handle), QEL_ERR_IO_NOT_OPEN);
    // The raw calls leave the closed port to the port library.
    EXPECT_EQ(QelWriteData(handle, "x", 1), VEXA_IO_ERR_NOT_OPEN);
}

TEST_F(HandlePort, FrameOverTcpAndReadTimeouts) {
    LoopbackPrinter printer;
    ASSERT_EQ(QelPortOpenA(handle, printer.Descriptor().c_str()), 0);
    uint8_t buffer[32] = {};
    int count = -1;
    // Nothing comes: every poll answers at once with nothing, and the reader gives up.
    EXPECT_EQ(QelReadDataEOF(handle, buffer, 0, 32, 0x02, 0x03, &count), QEL_ERR_IO_READ_TIMEOUT);
    EXPECT_EQ(count, 0);
    int got = -1;
    // A raw read passes on the port library's timeout code, while the frame reader above has its
    // own code for giving up.
    EXPECT_EQ(QelReadData(handle, buffer, 8, &got), VEXA_IO_ERR_READ_TIMEOUT);

    printer.Send(
        "x\x02"
        "ab\x03"
        "y");
    // The bytes go out in one piece; should a loaded machine hold them back past the reader's
    // polls, nothing of the frame has been taken yet and the reader may start again.
    int result = QEL_ERR_IO_READ_TIMEOUT;
    // The loop goes on only while count is 0. Once a byte of the frame has been stored, starting
    // again would look for a new begin byte and lose the part already taken.
    for (int attempt = 0; attempt < 40 && result == QEL_ERR_IO_READ_TIMEOUT && count == 0;
         ++attempt) {
        // Storing starts at offset 4 and ends before 32. The "x" and the begin byte are dropped,
        // but the end byte is stored and counted, so "ab" gives a count of 3.
        result = QelReadDataEOF(handle, buffer, 4, 32, 0x02, 0x03, &count);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer + 4), 3), "ab\x03");
    // What followed the frame was delivered with it and is the next read's.
    got = -1;
    EXPECT_EQ(QelReadData(handle, buffer, 8, &got), 0);
    ASSERT_EQ(got, 1);
    EXPECT_EQ(buffer[0], 'y');

    // The peer going away ends the reader with the port's read failure.
    printer.Disconnect();
    // The result is a read error and not the reader's timeout, so a caller can tell a lost
    // connection from a silent printer.
    EXPECT_EQ(QelReadDataEOF(handle, buffer, 0, 32, 0x02, 0x03, &count), VEXA_IO_ERR_READ);
}

TEST_F(HandlePort, WriteToAPeerThatStopsReadingTimesOut) {
    // The connection stands, but nobody reads.
    loopback::Peer peer({.then = loopback::PeerOptions::Then::kIgnore});
    ASSERT_EQ(QelPortOpenA(handle, loopback::NetDescriptor(peer).c_str()), 0);
    // 64 << 20 is 67,108,864 bytes. The write can only finish if the peer reads, so it has to run
    // into its time limit.
    const std::vector<char> lots(64 << 20, 'x');  // far more than both socket buffers hold
    EXPECT_EQ(QelWriteData(handle, lots.data(), static_cast<int>(lots.size())),
              VEXA_IO_ERR_WRITE_TIMEOUT);
}

TEST_F(HandlePort, OpenFailureKeepsPortObjectClosed) {
    int refused = 0;
    {
        // The inner block ends the listener before the port number is used, so the connection
        // attempt below is refused.
        LoopbackPrinter gone;  // a port number that nothing listens on once it is gone
        refused = std::stoi(gone.Descriptor().substr(14));
    }
    const std::string descriptor = "NET,127.0.0.1," + std::to_string(refused);
    EXPECT_EQ(QelPortOpenA(handle, descriptor.c_str()), VEXA_IO_ERR_NET_CONNECT);
    // The object was created and only its opening failed, so it stays on the handle. That is why
    // the write below gets the port library's answer.
    EXPECT_NE(Printer(handle)->port, nullptr);
    EXPECT_EQ(Printer(handle)->portOpen, 0);
    EXPECT_EQ(QelPortClose(handle), QEL_ERR_IO_NOT_OPEN);
    EXPECT_EQ(QelWriteData(handle, "x", 1), VEXA_IO_ERR_NOT_OPEN);

    // Here the descriptor itself is bad, so no new object is made. The earlier one is already gone
    // by then, which leaves the handle without a port.
    EXPECT_EQ(QelPortOpenA(handle, "NET,127.0.0.1"), VEXA_IO_ERR_SETTING);
    EXPECT_EQ(Printer(handle)->port, nullptr);
}

TEST_F(HandlePort, ReopenDestroysTheEarlierPortWithoutClosingIt) {
    FakePort fake;
    int closes = 0;
    // Points state at the counter in place of the fake. The fake's read and write functions still
    // take state for a FakePort, so they must not be called in this test.
    fake.port.state = &closes;
    fake.port.close = [](vexa_io_port* p) { return ++*static_cast<int*>(p->state), 0; };
    fake.port.destroy = [](vexa_io_port* p) { *static_cast<int*>(p->state) += 100; };
    fake.Attach(handle);
    ASSERT_EQ(QelPortOpenA(handle, testsupport::NullFilePort().c_str()), 0);
    // A close adds 1 and a destroy adds 100, so exactly 100 means one destroy and no close. Both
    // together would give 101.
    EXPECT_EQ(closes, 100);
    EXPECT_NE(Printer(handle)->port, &fake.port);
}

TEST_F(HandlePort, WideDescriptors) {
    ASSERT_EQ(QelPortOpenW(handle, Qel(testsupport::NullFilePort()).c_str()), 0);
    EXPECT_EQ(Printer(handle)->portOpen, 1);
    // An empty descriptor fails the conversion after the former port object is gone.
    EXPECT_EQ(QelPortOpenW(handle, Qel(u"").c_str()), QEL_ERR_PARAM);
    EXPECT_EQ(Printer(handle)->port, nullptr);
    // 5 + 250 makes 255 characters, which gets the same answer as the empty descriptor and not the
    // port library's code for a long name.
    const testsupport::QelString tooLong = Qel(u"FILE,") + testsupport::QelString(250, 'a');
    EXPECT_EQ(QelPortOpenW(handle, tooLong.c_str()), QEL_ERR_PARAM);
}

TEST_F(HandlePort, FileDescriptorWritesAndReads) {
    const std::string path =
        ::testing::TempDir() + "larkwire-port-" + std::to_string(testsupport::ProcessId()) + ".bin";
    // Creates the file empty so that there is something to open. The process id in the name keeps
    // parallel runs apart.
    std::ofstream(path, std::ios::binary).close();
    const std::string descriptor = "FILE," + path;
    ASSERT_EQ(QelPortOpenA(handle, descriptor.c_str()), 0);
    ASSERT_EQ(QelWriteData(handle, "PRINT\r\n", 7), 0);
    char back[16] = {};
    int got = -1;
    EXPECT_EQ(QelReadData(handle, back, sizeof back, &got), 0);  // at the end of the file
    EXPECT_EQ(got, 0);
    // Closed before the file is read back, so the check sees what the finished port left behind.
    QelPortClose(handle);
    std::ifstream file(path, std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    EXPECT_EQ(contents.str(), "PRINT\r\n");
    std::remove(path.c_str());

    EXPECT_EQ(QelPortOpenA(handle, "FILE,/nonexistent/dir/device"), VEXA_IO_ERR_OPEN_FAILED);
}

// A bad handle is reported first, then a missing port, then bad arguments. Callers can rely on
// that order when several things are wrong at once.
TEST_F(HandlePort, ChecksBeforeAnyPortCall) {
    uint8_t buffer[4];
    int count = 0;
    EXPECT_EQ(QelPortOpenA(nullptr, testsupport::NullFilePort().c_str()), QEL_ERR_HANDLE);
    EXPECT_EQ(QelPortOpenW(nullptr, Qel(testsupport::NullFilePort()).c_str()), QEL_ERR_HANDLE);
    EXPECT_EQ(QelPortClose(nullptr), QEL_ERR_HANDLE);
    EXPECT_EQ(QelWriteData(nullptr, "x", 1), QEL_ERR_HANDLE);
    EXPECT_EQ(QelReadData(nullptr, buffer, 4, &count), QEL_ERR_HANDLE);
    EXPECT_EQ(QelReadDataEOF(nullptr, buffer, 0, 4, 0, 10, &count), QEL_ERR_HANDLE);
    // A new handle has no port object at all, so the label library answers here. After a close the
    // object remains, and a raw write gets VEXA_IO_ERR_NOT_OPEN.
    EXPECT_EQ(QelPortClose(handle), QEL_ERR_IO_NOT_OPEN);
    EXPECT_EQ(QelWriteData(handle, "x", 1), QEL_ERR_IO_NOT_OPEN);
    EXPECT_EQ(QelReadData(handle, buffer, 4, &count), QEL_ERR_IO_NOT_OPEN);
    EXPECT_EQ(QelReadDataEOF(handle, buffer, 0, 4, 0, 10, &count), QEL_ERR_IO_NOT_OPEN);

    ASSERT_EQ(QelPortOpenA(handle, testsupport::NullFilePort().c_str()), 0);
    EXPECT_EQ(QelPortOpenA(handle, nullptr), QEL_ERR_PARAM);
    EXPECT_NE(Printer(handle)->port, nullptr);  // a NULL descriptor touches nothing
    EXPECT_EQ(QelPortOpenW(handle, nullptr), QEL_ERR_PARAM);
    EXPECT_EQ(QelWriteData(handle, nullptr, 1), QEL_ERR_PARAM);
    // The label library checks the data pointer but not the length, so a negative length is
    // refused by the port library with its own code.
    EXPECT_EQ(QelWriteData(handle, "x", -1), VEXA_IO_ERR_PARAM);
    EXPECT_EQ(QelReadData(handle, nullptr, 4, &count), QEL_ERR_PARAM);
    EXPECT_EQ(QelReadData(handle, buffer, 4, nullptr), QEL_ERR_PARAM);
    EXPECT_EQ(QelReadDataEOF(handle, nullptr, 0, 4, 0, 10, &count), QEL_ERR_PARAM);
    EXPECT_EQ(QelReadDataEOF(handle, buffer, 0, 4, 0, 10, nullptr), QEL_ERR_PARAM);
    // Start and end mark a half-open range, so 4 to 4 has no room for even the end byte and is
    // refused. A negative start is refused as well.
    EXPECT_EQ(QelReadDataEOF(handle, buffer, 4, 4, 0, 10, &count), QEL_ERR_PARAM);
    EXPECT_EQ(QelReadDataEOF(handle, buffer, -1, 4, 0, 10, &count), QEL_ERR_PARAM);
}

// Each case gives the scripted chunks, the range and the expected result, count and number of
// polls. Without a complete frame the reader gives up after 11 polls and answers -332, with count
// telling how much was stored.
TEST_F(HandlePort, FrameReaderPolls) {
    struct Case {
        const char* name;
        std::vector<std::string> polls;
        // The room is end - 2: an end of 12 leaves 10 bytes, and an end of 6 leaves 4.
        int end;  // start is 2
        uint8_t beginByte, endByte;
        int result, count, pollCount;
        std::string stored;
    };
    // A begin byte of 0 means that the frame starts with the first byte, as "AB\n" shows. With
    // room for 4, "abc" and its end byte just fit. The longer "abcdef" fills the room with "abcd"
    // and never completes, so all 11 polls are used.
    const Case cases[] = {
        {"whole frame in one poll", {"AB\n"}, 12, 0, '\n', 0, 3, 1, "AB\n"},
        {"frame over two polls",
         {"A\x02"
          "B",
          "\x03"},
         12,
         2,
         3,
         0,
         2,
         2,
         "B\x03"},
        {"bytes after the end stay", {"\x02xy\x03zz"}, 12, 2, 3, 0, 3, 1, "xy\x03"},
        {"end byte is the size-th",
         {"\x02"
          "abc\x03"},
         6,
         2,
         3,
         0,
         4,
         2,
         "abc\x03"},
        {"frame longer than the room",
         {"\x02"
          "abcdef\x03"},
         6,
         2,
         3,
         -332,
         4,
         11,
         "abcd"},
        {"nothing ever comes", {}, 12, 2, 3, -332, 0, 11, ""},
        {"begin byte never comes", {"abc\x03"}, 12, 2, 3, -332, 0, 11, ""},
        {"empty polls before the frame", {"", "", "\x02z\x03"}, 12, 2, 3, 0, 2, 3, "z\x03"},
        {"bytes compare unsigned",
         {"\xfe"
          "a\xff"},
         12,
         0xfe,
         0xff,
         0,
         2,
         1,
         "a\xff"},
    };
    for (const Case& c : cases) {
        // A new handle for each case, because bytes left after a frame are kept and would
        // otherwise run into the next case.
        void* fresh = nullptr;
        ASSERT_EQ(QelPrinterCreatorA(&fresh, "QN80"), 0);
        FakePort fake;
        fake.polls.assign(c.polls.begin(), c.polls.end());
        fake.Attach(fresh);
        uint8_t buffer[16];
        // Fills the buffer with a value that no case stores, so a write outside the range from 2
        // to end shows.
        std::fill(std::begin(buffer), std::end(buffer), 0xEE);
        int count = -1;
        EXPECT_EQ(QelReadDataEOF(fresh, buffer, 2, c.end, c.beginByte, c.endByte, &count), c.result)
            << c.name;
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_EQ(fake.pollCount, c.pollCount) << c.name;
        // Compares the length of the expected text and not count, so a wrong count cannot hide
        // wrong bytes.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer + 2), c.stored.size()), c.stored)
            << c.name;
        EXPECT_EQ(buffer[0], 0xEE) << c.name;
        EXPECT_EQ(buffer[c.end], 0xEE) << c.name;  // nothing past end - 1
        // The fake belongs to the test, so it is taken off the handle before the handle is
        // destroyed.
        Printer(fresh)->port = nullptr;
        QelPrinterDestroy(fresh);
    }
}

// Two answers in one packet: the second frame and what follows it are not lost.
TEST_F(HandlePort, BytesAfterAFrameStayForTheNextRead) {
    FakePort fake;
    // One poll delivers all ten bytes. The first read drops 41 and 42, takes 02 as the begin byte
    // and stores 43 03. The second takes 02 44 03 from the kept bytes, which leaves 5A 5A.
    fake.polls = {"\x41\x42\x02\x43\x03\x02\x44\x03\x5A\x5A"};
    fake.Attach(handle);
    uint8_t buffer[16] = {};
    int count = -1;
    ASSERT_EQ(QelReadDataEOF(handle, buffer, 0, 16, 0x02, 0x03, &count), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(count)), "\x43\x03");
    ASSERT_EQ(QelReadDataEOF(handle, buffer, 0, 16, 0x02, 0x03, &count), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(count)), "\x44\x03");
    EXPECT_EQ(fake.pollCount, 1);  // the second frame was there already
    // A raw read takes what is left, up to its length, before asking the port.
    int got = -1;
    ASSERT_EQ(QelReadData(handle, buffer, 1, &got), 0);
    EXPECT_EQ(got, 1);
    // Asks for 16 but gets the one kept byte. A read served from kept bytes does not go on to the
    // port to fill up the rest.
    ASSERT_EQ(QelReadData(handle, buffer + 1, 16, &got), 0);
    EXPECT_EQ(got, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "\x5A\x5A");
    EXPECT_EQ(fake.pollCount, 1);
    EXPECT_EQ(QelReadData(handle, buffer, 16, &got), 0);  // the port's own answer
    EXPECT_EQ(got, 0);
    EXPECT_EQ(fake.pollCount, 2);

    // Kept bytes belong to the port they came from: closing it drops them.
    fake.polls = {"\x02\x45\x03\x46"};
    // The frame is 45 03, and 46 stays behind as the kept byte that the close has to drop.
    ASSERT_EQ(QelReadDataEOF(handle, buffer, 0, 16, 0x02, 0x03, &count), 0);
    ASSERT_EQ(QelPortClose(handle), 0);
    // The fake answers even after the close, with 0 and no bytes. A kept byte that had survived
    // would show as a got of 1.
    EXPECT_EQ(QelReadData(handle, buffer, 16, &got), 0);
    EXPECT_EQ(got, 0);
    Printer(handle)->port = nullptr;
}

TEST_F(HandlePort, FrameReaderStopsOnPollFailure) {
    FakePort fake;
    fake.polls = {
        "\x02"
        "ab"};
    fake.port.read_poll = [](vexa_io_port* p, void* buffer, int, int, int* got) {
        FakePort& self = *static_cast<FakePort*>(p->state);
        // The first poll delivers and the second fails. The chunk is not removed from the queue,
        // so only this count ends the delivery.
        if (++self.pollCount > 1) return -331;
        std::memcpy(buffer, self.polls.front().data(), 3);
        *got = 3;
        return 0;
    };
    fake.Attach(handle);
    uint8_t buffer[8] = {};
    int count = -1;
    EXPECT_EQ(QelReadDataEOF(handle, buffer, 0, 8, 2, 3, &count), -331);
    // The two bytes stored before the failure are still reported, so count has a meaning even when
    // the result is an error.
    EXPECT_EQ(count, 2);
    // A failed poll ends the read at once. The remaining polls are not used up as they are when
    // nothing arrives.
    EXPECT_EQ(fake.pollCount, 2);
    Printer(handle)->port = nullptr;
}

}  // namespace
