// The link operations, frames and packets over a scripted link library.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>

#include "FakeThornlet.h"
#include "PrinterCMD.h"
#include "mdlCommandHelper.h"
#include "mdlGlobal.h"
#include "mdlPrinterLib_ESC.h"
#include "vcl/Forms.h"
#include "win/ManualClock.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Names = std::vector<std::string>;
using Sleeps = std::vector<uint32_t>;

// Reads hex numbers separated by blanks, so "1B 1C" gives {0x1B, 0x1C}. Reading stops at the end
// or at the first token that is not hex, without an error, and a number above FF would keep only
// its low byte.
Bytes Hex(const std::string& text) {
    std::istringstream in(text);
    Bytes bytes;
    for (unsigned value; in >> std::hex >> value;) bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

Bytes Ascii(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The seven bytes that open each frame. The first and fourth cases below spell them out instead,
// so a wrong value here could not hide in all the comparisons.
const Bytes kPrefix = Hex("1B 1C 26 20 56 31 20");

// Each test starts on an open link to the scripted library, with an empty log and a clock that
// moves only when told to. Connecting logs PrinterCreator and PortOpen, and these are cleared so
// that the first logged call is the command under test.
class Protocol : public ::testing::Test {
  protected:
    void SetUp() override {
        // Assigns into the one static Script rather than replacing it, so the reference in script,
        // bound before SetUp, stays valid.
        fake::Current() = {};
        ASSERT_TRUE(ConnectPrinterAt(u"NET,127.0.0.1,9100"));
        fake::Current().calls.clear();
    }
    void TearDown() override { DisconnectPrinter(); }
    // Must be declared before useClock, which refers to it: members are destroyed in reverse
    // order, so the scope ends while the clock still exists.
    win::ManualClock clock{5000};
    win::ScopedClock useClock{clock};
    fake::Script& script = fake::Current();
};

// Pins the parameter header: group, id with the low byte first, count, then the data. Id 0x1234
// with value 7 therefore ends in 01 34 12 01 07, and a getkey stops after the count. The setval
// case also shows that the value is lower-cased before it is sent.
TEST_F(Protocol, FramesAndPacketsAreByteExact) {
    bool done = false;
    uint8_t buffer[8] = {};
    uint8_t value = 0;
    String answer;
    const struct {
        const char* name;
        std::function<void()> send;
        Bytes bytes;
    } cases[] = {
        {"setkey byte", [&] { SetKeyByte(done, 1, 100, 1); },
         Hex("1B 1C 26 20 56 31 20 73 65 74 6B 65 79 0D 0A 01 64 00 01 01")},
        {"setkey data",
         [&] {
             const uint8_t ip[] = {192, 168, 1, 100};
             SetKeyData(done, 1, 101, ip, 4);
         },
         Join(kPrefix, Hex("73 65 74 6B 65 79 0D 0A 01 65 00 04 C0 A8 01 64"))},
        {"setkey 16-bit id", [&] { SetKeyByte(done, 1, 0x1234, 7); },
         Join(kPrefix, Hex("73 65 74 6B 65 79 0D 0A 01 34 12 01 07"))},
        {"getkey data", [&] { GetKeyData(done, 1, 113, buffer, 6); },
         Hex("1B 1C 26 20 56 31 20 67 65 74 6B 65 79 0D 0A 01 71 00 06")},
        {"getkey byte", [&] { GetKeyByte(done, 1, 100, value); },
         Join(kPrefix, Hex("67 65 74 6B 65 79 0D 0A 01 64 00 01"))},
        {"do", [&] { SendDoCommand("\"reset_printer\""); },
         Join(kPrefix, Join(Hex("64 6F 20 22"), Join(Ascii("reset_printer"), Hex("22 0D 0A"))))},
        {"setval", [&] { SendSetVal(ParamWifiStaIp, "AbZ.09-x ENABLE"); },
         Join(kPrefix, Ascii("setval \"wifi_sta_ip\" \"abz.09-x enable\"\r\n"))},
        {"getval", [&] { SendGetVal(ParamWifiMode, answer); },
         Join(kPrefix, Ascii("getval \"wifi_mode\"\r\n"))},
    };
    for (const auto& c : cases) {
        script.calls.clear();
        c.send();
        // No reads are scripted, so the getkey and getval cases get no answer, and there must
        // still be only one write: a missing answer does not make the tool send again. The check
        // is an ASSERT because the next line indexes the list.
        ASSERT_EQ(script.Writes().size(), 1u) << c.name;
        EXPECT_EQ(script.Writes()[0], c.bytes) << c.name;
    }
    // Seven prefix bytes, four for do, blank and quote, 13 letters, then the closing quote with CR
    // LF: 7 + 4 + 13 + 3 = 27.
    EXPECT_EQ(cases[5].bytes.size(), 27u);  // "do" with a 13-letter action
}

TEST_F(Protocol, ReadsAskForNoMoreThanTheirBuffers) {
    bool done = false;
    uint8_t mac[6] = {};
    GetKeyData(done, 1, 113, mac, 6);
    String answer;
    SendGetVal(ParamWifiNetmask, answer);
    SendGetVal(ParamWifiGateway, answer);
    SendGetVal(ParamWifiMode, answer);
    // For "wifi_netmask" the frame is 7 prefix bytes, 7 for "getval ", 12 letters in 2 quotes and
    // CR LF, so 30. The gateway's parameter name has 10 letters and gives 28, and "wifi_mode" has
    // 9 and gives 27.
    std::vector<uint8_t> capacities;
    for (const auto& call : script.calls)
        if (call.name == "ReadData") capacities.push_back(call.bytes[0]);
    // getval reads twice when the first read brings nothing; the buffer is the frame's size.
    EXPECT_EQ(capacities, (std::vector<uint8_t>{6, 30, 30, 28, 28, 27, 27}));
}

// The text is built from the reported count, so that count needs limits on both sides: -5 yields
// no text and 100000 stops at 256. Zeros within the count are skipped rather than ending the text,
// so A 0 B 0 C becomes "ABC", and bytes from 0x80 up become the character of the same number.
TEST_F(Protocol, PrinterAnswerTextKeepsByteCodesAndDropsZeros) {
    const struct {
        fake::Read read;
        String text;
    } cases[] = {
        {{0, {'A', 0, 'B', 0, 'C'}, 5}, u"ABC"},
        {{-109, {'A', 'B'}, 2}, u""},  // a failed read gives no text, whatever it brought
        {{0, {0x80, 0xE9, 0xFF, 0x7F}, 4}, u"\u0080\u00E9\u00FF\u007F"},
        {{0, {'A', 'B', 'C'}, 2}, u"AB"},
        {{0, {'A'}, -5}, u""},
        {{0, Bytes(256, 'x'), 100000}, String(256, u'x')},  // never past the 256-byte buffer
    };
    for (const auto& c : cases) {
        script.reads = {c.read};
        EXPECT_EQ(ReadPrinterAnswer(), c.text);
        EXPECT_EQ(LastResult, c.read.code);
    }
    // The arguments as ReadDataEOF logs them: offset 0, capacity 128, end byte 0 and dropEnd 0.
    EXPECT_EQ(script.calls.back().bytes, (Bytes{0, 128, 0, 0}));
}

// The two functions judge done differently. GetKeyByte needs a byte and a read that did not fail,
// while GetKeyData looks only at whether enough bytes came: four bytes with code -107 give result
// -1 but done true. Too few bytes without a failure give 0, and a reported count of 9 for four
// requested bytes gives 4.
TEST_F(Protocol, KeyReadsReportDoneByTheirOwnRules) {
    const struct {
        const char* name;
        uint8_t asked;  // 0: GetKeyByte, else GetKeyData for that many bytes
        fake::Read read;
        int32_t result;
        bool done;
    } cases[] = {
        {"byte came", 0, {0, {7}}, 1, true},
        {"no byte", 0, {0, {}}, 0, false},
        {"byte with failure", 0, {-107, {7}}, -1, false},
        {"failure alone", 0, {-107, {}}, -1, false},
        {"all bytes", 4, {0, {1, 2, 3, 4}}, 4, true},
        {"too few", 4, {0, {1, 2, 3}}, 0, false},
        {"all bytes with failure", 4, {-107, {1, 2, 3, 4}}, -1, true},
        {"few with failure", 4, {-107, {1}}, -1, false},
        {"count above capacity", 4, {0, {1, 2, 3, 4}, 9}, 4, true},
    };
    for (const auto& c : cases) {
        script.reads = {c.read};
        // Preset to the opposite of the expected flag, so each case shows that the call writes it.
        bool done = !c.done;
        uint8_t buffer[8] = {};
        int32_t result = c.asked == 0 ? GetKeyByte(done, 1, 100, buffer[0])
                                      : GetKeyData(done, 1, 102, buffer, c.asked);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(done, c.done) << c.name;
        EXPECT_EQ(LastResult, c.read.code) << c.name;
    }
}

TEST_F(Protocol, GetValReadsOnceMoreWhenNothingCame) {
    String answer = u"old";
    script.reads = {{0, {}}, {0, {'1', 0}}};
    SendGetVal(ParamWifiMode, answer);
    EXPECT_EQ(answer, u"1");
    EXPECT_EQ(script.Count("ReadData"), 2);

    // The script has run out, so each further read brings nothing with code 0. The count of 2
    // shows that the repeat happens once and does not go on until something comes.
    script.calls.clear();
    SendGetVal(ParamWifiDhcp, answer);  // neither read brings a byte
    EXPECT_EQ(answer, u"");
    EXPECT_EQ(script.Count("ReadData"), 2);

    script.calls.clear();
    script.reads = {{0, {'d', 'i', 's', 'a', 'b', 'l', 'e'}}};
    SendGetVal(ParamWifiDhcp, answer);
    EXPECT_EQ(answer, u"disable");
    EXPECT_EQ(script.Names(), (Names{"WriteData", "ReadData"}));
}

// Checks both how long each command sleeps and when its library calls happen. A getkey writes at
// tick 0, sleeps 60 and reads at 60; commands without an answer must not sleep at all. Comparing
// the ticks as well catches a sleep put before the write or after the read, which the list of
// sleeps alone would miss.
TEST_F(Protocol, EachCommandWaitsExactlyItsTime) {
    // The named command finds its bytes through these globals. They are cleared at the end so that
    // they do not carry over into other tests.
    const std::string files = BRAMBLEWAY_FILES_DIR "/";
    FilesPath = String(files.begin(), files.end());
    CmdListPrefix = u"CommandList_";
    CmdSetName = u"ESC";
    bool done = false;
    uint8_t buffer[8] = {};
    String answer;
    const uint8_t data[] = {1, 2, 3, 4};
    const struct {
        const char* name;
        std::deque<fake::Read> reads;
        std::function<void()> send;
        Sleeps sleeps;
        std::vector<uint32_t> ticks;  // of each library call, from the write on
    } cases[] = {
        {"getkey byte", {{0, {1}}}, [&] { GetKeyByte(done, 1, 100, buffer[0]); }, {60}, {0, 60}},
        {"getkey data",
         {{0, {1, 2, 3, 4}}},
         [&] { GetKeyData(done, 1, 102, buffer, 4); },
         {60},
         {0, 60}},
        {"getval", {{0, {'1'}}}, [&] { SendGetVal(ParamWifiMode, answer); }, {60}, {0, 60}},
        // The second read follows the empty first one at once.
        {"getval read again", {}, [&] { SendGetVal(ParamWifiMode, answer); }, {60}, {0, 60, 60}},
        // One DelayMs step: 50 ms become 100.
        {"named command and answer",
         {{0, {'_', 'Q'}}},
         [&] { SendCommandAndRead(u"Get_Printer_Name", answer); },
         {100},
         {0, 100}},
        {"setkey byte", {}, [&] { SetKeyByte(done, 1, 100, 1); }, {}, {0}},
        {"setkey data", {}, [&] { SetKeyData(done, 1, 101, data, 4); }, {}, {0}},
        {"do", {}, [&] { SendDoCommand("\"reset_printer\""); }, {}, {0}},
        {"do if", {}, [&] { SendDoCommandIf(done, "\"save_param_zone\""); }, {}, {0}},
        {"setval", {}, [&] { SendSetVal(ParamWifiDhcp, "enable"); }, {}, {0}},
    };
    for (const auto& c : cases) {
        script.calls.clear();
        script.reads = c.reads;
        clock.ClearSleeps();
        c.send();
        EXPECT_EQ(clock.Sleeps(), c.sleeps) << c.name;
        std::vector<uint32_t> ticks;
        // Ticks are taken relative to the first call because the clock keeps running from one case
        // to the next.
        for (const auto& call : script.calls) ticks.push_back(call.at - script.calls[0].at);
        EXPECT_EQ(ticks, c.ticks) << c.name;
    }
    FilesPath = CmdListPrefix = CmdSetName = u"";
}

// A failed write gives -1 and clears done, while LastResult keeps the library's own code. Four
// commands leave exactly four WriteData calls, so none was sent twice.
TEST_F(Protocol, FailedWritesAreReportedWithoutRetry) {
    script.writeCode = -106;
    bool done = true;
    EXPECT_EQ(SendDoCommandIf(done, "\"save_param_zone\""), -1);
    EXPECT_FALSE(done);
    EXPECT_EQ(LastResult, -106);
    // Set back to true because the failed command above cleared it; otherwise the next check would
    // pass without SetKeyData touching it.
    done = true;
    const uint8_t data[] = {255, 255, 255, 0};
    EXPECT_EQ(SetKeyData(done, 1, 102, data, 4), -1);
    EXPECT_FALSE(done);
    EXPECT_EQ(SendSetVal(ParamWifiMode, "1"), -1);
    EXPECT_EQ(SendDoCommand("\"wifi_update_params\""), -1);
    EXPECT_EQ(script.Count("WriteData"), 4);

    script.writeCode = 0;
    EXPECT_EQ(SendDoCommandIf(done, "\"save_param_zone\""), 0);
    EXPECT_TRUE(done);
    EXPECT_EQ(SetKeyByte(done, 1, 100, 0), 0);
    EXPECT_TRUE(done);
}

TEST_F(Protocol, NamedCommandWaitsOneStepBeforeItsAnswer) {
    const std::string files = BRAMBLEWAY_FILES_DIR "/";
    FilesPath = String(files.begin(), files.end());
    CmdListPrefix = u"CommandList_";
    CmdSetName = u"ESC";
    // The closing zero belongs to the printer's answer and must not reach the text.
    script.reads = {{0, {'_', 'Q', 'N', '5', '1', '8', 0}}};
    String answer;
    SendCommandAndRead(u"Get_Printer_Name", answer);
    EXPECT_EQ(answer, u"_QN518");
    ASSERT_EQ(script.Names(), (Names{"WriteData", "ReadDataEOF"}));
    EXPECT_EQ(script.calls[0].bytes, Hex("1F 71 01"));

    script.writeCode = -106;  // a failed write shows only in the read that follows
    script.reads = {{-109, {}}};
    SendCommandAndRead(u"Get_Printer_Name", answer);
    EXPECT_EQ(answer, u"");
    EXPECT_EQ(LastResult, -109);
    FilesPath = CmdListPrefix = CmdSetName = u"";
}

// Starts without a link, unlike Protocol, so the tests can look at the calls that connecting
// itself makes.
class Connect : public ::testing::Test {
  protected:
    void SetUp() override { fake::Current() = {}; }
    void TearDown() override { DisconnectPrinter(); }
    fake::Script& script = fake::Current();
};

// Covers the life of one link: create, open, then close and destroy. While the thread holds it, a
// second connect returns true without a library call even for another address, so changing
// printers takes a DisconnectPrinter first. A repeated disconnect makes no calls either.
TEST_F(Connect, OpenKeepsTheLinkUntilDisconnect) {
    ASSERT_TRUE(ConnectPrinterAt(u"NET,127.0.9.7,9100"));
    EXPECT_EQ(PortOpened, -1);
    EXPECT_EQ(LastResult, 0);
    ASSERT_EQ(script.Names(), (Names{"PrinterCreator", "PortOpen"}));
    EXPECT_EQ(script.calls[0].text, u"QN518");
    EXPECT_EQ(script.calls[1].text, u"NET,127.0.9.7,9100");

    script.calls.clear();
    EXPECT_TRUE(ConnectPrinterAt(u"NET,127.0.9.8,9100"));  // the holder's link is not reopened
    EXPECT_TRUE(script.calls.empty());

    DisconnectPrinter();
    EXPECT_EQ(script.Names(), (Names{"PortClose", "PrinterDestroy"}));
    EXPECT_EQ(PortOpened, 0);
    script.calls.clear();
    DisconnectPrinter();
    EXPECT_TRUE(script.calls.empty());
}

// After a failed open the handle is destroyed, but PortClose is not called because no port was
// opened. The failure has already cleaned up, so the later disconnect finds nothing to do.
TEST_F(Connect, FailedOpenLeavesTheLinkClosed) {
    script.openCode = -104;
    EXPECT_FALSE(ConnectPrinterAt(u"NET,127.0.9.7,9100"));
    EXPECT_EQ(LastResult, -104);
    EXPECT_EQ(PortOpened, 0);
    EXPECT_EQ(script.Names(), (Names{"PrinterCreator", "PortOpen", "PrinterDestroy"}));
    script.calls.clear();
    DisconnectPrinter();
    EXPECT_TRUE(script.calls.empty());
}

// The fake creator returns 0 even when it leaves the handle null, so the connect has to look at
// the handle and not only at the return code.
TEST_F(Connect, NoHandleFailsWithoutOpening) {
    script.creatorLeavesNull = true;
    EXPECT_FALSE(ConnectPrinterAt(u"NET,127.0.9.7,9100"));
    EXPECT_EQ(LastResult, kNoPrinterHandle);
    EXPECT_EQ(script.Count("PortOpen"), 0);
    // The turn ended: the next connect opens.
    script.creatorLeavesNull = false;
    EXPECT_TRUE(ConnectPrinterAt(u"NET,127.0.9.7,9100"));
}

TEST_F(Connect, MainThreadWaitsForTheLinkInDelayMsSteps) {
    vcl::Application->Initialize();
    win::ManualClock clock;
    win::ScopedClock use(clock);
    std::promise<void> holds, release, released;
    std::thread holder([&] {
        ASSERT_TRUE(ConnectPrinterAt(u"NET,127.0.9.7,9100"));
        holds.set_value();
        release.get_future().wait();
        DisconnectPrinter();
        released.set_value();
    });
    // The main thread may only ask once the holder has the link, or it would connect without
    // waiting and no sleeps would be recorded.
    holds.get_future().wait();
    // The holder lets go during the main thread's third step.
    clock.OnSleep([&](uint32_t) {
        // Only the third sleep releases the link; setting the promise a second time would throw.
        // Waiting for released makes sure the link is free before the sleep returns, so the next
        // try succeeds and exactly three steps of 100 are recorded.
        if (clock.Sleeps().size() != 3) return;
        release.set_value();
        released.get_future().wait();
    });
    EXPECT_TRUE(ConnectPrinterAt(u"NET,127.0.9.8,9100"));
    holder.join();
    EXPECT_EQ(clock.Sleeps(), (Sleeps{100, 100, 100}));
}

TEST_F(Connect, SelectedPrinterIsTheDefault) {
    SelPortAddr = u"NET,127.0.9.100,9100";
    EXPECT_TRUE(ConnectPrinter());
    // calls[0] is PrinterCreator, so the address passed to PortOpen is in calls[1].
    EXPECT_EQ(script.calls[1].text, u"NET,127.0.9.100,9100");
    SelPortAddr = u"";
}

}  // namespace
