// What the simulated printer makes of the tool's writes: each command checked, applied or
// refused, and logged; the printer's move to a written address, over the real link library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printersim/PrinterState.h"
#include "printersim/SimPrinter.h"
#include "thornlet/Thornlet.h"

namespace {

using namespace printersim;
using namespace std::chrono_literals;

constexpr auto kPatience = 20s;  // bound for waits on the printer's thread; only a hang reaches it

// The table is loaded from the project's files on first use and then shared by all tests here, so
// the returned reference stays valid for the whole run.
const CommandTable& ProjectCommands() {
    static const CommandTable table = LoadCommandTable(BRAMBLEWAY_FILES_DIR);
    return table;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Returns a copy, so callers can change single bytes without touching the shared table. The name
// must be in the table, since the result of Find is dereferenced directly.
Bytes Command(const char* name) {
    return ProjectCommands().Find(name)->bytes;
}

// Adds the prefix but no line end, because "setkey" and "getkey" carry binary data after their CR
// LF. TextCommand adds the line end for commands that are text only.
Bytes Frame(const std::string& text) {
    return Join({kFramePrefix, Bytes(text.begin(), text.end())});
}

Bytes TextCommand(const std::string& text) {
    return Frame(text + "\r\n");
}

// Puts group, id with the low byte first, and length before the data. SetKey(1, 101, {192, 168, 1,
// 100}) ends in 01 65 00 04 C0 A8 01 64. The length is one byte, so the data must stay below 256
// bytes.
Bytes SetKey(unsigned group, unsigned id, const Bytes& data) {
    return Join({Frame("setkey\r\n"),
                 {static_cast<uint8_t>(group), static_cast<uint8_t>(id),
                  static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(data.size())},
                 data});
}

// Group 1 and a high id byte of 0 are fixed, so only ids up to 255 can be asked for. A test that
// needs another group builds its packet by hand.
Bytes GetKey(unsigned id, uint8_t count) {
    return Join({Frame("getkey\r\n"), {1, static_cast<uint8_t>(id), 0, count}});
}

// The block of 192.168.1.100, 255.255.255.0, 192.168.1.1 with DHCP off, as the tool sends it.
const Bytes kExampleBlock{100, 1, 168, 192, 0, 255, 255, 255, 1, 1, 168, 192, 1};

Bytes SetEthernet(const Bytes& block) {
    return Join({Command(kSetEthernet), block});
}

// Every command in `stream`, taken in order by `state`.
struct Taken {
    LogEntry entry;
    Reaction reaction;
};
// Works on its own copy of the stream, from which the parser takes one command after another. The
// loop ends on kNeedMore, which is the outcome both for an empty stream and for a command cut
// short; the check for an empty stream afterwards tells them apart.
std::vector<Taken> TakeAll(PrinterState& state, Bytes stream) {
    std::vector<Taken> taken;
    for (;;) {
        ParseResult parsed = ParseNext(stream, ProjectCommands());
        if (parsed.outcome == ParseResult::Outcome::kNeedMore) break;
        Taken one;
        one.reaction = state.Take(parsed.message, one.entry);
        taken.push_back(std::move(one));
    }
    EXPECT_TRUE(stream.empty());
    return taken;
}

// Uses EXPECT because a function with a result can't leave through ASSERT. When nothing was parsed
// it returns an empty Taken, so the caller's checks fail instead of reading past the end.
Taken TakeOne(PrinterState& state, const Bytes& bytes) {
    auto taken = TakeAll(state, bytes);
    EXPECT_EQ(taken.size(), 1u);
    return taken.empty() ? Taken{} : taken.front();
}

PrinterSettings At(Ipv4 ip, NetMode mode = NetMode::kEthernet) {
    PrinterSettings settings;
    settings.ip = ip;
    settings.mode = mode;
    return settings;
}

const Ipv4 kHome{127, 0, 8, 1};

// Follows one block through the whole path: parsed, logged with readable fields, applied, then
// read back. A state object opens no port, so a move shows only as moveTo in the reaction; the
// SimMove tests check that a printer acts on it.
TEST(SimApply, EthernetBlockOfTheToolIsApplied) {
    PrinterState state(At(kHome));
    Taken off = TakeOne(state, SetEthernet(kExampleBlock));
    EXPECT_EQ(off.entry.command, kSetEthernet);
    EXPECT_EQ(off.entry.outcome, Outcome::kApplied);
    EXPECT_EQ(off.entry.raw, SetEthernet(kExampleBlock));
    EXPECT_EQ(off.entry.Field("ip"), "192.168.1.100");
    EXPECT_EQ(off.entry.Field("mask"), "255.255.255.0");
    EXPECT_EQ(off.entry.Field("gateway"), "192.168.1.1");
    EXPECT_EQ(off.entry.Field("dhcp"), "off");
    EXPECT_TRUE(off.reaction.restart);
    EXPECT_EQ(off.reaction.moveTo, (Ipv4{192, 168, 1, 100}));
    // Read back the way the tool reads the current family: mask, gateway, MAC, address mode.
    Taken read = TakeOne(state, Command(kGetEthernet));
    // Bytes 4 to 15 of the answer repeat the block's twelve address bytes in the same reversed
    // order, and byte 22 its mode. The size is asserted first because the checks below index that
    // far.
    ASSERT_EQ(read.reaction.answer.size(), 23u);
    EXPECT_EQ(Bytes(read.reaction.answer.begin() + 4, read.reaction.answer.begin() + 16),
              Bytes(kExampleBlock.begin(), kExampleBlock.begin() + 12));
    EXPECT_EQ(read.reaction.answer[22], 1);

    // DHCP on: twelve zero bytes and 2. The printer keeps its address, mask and gateway.
    Bytes dhcp(12, 0);
    dhcp.push_back(2);
    Taken on = TakeOne(state, SetEthernet(dhcp));
    EXPECT_EQ(on.entry.outcome, Outcome::kApplied);
    EXPECT_EQ(on.entry.Field("dhcp"), "on");
    // With DHCP on, the block names no address, so there is nowhere to move to. The twelve zeros
    // must not be taken as settings either, which is why the mask is checked to be unchanged.
    EXPECT_FALSE(on.reaction.moveTo);
    EXPECT_TRUE(state.Settings().dhcp);
    EXPECT_EQ(state.Settings().mask, (Ipv4{255, 255, 255, 0}));
    EXPECT_EQ(TakeOne(state, Command(kGetEthernet)).reaction.answer[22], 2);
}

// A block is taken whole or not at all: one bad part leaves the address, mask, gateway and DHCP
// setting as they were, with no restart and no answer. Each case breaks one rule, and why is only
// a piece of the note, so the rest of its wording may change.
TEST(SimApply, BadEthernetBlocksAreRefusedAndChangeNothing) {
    auto block = [](std::initializer_list<uint8_t> head, uint8_t mode) {
        Bytes b(head);
        b.resize(12, 0);
        b.push_back(mode);
        return b;
    };
    Bytes exampleWithDhcp = kExampleBlock;
    exampleWithDhcp[12] = 2;
    Bytes exampleWithMode3 = kExampleBlock;
    exampleWithMode3[12] = 3;
    const struct {
        const char* name;
        Bytes block;
        const char* why;
    } cases[] = {
        {"mode byte 0", block({}, 0), "neither 1 (DHCP off) nor 2 (DHCP on)"},
        {"mode byte 3", exampleWithMode3, "neither"},
        {"DHCP on with addresses", exampleWithDhcp, "not all 0"},
        {"DHCP off, nothing filled in", block({}, 1), "0.0.0.0 is no host's address"},
        {"address 255.255.255.255", block({255, 255, 255, 255, 0, 255, 255, 255}, 1),
         "255.255.255.255 is no host's address"},
        {"mask 255.255.255.255", block({100, 1, 168, 192, 255, 255, 255, 255}, 1),
         "neither a subnet mask nor a gateway"},
        {"gateway 255.255.255.255",
         block({100, 1, 168, 192, 0, 255, 255, 255, 255, 255, 255, 255}, 1), "neither"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new state for each case, so that one refusal can't hide or cause another.
        PrinterState state(At(kHome));
        const PrinterSettings before = state.Settings();
        Taken taken = TakeOne(state, SetEthernet(c.block));
        EXPECT_EQ(taken.entry.command, kSetEthernet);
        EXPECT_EQ(taken.entry.outcome, Outcome::kRefused);
        EXPECT_NE(taken.entry.note.find(c.why), std::string::npos) << taken.entry.note;
        EXPECT_FALSE(taken.reaction.restart);
        EXPECT_FALSE(taken.reaction.moveTo);
        EXPECT_TRUE(taken.reaction.answer.empty());
        const PrinterSettings after = state.Settings();
        EXPECT_EQ(after.ip, before.ip);
        EXPECT_EQ(after.mask, before.mask);
        EXPECT_EQ(after.gateway, before.gateway);
        EXPECT_EQ(after.dhcp, before.dhcp);
    }
}

// This family writes one parameter per packet, and nothing moves until the final reset. The
// packets before it are applied and can be read back, but only "reset_printer" brings a restart
// and the new address.
TEST(SimApply, OlderFamilyPacketsTakeEffectWhenSavedAndReset) {
    PrinterState state(At(kHome));
    // The older family's write of 192.168.1.100 / 255.255.255.0 / 192.168.1.1, DHCP off.
    auto taken = TakeAll(
        state, Join({SetKey(1, 100, {0}), SetKey(1, 101, {192, 168, 1, 100}),
                     SetKey(1, 102, {255, 255, 255, 0}), SetKey(1, 103, {192, 168, 1, 1}),
                     TextCommand("do \"save_param_zone\""), TextCommand("do \"reset_printer\"")}));
    ASSERT_EQ(taken.size(), 6u);
    for (const auto& t : taken) EXPECT_EQ(t.entry.outcome, Outcome::kApplied) << t.entry.Line();
    EXPECT_EQ(taken[0].entry.Field("dhcp"), "off");
    EXPECT_EQ(taken[1].entry.Field("ip"), "192.168.1.100");
    EXPECT_EQ(taken[2].entry.Field("mask"), "255.255.255.0");
    EXPECT_EQ(taken[3].entry.Field("gateway"), "192.168.1.1");
    EXPECT_FALSE(taken[3].reaction.moveTo);  // nothing moves before the reset
    EXPECT_EQ(taken[4].entry.Field("action"), "save_param_zone");
    EXPECT_TRUE(taken[5].reaction.restart);
    EXPECT_EQ(taken[5].reaction.moveTo, (Ipv4{192, 168, 1, 100}));
    // What the discovery worker then reads with "getkey".
    EXPECT_EQ(TakeOne(state, GetKey(100, 1)).reaction.answer, Bytes{0});
    EXPECT_EQ(TakeOne(state, GetKey(102, 4)).reaction.answer, (Bytes{255, 255, 255, 0}));
    EXPECT_EQ(TakeOne(state, GetKey(103, 4)).reaction.answer, (Bytes{192, 168, 1, 1}));

    // The packet of SetKeyByte(1, 100, 1), byte for byte, then a reset without a save.
    const Bytes dhcpOn{0x1B, 0x1C, 0x26, 0x20, 0x56, 0x31, 0x20, 0x73, 0x65, 0x74,
                       0x6B, 0x65, 0x79, 0x0D, 0x0A, 0x01, 0x64, 0x00, 0x01, 0x01};
    // An unsaved write shows in the settings at once, yet a restart returns to what was last
    // saved. DHCP was saved as off above, so it goes on here and is off again after the reset.
    Taken on = TakeOne(state, dhcpOn);
    EXPECT_EQ(on.entry.Field("dhcp"), "on");
    EXPECT_TRUE(state.Settings().dhcp);
    Taken reset = TakeOne(state, Command(kRestart));
    EXPECT_EQ(reset.entry.outcome, Outcome::kApplied);
    EXPECT_NE(reset.entry.note.find("not saved are dropped"), std::string::npos);
    EXPECT_FALSE(state.Settings().dhcp);
}

// Every refusal must leave no trace, either now or after a restart. The reset at the end reports
// the saved address as moveTo even when nothing changed, so getting kHome there means that the
// refused value was not stored for later.
TEST(SimApply, BadParameterPacketsAreRefused) {
    // The id 101 + 256 is sent as 65 01. A printer that looked only at the low byte would take it
    // for the address parameter, so this case pins the comparison of the full 16-bit id.
    const struct {
        const char* name;
        Bytes packet;
        const char* why;
    } cases[] = {
        {"group 2", SetKey(2, 101, {192, 168, 1, 100}), "no such parameter"},
        {"unknown id", SetKey(1, 104, {1}), "no such parameter"},
        {"id above 255", SetKey(1, 101 + 256, {192, 168, 1, 100}), "no such parameter"},
        {"MAC address", SetKey(1, 113, {0, 1, 2, 3, 4, 5}), "cannot be written"},
        {"DHCP of two bytes", SetKey(1, 100, {1, 0}), "dhcp takes 1 byte"},
        {"DHCP value 2", SetKey(1, 100, {2}), "1 (on) or 0 (off)"},
        {"address of three bytes", SetKey(1, 101, {192, 168, 1}), "ip takes 4 bytes"},
        {"address 0.0.0.0", SetKey(1, 101, {0, 0, 0, 0}), "cannot be the printer's ip"},
        {"address 255.255.255.255", SetKey(1, 101, {255, 255, 255, 255}), "cannot be"},
        {"gateway 255.255.255.255", SetKey(1, 103, {255, 255, 255, 255}), "cannot be"},
        {"getkey of group 2", Join({Frame("getkey\r\n"), {2, 101, 0, 4}}), "no such parameter"},
        {"getkey of an unknown id", GetKey(120, 4), "no such parameter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterState state(At(kHome));
        const PrinterSettings before = state.Settings();
        Taken taken = TakeOne(state, c.packet);
        EXPECT_EQ(taken.entry.outcome, Outcome::kRefused);
        EXPECT_NE(taken.entry.note.find(c.why), std::string::npos) << taken.entry.note;
        EXPECT_TRUE(taken.reaction.answer.empty());
        EXPECT_EQ(state.Settings().ip, before.ip);
        EXPECT_EQ(state.Settings().dhcp, before.dhcp);
        EXPECT_EQ(state.Settings().gateway, before.gateway);
        // A restart brings back nothing that was refused.
        EXPECT_EQ(TakeOne(state, TextCommand("do \"reset_printer\"")).reaction.moveTo,
                  std::optional<Ipv4>(kHome));
    }
}

// Text values are compared exactly: "enable" is applied but "ENABLE" is refused, which the tool
// avoids by sending its values in lower case. Addresses need all four parts, so "127.0.8" fails,
// and a refused "setval" must leave the whole set of stored values equal to what it was.
TEST(SimApply, TextCommandsAreCheckedThenApplied) {
    const struct {
        const char* command;  // after the prefix, without CR LF
        Outcome outcome;
        const char* why;  // refused: part of the note
    } cases[] = {
        {"setval \"wifi_mode\" \"2\"", Outcome::kApplied, ""},
        {"setval \"wifi_mode\" \"3\"", Outcome::kRefused, "1 (station) or 2 (access point)"},
        {"setval \"wifi_dhcp\" \"enable\"", Outcome::kApplied, ""},
        {"setval \"wifi_dhcp\" \"ENABLE\"", Outcome::kRefused, "enable or disable"},
        {"setval \"wifi_sta_ip\" \"127.0.8.21\"", Outcome::kApplied, ""},
        {"setval \"wifi_sta_ip\" \"\"", Outcome::kRefused, "not an address"},
        {"setval \"wifi_sta_ip\" \"127.0.8\"", Outcome::kRefused, "not an address"},
        {"setval \"wifi_ap_ip\" \"0.0.0.0\"", Outcome::kRefused, "not an address"},
        {"setval \"wifi_gatew\" \"127.0.8.1\"", Outcome::kApplied, ""},
        {"setval \"wifi_netmask\" \"255.255.0.0\"", Outcome::kApplied, ""},
        {"setval \"wifi_netmask\" \"abc\"", Outcome::kRefused, "not a dotted IPv4 address"},
        {"setval \"wifi_ssid\" \"x\"", Outcome::kRefused, "no such parameter"},
        {"getval \"wifi_mode\"", Outcome::kAnswered, ""},
        {"getval \"printer_colour\"", Outcome::kRefused, "no such parameter"},
        {"do \"save_param_zone\"", Outcome::kApplied, ""},
        {"do \"print_money\"", Outcome::kRefused, "no such action"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        PrinterState state(At(kHome));
        const auto valuesBefore = state.Settings().values;
        Taken taken = TakeOne(state, TextCommand(c.command));
        EXPECT_EQ(taken.entry.outcome, c.outcome) << taken.entry.Line();
        EXPECT_NE(taken.entry.note.find(c.why), std::string::npos) << taken.entry.note;
        if (taken.entry.command == "setval") {
            // A copy, because operator[] on a map adds a missing name. Doing that to the printer's
            // own values would change what the test is about to compare.
            auto values = state.Settings().values;
            const std::string& name = taken.entry.Field("name");
            if (c.outcome == Outcome::kApplied)
                EXPECT_EQ(values[name], taken.entry.Field("value"));
            else
                EXPECT_EQ(values, valuesBefore);
        }
    }
}

// The "setval" commands only store values; "wifi_update_params" then decides where the printer
// goes. Mode 1 with DHCP off uses wifi_sta_ip, mode 2 uses wifi_ap_ip, and DHCP on gives no
// target. A printer reached by Ethernet stays put, since its Wi-Fi address is not the one it is
// being talked to on.
TEST(SimApply, WifiUpdateMovesOnlyAPrinterReachedByWifi) {
    const struct {
        const char* name;
        NetMode reached;
        std::vector<std::string> commands;
        std::optional<Ipv4> moveTo;
    } cases[] = {
        {"station, DHCP off",
         NetMode::kWifi,
         {"setval \"wifi_sta_ip\" \"127.0.8.21\"", "setval \"wifi_gatew\" \"127.0.8.1\"",
          "setval \"wifi_dhcp\" \"disable\"", "setval \"wifi_netmask\" \"255.255.255.0\"",
          "setval \"wifi_mode\" \"1\""},
         Ipv4{127, 0, 8, 21}},
        {"station, DHCP on",
         NetMode::kWifi,
         {"setval \"wifi_sta_ip\" \"127.0.8.21\"", "setval \"wifi_dhcp\" \"enable\""},
         std::nullopt},
        {"access point",
         NetMode::kWifi,
         {"setval \"wifi_ap_ip\" \"127.0.8.22\"", "setval \"wifi_mode\" \"2\""},
         Ipv4{127, 0, 8, 22}},
        {"reached by Ethernet",
         NetMode::kEthernet,
         {"setval \"wifi_ap_ip\" \"127.0.8.22\"", "setval \"wifi_mode\" \"2\""},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterState state(At(kHome, c.reached));
        Bytes stream;
        for (const auto& command : c.commands) stream = Join({stream, TextCommand(command)});
        // Each stored value must be accepted without a move. Moving on the first address would
        // lose the commands still to come on the same link.
        for (const auto& t : TakeAll(state, stream)) {
            EXPECT_EQ(t.entry.outcome, Outcome::kApplied) << t.entry.Line();
            EXPECT_FALSE(t.reaction.moveTo);
        }
        Taken update = TakeOne(state, TextCommand("do \"wifi_update_params\""));
        EXPECT_EQ(update.entry.outcome, Outcome::kApplied);
        EXPECT_EQ(update.reaction.moveTo, c.moveTo);
    }
    // Station mode with DHCP off, but no station address was ever written.
    PrinterState state(At(kHome, NetMode::kWifi));
    Taken update = TakeOne(state, TextCommand("do \"wifi_update_params\""));
    EXPECT_EQ(update.entry.outcome, Outcome::kRefused);
    EXPECT_EQ(update.entry.note, "no wifi_sta_ip is set");
}

TEST(SimApply, PrinterActionsAndQueriesAreLogged) {
    PrinterState state(At(kHome));
    Bytes status = Command(kStatusQuery);
    // Byte 2 of the status command carries the number of the query: 4 is answered, while 9 below
    // is recognised as a status query but refused.
    status[2] = 4;
    Bytes badStatus = status;
    badStatus[2] = 9;
    const struct {
        Bytes bytes;
        const char* command;
        Outcome outcome;
        bool restart;
    } cases[] = {
        {Command(kRestart), kRestart, Outcome::kApplied, true},
        {Command(kHalfCut), kHalfCut, Outcome::kApplied, false},
        {Command(kSelfTest), kSelfTest, Outcome::kApplied, false},
        {Command(kGetName), kGetName, Outcome::kAnswered, false},
        {status, kStatusQuery, Outcome::kAnswered, false},
        {badStatus, kStatusQuery, Outcome::kRefused, false},
        {{0xEE}, "unknown", Outcome::kUnknown, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // All cases run on one state, so the restart in the first case must not keep the later
        // commands from working. The raw bytes are logged in full for refused and unknown commands
        // too.
        Taken taken = TakeOne(state, c.bytes);
        EXPECT_EQ(taken.entry.command, c.command);
        EXPECT_EQ(taken.entry.outcome, c.outcome);
        EXPECT_EQ(taken.entry.raw, c.bytes);
        EXPECT_EQ(taken.reaction.restart, c.restart);
    }
}

// Fixes the exact text of a log line, on which anything that reads the log depends. In the raw
// part, 1F7302 is the command, then come 6401A8C0, 00FFFFFF and 0101A8C0 for the three addresses
// and 01 for the mode.
TEST(SimApply, LogLinesAreStableText) {
    PrinterState state(At(kHome));
    LogEntry block = TakeOne(state, SetEthernet(kExampleBlock)).entry;
    // PrinterState does not know where it is served, so the address is filled in by hand here; a
    // SimPrinter's own log entries carry it already.
    block.address = "127.0.8.1";
    EXPECT_EQ(block.Line(),
              "127.0.8.1 Set_Ethernet_Para ip=192.168.1.100 mask=255.255.255.0 "
              "gateway=192.168.1.1 dhcp=off raw=1F73026401A8C000FFFFFF0101A8C001 applied");
    LogEntry setval = TakeOne(state, TextCommand("setval \"wifi_ssid\" \"a b\\\x01\"")).entry;
    setval.address = "127.0.8.1";
    // A value with blanks is put in quotes, its backslash is doubled and the control byte is
    // written as \x01, so one command always stays on one line.
    EXPECT_TRUE(setval.Line().starts_with(
        "127.0.8.1 setval name=wifi_ssid value=\"a b\\\\\\x01\" raw=1B1C2620"))
        << setval.Line();
    EXPECT_TRUE(setval.Line().ends_with("0D0A refused: no such parameter")) << setval.Line();
}

// A link to one simulated printer over the real library.
class Link {
  public:
    // A failed open does not throw; it is kept in result_ and reported by Open(). Tests can
    // therefore build a Link just to find out whether an address accepts connections.
    explicit Link(const std::u16string& portAddress) {
        PrinterCreator(&handle_, u"QN518");
        result_ = PortOpen(handle_, portAddress.c_str());
    }
    // The port is closed first because PrinterDestroy gives up the handle that PortClose needs.
    ~Link() {
        PortClose(handle_);
        PrinterDestroy(&handle_);
    }
    // Copying is off because each Link releases its handle in the destructor; two copies would
    // release the same one twice.
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    bool Open() const { return result_ == THORNLET_OK; }
    void Write(const Bytes& bytes) {
        EXPECT_EQ(WriteData(handle_, bytes.data(), static_cast<int32_t>(bytes.size())),
                  THORNLET_OK);
    }
    // Returns just the bytes that came, at most capacity. The library's code is ignored, so an
    // empty result covers both a silent printer and a link it has closed.
    Bytes Read(int32_t capacity) {
        Bytes buffer(static_cast<std::size_t>(capacity));
        int32_t count = 0;
        ReadData(handle_, buffer.data(), capacity, &count);
        buffer.resize(static_cast<std::size_t>(count));
        return buffer;
    }

  private:
    void* handle_ = nullptr;
    int32_t result_ = -1;
};

std::u16string PortAddressOf(const std::string& ip) {
    std::string text = "NET," + ip + ",9100";
    return std::u16string(text.begin(), text.end());
}

Bytes Block(Ipv4 ip, Ipv4 mask, Ipv4 gateway) {
    Bytes block;
    for (const Ipv4* part : {&ip, &mask, &gateway})
        block.insert(block.end(), part->rbegin(), part->rend());
    block.push_back(1);
    return block;
}

// The printer's last log entry, once it has logged `count`.
LogEntry LastEntry(const SimPrinter& printer, std::size_t count) {
    // A write returns before the printer's thread has handled the command, so the log may only be
    // read after this wait. count is the total since the printer started, not the number of new
    // entries.
    EXPECT_TRUE(printer.WaitForCommands(count, kPatience));
    auto log = printer.CommandLog();
    return log.empty() ? LogEntry{} : log.back();
}

// The whole move over real connections: the old address stops accepting links, the new one serves,
// and settings and discovery reply follow. The first link lives in its own block so that it is
// closed before the address is tried again.
TEST(SimMove, APrinterServesAtItsNewLoopbackAddress) {
    SimPrinter printer("127.0.8.10", 9100, ProjectCommands());
    {
        Link link(printer.PortAddress());
        ASSERT_TRUE(link.Open());
        link.Write(
            Command(kSetEthernet));  // the block follows in a second write, as the tool sends it
        link.Write(Block({127, 0, 8, 20}, {255, 0, 0, 0}, {127, 0, 8, 1}));
        LogEntry entry = LastEntry(printer, 1);
        // The entry carries the address at which the command arrived; the new one appears only in
        // the note.
        EXPECT_EQ(entry.address, "127.0.8.10");
        EXPECT_EQ(entry.outcome, Outcome::kApplied);
        EXPECT_EQ(entry.note, "moved to 127.0.8.20");
    }
    EXPECT_EQ(printer.Address(), "127.0.8.20");
    EXPECT_FALSE(Link(PortAddressOf("127.0.8.10")).Open());
    Link moved(PortAddressOf("127.0.8.20"));
    ASSERT_TRUE(moved.Open());
    moved.Write(Command(kGetEthernet));
    Bytes answer = moved.Read(23);
    ASSERT_EQ(answer.size(), 23u);
    EXPECT_EQ(Bytes(answer.begin() + 8, answer.begin() + 16), (Bytes{0, 0, 0, 255, 1, 8, 0, 127}));
    EXPECT_TRUE(printer.DiscoveryReply().starts_with("127.0.8.20\r\n"));
}

// A valid block is applied even if the simulator can't serve at its address. The printer then goes
// on listening where it was and says why in the note, so Address() and Settings().ip differ from
// here on. Tests that need to reach the printer must go by Address().
TEST(SimMove, APrinterStaysWhereItMayNotOrCannotServe) {
    SimPrinter printer("127.0.8.11", 9100, ProjectCommands());
    SimPrinter neighbour("127.0.8.12", 9100, ProjectCommands());
    const struct {
        Ipv4 ip;
        const char* note;
    } cases[] = {
        {{192, 168, 1, 100},
         "did not move: 192.168.1.100 is neither a loopback address nor one "
         "of 198.18.0.0/24"},
        {{10, 0, 0, 1}, "did not move: 10.0.0.1 is neither"},
        {{198, 18, 0, 20},
         "did not move: 198.18.0.20 is on 198.18.0.0/24, which is only served "
         "inside a test's network namespace"},
        {{127, 255, 255, 255}, "did not move: 127.255.255.255 is a network or broadcast address"},
        {{127, 0, 8, 12}, "did not move: cannot listen on 127.0.8.12:9100"},
    };
    std::size_t logged = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        Link link(printer.PortAddress());
        ASSERT_TRUE(link.Open());
        link.Write(SetEthernet(Block(c.ip, {255, 255, 0, 0}, {127, 0, 8, 1})));
        // One printer runs through all the cases and its log keeps growing, so the expected count
        // goes up by one each time.
        LogEntry entry = LastEntry(printer, ++logged);
        EXPECT_EQ(entry.outcome, Outcome::kApplied);
        EXPECT_TRUE(entry.note.starts_with(c.note)) << entry.note;
        EXPECT_EQ(printer.Address(), "127.0.8.11");
        // The rest of the settings took effect; the address written is what it holds.
        EXPECT_EQ(printer.Settings().mask, (Ipv4{255, 255, 0, 0}));
        EXPECT_EQ(printer.Settings().ip, c.ip);
        EXPECT_TRUE(printer.DiscoveryReply().starts_with("127.0.8.11\r\n"));
    }
    EXPECT_TRUE(Link(PortAddressOf("127.0.8.11")).Open());
    EXPECT_EQ(neighbour.Address(), "127.0.8.12");
}

TEST(SimMove, OlderFamilyAndWifiPrintersMoveWhenTheirWriteTakesEffect) {
    SimPrinter older("127.0.8.13", 9100, ProjectCommands());
    {
        Link link(older.PortAddress());
        ASSERT_TRUE(link.Open());
        link.Write(SetKey(1, 100, {0}));
        link.Write(SetKey(1, 101, {127, 0, 8, 23}));
        link.Write(TextCommand("do \"save_param_zone\""));
        // Waits until the save has been handled. Checked earlier, the unchanged address would say
        // nothing about whether saving alone moves the printer.
        ASSERT_TRUE(older.WaitForCommands(3, kPatience));
        EXPECT_EQ(older.Address(), "127.0.8.13");
        link.Write(TextCommand("do \"reset_printer\""));
        EXPECT_EQ(LastEntry(older, 4).note, "restarted; moved to 127.0.8.23");
    }
    EXPECT_EQ(older.Address(), "127.0.8.23");
    EXPECT_TRUE(Link(PortAddressOf("127.0.8.23")).Open());

    PrinterSettings wifi;
    // Wi-Fi must be set as the way this printer is reached; with Ethernet the update would be
    // applied but would not move it.
    wifi.mode = NetMode::kWifi;
    SimPrinter station("127.0.8.14", 9100, ProjectCommands(), wifi);
    {
        Link link(station.PortAddress());
        ASSERT_TRUE(link.Open());
        link.Write(TextCommand("setval \"wifi_sta_ip\" \"127.0.8.24\""));
        link.Write(TextCommand("setval \"wifi_dhcp\" \"disable\""));
        link.Write(TextCommand("setval \"wifi_mode\" \"1\""));
        link.Write(TextCommand("do \"wifi_update_params\""));
        EXPECT_EQ(LastEntry(station, 4).note, "station settings updated; moved to 127.0.8.24");
    }
    EXPECT_EQ(station.Address(), "127.0.8.24");
    Link moved(PortAddressOf("127.0.8.24"));
    ASSERT_TRUE(moved.Open());
    moved.Write(TextCommand("getval \"wifi_sta_ip\""));
    // Up to 30 bytes are asked for and exactly ten come back: the answer is the bare text without
    // a closing zero or line end.
    EXPECT_EQ(moved.Read(30), (Bytes{'1', '2', '7', '.', '0', '.', '8', '.', '2', '4'}));
}

// With 12 of the block's 13 bytes the printer can't tell a broken command from a slow one, so it
// keeps waiting. Closing the link at the end of the inner block settles it: what is left is logged
// as unknown, and the old address and mask remain.
TEST(SimMove, ABlockCutShortIsLoggedAndNotApplied) {
    SimPrinter printer("127.0.8.15", 9100, ProjectCommands());
    const Bytes shortBlock(kExampleBlock.begin(), kExampleBlock.end() - 1);
    {
        Link link(printer.PortAddress());
        ASSERT_TRUE(link.Open());
        link.Write(SetEthernet(shortBlock));
    }
    LogEntry entry = LastEntry(printer, 1);
    EXPECT_EQ(entry.command, "unknown");
    EXPECT_EQ(entry.raw, SetEthernet(shortBlock));
    EXPECT_EQ(entry.note, "left over when the link closed");
    EXPECT_EQ(printer.Settings().ip, (Ipv4{127, 0, 8, 15}));
    EXPECT_EQ(printer.Settings().mask, (Ipv4{255, 255, 255, 0}));
}

TEST(SimMove, RestartDropsTheLinkCutAndSelfTestDoNot) {
    SimPrinter printer("127.0.8.16", 9100, ProjectCommands());
    Link link(printer.PortAddress());
    ASSERT_TRUE(link.Open());
    link.Write(Command(kHalfCut));
    link.Write(Command(kSelfTest));
    link.Write(Command(kGetName));
    // The name still arrives on the same link after the cut and the self-test, which shows that
    // neither of them closed it.
    EXPECT_EQ(link.Read(16), (Bytes{'_', 'Q', 'N', '5', '1', '8', 0}));
    link.Write(Command(kRestart));
    // The restart must be logged before the next read, whose empty result is then due to the
    // closed link.
    ASSERT_TRUE(printer.WaitForCommands(4, kPatience));
    EXPECT_EQ(link.Read(16), Bytes{});  // the printer closed the link
    auto log = printer.CommandLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].Line(), "127.0.8.16 HalfCut_QN raw=1D564200 applied: paper cut");
    EXPECT_EQ(log[1].Line(), "127.0.8.16 Print_Self_QN raw=1F7401 applied: self-test page printed");
    EXPECT_EQ(log[2].Line(), "127.0.8.16 Get_Printer_Name raw=1F7101 answered");
    EXPECT_EQ(log[3].Line(), "127.0.8.16 Do_Restart_Printer raw=1F7201 applied: restarted");
    // After the restart the printer takes a new link.
    Link again(printer.PortAddress());
    ASSERT_TRUE(again.Open());
    again.Write(Command(kGetName));
    EXPECT_EQ(again.Read(16).size(), 7u);
    // Two connections: the first link and the one opened after the restart, which the same printer
    // object accepted on its old address.
    EXPECT_EQ(printer.Connections(), 2);
}

}  // namespace
