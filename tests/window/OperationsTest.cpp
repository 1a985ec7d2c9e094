// Selection, restart, cut and self-test against simulated printers on 127.0.13.10-29, with the
// button timers and monitoring around the operations.
#include <gmock/gmock.h>

#include <algorithm>

#include "OperationsFixture.h"
#include "PrinterLinkTurn.h"
#include "mdlFunction.h"

namespace {

using namespace vcl;
using printersim::PrinterSettings;
using ::testing::ElementsAre;

PrinterSettings Model(std::string model, bool dhcp = false) {
    PrinterSettings settings;
    settings.model = std::move(model);
    settings.dhcp = dhcp;
    settings.mask = {255, 255, 0, 0};
    settings.gateway = {127, 0, 13, 1};
    return settings;
}

class Operations : public OperationsFixture {
  protected:
    // Puts a row into the list without a scan, so a test can judge the buttons with no simulator
    // running. The place in the list is the SubItems number used elsewhere: address 1, mask 3,
    // gateway 4, port 5, "OFF" 6, status 7.
    void AddRow(const String& model, const String& ip = u"127.0.13.99") {
        AppendPrinterRow(*window->lvPortList,
                         {model, ip, u"", u"", u"", u"9100", u"OFF", u"", u"", u""});
    }
};

TEST_F(Operations, SelectionFillsTheFieldsAndTogglesTheRowsCheckBox) {
    StartLoggedPrinters("127.0.13.10", {Model("QN512"), Model("QN58B", true)});
    CreateAndShow();
    // An ASSERT inside ScanAll ends ScanAll alone; this wrapper ends the test as well. ScanAll
    // clears the log last, so what Log returns below came after the scan.
    ASSERT_NO_FATAL_FAILURE(ScanAll());

    Select(u"127.0.13.10");
    EXPECT_EQ(window->Edit3->Text(), u"QN512");
    EXPECT_EQ(window->Edit4->Text(), u"127.0.13.10");
    EXPECT_EQ(window->Edit5->Text(), u"255.255.0.0");
    EXPECT_EQ(window->Edit6->Text(), u"127.0.13.1");
    EXPECT_FALSE(window->CheckBox1->Checked());  // "OFF"
    EXPECT_TRUE(window->Button2->Enabled());     // in "o1"
    EXPECT_TRUE(window->Button3->Enabled());
    EXPECT_EQ(SelPortAddr, u"NET,127.0.13.10,9100");
    const int first = IndexOf(u"127.0.13.10");
    EXPECT_TRUE(window->lvPortList->Item(first)->Checked());

    Select(u"127.0.13.11");
    EXPECT_TRUE(window->CheckBox1->Checked());
    EXPECT_FALSE(window->Button2->Enabled());  // not in "o1"
    EXPECT_FALSE(window->Button3->Enabled());  // "n1": no cutter
    EXPECT_EQ(SelPortAddr, u"NET,127.0.13.11,9100");

    // Had the click on the other row cleared this check box, the click here would set it again and
    // the next check would fail. So the state belongs to each row and does not follow the
    // selection.
    Select(u"127.0.13.10");  // the second click on it
    EXPECT_FALSE(window->lvPortList->Item(first)->Checked());
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(Log().empty());  // a selection sends nothing
}

TEST_F(Operations, RestartListOfTheEditionOrTheFamilyFile) {
    // An empty option stands for an empty Option.ini; otherwise the text before the comma becomes
    // ToolType and the rest OemCo. The edition's name does not tell its list: under it QN512 may
    // restart and QN36 may not.
    const struct {
        const char* option;
        const char16_t* model;
        bool restart;
    } cases[] = {
        {"", u"QN36", true},  // "o1" of the family file
        {"", u"QN518", false},
        {"", u"qn24", false},
        {"NetAmbrel,Net_QN24_QN36", u"QN512", true},  // the edition's fixed list
        {"NetAmbrel,Net_QN24_QN36", u"QN24", true},
        {"NetAmbrel,Net_QN24_QN36", u"qn24", false},
        {"NetAmbrel,Net_QN24_QN36", u"QN36", false},
        {"NetAmbrel,Net_QN24_QN36", u"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + win::Utf16ToAnsi(c.model));
        const std::string option(c.option);
        const size_t comma = option.find(',');
        // Written in each round, also when empty, so that the edition of an earlier case does not
        // carry over. It must be in place before the window is made, which is why each case has a
        // window of its own.
        WriteFile("Option.ini", comma == std::string::npos
                                    ? std::string()
                                    : "[Option]\nToolType=" + option.substr(0, comma) +
                                          "\nOemCo=" + option.substr(comma + 1) + "\n");
        CreateAndShow();
        AddRow(c.model);
        input::ClickRow(*window->lvPortList, 0);
        EXPECT_EQ(window->Button2->Enabled(), c.restart);
        EXPECT_EQ(window->SupportsRestart(c.model), c.restart);
        DestroyWindow();
    }
}

TEST_F(Operations, CutFollowsTheN1FamilyWhateverItsCase) {
    CreateAndShow();
    for (const char16_t* model : {u"QN58B", u"qn58b", u"QN58M"}) {
        // Without this the click on row 0 would hit the model of the round before.
        window->lvPortList->ClearItems();
        AddRow(model);
        input::ClickRow(*window->lvPortList, 0);
        EXPECT_FALSE(window->Button3->Enabled()) << win::Utf16ToAnsi(model);
    }
    window->lvPortList->ClearItems();
    // The counterpart: the button was disabled by the three models above and has to come back for
    // a model outside the family.
    AddRow(u"QN518");
    input::ClickRow(*window->lvPortList, 0);
    EXPECT_TRUE(window->Button3->Enabled());
}

TEST_F(Operations, CutOnAnN1ModelIsDisabledAndSendsNothing) {
    StartLoggedPrinters("127.0.13.12", {Model("QN58M")});
    CreateAndShow();
    ASSERT_NO_FATAL_FAILURE(ScanAll());
    Select(u"127.0.13.12");
    EXPECT_FALSE(window->Button3->Enabled());
    // Counted after the scan, which may connect by itself. The count also catches a connection
    // that carries no command, which the log would not show.
    const int connections = (*printers)[0].Connections();
    Click(*window->Button3);
    EXPECT_EQ((*printers)[0].Connections(), connections);
    EXPECT_TRUE(Log().empty());
}

TEST_F(Operations, RestartAskedYesSendsTheKovaCommandAndNoSendsNothing) {
    StartLoggedPrinters("127.0.13.13", {Model("QN512")});
    CreateAndShow();
    ASSERT_NO_FATAL_FAILURE(ScanAll());
    Select(u"127.0.13.13");
    StartMonitoring();

    // The answer is set before the click, because the box is opened and answered while Click runs.
    Backend().AnswerMessageBox(kIdNo);
    Click(*window->Button2);
    ASSERT_EQ(Backend().MessageBoxes().size(), 1u);
    const TMessageBoxRequest& question = Backend().MessageBoxes()[0].Request;
    EXPECT_EQ(question.Text, Lang(u"FormMain_IsRestart"));
    EXPECT_EQ(question.Caption, MsgTitleMessage);
    // 36 is 4 + 32, the Yes/No buttons with the question icon.
    EXPECT_EQ(question.Flags, 36u);
    EXPECT_TRUE(window->Timer1->Enabled());  // monitoring untouched
    EXPECT_FALSE(StopMoni);

    Backend().AnswerMessageBox(kIdYes);
    Click(*window->Button2);
    // The printer's own thread writes the log, so the command may not be there yet when Click
    // returns.
    ASSERT_TRUE(WaitForLog(1));
    const auto taken = Log();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].entry.command, "Do_Restart_Printer");
    EXPECT_EQ(printersim::HexText(taken[0].entry.raw), "1F7201");
    // The restart is taken from the KOVA set; the name has to be back at ESC so that the next
    // operation does not start from KOVA.
    EXPECT_EQ(CmdSetName, u"ESC");
    EXPECT_TRUE(window->Timer1->Enabled());  // on again afterwards
    EXPECT_FALSE(StopMoni);
    EXPECT_FALSE(HoldsLinkTurn());
}

