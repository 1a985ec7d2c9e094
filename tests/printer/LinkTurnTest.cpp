// The one printer link against simulated printers: its users take turns, each on its own link.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

#include "PrinterCMD.h"
#include "mdlCommandHelper.h"
#include "mdlGlobal.h"
#include "mdlPrinterLib_ESC.h"
#include "printersim/SimPrinter.h"
#include "thornlet/Thornlet.h"
#include "vcl/Forms.h"

namespace {

using namespace std::chrono_literals;
using printersim::SimPrinter;

// Bound for waits on another thread; only a hang reaches it.
constexpr auto kPatience = 20s;

// Gives each test four simulated printers that can be told apart by their answers: printers[2]
// answers a status query with 0x12 and its name as "_QN52". A link that reached the wrong printer
// therefore shows in the data, not just in the connection counts.
class LinkTurns : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tool looks up its named commands through these globals, and the simulated printers
        // load their command table from the same folder. Both sides must agree on the bytes, or a
        // query would not be recognised.
        const std::string files = BRAMBLEWAY_FILES_DIR "/";
        FilesPath = String(files.begin(), files.end());
        CmdListPrefix = u"CommandList_";
        CmdSetName = u"ESC";
        auto commands = printersim::LoadCommandTable(BRAMBLEWAY_FILES_DIR);
        for (uint8_t i = 0; i < 4; ++i) {
            printersim::PrinterSettings settings;
            settings.status = {static_cast<uint8_t>(0x10 + i), 0, 0, 0};
            settings.model = "QN5" + std::to_string(i);
            // All four listen on the same host with port 0, which leaves the choice of a free port
            // to the system. Tests must take the real address from PortAddress().
            printers.push_back(std::make_unique<SimPrinter>("127.0.0.1", 0, commands, settings));
        }
    }
    // Releases a link the test's main thread may still hold, for example after a failed assertion.
    // It does nothing when that thread holds none.
    void TearDown() override { DisconnectPrinter(); }

    std::vector<std::unique_ptr<SimPrinter>> printers;
};

// Status query 1 over the caller's link: the answer byte, or -1 when none came.
int QueryStatus() {
    // The result is an int so that -1 can stand for no answer without clashing with a byte value
    // from 0 to 255.
    BArr query;
    GetCommandBytesWithArg(u"Get_Printer_Status_Anytime", 1, 2, query);
    WritePrinterData(query.data(), static_cast<int32_t>(query.size()));
    uint8_t answer = 0;
    int32_t count = 0;
    ReadPrinterData(&answer, 1, count);
    return count == 1 ? answer : -1;
}

