// The settings writer against simulated printers on 127.0.13.30-99 and 127.0.13.130-199: the
// Ethernet block and the older family's packets as the printers take and apply them, every field
// check, the WIFI writes, and the saved view after a write.
#include <gmock/gmock.h>

#include "OperationsFixture.h"
#include "PrinterLinkTurn.h"

namespace {

using namespace vcl;
using printersim::NetMode;
using printersim::Outcome;
using printersim::PrinterSettings;
using ::testing::ElementsAre;

// A simulated printer with default settings but for the model, the mode and a gateway in the
// tests' own 127.0.13 range.
PrinterSettings Model(std::string model, NetMode mode = NetMode::kEthernet) {
    PrinterSettings settings;
    settings.model = std::move(model);
    settings.mode = mode;
    settings.gateway = {127, 0, 13, 1};
    return settings;
}

// Drives the real window against one simulated printer. A test lists and selects the printer,
// fills the fields and presses Set, then compares up to three places: the message boxes the
// backend recorded, the commands the printer logged, and the texts of the row.
class Settings : public OperationsFixture {
  protected:
    // One printer of the model at the address, listed and selected.
    void ListAndSelect(const std::string& address, PrinterSettings settings) {
        // Read before std::move hands the settings over in the next statement.
        const bool wifi = settings.mode == NetMode::kWifi;
        StartLoggedPrinters(address, {std::move(settings)});
        CreateAndShow();
        if (wifi) SetWifiMode();  // its reply goes to the UDP server
        // A fatal failure inside a helper only returns from that helper. The macro passes it on,
        // and the tests wrap ListAndSelect the same way, so none goes on without a selected row.
        ASSERT_NO_FATAL_FAILURE(ScanAll());
        Select(Text(address));
        row_ = window->lvPortList->Selected();
    }
    // Set, with the confirmation answered OK.
    void SetConfirmed() {
        // Queued before the click, because the box opens and is answered while the click is being
        // handled.
        Backend().AnswerMessageBox(kIdOk);
        Click(*window->Button1);
    }
    // The row of the printer, wherever the scan put it.
    TListItem& Row() const { return *row_; }
    // Goes by the row's index, not its address, since a write may have changed the address text.
    void SelectRow() { window->lvPortList->SetItemIndex(row_->Index()); }
    // Address, mask, gateway and DHCP, in that order. The columns between them, 0, 2 and 5, hold
    // the model, the hardware address and the port, which a write of the settings does not touch.
    std::vector<String> RowAddress() const {
        return {Row().SubItems[1], Row().SubItems[3], Row().SubItems[4], Row().SubItems[6]};
    }

