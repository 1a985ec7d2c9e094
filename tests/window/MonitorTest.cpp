// Monitoring passes against simulated printers on loopback (127.0.12.0/24), and the notice
// window with its geometry, its timer and the mouse that keeps it shown.
#include <fstream>

#include "DiscoveryFixture.h"
#include "FormTip.h"
#include "MoniThread.h"
#include "mdlGlobalLangVar.h"
#include "vcl/Input.h"

namespace {

using printersim::PrinterSettings;

// Runs monitoring passes against simulated printers and checks the notice window that reports
// their problems. A monitoring test shows the main window, adds rows, calls ArmMonitoring, starts
// a pass with Tick and pumps messages until the pass has ended; row results are reliable only
// after such a wait. MoniIdle and StopMoni carry the state between window and pass: -1 means that
// none is running, and StopMoni asks a running one to end. The NoticeWindow tests need no printers
// and move the backend's clock instead of waiting.
class Monitoring : public DiscoveryFixture {
  protected:
    void SetUp() override {
        std::vector<PrinterSettings> settings(3);
        settings[2].status = {0, 0, 0, 0x40};  // query 4: paper near its end ("FormMain_Status3")
        StartPrinters("127.0.12.10", settings, false);
    }
    // Monitoring chosen and armed, as a tick finds it.
    void ArmMonitoring() {
        // In the VCL, setting Checked from code fires OnClick too. FReady is false meanwhile, and
        // the interval is then set by hand, with the same 5000 in MoniInterval and in the timer.
        window->FReady = false;
        window->CheckBox2->SetChecked(true);
        window->FReady = true;
        MoniInterval = 5000;
        window->Timer1->SetInterval(5000);
    }
    // Calls the timer handler at once instead of waiting five seconds, whether or not Timer1 is
    // enabled.
    void Tick() {
        vcl::Application->Dispatch([this] { window->Timer1Timer(window->Timer1); });
    }
    // Waits in two steps, because the timer may be restarted only after MoniIdle is back at -1.
    // When monitoring was switched off the timer stays off, so StopMoni has to end the wait as
    // well.
    bool PassEnded() {
        return PumpUntil([] { return MoniIdle == -1; }) &&
               PumpUntil([this] { return window->Timer1->Enabled() || StopMoni; });
    }
    // SubItems begins at column 1 of the list, so index 7 is column 8, the status.
    String Status(int row) const { return window->lvPortList->Item(row)->SubItems[7]; }
    std::vector<String> InfoLines() const { return window->mmoInfo->Lines.Items(); }
};

TEST_F(Monitoring, PassWritesEveryStatusAndNoticesTheProblems) {
    CreateAndShow();
    AddRow(u"First", u"127.0.12.10");
    AddRow(u"Gone", u"127.0.12.99");  // nothing listens there
    AddRow(u"Third", u"127.0.12.11");
    AddRow(u"Paper", u"127.0.12.12");
    ArmMonitoring();
    Tick();
    // The timer rests while a pass runs and is started again at its end.
    EXPECT_FALSE(window->Timer1->Enabled());
    ASSERT_TRUE(PassEnded());
    EXPECT_TRUE(window->Timer1->Enabled());
    EXPECT_EQ(window->Timer1->Interval(), 5000u);
    const String normal = Lang(u"FormMain_Status2");
    EXPECT_EQ(Status(0), normal);
    EXPECT_EQ(Status(1), ErrOpenPort);
    EXPECT_EQ(Status(2), normal);
    EXPECT_EQ(Status(3), Lang(u"FormMain_Status3"));
    ASSERT_NE(TipForm, nullptr);
    EXPECT_TRUE(TipForm->Visible());
    // One line for each row with a problem, in list order, as name, comma, address, colon, status.
    // Normal rows do not appear.
    const String lines = u"Gone,127.0.12.99:" + ErrOpenPort + u"\r\nPaper,127.0.12.12:" +
                         Lang(u"FormMain_Status3") + u"\r\n";
    EXPECT_EQ(TipForm->FMessage, lines);
    EXPECT_EQ(TipForm->Label1->Caption(), lines);
    EXPECT_EQ(TipForm->Caption(), Lang(u"FormTip_Caption"));
    EXPECT_FALSE(TipForm->Icon.Empty());
    // Right edge 2 pixels inside the screen, bottom edge 42 above its bottom.
    EXPECT_EQ(TipForm->Left() + TipForm->Width(), vcl::Screen->Width() - 2);
    EXPECT_EQ(TipForm->Top() + TipForm->Height(), vcl::Screen->Height() - 42);
    EXPECT_EQ(window->mmoStatus->Lines[0], GlobalLangVar->FLangText->FMoniStatusText);
    EXPECT_EQ(InfoLines().size(), 1u);  // not developer mode: the status text alone
    EXPECT_NE(InfoLines().back().find(GlobalLangVar->FLangText->FMoniStatusText), String::npos);
    EXPECT_EQ(window->FMoniCount, 1);
}

TEST_F(Monitoring, AllNormalShowsNoNotice) {
    CreateAndShow();
    AddRow(u"First", u"127.0.12.10");
    AddRow(u"Second", u"127.0.12.11");
    ArmMonitoring();
    Tick();
    ASSERT_TRUE(PassEnded());
    EXPECT_EQ(Status(0), Lang(u"FormMain_Status2"));
    EXPECT_EQ(Status(1), Lang(u"FormMain_Status2"));
    // The form is created by the pass even without a problem; it is just not shown.
    ASSERT_NE(TipForm, nullptr);
    EXPECT_FALSE(TipForm->Visible());
}

TEST_F(Monitoring, AnEmptyListStartsNoPassUntilSwitchedOnAgain) {
    CreateAndShow();
    ArmMonitoring();
    // Starts the timer first, so that finding it stopped after the tick means something.
    window->SetMoni(true);
    Tick();
    EXPECT_FALSE(window->Timer1->Enabled());
    EXPECT_EQ(window->FMoniCount, 0);
    EXPECT_EQ(TipForm, nullptr);
    window->SetMoni(false);
    window->SetMoni(true);
    EXPECT_TRUE(window->Timer1->Enabled());
}

TEST_F(Monitoring, SwitchingOffMidPassStopsBeforeTheNextRow) {
    CreateAndShow();
    (*printers)[1].SetFault(printersim::Fault::kLate, std::chrono::milliseconds(400));
    AddRow(u"Gone", u"127.0.12.98");
    AddRow(u"Slow", u"127.0.12.11");
    AddRow(u"Last", u"127.0.12.10");
    ArmMonitoring();
    Tick();
    // AddRow leaves "old" as the status, so a change in row 0 shows that the pass has moved on.
    // The 400 ms delay of the second printer leaves time to switch off before the last row.
    ASSERT_TRUE(PumpUntil([&] { return Status(0) != u"old"; }));
    vcl::Application->Dispatch([this] { window->SetMoni(false); });
    ASSERT_TRUE(PumpUntil([] { return MoniIdle == -1; }));
    ASSERT_TRUE(PumpUntil([] { return TipForm != nullptr && TipForm->Visible(); }));
    EXPECT_EQ(Status(2), u"old");  // never visited
    EXPECT_FALSE(window->Timer1->Enabled());
    // Only the beginning is compared, since the row in progress may add a line of its own.
    EXPECT_EQ(TipForm->FMessage.find(u"Gone,127.0.12.98:" + ErrOpenPort + u"\r\n"), 0u);
}

TEST_F(Monitoring, DeveloperModeAddsThePassNumber) {
    std::filesystem::create_directories(root.Path() / "drive/qq47361528495172");
    root.Write("drive/qq47361528495172/gmark64152937481526.txt", "");
    root.Write("app/k57264913528461.txt", "");
    CreateAndShow();
    ASSERT_TRUE(GlobalVar->FDebugMode);
    AddRow(u"First", u"127.0.12.10");
    ArmMonitoring();
    for (int pass = 1; pass <= 2; ++pass) {
        Tick();
        ASSERT_TRUE(PassEnded());
    }
    const std::vector<String> lines = InfoLines();
    // Two passes with two lines each: the start message with its number, then the status text.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find(u":[Dbg]Thread Num 1 is starting ..."), String::npos);
    EXPECT_NE(lines[1].find(GlobalLangVar->FLangText->FMoniStatusText), String::npos);
    EXPECT_NE(lines[2].find(u":[Dbg]Thread Num 2 is starting ..."), String::npos);
}

TEST_F(Monitoring, ATickDuringAPassStartsNoSecondOne) {
    CreateAndShow();
    (*printers)[0].SetFault(printersim::Fault::kLate, std::chrono::milliseconds(300));
    AddRow(u"Slow", u"127.0.12.10");
    ArmMonitoring();
    Tick();
    window->SetMoni(true);  // the timer runs again while the pass does
    Tick();
    // The second tick must leave the counter at 1, since it rises with each started pass.
    EXPECT_EQ(window->FMoniCount, 1);
    ASSERT_TRUE(PassEnded());
    EXPECT_TRUE(window->Timer1->Enabled());
}

TEST_F(Monitoring, ClosingWhileAPassRunsEndsItWithoutTouchingTheWindow) {
    CreateAndShow();
    // Delays all printers, so the pass is still busy when the window goes.
    for (std::size_t i = 0; i < printers->Size(); ++i)
        (*printers)[i].SetFault(printersim::Fault::kLate, std::chrono::milliseconds(300));
    AddRow(u"A", u"127.0.12.10");
    AddRow(u"B", u"127.0.12.11");
    AddRow(u"C", u"127.0.12.12");
    ArmMonitoring();
    Tick();
    StopMoni = true;
    DestroyWindow();
    // Checked without pumping messages, so destroying the window must itself have waited for the
    // pass.
    EXPECT_EQ(MoniIdle, -1);
    // Delivers what the pass may have left in the queue; nothing of it may reach the destroyed
    // window.
    vcl::Application->ProcessMessages();
}

// The notice window by itself.
class NoticeWindow : public WindowFixture {};

TEST_F(NoticeWindow, FormDescription) {
    Create();
    TfrmTip tip(nullptr);
    EXPECT_EQ(tip.ClientWidth(), 468);
    EXPECT_EQ(tip.ClientHeight(), 177);
    EXPECT_EQ(tip.BorderStyle(), vcl::TFormBorderStyle::bsSingle);
    EXPECT_EQ(tip.BorderIcons(), vcl::biSystemMenu);
    EXPECT_EQ(tip.Font().Name, u"Tahoma");
    EXPECT_EQ(tip.Label1->BoundsRect().Left, 4);
    EXPECT_EQ(tip.Label1->BoundsRect().Top, 1);
    EXPECT_EQ(tip.Label1->Width(), 453);
    EXPECT_EQ(tip.Label1->Height(), 171);
    EXPECT_EQ(tip.Label1->Font().Color, vcl::clRed);
    EXPECT_EQ(tip.Panel1->Left(), 471);  // outside the client area
    EXPECT_FALSE(tip.Timer1->Enabled());
    EXPECT_EQ(tip.Timer1->Interval(), 3000u);
    EXPECT_FALSE(tip.Visible());
}

TEST_F(NoticeWindow, HidesAfter3000MsUnlessTheMouseRestsOnIt) {
    Create();
    TfrmTip tip(nullptr);
    tip.FMessage = u"A,127.0.12.1:x\r\n";
    vcl::Application->Dispatch([&] { tip.Show(); });
    EXPECT_EQ(tip.Label1->Caption(), u"A,127.0.12.1:x\r\n");
    // The simulated clock allows an exact boundary: still visible after 2999 ms, hidden one later.
    Backend().AdvanceTime(2999);
    EXPECT_TRUE(tip.Visible());
    Backend().AdvanceTime(1);
    EXPECT_FALSE(tip.Visible());

    vcl::Application->Dispatch([&] { tip.Show(); });
    Backend().AdvanceTime(1000);
    vcl::input::MouseMove(*tip.Label1, 10, 10);
    Backend().AdvanceTime(10000);
    EXPECT_TRUE(tip.Visible());
    vcl::input::MouseLeave(*tip.Label1);
    // Leaving starts the full 3000 ms again, not the 2000 that remained when the mouse arrived.
    Backend().AdvanceTime(2999);
    EXPECT_TRUE(tip.Visible());
    Backend().AdvanceTime(1);
    EXPECT_FALSE(tip.Visible());
}

TEST_F(NoticeWindow, WithoutItsIconItStillShowsAndHides) {
    std::filesystem::remove(root.Path() / "app/icons/icon_net.ico");
    Create();
    TfrmTip tip(nullptr);
    vcl::Application->Dispatch([&] { tip.Show(); });
    // Unlike the main window, whose showing breaks off without the icon, the notice raises no
    // error.
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(tip.Icon.Empty());
    Backend().AdvanceTime(3000);
    EXPECT_FALSE(tip.Visible());
}

}  // namespace