// Three promises fix the order: the first user holds its link, the second announces its connect,
// and the first then checks that the second is still kept out. After the first lets go, the second
// queries its printer and sets firstDone, so the first's extra disconnect comes when the link
// belongs to someone else.
TEST_F(LinkTurns, SecondUserWaitsThenOpensItsOwnLink) {
    std::promise<void> firstHolds, secondAsks, firstDone;
    std::atomic<bool> secondConnected{false};
    std::thread first([&] {
        ASSERT_TRUE(ConnectPrinterAt(printers[0]->PortAddress()));
        firstHolds.set_value();
        secondAsks.get_future().wait();
        // A thread without a link can neither use nor close this one.
        std::thread intruder([] {
            const uint8_t bytes[] = {0x10, 0x04, 0x01};
            EXPECT_EQ(WritePrinterData(bytes, 3), kNoPrinterHandle);
            uint8_t answer = 0;
            // Starts at 7 so that the check for 0 shows the refused read really sets the count.
            int32_t count = 7;
            EXPECT_EQ(ReadPrinterData(&answer, 1, count), kNoPrinterHandle);
            EXPECT_EQ(count, 0);
            // Nor can the command layers, and their codes do not land in the holder's LastResult.
            bool done = true;
            // done starts as true and the texts below as "old" or as the previous result, so a
            // refused command must overwrite them. A caller then can't mistake stale values for an
            // answer.
            EXPECT_EQ(GetKeyByte(done, 1, 100, answer), -1);
            EXPECT_FALSE(done);
            EXPECT_EQ(SendSetVal(ParamWifiMode, "2"), -1);
            EXPECT_EQ(SendDoCommand("\"reset_printer\""), -1);
            String text = u"old";
            SendGetVal(ParamWifiMode, text);
            EXPECT_EQ(text, u"");
            SendCommandAndRead(u"Get_Printer_Name", text);
            EXPECT_EQ(text, u"");
            EXPECT_EQ(ClosePrinterPort(), kNoPrinterHandle);
            EXPECT_EQ(DestroyPrinterModule(), kNoPrinterHandle);
            EXPECT_EQ(CreatePrinterModule(u"QN518"), kNoPrinterHandle);
            EXPECT_EQ(OpenPrinterPort(u"NET,127.0.0.1,9"), kNoPrinterHandle);
            DisconnectPrinter();
        });
        intruder.join();
        EXPECT_EQ(LastResult, 0);
        EXPECT_EQ(PortOpened, -1);
        EXPECT_EQ(QueryStatus(), 0x10);
        // Exactly one command has arrived, the holder's own query. The intruder's bytes 10 04 01
        // would have made it two.
        EXPECT_EQ(printers[0]->Received().size(), 1u);
        // The second user's connect has not come through while this link is held.
        EXPECT_FALSE(secondConnected.load());
        // No connection at all on the second printer: the waiting user is held back before it
        // opens its port, not after.
        EXPECT_EQ(printers[1]->Connections(), 0);
        DisconnectPrinter();
        // Waits until the second user has connected and queried. Without this the next disconnect
        // could run before anyone else held the link and would prove nothing.
        firstDone.get_future().wait();
        DisconnectPrinter();  // no link of its own any more: must not close the other's
    });
    std::thread second([&] {
        firstHolds.get_future().wait();
        secondAsks.set_value();
        ASSERT_TRUE(ConnectPrinterAt(printers[1]->PortAddress()));
        secondConnected = true;
        EXPECT_EQ(QueryStatus(), 0x11);
        EXPECT_EQ(PortOpened, -1);
        EXPECT_EQ(LastResult, 0);
        firstDone.set_value();
        ASSERT_TRUE(printers[1]->WaitForReceived(1, kPatience));
        EXPECT_EQ(QueryStatus(), 0x11);  // still its own, still open
        DisconnectPrinter();
    });
    first.join();
    second.join();
    EXPECT_EQ(printers[0]->Connections(), 1);
    EXPECT_EQ(printers[1]->Connections(), 1);
}

// A failed connect has to give up the turn by itself, because the failing thread ends here without
// calling DisconnectPrinter. If the turn stayed taken, the second thread's connect would never
// come through.
TEST_F(LinkTurns, FailedConnectEndsTheTurnAtOnce) {
    printers[2]->SetFault(printersim::Fault::kRefuse);
    std::thread worker([&] { EXPECT_FALSE(ConnectPrinterAt(printers[2]->PortAddress())); });
    worker.join();
    std::thread next([&] {
        ASSERT_TRUE(ConnectPrinterAt(printers[3]->PortAddress()));
        EXPECT_EQ(QueryStatus(), 0x13);
        DisconnectPrinter();
    });
    next.join();
}