TEST_F(Operations, ARestartCommandThatCannotBeLookedUpIsAnErrorAndLeavesEsc) {
    StartLoggedPrinters("127.0.13.14", {Model("QN512")});
    CreateAndShow();
    ASSERT_NO_FATAL_FAILURE(ScanAll());
    Select(u"127.0.13.14");
    // Replaced after the scan, so the click itself has to read the list. The two spaces between 1F
    // and 72 make the value unusable, and the failure comes after Yes was answered, when set and
    // link turn must still be given back.
    WriteFile("CommandList_KOVA.ini", "[KOVA]\nDo_Restart_Printer=1F  72\n");
    Backend().AnswerMessageBox(kIdYes);
    Click(*window->Button2);
    ASSERT_EQ(Errors().size(), 1u);  // the default error display
    EXPECT_EQ(CmdSetName, u"ESC");
    EXPECT_FALSE(HoldsLinkTurn());
    EXPECT_TRUE(Log().empty());
}

TEST_F(Operations, CutAndSelfTestSendTheirCommandsAndSelfTestLocksTheButtons) {
    StartLoggedPrinters("127.0.13.15", {Model("QN518")});
    CreateAndShow();
    ASSERT_NO_FATAL_FAILURE(ScanAll());
    Select(u"127.0.13.15");

    Click(*window->Button3);
    Click(*window->Button4);
    ASSERT_TRUE(WaitForLog(2));
    EXPECT_THAT(Commands("127.0.13.15"), ElementsAre("HalfCut_QN", "Print_Self_QN"));
    EXPECT_EQ(printersim::HexText(Log()[0].entry.raw), "1D564200");
    EXPECT_EQ(printersim::HexText(Log()[1].entry.raw), "1F7401");

    // Armed: the first tick 10 ms on locks, the tick 2000 ms after it releases.
    EXPECT_TRUE(SelfTestLock);
    EXPECT_TRUE(window->Timer4->Enabled());
    EXPECT_EQ(window->Timer4->Interval(), 10u);
    // Reads the buttons anew at each call. Button2 and Button3 are left out because their state
    // depends on the model; they are checked at the end.
    const auto buttons = [&] {
        return std::vector<bool>{window->Button1->Enabled(), window->Button4->Enabled(),
                                 window->btnSet->Enabled()};
    };
    EXPECT_EQ(buttons(), std::vector<bool>({true, true, true}));
    Backend().AdvanceTime(10);
    EXPECT_EQ(buttons(), std::vector<bool>({false, false, false}));
    EXPECT_EQ(window->Timer4->Interval(), 2000u);
    // The release is due 10 + 2000 = 2010 ms after the click: at 2009 ms the buttons are still
    // locked, and the next millisecond frees them.
    Backend().AdvanceTime(1999);
    EXPECT_EQ(buttons(), std::vector<bool>({false, false, false}));
    Backend().AdvanceTime(1);
    EXPECT_EQ(buttons(), std::vector<bool>({true, true, true}));
    EXPECT_FALSE(SelfTestLock);
    EXPECT_FALSE(window->Timer4->Enabled());
    EXPECT_EQ(window->Timer4->Interval(), 10u);  // ready for the next self-test
    EXPECT_FALSE(window->Button2->Enabled());    // QN518 is not in "o1"
    EXPECT_TRUE(window->Button3->Enabled());
}