  private:
    // Points into the window's list, which owns the row. It holds only while that window lives, so
    // a test that destroys the window must call ListAndSelect again before using it.
    TListItem* row_ = nullptr;
};

TEST_F(Settings, CurrentFamilyGetsTheCommandAndTheBlockAndMovesToTheNewAddress) {
    ASSERT_NO_FATAL_FAILURE(ListAndSelect("127.0.13.30", Model("QN518")));
    Fields(u"127.0.13.130", u"255.255.0.0", u"127.0.13.254", false);
    SetConfirmed();
    // The printer logs on its own time, so the entry has to be waited for before the log is read.
    ASSERT_TRUE(WaitForLog(1));
    const auto taken = Log();
    ASSERT_EQ(taken.size(), 1u);
    const printersim::LogEntry& entry = taken[0].entry;
    EXPECT_EQ(entry.command, "Set_Ethernet_Para");
    EXPECT_EQ(printersim::HexText(entry.raw),
              "1F7302"
              "820D007F"
              "0000FFFF"
              "FE0D007F"
              "01");
    EXPECT_EQ(entry.outcome, Outcome::kApplied) << entry.Line();
    EXPECT_EQ(entry.Field("ip"), "127.0.13.130");
    // The printer took the address up; the row shows the new texts.
    ASSERT_TRUE(WaitUntil([&] { return (*printers)[0].Address() == "127.0.13.130"; }));
    EXPECT_EQ(RowAddress(),
              std::vector<String>({u"127.0.13.130", u"255.255.0.0", u"127.0.13.254", u"OFF"}));
    const TMessageBoxRequest& confirm = Backend().MessageBoxes().at(0).Request;
    EXPECT_EQ(confirm.Text, MsgIsSet);
    EXPECT_EQ(confirm.Caption, MsgTitleWarn);
    EXPECT_EQ(confirm.Flags, 0x40121u);
    // The confirmation is the only box: a successful write reports nothing more.
    EXPECT_EQ(Backend().MessageBoxes().size(), 1u);
    // The turn on the printer link must be given back once the write is done.
    EXPECT_FALSE(HoldsLinkTurn());
}

TEST_F(Settings, TheBlockOfTheWrittenExamples) {
    const struct {
        bool dhcp;
        const char* block;
    } cases[] = {
        {false,
         "6401A8C0"
         "00FFFFFF"
         "0101A8C0"
         "01"},  // 100.1.168.192, 0.255.255.255, ...
        {true,
         "000000000000000000000000"
         "02"},
    };
    ASSERT_NO_FATAL_FAILURE(ListAndSelect("127.0.13.31", Model("QN518")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dhcp);
        // Empties the log so that entry 0 below belongs to this case and WaitForLog(1) cannot be
        // met by the one before.
        ClearLog();
        Fields(u"192.168.1.100", u"255.255.255.0", u"192.168.1.1", c.dhcp);
        SetConfirmed();
        ASSERT_TRUE(WaitForLog(1));
        const printersim::LogEntry entry = Log()[0].entry;
        EXPECT_EQ(printersim::HexText(entry.raw), std::string("1F7302") + c.block);
        EXPECT_EQ(entry.outcome, Outcome::kApplied) << entry.Line();
        EXPECT_EQ(Row().SubItems[6], c.dhcp ? u"ON" : u"OFF");
        // Off loopback the printer keeps serving where it was.
        EXPECT_EQ((*printers)[0].Address(), "127.0.13.31");
        // The row took the new address; back to where the printer is, for the next write.
        Row().SubItems.SetStrings(1, u"127.0.13.31");
        Select(u"127.0.13.31");
    }
    // The last case had DHCP on, so this shows that the printer stored the flag and did not merely
    // receive it.
    EXPECT_TRUE((*printers)[0].Settings().dhcp);
}

// This family gets no single block but six packets, one for each setting and then two closing
// ones. The count, the order and every byte are checked.
TEST_F(Settings, OlderFamilyGetsPacketsThenSaveAndReset) {
    ASSERT_NO_FATAL_FAILURE(ListAndSelect("127.0.13.32", Model("QN30L")));
    Fields(u"192.168.1.100", u"255.255.255.0", u"192.168.1.1", false);
    SetConfirmed();
    ASSERT_TRUE(WaitForLog(6));
    const auto taken = Log();
    std::vector<std::string> lines;
    for (const auto& logged : taken) lines.push_back(printersim::HexText(logged.entry.raw));
    const std::string setkey =
        "1B1C2620563120"
        "7365746B6579"
        "0D0A"
        "01";
    EXPECT_THAT(lines, ElementsAre(setkey + "6400"
                                            "01"
                                            "00",
                                   setkey + "6500"
                                            "04"
                                            "C0A80164",
                                   setkey + "6600"
                                            "04"
                                            "FFFFFF00",
                                   setkey + "6700"
                                            "04"
                                            "C0A80101",
                                   "1B1C2620563120"
                                   "646F20"
                                   "22736176655F706172616D5F7A6F6E6522"
                                   "0D0A",
                                   "1B1C2620563120"
                                   "646F20"
                                   "2272657365745F7072696E74657222"
                                   "0D0A"));
    // Asks only that no packet was refused; unlike the block tests it does not demand kApplied.
    for (const auto& logged : taken)
        EXPECT_NE(logged.entry.outcome, Outcome::kRefused) << logged.entry.Line();
    // Entries 4 and 5 are the save and the reset. The program has to leave at least a second
    // between them.
    EXPECT_GE(taken[5].at - taken[4].at, std::chrono::milliseconds(1000));
    EXPECT_EQ(RowAddress(),
              std::vector<String>({u"192.168.1.100", u"255.255.255.0", u"192.168.1.1", u"OFF"}));
}

TEST_F(Settings, OlderFamilyOnLoopbackMovesAfterTheReset) {
    ASSERT_NO_FATAL_FAILURE(ListAndSelect("127.0.13.33", Model("QNS30N")));
    Fields(u"127.0.13.133", u"255.255.255.0", u"127.0.13.1", false);
    SetConfirmed();
    ASSERT_TRUE(WaitUntil([&] { return (*printers)[0].Address() == "127.0.13.133"; }));
    EXPECT_FALSE((*printers)[0].Settings().dhcp);
}

// What the address check makes of each input: the message and nothing sent, or the bytes written.
TEST_F(Settings, FieldChecksAndTheAddressAsTheCheckReadIt) {
    const String ok = u"127.0.13.1";
    const String mask = u"255.255.255.0";
    const String huge(10000, u'1');
    // Three valid parts and then 10000 digits, so that the length meets the reading of a single
    // number and not only the split at the dots.
    const String hugeDotted = u"1.2.3." + huge;
    // Exactly one empty field gives ErrParaNull, whichever it is. With two empty, the empty ones
    // fail as addresses and the earliest bad field is named, so a good address alone gives
    // ErrInvalidSubnet. Three blank fields end silently only with DHCP off; with it on they give
    // ErrInvalidIP.
    const struct {
        String ip, mask, gateway;
        bool dhcp;
        // A pointer, so that null can mean "no error box". It is followed only when a box is
        // compared, so the text that counts is the one in force then, not when this table was
        // built.
        const String* message;  // null: the confirmation, then the write
        // With message this makes three outcomes: both null, nothing happens; message set, one
        // error box; ipBytes set, the confirmation and the write.
        const char* ipBytes;    // the block's first four bytes when written
    } cases[] = {
        // The combinations of filled and empty fields.
        {u"", u"", u"", false, nullptr, nullptr},  // leave without a word
        {u"  ", u" ", u"\t", false, nullptr, nullptr},
        {u"", u"", u"", true, &ErrInvalidIP, nullptr},
        {u"", mask, ok, false, &ErrParaNull, nullptr},
        {ok, u"", ok, true, &ErrParaNull, nullptr},
        {ok, mask, u"", false, &ErrParaNull, nullptr},
        {u"", u"", ok, false, &ErrInvalidIP, nullptr},
        {u"", mask, u"", true, &ErrInvalidIP, nullptr},
        {ok, u"", u"", false, &ErrInvalidSubnet, nullptr},
        {u"1.2.3", u"", u"", false, &ErrInvalidIP, nullptr},
        // The earliest field that fails.
        {u"1.2.3.4.", mask, ok, false, &ErrInvalidIP, nullptr},
        {u"1.2.3.256", u"1.2.3.256", ok, false, &ErrInvalidIP, nullptr},
        {ok, u"255.255.255.255", ok, false, &ErrInvalidSubnet, nullptr},
        {ok, mask, u"255.255.255.255", false, &ErrInvalidGateway, nullptr},
        {u"255.255.255.255", mask, ok, false, &ErrInvalidIP, nullptr},
        {u"127.0.13.a", mask, ok, false, &ErrInvalidIP, nullptr},
        {u" 127.0.13.1", mask, ok, false, &ErrInvalidIP, nullptr},    // taken untrimmed
        {u"127.0.13.08", mask, ok, false, &ErrInvalidIP, nullptr},    // no octal digit 8
        {u"127.0.13.0400", mask, ok, false, &ErrInvalidIP, nullptr},  // octal 256
        {u"127.0.13.0x100", mask, ok, false, &ErrInvalidIP, nullptr},
        {u"127.0.13.0xZ", mask, ok, false, &ErrInvalidIP, nullptr},
        {huge, mask, ok, false, &ErrInvalidIP, nullptr},
        {hugeDotted, mask, ok, false, &ErrInvalidIP, nullptr},
        {ok, mask, huge, false, &ErrInvalidGateway, nullptr},
        // Accepted forms, written as the check read them; off loopback, so that the printer
        // takes them without moving.
        {u"10.0.13.140", mask, ok, false, nullptr, "8C0D000A"},
        {u"010.0.13.010", mask, ok, false, nullptr, "080D0008"},  // octal: 8.0.13.8
        {u"10.0.13.0377", mask, ok, false, nullptr, "FF0D000A"},
        {u"0xA.0.0xd.0X2a", mask, ok, false, nullptr, "2A0D000A"},
        {u"10.0.13.1", mask, ok, true, nullptr, "00000000"},
    };
    ASSERT_NO_FATAL_FAILURE(ListAndSelect("127.0.13.34", Model("QN518")));
    for (const auto& c : cases) {
        // Cut to 20 characters, or the 10000-digit cases would flood a failure's output.
        SCOPED_TRACE(
            win::Utf16ToAnsi(c.ip.substr(0, 20) + u"|" + c.mask + u"|" + c.gateway.substr(0, 20)) +
            (c.dhcp ? " DHCP" : ""));
        // Boxes and log are both emptied, since the checks below count boxes and read entry 0 of
        // each.
        Backend().ClearRecords();
        ClearLog();
        SelectRow();
        // Counted before the click. An empty log alone would not show that a link had been opened
        // and closed with nothing sent.
        const int connections = (*printers)[0].Connections();
        Fields(c.ip, c.mask, c.gateway, c.dhcp);
        SetConfirmed();
        const auto& boxes = Backend().MessageBoxes();
        if (c.message == nullptr && c.ipBytes == nullptr) {
            EXPECT_TRUE(boxes.empty());
        } else if (c.message != nullptr) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].Request.Text, *c.message);
            EXPECT_EQ(boxes[0].Request.Caption, MsgTitleError);
            EXPECT_EQ(boxes[0].Request.Flags, 16u);
        }
        // Covers the silent cases and the refused ones: neither may reach the printer, and there
        // is no written block to look at.
        if (c.ipBytes == nullptr) {
            EXPECT_EQ((*printers)[0].Connections(), connections);  // not even a link
            EXPECT_TRUE(Log().empty());
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Request.Text, MsgIsSet);
        ASSERT_TRUE(WaitForLog(1));
        EXPECT_EQ(printersim::HexText(Log()[0].entry.raw).substr(6, 8), c.ipBytes);
        // The row keeps what was typed: 0xA.0.0xd.0X2a stays in that form, though the printer was
        // sent 10.0.13.42.
        EXPECT_EQ(Row().SubItems[1], c.ip);  // the text as it stands
        // Back to the listed address, so that the next case is no unchanged write.
        Row().SubItems.SetStrings(1, u"127.0.13.34");
    }
    EXPECT_TRUE(Errors().empty());
}

