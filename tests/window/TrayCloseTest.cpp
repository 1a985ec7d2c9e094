// The notification area, the saved view at creation and the close sequence.
#include <thread>

#include "WindowFixture.h"
#include "mdlGlobal.h"

namespace {

using namespace vcl;

class TrayAndClose : public WindowFixture {
  protected:
    std::string SavedView() const { return TempFolder::Read(FilePath("PrinterView.txt")); }
    bool SavedViewExists() const { return std::filesystem::exists(FilePath("PrinterView.txt")); }
    void AddRow(const String& caption, std::vector<String> subItems) {
        TListItem* item = window->lvPortList->AddItem();
        item->SetCaption(caption);
        item->SubItems.Assign(subItems);
    }
};

TEST_F(TrayAndClose, SavedViewAtCreation) {
    struct Case {
        std::string content;
        String field;
        bool ticked;
    } cases[] = {
        {"12\r\n0\r\n", u"12", false},
        {"12\r\n1\r\n", u"12", true},
        {"12\r\n 0\r\n", u"12", true},
        {"\r\n\r\n30\r\n  \r\nx\r\nrow\r\n", u"30", true},
        {" 12\r\n1\r\n", u" 12", true},
        {"3\r\n0\r\n", u"5", false},  // clamped when applied
        {"12\r\n", u"12", false},     // line 1 alone
        // Taken as no saved view.
        {"", u"0", false},
        {std::string("\x7F\x00\xFE\r\n\x01", 6), u"0", false},
        {"twelve\r\n1\r\n", u"0", false},
        {"1 2\r\n1\r\n", u"0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        WriteFile("PrinterView.txt", c.content);
        Create();
        EXPECT_TRUE(Errors().empty());
        EXPECT_EQ(window->Edit1->Text(), c.field);
        EXPECT_EQ(window->CheckBox2->Checked(), c.ticked);
        EXPECT_EQ(window->Edit1->Enabled(), !c.ticked);
        EXPECT_TRUE(window->FReady);
        // Monitoring itself starts only with the showing; the rest of creation ran.
        EXPECT_FALSE(window->Timer1->Enabled());
        EXPECT_EQ(MoniIdle, -1);
        EXPECT_TRUE(window->Edit3->ReadOnly());
        DestroyWindow();
    }
}

TEST_F(TrayAndClose, SavedViewWithMonitoringOnStartsItAtTheShowing) {
    WriteFile("PrinterView.txt", " 12\r\n1\r\n");
    CreateAndShow();
    EXPECT_TRUE(window->Timer1->Enabled());
    EXPECT_EQ(window->Timer1->Interval(), 12000u);
    EXPECT_EQ(MoniInterval, 12000);
    EXPECT_FALSE(window->Edit1->Enabled());
    EXPECT_EQ(window->Edit1->Color(), VexaVar->FLockedColor);
    EXPECT_EQ(window->mmoStatus->Lines[0], GlobalLangVar->FLangText->FMoniStatusText);
}

TEST_F(TrayAndClose, HugeSavedView) {
    std::string content = "45\r\n1\r\n";
    content.resize(100u * 1024 * 1024, 'r');
    WriteFile("PrinterView.txt", content);
    CreateAndShow();
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(window->Edit1->Text(), u"45");
    EXPECT_TRUE(window->CheckBox2->Checked());
}

TEST_F(TrayAndClose, MinimiseHidesAndTheIconBringsItBack) {
    CreateAndShow();
    input::Minimize(*window);
    EXPECT_FALSE(window->Visible());
    CmdSetName = u"KOVA";
    ASSERT_TRUE(Backend().ClickTrayIcon(1, kWmLButtonDown));
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(CmdSetName, u"ESC");  // the show sequence ran again
    EXPECT_EQ(Backend().TrayIcons().size(), 1u);
    // Other mouse messages do nothing.
    window->Hide();
    ASSERT_TRUE(Backend().ClickTrayIcon(1, kWmLButtonUp));
    EXPECT_FALSE(window->Visible());
    EXPECT_TRUE(Backend().Menus().empty());
}

TEST_F(TrayAndClose, MinimiseWithoutNotificationAreaMinimises) {
    Backend().SetHasNotificationArea(false);
    CreateAndShow();
    EXPECT_TRUE(Errors().empty());
    input::Minimize(*window);
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(window->WindowState(), TWindowState::wsMinimized);
}

TEST_F(TrayAndClose, RightClickOpensTheMenuAtTheCursor) {
    CreateAndShow();
    window->Hide();
    Backend().SetCursorPos({1500, 1000});
    Backend().ChooseMenuItem(window->N1);
    ASSERT_TRUE(Backend().ClickTrayIcon(1, kWmRButtonDown));
    ASSERT_EQ(Backend().Menus().size(), 1u);
    EXPECT_EQ(Backend().Menus()[0].Menu, window->PopupMenu1);
    EXPECT_EQ(Backend().Menus()[0].At.X, 1500);
    EXPECT_EQ(Backend().Menus()[0].At.Y, 1000);
    EXPECT_TRUE(window->Visible());  // "打开"
    // "退出" runs the close sequence.
    Backend().AnswerMessageBox(kIdCancel);
    Backend().ChooseMenuItem(window->N2);
    ASSERT_TRUE(Backend().ClickTrayIcon(1, kWmRButtonDown));
    ASSERT_EQ(Backend().MessageBoxes().size(), 1u);
    EXPECT_EQ(Backend().MessageBoxes()[0].Request.Text, MsgIsQuit);
}

TEST_F(TrayAndClose, CloseAnsweredOkWritesTheViewAndRemovesTheIcon) {
    CreateAndShow();
    input::EditText(*window->Edit1, u" 12");
    Backend().AnswerMessageBox(kIdOk);
    input::Click(*window->Button5);
    ASSERT_EQ(Backend().MessageBoxes().size(), 1u);
    const TMessageBoxRequest& box = Backend().MessageBoxes()[0].Request;
    EXPECT_EQ(box.Text, u"Do you want to exit the program?");
    EXPECT_EQ(box.Caption, u"Warning");
    EXPECT_EQ(box.Flags, 0x40121u);
    EXPECT_FALSE(window->Visible());
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(Backend().TrayIcons().empty());
    EXPECT_TRUE(StopMoni);
    EXPECT_EQ(SavedView(), "12\r\n0\r\n");  // exactly two lines for an empty list
}

TEST_F(TrayAndClose, CloseWritesEveryRow) {
    CreateAndShow();
    input::EditText(*window->Edit1, u"30");
    AddRow(u"P1", {u"QN518", u"127.0.10.1", u"00:11:22:33:44:55", u"255.255.255.0", u"127.0.0.1",
                   u"9100", u"ON", u"Normal", u"V1", u"SN1"});
    AddRow(u"a,b", {u"QN58B", u"127.0.10.2", u"", u"", u"", u"9100", u"OFF", u"x"});
    AddRow(u"打印", {u"M"});
    input::Click(*window->CheckBox2);
    Backend().AnswerMessageBox(kIdOk);
    window->Close();
    EXPECT_EQ(SavedView(),
              "30\r\n1\r\n"
              "P1,QN518,127.0.10.1,00:11:22:33:44:55,255.255.255.0,127.0.0.1,9100,ON\r\n"
              "a,b,QN58B,127.0.10.2,,,,9100,OFF\r\n"
              "打印,M,,,,,,\r\n");
}

TEST_F(TrayAndClose, CloseCancelledLeavesMonitoringOffAndTheBoxTicked) {
    CreateAndShow();
    input::EditText(*window->Edit1, u"12");
    input::Click(*window->CheckBox2);
    Backend().AnswerMessageBox(kIdCancel);
    input::CloseButton(*window);
    EXPECT_TRUE(window->Visible());
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(window->CheckBox2->Checked());
    EXPECT_FALSE(window->Timer1->Enabled());
    EXPECT_TRUE(StopMoni);
    EXPECT_EQ(Backend().TrayIcons().size(), 1u);
    EXPECT_FALSE(SavedViewExists());
    // Hiding and showing again switches monitoring back on.
    window->Hide();
    ShowWindow();
    EXPECT_TRUE(window->Timer1->Enabled());
}

TEST_F(TrayAndClose, CloseWhenTheViewCannotBeWritten) {
    CreateAndShow();
    std::filesystem::create_directory(FilePath("PrinterView.txt"));
    Backend().AnswerMessageBox(kIdOk);
    input::Click(*window->Button5);
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find(u"PrinterView.txt"), String::npos);
    EXPECT_TRUE(window->Visible());
    EXPECT_FALSE(Application->Terminated());
    EXPECT_EQ(Backend().TrayIcons().size(), 1u);
    EXPECT_FALSE(window->Timer1->Enabled());
    // A later close asks again.
    std::filesystem::remove(FilePath("PrinterView.txt"));
    Backend().AnswerMessageBox(kIdOk);
    input::Click(*window->Button5);
    EXPECT_EQ(Backend().MessageBoxes().size(), 2u);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(SavedView(), "0\r\n0\r\n");
}

TEST_F(TrayAndClose, CloseWaitsForTheMonitoringPass) {
    CreateAndShow();
    MoniIdle = 0;  // a pass is running
    std::atomic<bool> fileBeforeIdle{false};
    std::thread pass([&] {
        ASSERT_TRUE(WaitUntil([] { return StopMoni.load(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        fileBeforeIdle = SavedViewExists();
        MoniIdle = -1;
    });
    Backend().AnswerMessageBox(kIdOk);
    input::Click(*window->Button5);
    pass.join();
    EXPECT_FALSE(fileBeforeIdle);
    EXPECT_TRUE(SavedViewExists());
    EXPECT_TRUE(Application->Terminated());
}

}  // namespace