// The worker holds the link and needs the main thread to run a posted call before it lets go,
// while the main thread needs the link. This only resolves if ConnectPrinterAt handles messages
// while it waits; plain blocking would leave the posted call unrun until kPatience is over.
TEST_F(LinkTurns, MainThreadKeepsHandlingMessagesWhileItWaits) {
    ASSERT_TRUE(vcl::Application->IsMainThread());
    std::promise<void> holding;
    std::thread worker([&] {
        ASSERT_TRUE(ConnectPrinterAt(printers[0]->PortAddress()));
        holding.set_value();
        // Hand something to the main thread and wait for it while holding the link.
        std::promise<void> ran;
        vcl::Application->Post([&] { ran.set_value(); });
        EXPECT_EQ(ran.get_future().wait_for(kPatience), std::future_status::ready);
        DisconnectPrinter();
    });
    // The main thread asks only once the worker holds the link, so its connect really has to wait.
    holding.get_future().wait();
    ASSERT_TRUE(ConnectPrinterAt(printers[1]->PortAddress()));
    EXPECT_EQ(QueryStatus(), 0x11);
    DisconnectPrinter();
    worker.join();
}

// Four threads compete for the one link for 15 rounds each. A mixed-up link would return another
// printer's status byte and count in wrong, and a connect that was skipped or repeated would
// change a printer's total of 15 connections.
TEST_F(LinkTurns, ManyUsersEachReadTheirOwnPrinter) {
    constexpr int kRounds = 15;
    std::vector<std::thread> users;
    std::atomic<int> wrong{0};
    for (std::size_t u = 0; u < printers.size(); ++u) {
        // u is captured by value because the loop changes it while earlier threads are still
        // running; with a reference a thread could query a different printer than its own.
        users.emplace_back([&, u] {
            for (int round = 0; round < kRounds; ++round) {
                if (!ConnectPrinterAt(printers[u]->PortAddress())) {
                    ++wrong;
                    continue;
                }
                if (QueryStatus() != static_cast<int>(0x10 + u) || PortOpened != -1) ++wrong;
                DisconnectPrinter();
            }
        });
    }
    for (auto& user : users) user.join();
    EXPECT_EQ(wrong.load(), 0);
    for (auto& printer : printers) EXPECT_EQ(printer->Connections(), kRounds);
}

// Runs one command of each kind on a single link, so the order matters below: name, two getkeys,
// getval, setval, do and setkey make seven received commands, and index 5 is the "do".
TEST_F(LinkTurns, CommandsOverTheRealLibrary) {
    ASSERT_TRUE(ConnectPrinterAt(printers[2]->PortAddress()));
    String name;
    SendCommandAndRead(u"Get_Printer_Name", name);
    EXPECT_EQ(name, u"_QN52");
    bool done = false;
    uint8_t mac[6] = {};
    EXPECT_EQ(GetKeyData(done, 1, 113, mac, 6), 6);
    EXPECT_TRUE(done);
    EXPECT_EQ(std::vector<uint8_t>(mac, mac + 6),
              (std::vector<uint8_t>{0, 0x11, 0x22, 0x33, 0x44, 0x55}));
    uint8_t dhcp = 9;
    EXPECT_EQ(GetKeyByte(done, 1, 100, dhcp), 1);
    EXPECT_EQ(dhcp, 0);
    String mode;
    SendGetVal(ParamWifiMode, mode);
    EXPECT_EQ(mode, u"1");
    EXPECT_EQ(SendSetVal(ParamWifiNetmask, "255.255.0.0"), 0);
    EXPECT_EQ(SendDoCommand("\"wifi_update_params\""), 0);
    const uint8_t gateway[] = {127, 0, 0, 9};
    EXPECT_EQ(SetKeyData(done, 1, 103, gateway, 4), 0);
    // A write returns before the printer has handled it, so its settings may only be compared once
    // all seven commands have arrived.
    ASSERT_TRUE(printers[2]->WaitForReceived(7, kPatience));
    auto settings = printers[2]->Settings();
    EXPECT_EQ(settings.values["wifi_netmask"], "255.255.0.0");
    EXPECT_EQ(settings.gateway, (printersim::Ipv4{127, 0, 0, 9}));
    EXPECT_EQ(printers[2]->Received()[5].name, "wifi_update_params");

    // A silent printer: every read ends within its time-out, empty.
    printers[2]->SetFault(printersim::Fault::kSilent);
    SendCommandAndRead(u"Get_Printer_Name", name);
    EXPECT_EQ(name, u"");
    EXPECT_NE(LastResult, 0);
    EXPECT_EQ(GetKeyByte(done, 1, 100, dhcp), 0);
    EXPECT_FALSE(done);
    DisconnectPrinter();
}