// Set leaves monitoring stopped even when it then sends nothing, while the box stays ticked. The
// flag, the timer and the tick are therefore checked separately.
TEST_F(Settings, UnchangedOrCancelledSendsNothingAndLeavesMonitoringOff) {
    ASSERT_NO_FATAL_FAILURE(ListAndSelect("127.0.13.35", Model("QN518")));
    StartMonitoring();
    Click(*window->Button1);  // the fields as the selection filled them
    EXPECT_TRUE(Backend().MessageBoxes().empty());
    EXPECT_TRUE(StopMoni);
    EXPECT_FALSE(window->Timer1->Enabled());
    EXPECT_TRUE(window->CheckBox2->Checked());

    // The box is still ticked from before, so one click clears it and the second ticks it and
    // starts monitoring again. Without this the cancelled Set would find monitoring already off
    // and prove nothing.
    Click(*window->CheckBox2);
    Click(*window->CheckBox2);  // on again
    Paste(*window->Edit4, u"127.0.13.136");
    Backend().AnswerMessageBox(kIdCancel);
    Click(*window->Button1);
    // This one box is the cancelled confirmation, as the unchanged Set before it showed none.
    EXPECT_EQ(Backend().MessageBoxes().size(), 1u);
    EXPECT_TRUE(StopMoni);
    EXPECT_EQ(Row().SubItems[1], u"127.0.13.35");
    EXPECT_TRUE(Log().empty());

    // A following operation switches monitoring on again, the box being ticked.
    Click(*window->Button3);
    // The tick in CheckBox2 is what brings monitoring back; Set itself had left it off.
    EXPECT_FALSE(StopMoni);
    EXPECT_TRUE(window->Timer1->Enabled());
}

