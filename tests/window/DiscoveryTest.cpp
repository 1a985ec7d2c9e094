// Discovery against simulated printers on loopback (127.0.11.0/24): the scan in both modes, the
// reply layouts, the two printer families, printers that cannot be reached.
#include <gmock/gmock.h>

#include "DiscoveryFixture.h"
#include "FormTip.h"
#include "ReplyParser.h"
#include "mdlGlobalLangVar.h"

namespace {

using printersim::NetMode;
using printersim::PrinterSettings;

// Tests of this suite pick their own printers, so those that need some call StartPrinters
// themselves before CreateAndShow. WifiReplies below does the same work in its SetUp instead.
class Discovery : public DiscoveryFixture {};

PrinterSettings Printer(std::string model, std::string serial, std::string firmware) {
    PrinterSettings s;
    s.model = std::move(model);
    s.serial = std::move(serial);
    s.firmware = std::move(firmware);
    return s;
}

// Holds pointers to string literals, so it owns nothing. The port is left out because ExpectRow
// expects 9100 in each row, and the status is passed separately because its text is looked up at
// run time.
struct ExpectedRow {
    const char16_t* ip;
    const char16_t* name;
    const char16_t* mac;
    const char16_t* mask;
    const char16_t* gateway;
    const char16_t* dhcp;
    const char16_t* fw;
    const char16_t* sn;
};

// The assertions here end this helper, not the calling test, so a missing row is reported and the
// test goes on to its next row. The null check has to stay ahead of the first use of the row.
void ExpectRow(const vcl::TListItem* row, const ExpectedRow& want, const String& status) {
    ASSERT_NE(row, nullptr) << "no row for " << win::Utf16ToAnsi(want.ip);
    SCOPED_TRACE(win::Utf16ToAnsi(want.ip));
    EXPECT_EQ(row->Caption(), want.name);
    // The order is the list's column order, which tests below also use by index: 1 is the address,
    // 2 the MAC, 7 the status, 8 the firmware and 9 the serial number. The name stands twice, as
    // caption and as sub-item 0.
    const String subItems[] = {want.name, want.ip,   want.mac, want.mask, want.gateway,
                               u"9100",   want.dhcp, status,   want.fw,   want.sn};
    // Checked before the loop, which would otherwise index past the end of a row with fewer
    // sub-items.
    ASSERT_EQ(row->SubItems.Count(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(row->SubItems[i], subItems[i]) << "sub-item " << i;
}

TEST_F(Discovery, EthernetScanListsBothFamiliesWithEveryColumn) {
    PrinterSettings current = Printer("QN518", "SN-A1", "V2.1");
    // Bytes such as 0x01 check the leading zero and 0xAB the capital letters: the row must read
    // AB:01:02:03:04:CD.
    current.mac = {0xAB, 0x01, 0x02, 0x03, 0x04, 0xCD};
    current.mask = {255, 255, 0, 0};
    current.gateway = {127, 0, 11, 1};
    PrinterSettings dhcp = Printer("QN80", "SN-B2", "V2.2");
    dhcp.dhcp = true;
    PrinterSettings older = Printer("QN30L", "SN-C3", "V0.9");
    older.mac = {0x00, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E};
    older.dhcp = true;
    older.gateway = {127, 0, 11, 254};
    PrinterSettings olderOff = Printer("QNS30N", "SN-D4", "V0.8");
    StartPrinters("127.0.11.10", {current, dhcp, older, olderOff});
    CreateAndShow();

    Scan();
    ASSERT_TRUE(WorkersDone());
    // Waits for exactly four rows, so a printer listed twice fails here as well as one that is
    // missing.
    ASSERT_TRUE(PumpUntil([&] { return Rows() == 4; })) << Rows();
    EXPECT_TRUE(window->btnSet->Enabled());
    const String normal = Lang(u"FormMain_Status2");
    // Without this check a missing language entry would make the expected status empty, and rows
    // with an empty status would pass.
    ASSERT_FALSE(normal.empty());
    ExpectRow(RowOf(u"127.0.11.10"),
              {u"127.0.11.10", u"QN518", u"AB:01:02:03:04:CD", u"255.255.0.0", u"127.0.11.1",
               u"OFF", u"V2.1", u"SN-A1"},
              normal);
    ExpectRow(RowOf(u"127.0.11.11"),
              {u"127.0.11.11", u"QN80", u"00:11:22:33:44:55", u"255.255.255.0", u"127.0.0.1", u"ON",
               u"V2.2", u"SN-B2"},
              normal);
    ExpectRow(RowOf(u"127.0.11.12"),
              {u"127.0.11.12", u"QN30L", u"00:0A:0B:0C:0D:0E", u"255.255.255.0", u"127.0.11.254",
               u"ON", u"V0.9", u"SN-C3"},
              normal);
    ExpectRow(RowOf(u"127.0.11.13"),
              {u"127.0.11.13", u"QNS30N", u"00:11:22:33:44:55", u"255.255.255.0", u"127.0.0.1",
               u"OFF", u"V0.8", u"SN-D4"},
              normal);
    // The older family answered parameter packets, the current one "Get_Ethernet_Para".
    const auto commands = [&](std::size_t printer) {
        std::vector<std::string> names;
        for (const auto& entry : (*printers)[printer].CommandLog()) names.push_back(entry.command);
        return names;
    };
    // Each family is checked both ways, for its own query and against the other family's. Right
    // columns alone would not show that a printer had been spared the wrong query.
    EXPECT_THAT(commands(0), ::testing::Contains("Get_Ethernet_Para"));
    EXPECT_THAT(commands(0), ::testing::Not(::testing::Contains("getkey")));
    EXPECT_THAT(commands(2), ::testing::Contains("getkey"));
    EXPECT_THAT(commands(2), ::testing::Not(::testing::Contains("Get_Ethernet_Para")));
}

TEST_F(Discovery, ScanFindsNothingWithoutPrinters) {
    CreateAndShow();
    Scan();
    // Read straight after the click, with no wait for workers. Rows() counts just the address
    // blocks of these tests, so a foreign simulator that answers the broadcast does not disturb
    // the zero.
    EXPECT_EQ(Rows(), 0);
    EXPECT_TRUE(window->btnSet->Enabled());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Discovery, ScanClearsTheListAndTheRequestTextReachesThePrinters) {
    StartPrinters("127.0.11.20", {Printer("QN518", "S1", "F1")});
    CreateAndShow();
    Scan();
    // The first scan must be finished before the second starts. Its row is then surely in the
    // list, and a final count of 1 shows that it was removed rather than never added.
    ASSERT_TRUE(WorkersDone());
    Scan();
    ASSERT_TRUE(WorkersDone());
    EXPECT_EQ(Rows(), 1);                // the second scan cleared the first one's row
    EXPECT_GE(printers->Requests(), 2);  // other programs' scans may reach them too
}

TEST_F(Discovery, WifiScanTakesTheStatusWordAndTheWifiSettings) {
    // The word decides the status text and the mode decides whether the network columns are
    // filled. "Ready" with a capital and the empty word match no known status word, so both keep
    // the normal text.
    const struct {
        const char* word;
        const char* wifiMode;
    } cases[] = {{"warning", "1"}, {"ready", "1"}, {"error", "2"}, {"Ready", "1"}, {"", "2"}};
    std::vector<PrinterSettings> settings;
    for (const auto& c : cases) {
        PrinterSettings s = Printer("QN518", std::string("SN-") + c.word, "W1");
        s.mode = NetMode::kWifi;
        s.statusWord = c.word;
        s.values["wifi_mode"] = c.wifiMode;
        s.values["wifi_gatew"] = "127.0.11.1";
        s.values["wifi_dhcp"] = settings.size() == 1 ? "enable" : "disable";
        s.values["wifi_netmask"] = "255.255.0.0";
        settings.push_back(s);
    }
    StartPrinters("127.0.11.30", settings);
    CreateAndShow();
    SetWifiMode();
    Scan();
    // The rows are awaited before the workers because in WIFI mode a worker starts when a reply
    // arrives. Until then the number of running workers can be zero, and WorkersDone would return
    // at once.
    ASSERT_TRUE(PumpUntil([&] { return Rows() == 5; })) << Rows();
    ASSERT_TRUE(WorkersDone());
    const String normal = Lang(u"FormMain_Status2");
    ExpectRow(RowOf(u"127.0.11.30"),
              {u"127.0.11.30", u"QN518", u"00:11:22:33:44:55", u"255.255.0.0", u"127.0.11.1",
               u"OFF", u"W1", u"SN-warning"},
              window->FStatus7Text);
    ExpectRow(RowOf(u"127.0.11.31"),
              {u"127.0.11.31", u"QN518", u"00:11:22:33:44:55", u"255.255.0.0", u"127.0.11.1", u"ON",
               u"W1", u"SN-ready"},
              window->FStatus11Text);
    // This printer also holds a gateway, a mask and a DHCP value, yet its columns must be empty:
    // mode "2" keeps them out, not a lack of answers.
    ExpectRow(RowOf(u"127.0.11.32"),
              {u"127.0.11.32", u"QN518", u"00:11:22:33:44:55", u"", u"", u"", u"W1", u"SN-error"},
              window->FStatus12Text);
    ExpectRow(RowOf(u"127.0.11.33"),
              {u"127.0.11.33", u"QN518", u"00:11:22:33:44:55", u"255.255.0.0", u"127.0.11.1",
               u"OFF", u"W1", u"SN-Ready"},
              normal);
    ExpectRow(RowOf(u"127.0.11.34"),
              {u"127.0.11.34", u"QN518", u"00:11:22:33:44:55", u"", u"", u"", u"W1", u"SN-"},
              normal);
    // If both texts were equal, the "warning" row above would pass even with the status word
    // ignored.
    EXPECT_NE(window->FStatus7Text, normal);
}

// Datagrams handed to the read event in WIFI mode, for a printer that answers no discovery.
class WifiReplies : public DiscoveryFixture {
  protected:
    // Discovery is switched off, so this printer sends no reply of its own and the tests deliver
    // the datagrams themselves. It still accepts links, which a worker needs before it adds a row.
    // Mode "2" leaves mask, gateway and DHCP empty in the expected rows. The window must exist
    // before its mode can be clicked.
    void SetUp() override {
        PrinterSettings s = Printer("QN518", "SN", "FW");
        s.values["wifi_mode"] = "2";
        StartPrinters("127.0.11.40", {s}, false);
        CreateAndShow();
        SetWifiMode();
    }
};

TEST_F(WifiReplies, SevenLinesFillEveryFieldAndSixOnlyTheAddress) {
    // The lines are address, status word, port, serial number, MAC, model and firmware. The
    // eighth, "more", must not show up in the row.
    Deliver("127.0.11.40\r\nready\r\n9100\r\nSN7\r\nAA:BB:CC:DD:EE:FF\r\nQN518\r\nFW7\r\nmore");
    ASSERT_TRUE(PumpUntil([&] { return Rows() == 1; }));
    ExpectRow(window->lvPortList->Item(0),
              {u"127.0.11.40", u"QN518", u"AA:BB:CC:DD:EE:FF", u"", u"", u"", u"FW7", u"SN7"},
              window->FStatus11Text);
    // One line short, so just the address is used, although the other five lines are well formed.
    // The address is already listed, and a second row is still added: rows are not merged by
    // address.
    Deliver("127.0.11.40\r\nready\r\n9100\r\nSN6\r\nAA:BB:CC:DD:EE:FF\r\nQN518");
    ASSERT_TRUE(PumpUntil([&] { return Rows() == 2; }));
    // No name: the decoder's text for an empty model, not the status word's.
    const vcl::TListItem* six = window->lvPortList->Item(1);
    EXPECT_EQ(six->Caption(), u"");
    EXPECT_EQ(six->SubItems[1], u"127.0.11.40");
    EXPECT_EQ(six->SubItems[2], u"");
    EXPECT_EQ(six->SubItems[7], Lang(u"FormMain_Status2"));
    EXPECT_EQ(six->SubItems[8], u"");
    EXPECT_EQ(six->SubItems[9], u"");
}

TEST_F(WifiReplies, AFieldWithACommaShiftsTheLaterFields) {
    Deliver("127.0.11.40\r\nready\r\n9100\r\nS,N\r\nAA:BB\r\nQN518\r\nFW");
    ASSERT_TRUE(PumpUntil([&] { return Rows() == 1; }));
    const vcl::TListItem* row = window->lvPortList->Item(0);
    EXPECT_EQ(row->SubItems[9], u"S");
    EXPECT_EQ(row->SubItems[2], u"N");
    EXPECT_EQ(row->Caption(), u"AA:BB");
    EXPECT_EQ(row->SubItems[8], u"QN518");
}

TEST_F(WifiReplies, TheRequestItselfStartsNoWorkerAndAnyOtherTextDoes) {
    // The counter may already include workers from earlier tests in the same process, so the test
    // compares the difference.
    const int64_t before = StartedDiscoveryWorkers();
    Deliver(kDiscoveryRequest);
    // One trailing space is enough to make the text differ from the request. A worker starts for
    // it, but its first line is no address, so it adds no row.
    Deliver(std::string(kDiscoveryRequest) + " ");
    Deliver("127.0.11.40\r\nready");  // fewer lines: a worker and a row all the same
    ASSERT_TRUE(PumpUntil([&] { return Rows() == 1; }));
    // Both workers must have ended before the final count, or a late row from the request's copy
    // could be missed.
    ASSERT_TRUE(WorkersDone());
    EXPECT_EQ(StartedDiscoveryWorkers() - before, 2);  // the request's copy and the short reply
    EXPECT_EQ(Rows(), 1);
}

TEST_F(WifiReplies, EthernetModeIgnoresEveryDatagram) {
    const int64_t before = StartedDiscoveryWorkers();
    // SetUp has chosen WIFI, so this goes back to Ethernet. The datagram that follows is a
    // complete reply, which leaves the mode as the reason for ignoring it.
    vcl::input::ClickItem(*window->NetRadio, 0);
    Deliver("127.0.11.40\r\nready\r\n9100\r\nSN7\r\nAA\r\nQN518\r\nFW7");
    ASSERT_TRUE(WorkersDone());
    EXPECT_EQ(StartedDiscoveryWorkers() - before, 0);
    EXPECT_EQ(Rows(), 0);
}

TEST_F(WifiReplies, APrinterWhoseLinkCannotOpenGivesNoRowAfterItsAttempts) {
    (*printers)[0].SetFault(printersim::Fault::kRefuse);
    const auto start = std::chrono::steady_clock::now();
    // This address has a simulator that refuses the link, the next one has none at all. Both must
    // end without a row, and the 15 seconds cover the two workers together.
    Deliver("127.0.11.40\r\nready\r\n9100\r\nSN\r\nAA\r\nQN518\r\nFW");
    Deliver("127.0.11.41\r\nready\r\n9100\r\nSN\r\nAA\r\nQN518\r\nFW");  // nothing listens
    ASSERT_TRUE(WorkersDone());
    EXPECT_EQ(Rows(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    (*printers)[0].SetFault(printersim::Fault::kNone);
    // The same datagram gives a row once the fault is gone, which shows that the link and not the
    // text kept the row away before.
    Deliver("127.0.11.40\r\nready\r\n9100\r\nSN\r\nAA\r\nQN518\r\nFW");
    EXPECT_TRUE(PumpUntil([&] { return Rows() == 1; }));
}

TEST_F(Discovery, PrintersThatStallOrDropTheLinkEndTheirWorkersInTime) {
    StartPrinters("127.0.11.50", {Printer("QN518", "A", "1"), Printer("QN518", "B", "2"),
                                  Printer("QN30L", "C", "3"), Printer("QN518", "D", "4")});
    (*printers)[0].SetFault(printersim::Fault::kSilent);
    (*printers)[1].SetFault(printersim::Fault::kDropMidAnswer);
    (*printers)[2].SetFault(printersim::Fault::kGarbage);
    CreateAndShow();
    Scan();
    // The time limit of this test is the default patience of PumpUntil, 30 seconds for all workers
    // together.
    ASSERT_TRUE(WorkersDone());
    // The healthy printer is listed; the others give what their answers allow, and no crash.
    ASSERT_NE(RowOf(u"127.0.11.53"), nullptr);
    EXPECT_EQ(RowOf(u"127.0.11.53")->SubItems[7], Lang(u"FormMain_Status2"));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Discovery, ScanWhileMonitoringIsOnOnlySaysSo) {
    StartPrinters("127.0.11.60", {Printer("QN518", "A", "1")});
    CreateAndShow();
    // The address lies in a block that Rows() counts, so a scan that cleared the list would bring
    // the count to 0.
    AddRow(u"Kept", u"127.0.11.99");
    window->CheckBox2->SetChecked(true);
    Scan();
    // Must hold before the first box is read below. It also rules out a second message.
    ASSERT_EQ(Backend().MessageBoxes().size(), 1u);
    const auto& box = Backend().MessageBoxes()[0].Request;
    EXPECT_EQ(box.Text, GlobalLangVar->FLangText->FStopMoniText);
    EXPECT_EQ(box.Caption, MsgTitleMessage);
    EXPECT_EQ(box.Flags, vcl::kMbIconInformation | vcl::kMbOk);
    EXPECT_EQ(Rows(), 1);
    EXPECT_TRUE(window->btnSet->Enabled());
    // No request may have reached the printer: the scan has to stop before it broadcasts, not
    // after.
    EXPECT_EQ(printers->Requests(), 0);
}

TEST_F(Discovery, ClosingWhileWorkersRunEndsThemWithoutTouchingTheWindow) {
    std::vector<PrinterSettings> settings(6, Printer("QN518", "S", "F"));
    StartPrinters("127.0.11.70", settings);
    for (std::size_t i = 0; i < printers->Size(); ++i)
        (*printers)[i].SetFault(printersim::Fault::kLate, std::chrono::milliseconds(200));
    CreateAndShow();
    Scan();
    // With no worker left at this point, the checks after the close would pass without proving
    // anything.
    ASSERT_GT(RunningDiscoveryWorkers(), 0);
    const auto start = std::chrono::steady_clock::now();
    DestroyWindow();
    // Read with no pumping in between, so destroying the window must itself wait until the workers
    // have ended.
    EXPECT_EQ(RunningDiscoveryWorkers(), 0);
    // One worker finishes its printer; the others give up their wait for the turn.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    vcl::Application->ProcessMessages();  // the rows handed over go nowhere
}

// --- The reply parser and the answers' readers, byte by byte ---------------------------------

TEST(ReplyParser, LinesAndPieces) {
    // The third line, "x", is compared with nothing here.
    const DiscoveryReply seven =
        ParseEthernetReply(u"1.2.3.4\r\nready\r\nx\r\nSN\r\nMAC\r\nM\r\nFW");
    EXPECT_EQ(seven.ip, u"1.2.3.4");
    EXPECT_EQ(seven.statusWord, u"ready");
    EXPECT_EQ(seven.sn, u"SN");
    EXPECT_EQ(seven.mac, u"MAC");
    EXPECT_EQ(seven.printerName, u"M");
    EXPECT_EQ(seven.fw, u"FW");
    const DiscoveryReply six = ParseEthernetReply(u"1.2.3.4\r\nready\r\nx\r\nSN\r\nMAC\r\nM");
    EXPECT_EQ(six.ip, u"1.2.3.4");
    EXPECT_EQ(six.sn, u"");
    EXPECT_EQ(six.fw, u"");
    // Ethernet keeps commas; WIFI splits at them; a lone LF belongs to its field.
    EXPECT_EQ(ParseEthernetReply(u"a\r\nb\r\nc\r\nS,N\r\nd\r\ne\r\nf").sn, u"S,N");
    EXPECT_EQ(ParseWifiReply(u"a\r\nb\r\nc\r\nS,N\r\nd\r\ne\r\nf").sn, u"S");
    EXPECT_EQ(ParseEthernetReply(u"a\nb").ip, u"a\nb");
    EXPECT_EQ(ParseWifiReply(u"").ip, u"");
    const uint8_t bytes[] = {0, 0xFF};
    // The length is given because the text starts with a null character, which would otherwise end
    // it. Each byte becomes one character with the same value, so 0xFF turns into U+00FF.
    EXPECT_EQ(DatagramText(bytes, 2), String(u"\0\xFF", 2));
    // The comparison is exact: one capital letter in the second text makes it an ordinary
    // datagram.
    EXPECT_TRUE(IsDiscoveryRequest(u"getval \"printer_message\""));
    EXPECT_FALSE(IsDiscoveryRequest(u"getval \"printer_messagE\""));
}

TEST(ReplyParser, EthernetParaAnswer) {
    uint8_t answer[kEthernetParaSize] = {0, 0, 0,   0,   0,   0,   0,   0,   0,    255,  255, 255,
                                         1, 0, 168, 192, 0xA, 0xB, 0xC, 0xD, 0xE0, 0xF1, 1};
    NetworkColumns columns = DecodeEthernetPara(answer);
    EXPECT_EQ(columns.mask, u"255.255.255.0");
    EXPECT_EQ(columns.gateway, u"192.168.0.1");
    EXPECT_EQ(columns.mac, u"0A:0B:0C:0D:E0:F1");
    EXPECT_EQ(columns.dhcp, u"OFF");
    for (int mode : {0, 2, 255}) {
        answer[22] = static_cast<uint8_t>(mode);
        EXPECT_EQ(DecodeEthernetPara(answer).dhcp, u"ON") << mode;
    }
    // A 20-byte answer: the rest of the zeroed buffer.
    answer[20] = answer[21] = answer[22] = 0;
    columns = DecodeEthernetPara(answer);
    EXPECT_EQ(columns.mask, u"255.255.255.0");
    EXPECT_EQ(columns.mac, u"0A:0B:0C:0D:00:00");
    // Byte 22 was not received and is zero, which counts as ON, so a short answer shows DHCP as
    // on.
    EXPECT_EQ(columns.dhcp, u"ON");
}

TEST(ReplyParser, SmallReaders) {
    // The key byte works the other way round from byte 22 of the Ethernet answer: here 1 is ON and
    // 0 is OFF. A value of 2 gives an empty text.
    EXPECT_EQ(DhcpFromKeyByte(1), u"ON");
    EXPECT_EQ(DhcpFromKeyByte(0), u"OFF");
    EXPECT_EQ(DhcpFromKeyByte(2), u"");
    // Just the exact word "disable" gives OFF. Other text counts as ON, even "Disable", and an
    // empty answer stays empty.
    EXPECT_EQ(DhcpFromWifiAnswer(u"disable"), u"OFF");
    EXPECT_EQ(DhcpFromWifiAnswer(u"enable"), u"ON");
    EXPECT_EQ(DhcpFromWifiAnswer(u"Disable"), u"ON");
    EXPECT_EQ(DhcpFromWifiAnswer(u""), u"");
    EXPECT_EQ(PrinterNameFromAnswer(u"_QN518"), u"QN518");
    EXPECT_EQ(PrinterNameFromAnswer(u"_"), u"");
    EXPECT_EQ(PrinterNameFromAnswer(u""), u"");
    // The answer has 501 characters. The first is dropped, as in "_QN518", and the name is cut at
    // 99.
    EXPECT_EQ(PrinterNameFromAnswer(u"_" + String(500, u'x')).size(), 99u);
    EXPECT_TRUE(IsOlderFamily(u"QN30MX"));
    EXPECT_FALSE(IsOlderFamily(u"qn30mx"));
    EXPECT_FALSE(IsOlderFamily(u"QN30"));
    EXPECT_FALSE(IsOlderFamily(u""));
    // The texts stand in the order warning, ready, error. The first argument of StatusFromWord is
    // what comes back when the word matches none of them, as for "Ready" below.
    const StatusWordTexts texts{u"W", u"R", u"E"};
    EXPECT_EQ(StatusFromWord(u"D", u"warning", texts), u"W");
    EXPECT_EQ(StatusFromWord(u"D", u"ready", texts), u"R");
    EXPECT_EQ(StatusFromWord(u"D", u"error", texts), u"E");
    EXPECT_EQ(StatusFromWord(u"D", u"Ready", texts), u"D");
}

}  // namespace
