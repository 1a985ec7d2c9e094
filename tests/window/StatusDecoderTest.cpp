// The status decoder against simulated printers on 127.0.10.x: every bit of the table for both
// model families, and the queries that go unanswered.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "../core/TempFolder.h"
#include "PrinterCMD.h"
#include "StatusDecoder.h"
#include "mdlGlobal.h"
#include "printersim/SimPrinter.h"

namespace {

using printersim::Fault;
using printersim::SimPrinter;
using Status = std::array<uint8_t, 4>;  // answers to queries 1, 2, 3, 4

class StatusDecoder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::copy(BRAMBLEWAY_FILES_DIR, folder.Path() / "files");
        FilesPath = win::AnsiToUtf16((folder.Path() / "files/").string());
        CmdListPrefix = u"CommandList_";
        CmdSetName = u"ESC";
        LangFileName = u"BramblewayLanguage.ini";
        PrinterTypeListFile = u"PrinterTypeList_Net.ini";
        LangID = u"1033";
        printer = std::make_unique<SimPrinter>("127.0.10.1", 0,
                                               printersim::LoadCommandTable(BRAMBLEWAY_FILES_DIR));
    }
    void TearDown() override { DisconnectPrinter(); }

    // The decoder's text for the model, over a link to the printer answering `status`.
    String Decode(const String& model, Status status, uint8_t silent = 0) {
        printer->Update([&](printersim::PrinterSettings& s) {
            s.status = status;
            s.silentQueries = silent;
        });
        printer->ClearReceived();
        EXPECT_TRUE(ConnectPrinterAt(printer->PortAddress()));
        String text = DecodePrinterStatus(model);
        DisconnectPrinter();
        return text;
    }
    // The query numbers the printer received, in order.
    std::vector<unsigned> Queries() const {
        std::vector<unsigned> numbers;
        for (const auto& message : printer->Received()) numbers.push_back(message.value);
        return numbers;
    }

    TempFolder folder;
    std::unique_ptr<SimPrinter> printer;
};

// The English texts of the shipped language file.
const String kNormal = u"Normal";
const String kPaperOut = u"Paper out";         // FormMain_Status3
const String kCutter = u"Cutter error";        // FormMain_Status4
const String kOffline = u"Offline";            // FormMain_Status5
const String kCover = u"Cover open";           // FormMain_Status6
const String kWarning = u"Warning";            // FormMain_Status7
const String kNearEnd = u"Paper near end";     // FormMain_Status8
const String kFatal = u"Unrecoverable error";  // FormMain_Status9
const String kFeed = u"Feed button pressed";   // FormMain_I1
const String kError = u"Printer error";        // FormMain_I2
const String kNoAnswer = u"Cannot read the status";

TEST_F(StatusDecoder, TableForBothFamilies) {
    struct Case {
        String model;
        Status status;
        String expected;
    } cases[] = {
        {u"QN518", {0, 0, 0, 0}, kNormal},
        {u"QN518", {0, 0, 0, 0x48}, kPaperOut},  // 0x40 keeps 0x08 from counting
        {u"QN518", {0, 0, 0, 0x08}, kNearEnd},
        {u"QN518", {0, 0, 0, 0x20}, kNormal},
        {u"QN58B", {0, 0, 0, 0x40}, kNormal},
        {u"QN58B", {0, 0, 0, 0x60}, kNearEnd},
        {u"QN58B", {0, 0, 0, 0x08}, kNormal},
        {u"QN518", {0x08, 0x4C, 0, 0}, kOffline + u";" + kCover + u";" + kFeed + u";" + kError},
        {u"QN518", {0x08, 0x20, 0, 0}, kOffline},
        {u"QN58B", {0x08, 0x08, 0, 0}, kOffline + u";" + kFeed},
        {u"QN58B", {0x08, 0x24, 0, 0}, kOffline + u";" + kPaperOut},
        {u"QN518", {0, 0, 0x08 | 0x20 | 0x80, 0}, kCutter + u";" + kFatal + u";" + kWarning},
        {u"QN518", {0, 0, 0x40, 0}, kNormal},
        {u"QN58M", {0, 0, 0x40, 0}, kWarning},
        {u"QN58M", {0, 0, 0x08 | 0x20 | 0x80, 0}, kNormal},
        {u"QN518",
         {0x08, 0x04, 0x08, 0x40},
         kPaperOut + u";" + kOffline + u";" + kCover + u";" + kCutter},
        {u"qn58b", {0, 0, 0, 0x40}, kNormal},   // the family test ignores case
        {u"QN58", {0, 0, 0, 0x40}, kPaperOut},  // only part of a listed name
        {u"", {0, 0, 0, 0x40}, kPaperOut},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.model, c.status), c.expected)
            << win::Utf16ToAnsi(c.model) << " " << int(c.status[0]) << "/" << int(c.status[3]);
    }
}