TEST_F(Settings, TheNameFieldRenamesTheRowBeforeTheWrite) {
    ASSERT_NO_FATAL_FAILURE(ListAndSelect("127.0.13.36", Model("QN518")));
    // A new name alone counts as a change: the address fields stay as the selection filled them,
    // yet Set asks and writes. The blanks around the name are cut off.
    window->Edit3->SetText(u"  Front desk  ");
    SetConfirmed();
    ASSERT_TRUE(WaitForLog(1));
    EXPECT_EQ(Row().Caption(), u"Front desk");
}

TEST_F(Settings, AnUnreachablePrinterKeepsTheRowAsItWas) {
    ASSERT_NO_FATAL_FAILURE(ListAndSelect("127.0.13.37", Model("QN518")));
    // The write connects to the address held here, not to the one in the row, so changing it after
    // the selection makes the link fail while the real printer goes on running.
    SelPortAddr = u"NET,127.0.13.97,9100";  // nothing listens there
    Fields(u"127.0.13.137", u"255.255.255.0", u"127.0.13.1", false);
    SetConfirmed();
    EXPECT_EQ(Backend().MessageBoxes().size(), 1u);  // the confirmation only
    // The row takes new texts only after a write that went through, so it keeps pointing at where
    // the printer still is.
    EXPECT_EQ(Row().SubItems[1], u"127.0.13.37");
    // The turn must come back on the failing path too, or later work on the link would wait for
    // it.
    EXPECT_FALSE(HoldsLinkTurn());
}