TEST_F(Operations, AnUnreachablePrinterGetsNothingAndNoMessage) {
    CreateAndShow();
    AddRow(u"QN518", u"127.0.13.98");  // nothing listens there
    input::ClickRow(*window->lvPortList, 0);
    StartMonitoring();
    Click(*window->Button4);
    EXPECT_TRUE(Backend().MessageBoxes().empty());
    EXPECT_TRUE(Errors().empty());
    // The failed connection shows in this code alone, as neither a box nor an error appears.
    EXPECT_NE(LastResult, 0);
    EXPECT_TRUE(window->Timer1->Enabled());  // monitoring on again
    EXPECT_FALSE(SelfTestLock);              // no command, no lock
}

TEST_F(Operations, AnOperationDuringAPassWaitsForItAndMonitoringResumesAfter) {
    std::vector<PrinterSettings> fleet(3, Model("QN518"));
    StartLoggedPrinters("127.0.13.20", fleet);
    CreateAndShow();
    ASSERT_NO_FATAL_FAILURE(ScanAll());
    // The middle one of .20, .21 and .22, so that a row is still ahead of the pass when the cut
    // comes in.
    Select(u"127.0.13.21");
    StartMonitoring();
    // 5000 ms is the 5 s interval set by StartMonitoring. MoniIdle is 0 while a pass runs and -1
    // when none does.
    Backend().AdvanceTime(5000);  // the pass starts
    ASSERT_EQ(MoniIdle, 0);

    Click(*window->Button3);
    // The cut waited for the pass to go idle: the pass stopped before its last row, and none
    // of its status queries came after the cut.
    EXPECT_EQ(MoniIdle, -1);
    ASSERT_TRUE(WaitUntil([&] {
        const auto names = Commands("127.0.13.21");
        return std::find(names.begin(), names.end(), "HalfCut_QN") != names.end();
    }));
    // Entries stand in the order the printers took them, so the cut at the end shows that no
    // status query followed it.
    const auto taken = Log();
    ASSERT_EQ(taken.back().entry.command, "HalfCut_QN");
    EXPECT_TRUE(Log("127.0.13.22").empty());
    // On again afterwards, and Timer2 refreshes the buttons once.
    EXPECT_FALSE(StopMoni);
    EXPECT_TRUE(window->Timer1->Enabled());
    EXPECT_TRUE(window->Timer2->Enabled());
    window->Button1->SetEnabled(false);  // so that the refresh shows
    Backend().AdvanceTime(10);
    EXPECT_FALSE(window->Timer2->Enabled());
    EXPECT_TRUE(window->Button1->Enabled());
    EXPECT_TRUE(window->btnSet->Enabled());
    EXPECT_TRUE(window->Button4->Enabled());
}