TEST_F(StatusDecoder, SecondQueryOnlyAfterOfflineBit) {
    EXPECT_EQ(Decode(u"QN518", {0x00, 0xFF, 0, 0}), kNormal);
    EXPECT_EQ(Queries(), (std::vector<unsigned>{4, 1, 3}));
    Decode(u"QN518", {0x08, 0, 0, 0});
    EXPECT_EQ(Queries(), (std::vector<unsigned>{4, 1, 2, 3}));
}

TEST_F(StatusDecoder, UnansweredQueryDropsWhatWasFound) {
    const Status busy{0x08, 0x4C, 0xA8, 0x48};  // a condition in every query
    for (int query : {1, 2, 3, 4}) {
        EXPECT_EQ(Decode(u"QN518", busy, static_cast<uint8_t>(1u << (query - 1))), kNoAnswer)
            << query;
    }
    // No later query is sent.
    Decode(u"QN518", busy, 0x01);
    EXPECT_EQ(Queries(), (std::vector<unsigned>{4, 1}));
}

TEST_F(StatusDecoder, SilentShortAndDroppedPrinters) {
    for (Fault fault : {Fault::kSilent, Fault::kShort, Fault::kDropMidAnswer}) {
        printer->SetFault(fault);
        EXPECT_EQ(Decode(u"QN518", {0x08, 0, 0, 0}), kNoAnswer) << int(fault);
    }
}

TEST_F(StatusDecoder, FailedWriteReadsAsNoAnswer) {
    // A thread that holds no link has its writes refused by the link layer.
    String text;
    std::thread([&] { text = DecodePrinterStatus(u"QN518"); }).join();
    EXPECT_EQ(text, kNoAnswer);
    EXPECT_EQ(StatusReadCount, 0);
}

TEST_F(StatusDecoder, FamilyListAndTextsFromTheFiles) {
    folder.Write("files/PrinterTypeList_Net.ini", "[ParameterSet]\nn1=,QN58B,,QN99,\n");
    EXPECT_TRUE(IsN1Model(u""));  // ",," in the list
    EXPECT_TRUE(IsN1Model(u"qn99"));
    EXPECT_FALSE(IsN1Model(u"QN9"));
    std::filesystem::remove(folder.Path() / "files/PrinterTypeList_Net.ini");
    EXPECT_FALSE(IsN1Model(u"QN58B"));
    EXPECT_EQ(Decode(u"QN58B", {0, 0, 0, 0x40}), kPaperOut);  // now read as the other family
    // Missing texts leave only their ";" separators.
    LangID = u"9999";
    EXPECT_EQ(Decode(u"QN518", {0x08, 0x4C, 0, 0}), u";;;");
    EXPECT_EQ(Decode(u"QN518", {0, 0, 0, 0x40}), u"");
    EXPECT_EQ(Decode(u"QN518", {0, 0, 0, 0}), u"");
}

TEST_F(StatusDecoder, MissingCommandGivesTheErrorText) {
    CmdSetName = u"NONE";
    const String text = Decode(u"QN518", {});
    EXPECT_NE(text.find(u"hexadecimal"), String::npos) << win::Utf16ToAnsi(text);
    EXPECT_TRUE(printer->Received().empty());
}

}  // namespace
