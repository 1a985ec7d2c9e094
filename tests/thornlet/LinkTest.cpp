// The link library against a simulated printer on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "loopback/Peer.h"
#include "printersim/SimPrinter.h"
#include "thornlet/Thornlet.h"

namespace {

using namespace std::chrono_literals;
using printersim::Bytes;
using printersim::Fault;
using printersim::SimPrinter;
using Clock = std::chrono::steady_clock;

// Slack on top of a time-out for a loaded machine; a hang still fails.
constexpr auto kSlack = 2000ms;

// The simulator and the tests both load their commands from here, so what a test sends is what the
// printer is set up to recognise.
printersim::CommandTable ProjectCommands() {
    return printersim::LoadCommandTable(BRAMBLEWAY_FILES_DIR);
}

// The name must be in the table, since the result of Find is used directly. The bytes are returned
// by value because the table is a temporary that ends with this statement.
Bytes CommandBytes(const char* name) {
    return ProjectCommands().Find(name)->bytes;
}

// All status queries share one command; the byte at index 2 selects which of the four status bytes
// is asked for.
Bytes StatusQuery(uint8_t n) {
    Bytes query = CommandBytes(printersim::kStatusQuery);
    query[2] = n;
    return query;
}

std::chrono::milliseconds Since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// Gives each test its own simulator and a created but unopened handle, so a test can set a fault
// before it connects. Port 0 leaves the choice of port open, and PortAddress() tells Open() where
// to connect.
class Link : public ::testing::Test {
  protected:
    void SetUp() override {
        printersim::PrinterSettings settings;
        // The values rise by 0x22, so a test can compute the byte for query n, and a mixed-up n
        // shows as a wrong value.
        settings.status = {0x12, 0x34, 0x56, 0x78};
        printer = std::make_unique<SimPrinter>("127.0.0.1", 0, ProjectCommands(), settings);
        ASSERT_EQ(PrinterCreator(&handle, u"QN518"), THORNLET_OK);
        ASSERT_NE(handle, nullptr);
    }
    // Runs before the fixture's members are destroyed, so the handle is released while the
    // simulator still exists.
    void TearDown() override { PrinterDestroy(&handle); }