// The settings go out one frame each and take effect with the closing wifi_update_params. A
// station sends address, gateway, DHCP, mask and mode; an access point sends only address and
// mode. The radio index is one less than the mode sent: item 0 gives wifi_mode=1.
TEST_F(Settings, WifiStationWithDhcpOffAndOnAndAccessPoint) {
    const struct {
        int wifiMode;
        bool dhcp;
        std::vector<std::string> frames;  // setval name=value, then the do action
        std::string servesAt;
    } cases[] = {
        {0,
         false,
         {"wifi_sta_ip=127.0.13.150", "wifi_gatew=127.0.13.1", "wifi_dhcp=disable",
          "wifi_netmask=255.255.0.0", "wifi_mode=1", "wifi_update_params"},
         "127.0.13.150"},
        {0,
         true,
         {"wifi_sta_ip=127.0.13.151", "wifi_gatew=127.0.13.1", "wifi_dhcp=enable",
          "wifi_netmask=255.255.0.0", "wifi_mode=1", "wifi_update_params"},
         "127.0.13.38"},  // DHCP: the printer keeps its address
        {1,
         false,
         {"wifi_ap_ip=127.0.13.152", "wifi_mode=2", "wifi_update_params"},
         "127.0.13.152"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames[0]);
        // Each case builds the printer and the window again, because a write may have moved the
        // printer off 127.0.13.38.
        ASSERT_NO_FATAL_FAILURE(ListAndSelect("127.0.13.38", Model("QN518", NetMode::kWifi)));
        SetWifiMode();
        input::ClickItem(*window->RadioGroup1, c.wifiMode);
        const String ip = Text(c.frames[0].substr(c.frames[0].find('=') + 1));
        Paste(*window->Edit4, u" " + ip + u" ");  // sent trimmed
        // Mask, gateway and DHCP are filled for the station only, as the access point's frames
        // carry none of them.
        if (c.wifiMode == 0) {
            Paste(*window->Edit5, u"255.255.0.0");
            Paste(*window->Edit6, u"127.0.13.1");
            window->CheckBox1->SetChecked(c.dhcp);
        }
        SetConfirmed();
        ASSERT_TRUE(WaitForLog(c.frames.size()));
        std::vector<std::string> frames;
        for (const auto& logged : Log()) {
            const auto& e = logged.entry;
            // A "do" entry carries an action, and the others a name and a value. Both become one
            // text here, so a single comparison covers content and order.
            frames.push_back(e.command == "do" ? e.Field("action")
                                               : e.Field("name") + "=" + e.Field("value"));
            EXPECT_EQ(e.outcome, Outcome::kApplied) << e.Line();
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_TRUE(WaitUntil([&] { return (*printers)[0].Address() == c.servesAt; }));
        EXPECT_EQ(Row().SubItems[1], u"127.0.13.38");  // the WIFI write leaves the row
        DestroyWindow();
        printers.reset();
        ClearLog();
    }
}

// A quote mark, a line break and a full-width digit. The second case has a good address, so the
// message must name the gateway. The one box in each case is the error: no confirmation is asked
// and no frame is sent.
TEST_F(Settings, WifiValuesThatWouldBreakTheFrameAreRefused) {
    ASSERT_NO_FATAL_FAILURE(ListAndSelect("127.0.13.39", Model("QN518", NetMode::kWifi)));
    SetWifiMode();
    const struct {
        String ip, gateway;
        const String* message;
    } cases[] = {
        {u"1.2.3.4\" \"x", u"127.0.13.1", &ErrInvalidIP},
        {u"127.0.13.139", u"1.2\r\n3.4", &ErrInvalidGateway},
        {u"127.0.13.１", u"127.0.13.1", &ErrInvalidIP},
    };
    for (const auto& c : cases) {
        Backend().ClearRecords();
        Paste(*window->Edit4, c.ip);
        Paste(*window->Edit6, c.gateway);
        SetConfirmed();
        ASSERT_EQ(Backend().MessageBoxes().size(), 1u);
        EXPECT_EQ(Backend().MessageBoxes()[0].Request.Text, *c.message);
        EXPECT_TRUE(Log().empty());
    }
}

TEST_F(Settings, TheCloseSavesTheRowsAfterAWrite) {
    ASSERT_NO_FATAL_FAILURE(ListAndSelect("127.0.13.40", Model("QN518")));
    Fields(u"127.0.13.140", u"255.255.0.0", u"127.0.13.254", false);
    SetConfirmed();
    ASSERT_TRUE(WaitForLog(1));
    // The close asks its own question, so it needs a second answer; the first was used up by Set.
    Backend().AnswerMessageBox(kIdOk);
    Click(*window->Button5);
    const std::string saved = TempFolder::Read(FilePath("PrinterView.txt"));
    // The first six characters are the interval line and the monitoring line, both 0 here.
    EXPECT_EQ(saved.substr(0, 6), "0\r\n0\r\n");
    // The leading line break ties the match to the start of a line. The row must carry the
    // address, mask and gateway just written, not those of the scan.
    EXPECT_NE(saved.find("\r\nQN518,QN518,127.0.13.140,00:11:22:33:44:55,255.255.0.0,"
                         "127.0.13.254,9100,OFF\r\n"),
              std::string::npos)
        << saved;
}

}  // namespace