// What each command of the tool makes of a misbehaving printer, over the real library: the
// results and done flags of the command layers, each within its bounded time.
TEST_F(LinkTurns, EveryCommandEndsInTimeWithItsResultWhateverThePrinterDoes) {
    using printersim::Fault;
    // The rows show how little the layers check. The key reads ask for exactly 6 or 1 bytes, so
    // "extra" leaves them unchanged while getval, with its larger buffer, shows the surplus. With
    // "garbage", six bytes still count as a complete answer, since only their number is judged.
    // With "drop", the 6-byte read gives 0 but the single-byte read gives -1.
    const struct {
        const char* name;
        Fault fault;
        std::chrono::milliseconds delay;
        String printerName;  // SendCommandAndRead "Get_Printer_Name"
        int32_t macResult;   // GetKeyData id 113, 6 bytes
        bool macDone;
        String mode;         // SendGetVal "wifi_mode"
        int32_t dhcpResult;  // GetKeyByte id 100
        bool dhcpDone;
    } cases[] = {
        {"none", Fault::kNone, 0ms, u"_QN52", 6, true, u"1", 1, true},
        {"split", Fault::kSplit, 1ms, u"_QN52", 6, true, u"1", 1, true},
        {"late", Fault::kLate, 200ms, u"_QN52", 6, true, u"1", 1, true},
        {"extra", Fault::kExtra, 0ms, u"_QN52", 6, true, u"1U\u00AA3", 1, true},
        {"silent", Fault::kSilent, 0ms, u"", 0, false, u"", 0, false},
        {"garbage", Fault::kGarbage, 0ms, u"", 6, true, u"?", 1, true},
        {"short", Fault::kShort, 0ms, u"", 0, false, u"", 0, false},
        {"drop", Fault::kDropMidAnswer, 0ms, u"", 0, false, u"", -1, false},
    };
    // The slowest command waits one step, then up to two reads' time-outs.
    const auto bound = 2 * std::chrono::milliseconds(THORNLET_ANSWER_TIMEOUT_MS) + 2s;
    SimPrinter& printer = *printers[2];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        printer.SetFault(c.fault, c.delay);
        // Each command on a fresh link, since some faults end the link.
        auto run = [&](const std::function<void()>& command) {
            ASSERT_TRUE(ConnectPrinterAt(printer.PortAddress()));
            const auto start = std::chrono::steady_clock::now();
            // Only the command itself is timed; connecting and disconnecting stay outside the
            // bound.
            command();
            EXPECT_LT(std::chrono::steady_clock::now() - start, bound);
            DisconnectPrinter();
        };
        run([&] {
            String name = u"old";
            SendCommandAndRead(u"Get_Printer_Name", name);
            EXPECT_EQ(name, c.printerName);
        });
        run([&] {
            // Starts as the opposite of the expected flag, so a command that never set it would
            // fail the check.
            bool done = !c.macDone;
            uint8_t mac[6] = {};
            EXPECT_EQ(GetKeyData(done, 1, 113, mac, 6), c.macResult);
            EXPECT_EQ(done, c.macDone);
        });
        run([&] {
            String mode = u"old";
            SendGetVal(ParamWifiMode, mode);
            EXPECT_EQ(mode, c.mode);
        });
        run([&] {
            bool done = !c.dhcpDone;
            uint8_t dhcp = 0;
            EXPECT_EQ(GetKeyByte(done, 1, 100, dhcp), c.dhcpResult);
            EXPECT_EQ(done, c.dhcpDone);
        });
    }
}

}  // namespace