TEST_F(Operations, Timer2KeepsRunningUntilARowIsSelected) {
    CreateAndShow();
    AddRow(u"QN58B");
    StartMonitoring();
    // Switched off by hand, so that a refresh by Timer2 can be told from a tick that changed
    // nothing.
    window->Button4->SetEnabled(false);
    Backend().AdvanceTime(10);
    EXPECT_TRUE(window->Timer2->Enabled());
    EXPECT_FALSE(window->Button4->Enabled());
    window->lvPortList->SetItemIndex(0);
    Backend().AdvanceTime(10);
    EXPECT_FALSE(window->Timer2->Enabled());
    EXPECT_TRUE(window->Button4->Enabled());
    // The refresh goes by the model too: QN58B is neither in "o1" nor has a cutter, so these two
    // stay off while Button4 comes back.
    EXPECT_FALSE(window->Button2->Enabled());
    EXPECT_FALSE(window->Button3->Enabled());
}

TEST_F(Operations, WithoutASelectedRowTheButtonsDoNothing) {
    StartLoggedPrinters("127.0.13.16", {Model("QN512")});
    CreateAndShow();
    ASSERT_NO_FATAL_FAILURE(ScanAll());
    // The scan has filled the list but no row was clicked, so the buttons have a printer at hand
    // and still must not pick it.
    for (TButton* button : {window->Button1, window->Button2, window->Button3, window->Button4})
        Click(*button);
    EXPECT_TRUE(Backend().MessageBoxes().empty());
    EXPECT_TRUE(Log().empty());
}

}  // namespace
