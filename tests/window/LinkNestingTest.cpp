// The one-holder rule of the printer link on the main thread: a handler that runs inside another
// handler's wait is a user of its own, and never uses, closes or replaces the link the outer
// handler holds.
#include <thread>

#include "PrinterCMD.h"
#include "PrinterLinkTurn.h"
#include "WindowFixture.h"
#include "mdlCommandHelper.h"
#include "mdlFunction.h"
#include "mdlPrinterLib_ESC.h"
#include "printersim/SimPrinter.h"

namespace {

using printersim::SimPrinter;

class LinkNesting : public WindowFixture {
  protected:
    void SetUp() override {
        FilesPath = win::AnsiToUtf16(BRAMBLEWAY_FILES_DIR "/");
        CmdListPrefix = u"CommandList_";
        CmdSetName = u"ESC";
        const auto commands = printersim::LoadCommandTable(BRAMBLEWAY_FILES_DIR);
        for (const char* address : {"127.0.10.21", "127.0.10.22"}) {
            printersim::PrinterSettings settings;
            settings.status = {static_cast<uint8_t>(printers.size() + 1), 0, 0, 0};
            printers.push_back(std::make_unique<SimPrinter>(address, 0, commands, settings));
        }
    }
    void TearDown() override { DisconnectPrinter(); }

    // Status query 1 over the caller's link: the answer, or -1 when none came.
    static int QueryStatus() {
        BArr query;
        GetCommandBytesWithArg(u"Get_Printer_Status_Anytime", 1, 2, query);
        WritePrinterData(query.data(), static_cast<int32_t>(query.size()));
        uint8_t answer = 0;
        int32_t count = 0;
        ReadPrinterData(&answer, 1, count);
        return count == 1 ? answer : -1;
    }

    // What an operation does: its own link to its printer, one query, and the disconnect.
    struct Operation {
        bool connected = false;
        int answer = -2;
    };
    Operation RunOperation(SimPrinter& printer) {
        Operation result;
        result.connected = ConnectPrinterAt(printer.PortAddress());
        if (result.connected) result.answer = QueryStatus();
        DisconnectPrinter();
        return result;
    }

    std::vector<std::unique_ptr<SimPrinter>> printers;
};

TEST_F(LinkNesting, ClickDuringTheHoldersWaitLeavesItsLinkAlone) {
    Operation nested;
    vcl::Application->Dispatch([&] {
        ASSERT_TRUE(ConnectPrinterAt(printers[0]->PortAddress()));
        ASSERT_EQ(QueryStatus(), 1);
        // A click arrives while this handler waits with messages handled.
        Backend().PostInput([&] { nested = RunOperation(*printers[1]); });
        DelayMs(100);
        EXPECT_FALSE(nested.connected);
        // Still this handler's link, open, to its own printer, with its own results.
        EXPECT_TRUE(HoldsLinkTurn());
        EXPECT_EQ(PortOpened, -1);
        EXPECT_EQ(LastResult, 0);
        EXPECT_EQ(QueryStatus(), 1);
        DisconnectPrinter();
    });
    EXPECT_EQ(nested.answer, -2);
    EXPECT_EQ(printers[1]->Connections(), 0);
    EXPECT_EQ(printers[0]->Connections(), 1);
    EXPECT_EQ(printers[0]->Received().size(), 2u);
    // Once the holder is done, the same operation gets its own link.
    vcl::Application->Dispatch([&] { nested = RunOperation(*printers[1]); });
    EXPECT_TRUE(nested.connected);
    EXPECT_EQ(nested.answer, 2);
}

TEST_F(LinkNesting, ClickDuringTheWaitForAWorkersLinkTakesItsOwnTurn) {
    std::atomic<bool> release{false};
    std::atomic<bool> workerHolds{false};
    std::thread worker([&] {
        ASSERT_TRUE(ConnectPrinterAt(printers[0]->PortAddress()));
        workerHolds = true;
        WaitUntil([&] { return release.load(); });
        DisconnectPrinter();
    });
    ASSERT_TRUE(WaitUntil([&] { return workerHolds.load(); }));
    Operation nested, outer;
    vcl::Application->Dispatch([&] {
        // The click comes while this handler waits for the worker's turn to end.
        Backend().PostInput([&] {
            release = true;
            nested = RunOperation(*printers[1]);
        });
        outer = RunOperation(*printers[0]);
    });
    worker.join();
    EXPECT_TRUE(nested.connected);
    EXPECT_EQ(nested.answer, 2);
    EXPECT_TRUE(outer.connected);
    EXPECT_EQ(outer.answer, 1);
    EXPECT_EQ(printers[0]->Connections(), 2);
    EXPECT_EQ(printers[1]->Connections(), 1);
}

}  // namespace