    int32_t Open() { return PortOpen(handle, printer->PortAddress().c_str()); }
    int32_t Write(const Bytes& bytes) {
        return WriteData(handle, bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    // ReadData into a buffer of `capacity`; the bytes read are left in `out`.
    int32_t Read(int32_t capacity, Bytes& out) {
        out.assign(static_cast<std::size_t>(capacity), 0);
        // Starts at an impossible count: if ReadData left it unset, the resize below would throw
        // instead of letting the result pass as an empty answer.
        int32_t count = -1;
        int32_t code = ReadData(handle, out.data(), capacity, &count);
        out.resize(static_cast<std::size_t>(count));
        return code;
    }
    // ReadDataEOF as the tool calls it.
    int32_t ReadAnswer(Bytes& out) {
        out.assign(256, 0);
        int32_t count = -1;
        // Offset 0, capacity 128, end byte 0; the last 0 keeps the end byte in the answer and in
        // the count.
        int32_t code = ReadDataEOF(handle, out.data(), 0, 128, 0, 0, &count);
        out.resize(static_cast<std::size_t>(count));
        return code;
    }

    std::unique_ptr<SimPrinter> printer;
    void* handle = nullptr;
};

// The model name after an underscore, closed by the zero byte at which ReadDataEOF stops: seven
// bytes in all.
const Bytes kNameAnswer{'_', 'Q', 'N', '5', '1', '8', 0};

TEST_F(Link, AnswersStatusNameAndParameters) {
    ASSERT_EQ(Open(), THORNLET_OK);
    Bytes answer;
    for (uint8_t n = 1; n <= 4; ++n) {
        ASSERT_EQ(Write(StatusQuery(n)), THORNLET_OK);
        EXPECT_EQ(Read(1, answer), THORNLET_OK);
        // Query 3, for example, expects 0x12 + 0x22 * 2 = 0x56.
        EXPECT_EQ(answer, Bytes{static_cast<uint8_t>(0x12 + 0x22 * (n - 1))});
    }
    ASSERT_EQ(Write(CommandBytes(printersim::kGetName)), THORNLET_OK);
    EXPECT_EQ(ReadAnswer(answer), THORNLET_OK);
    EXPECT_EQ(answer, kNameAnswer);
    ASSERT_EQ(Write(CommandBytes(printersim::kGetEthernet)), THORNLET_OK);
    EXPECT_EQ(Read(23, answer), THORNLET_OK);
    EXPECT_EQ(answer.size(), 23u);
    EXPECT_EQ(PortClose(handle), THORNLET_OK);
    // Closing ends the link but not the handle, so the error is "not open" and not a bad handle.
    EXPECT_EQ(Write(StatusQuery(1)), THORNLET_ERR_NOT_OPEN);
}

TEST_F(Link, RefusesBadAddressesWithoutConnecting) {
    const std::string port = std::to_string(printer->Port());
    // The entries cover extra or missing fields, host names, IPv6, stray spaces, port numbers out
    // of range, leading zeros, a shortened address and a lower-case prefix. Apart from the spoiled
    // detail many of them name the live simulator, so a lenient parser would really connect.
    const std::string bad[] = {
        "NET,127.0.0.1,80," + port,
        "NET,localhost," + port,
        "NET,::1," + port,
        "NET,[::1]," + port,
        " NET,127.0.0.1," + port,
        "NET,127.0.0.1, " + port,
        "NET,127.0.0.1," + port + " ",
        "",
        "NET,127.0.0.1",
        "NET,127.0.0.1,",
        "NET,127.0.0.1,0",
        "NET,127.0.0.1,65536",
        "NET,127.0.0.1,0" + port,
        "NET,127.0.0.01," + port,
        "NET,127.1," + port,
        "net,127.0.0.1," + port,
    };
    for (const auto& text : bad) {
        std::u16string wide(text.begin(), text.end());
        EXPECT_EQ(PortOpen(handle, wide.c_str()), THORNLET_ERR_ADDRESS) << text;
    }
    EXPECT_EQ(PortOpen(handle, nullptr), THORNLET_ERR_ADDRESS);
    // The one good address makes the one connection the printer sees.
    ASSERT_EQ(Open(), THORNLET_OK);
    ASSERT_EQ(Write(StatusQuery(1)), THORNLET_OK);
    Bytes answer;
    // A received answer shows that the simulator has taken this connection, so its counter can be
    // compared now.
    ASSERT_EQ(Read(1, answer), THORNLET_OK);
    EXPECT_EQ(printer->Connections(), 1);
}

TEST_F(Link, RefusedConnectionFailsAtOnce) {
    printer->SetFault(Fault::kRefuse);
    auto start = Clock::now();
    EXPECT_EQ(Open(), THORNLET_ERR_CONNECT);
    EXPECT_LT(Since(start), std::chrono::milliseconds(THORNLET_CONNECT_TIMEOUT_MS) + kSlack);
    // A failed open must leave the handle unopened but usable: the next open succeeds once the
    // fault is gone, and one more is refused because a link already stands.
    EXPECT_EQ(Write(StatusQuery(1)), THORNLET_ERR_NOT_OPEN);
    printer->SetFault(Fault::kNone);
    EXPECT_EQ(Open(), THORNLET_OK);
    EXPECT_EQ(Open(), THORNLET_ERR_ALREADY_OPEN);
}

// One fault of the printer and what each read makes of it.
struct FaultCase {
    const char* name;
    Fault fault;
    std::chrono::milliseconds delay;
    // The two reads need separate codes because they report silence differently: ReadData answers
    // OK with the bytes it has, perhaps none, while ReadDataEOF answers a time-out when its end
    // byte is missing.
    int32_t statusCode;
    Bytes status;  // ReadData, capacity 1, after status query 1
    int32_t nameCode;
    Bytes nameAnswer;           // ReadDataEOF after "Get_Printer_Name"
    std::size_t ethernetCount;  // ReadData, capacity 23, after "Get_Ethernet_Para"
};

// Names each case in the test list by its fault, not by its bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class LinkFault : public Link, public ::testing::WithParamInterface<FaultCase> {};

// Sends three commands over one link, so bytes left over from one answer would spoil the next
// comparison. The clock restarts before each command, which holds each read to the time limit by
// itself.
TEST_P(LinkFault, EveryReadEndsInTimeWithItsResult) {
    const FaultCase& c = GetParam();
    printer->SetFault(c.fault, c.delay);
    ASSERT_EQ(Open(), THORNLET_OK);
    Bytes answer;
    auto start = Clock::now();
    ASSERT_EQ(Write(StatusQuery(1)), THORNLET_OK);
    EXPECT_EQ(Read(1, answer), c.statusCode);
    EXPECT_EQ(answer, c.status);
    EXPECT_LT(Since(start), std::chrono::milliseconds(THORNLET_ANSWER_TIMEOUT_MS) + kSlack);

    if (c.fault == Fault::kDropMidAnswer) {  // the link is gone after the first answer
        ASSERT_EQ(PortClose(handle), THORNLET_OK);
        ASSERT_EQ(Open(), THORNLET_OK);
    }
    start = Clock::now();
    ASSERT_EQ(Write(CommandBytes(printersim::kGetName)), THORNLET_OK);
    EXPECT_EQ(ReadAnswer(answer), c.nameCode);
    EXPECT_EQ(answer, c.nameAnswer);
    EXPECT_LT(Since(start), std::chrono::milliseconds(THORNLET_ANSWER_TIMEOUT_MS) + kSlack);

    if (c.fault == Fault::kDropMidAnswer) {
        // The name answer was cut off as well, so the last command needs another new link.
        ASSERT_EQ(PortClose(handle), THORNLET_OK);
        ASSERT_EQ(Open(), THORNLET_OK);
    }
    start = Clock::now();
    ASSERT_EQ(Write(CommandBytes(printersim::kGetEthernet)), THORNLET_OK);
    // OK even when the link drops: bytes that arrived before the drop are delivered first, and the
    // closure is reported by the next read, checked below.
    EXPECT_EQ(Read(23, answer), THORNLET_OK);
    EXPECT_EQ(answer.size(), c.ethernetCount);
    EXPECT_LT(Since(start), std::chrono::milliseconds(THORNLET_ANSWER_TIMEOUT_MS) + kSlack);
    if (c.fault == Fault::kDropMidAnswer) {
        EXPECT_EQ(Read(23, answer), THORNLET_ERR_CLOSED);
    }
}

// As long as the real name answer but without a zero byte, so ReadDataEOF delivers all seven bytes
// and still times out.
const Bytes kGarbageName(7, '?');

// The "short" and "drop" rows expect half of each answer, rounded down: 1 byte gives 0, 7 give 3
// and 23 give 11. They differ in how the wait ends, by time-out or by closure. "split", "late" and
// "extra" expect the same as "none", so pieces, a tolerable delay and surplus bytes must not show.
INSTANTIATE_TEST_SUITE_P(
    Printer, LinkFault,
    ::testing::Values(
        FaultCase{"none", Fault::kNone, 0ms, THORNLET_OK, {0x12}, THORNLET_OK, kNameAnswer, 23},
        FaultCase{"split", Fault::kSplit, 1ms, THORNLET_OK, {0x12}, THORNLET_OK, kNameAnswer, 23},
        FaultCase{"late", Fault::kLate, 200ms, THORNLET_OK, {0x12}, THORNLET_OK, kNameAnswer, 23},
        FaultCase{"extra", Fault::kExtra, 0ms, THORNLET_OK, {0x12}, THORNLET_OK, kNameAnswer, 23},
        FaultCase{"silent", Fault::kSilent, 0ms, THORNLET_OK, {}, THORNLET_ERR_TIMEOUT, {}, 0},
        FaultCase{"garbage",
                  Fault::kGarbage,
                  0ms,
                  THORNLET_OK,
                  {'?'},
                  THORNLET_ERR_TIMEOUT,
                  kGarbageName,
                  23},
        FaultCase{"short",
                  Fault::kShort,
                  0ms,
                  THORNLET_OK,
                  {},
                  THORNLET_ERR_TIMEOUT,
                  {'_', 'Q', 'N'},
                  11},
        FaultCase{"drop",
                  Fault::kDropMidAnswer,
                  0ms,
                  THORNLET_ERR_CLOSED,
                  {},
                  THORNLET_ERR_CLOSED,
                  {'_', 'Q', 'N'},
                  11}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

TEST_F(Link, LateAnswerBeyondTheTimeOutIsNoAnswer) {
    // The delay lies 1500 ms beyond the answer time-out, so the reply cannot arrive while the read
    // still waits.
    printer->SetFault(Fault::kLate, std::chrono::milliseconds(THORNLET_ANSWER_TIMEOUT_MS) + 1500ms);
    ASSERT_EQ(Open(), THORNLET_OK);
    ASSERT_EQ(Write(StatusQuery(2)), THORNLET_OK);
    Bytes answer;
    auto start = Clock::now();
    EXPECT_EQ(Read(1, answer), THORNLET_OK);
    EXPECT_TRUE(answer.empty());
    // The lower bound shows that the read really waited for a first byte. The 10 ms allow for
    // timer rounding, as Since() cuts off fractions of a millisecond.
    EXPECT_GE(Since(start), std::chrono::milliseconds(THORNLET_FIRST_BYTE_TIMEOUT_MS) - 10ms);
}

TEST_F(Link, ShortAnswerEndsAtTheQuietGapNotAtTheTimeOut) {
    ASSERT_EQ(Open(), THORNLET_OK);
    // getval "wifi_mode": the answer "1" is far shorter than the frame-sized buffer.
    std::string frame = "\x1B\x1C\x26\x20\x56\x31\x20getval \"wifi_mode\"\r\n";
    ASSERT_EQ(Write(Bytes(frame.begin(), frame.end())), THORNLET_OK);
    Bytes answer;
    auto start = Clock::now();
    // The frame is 27 bytes long, so the read asks for 27 and gets 1; only a pause after that byte
    // can end it early.
    EXPECT_EQ(Read(static_cast<int32_t>(frame.size()), answer), THORNLET_OK);
    EXPECT_EQ(answer, Bytes{'1'});
    // No slack is added here, because with it a read that waited for the full time-out could pass.
    EXPECT_LT(Since(start), std::chrono::milliseconds(THORNLET_ANSWER_TIMEOUT_MS));
}

TEST_F(Link, ReadDataEofHonoursOffsetAndEndByte) {
    ASSERT_EQ(Open(), THORNLET_OK);
    ASSERT_EQ(Write(CommandBytes(printersim::kGetName)), THORNLET_OK);
    // The filler 0xEE does not occur in the answer, so it shows which bytes the call left alone.
    Bytes buffer(32, 0xEE);
    int32_t count = -1;
    // Offset 4, capacity 16, end byte 0, and a last argument of 1 that leaves the end byte out.
    // Six of the seven answer bytes land at indexes 4 to 9, and index 10 keeps its filler.
    ASSERT_EQ(ReadDataEOF(handle, buffer.data(), 4, 16, 0, 1, &count), THORNLET_OK);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 4), Bytes(4, 0xEE));
    EXPECT_EQ(Bytes(buffer.begin() + 4, buffer.begin() + 10),
              Bytes(kNameAnswer.begin(), kNameAnswer.end() - 1));
    EXPECT_EQ(buffer[10], 0xEE);
    // A capacity smaller than the answer fills up and succeeds; the rest is not the next answer.
    ASSERT_EQ(Write(CommandBytes(printersim::kGetName)), THORNLET_OK);
    ASSERT_EQ(ReadDataEOF(handle, buffer.data(), 0, 3, 0, 0, &count), THORNLET_OK);
    EXPECT_EQ(count, 3);
    // Three bytes of "_QN518" were taken, so '5' is next in line. The write has to discard it, or
    // the read would return '5' instead of 0x78.
    ASSERT_EQ(Write(StatusQuery(4)), THORNLET_OK);
    Bytes answer;
    EXPECT_EQ(Read(1, answer), THORNLET_OK);
    EXPECT_EQ(answer, Bytes{0x78});
    EXPECT_EQ(ReadDataEOF(handle, buffer.data(), -1, 3, 0, 0, &count), THORNLET_ERR_ARGUMENT);
    EXPECT_EQ(ReadDataEOF(handle, buffer.data(), 0, -3, 0, 0, &count), THORNLET_ERR_ARGUMENT);
}

// A peer on 127.0.0.1 that sends `greeting` in one write as soon as the link stands, unasked,
// and then either reads until the link closes or, flooding, sends '?' without end.
loopback::PeerOptions Greeting(
    Bytes greeting, loopback::PeerOptions::Then then = loopback::PeerOptions::Then::kRecord) {
    return {.greeting = std::move(greeting), .then = then};
}

TEST(LinkAnswers, EachEndByteEndsOneAnswerInArrivalOrder) {
    loopback::Peer peer(Greeting({'A', 0, 'B', 0, 'C', 'C', 0}));
    void* handle = nullptr;
    ASSERT_EQ(PrinterCreator(&handle, u"QN518"), THORNLET_OK);
    ASSERT_EQ(PortOpen(handle, loopback::NetPortAddress(peer).c_str()), THORNLET_OK);
    // The first read takes all the bytes off the link; the rest wait for the reads after it.
    const struct {
        int32_t capacity;
        Bytes answer;
    } reads[] = {
        {128, {'A', 0}},
        {2, {'B', 0}},
        {1, {'C'}},             // full before its end byte
        {INT32_MAX, {'C', 0}},  // the rest of that answer; a huge capacity costs nothing
    };
    // Nothing is written between the reads, since a write discards waiting bytes. The seven
    // greeting bytes are used up as 2, 2, 1 and 2.
    for (const auto& read : reads) {
        // Eight bytes hold the whole greeting, so a capacity above the buffer's size does no harm
        // as long as the library touches only what it received.
        Bytes buffer(8, 0xEE);
        int32_t count = -1;
        EXPECT_EQ(ReadDataEOF(handle, buffer.data(), 0, read.capacity, 0, 0, &count), THORNLET_OK)
            << read.capacity;
        // A count still at -1 becomes an empty buffer, which fails the comparison instead of
        // throwing.
        buffer.resize(static_cast<std::size_t>(std::max(count, 0)));
        EXPECT_EQ(buffer, read.answer) << read.capacity;
    }
    EXPECT_EQ(PrinterDestroy(&handle), THORNLET_OK);
}

TEST(LinkAnswers, APeerThatNeverStopsSendingHoldsUpNoCall) {
    loopback::Peer peer(Greeting({}, loopback::PeerOptions::Then::kFlood));
    void* handle = nullptr;
    ASSERT_EQ(PrinterCreator(&handle, u"QN518"), THORNLET_OK);
    ASSERT_EQ(PortOpen(handle, loopback::NetPortAddress(peer).c_str()), THORNLET_OK);
    const Bytes query = StatusQuery(1);
    Bytes buffer(128, 0);
    int32_t count = 0;
    auto start = Clock::now();
    for (int round = 0; round < 3; ++round) {
        // Incoming bytes never pause here, so a write that first drained the link until it fell
        // quiet would not return.
        EXPECT_EQ(WriteData(handle, query.data(), static_cast<int32_t>(query.size())), THORNLET_OK);
        EXPECT_EQ(ReadData(handle, buffer.data(), 23, &count), THORNLET_OK);
        EXPECT_EQ(count, 23);
        EXPECT_EQ(ReadDataEOF(handle, buffer.data(), 0, 128, 0, 0, &count), THORNLET_OK);
        EXPECT_EQ(count, 128);  // full, though no end byte ever comes
    }
    // One write time-out plus slack covers all nine calls together, so none of them may wait out a
    // time limit in every round.
    EXPECT_LT(Since(start), std::chrono::milliseconds(THORNLET_WRITE_TIMEOUT_MS) + kSlack);
    EXPECT_EQ(PrinterDestroy(&handle), THORNLET_OK);
}

TEST(LinkHandle, BadHandlesAndArgumentsAreAnsweredNotUsed) {
    EXPECT_EQ(PrinterCreator(nullptr, u"QN518"), THORNLET_ERR_ARGUMENT);
    // A non-null start value lets the check below show that a failed creation clears the handle.
    void* handle = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(PrinterCreator(&handle, nullptr), THORNLET_ERR_ARGUMENT);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(PortOpen(nullptr, u"NET,127.0.0.1,9100"), THORNLET_ERR_HANDLE);
    // Starts at 5 to show that the count is set to 0 even when the handle is refused.
    int32_t count = 5;
    unsigned char byte = 0;
    EXPECT_EQ(ReadData(nullptr, &byte, 1, &count), THORNLET_ERR_HANDLE);
    EXPECT_EQ(count, 0);

    ASSERT_EQ(PrinterCreator(&handle, u"QN518"), THORNLET_OK);
    // PrinterDestroy clears the variable it is given, so a copy is needed to try the old value
    // afterwards.
    void* stale = handle;
    EXPECT_EQ(WriteData(handle, &byte, 1), THORNLET_ERR_NOT_OPEN);
    // The link is not open here either, so this result shows that the length is checked before the
    // link's state.
    EXPECT_EQ(WriteData(handle, &byte, -1), THORNLET_ERR_ARGUMENT);
    EXPECT_EQ(ReadData(handle, nullptr, 1, &count), THORNLET_ERR_ARGUMENT);
    // Closing a port that was never opened counts as success.
    EXPECT_EQ(PortClose(handle), THORNLET_OK);
    EXPECT_EQ(PrinterDestroy(&handle), THORNLET_OK);
    EXPECT_EQ(handle, nullptr);
    // The old value is not null, so a null check is not enough: the library has to know which
    // handles are still live.
    EXPECT_EQ(PortClose(stale), THORNLET_ERR_HANDLE);
    EXPECT_EQ(PrinterDestroy(&stale), THORNLET_ERR_HANDLE);
}

}  // namespace
