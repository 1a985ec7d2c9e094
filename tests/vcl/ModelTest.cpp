// The model: ownership and parents, peers and setters, layout, focus, the form's own events and
// messages, and the guarded dispatch.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "VclFixture.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Input.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

namespace {

using vcl::Change;
using vcl::headless::PeerChanges;

TEST_F(VclTest, ParentFreesWhatSitsOnItOwnerFreesTheRest) {
    auto* box = Add<vcl::TGroupBox>(8, 8, 200, 100);
    // The last argument is the parent; the owner is still the form. That is why the form lists
    // three components while two controls sit on it.
    auto* edit = Add<vcl::TEdit>(9, 44, 111, 21, box);
    auto* button = Add<vcl::TButton>(8, 200, 80, 30);
    EXPECT_EQ(edit->Parent(), box);
    EXPECT_EQ(edit->Owner(), form);
    EXPECT_EQ(box->Controls(), std::vector<vcl::TControl*>{edit});
    EXPECT_EQ(form->Components().size(), 3u);

    delete box;  // takes the edit box with it, out of the owner's list too
    EXPECT_EQ(form->Components(), std::vector<vcl::TComponent*>{button});
    EXPECT_EQ(form->Controls(), std::vector<vcl::TControl*>{button});

    // Without a parent it leaves the form's controls but not its components, so ownership alone
    // now decides who frees it.
    button->SetParent(nullptr);  // still owned: the form frees it
    EXPECT_TRUE(form->Controls().empty());
    EXPECT_EQ(form->Components().size(), 1u);
}

TEST_F(VclTest, PeersComeWithTheNativeWindowAndHearOnlyRealChanges) {
    auto* box = Add<vcl::TGroupBox>(8, 8, 200, 100);
    auto* edit = Add<vcl::TEdit>(9, 44, 111, 21, box);
    // No native window exists before the first Show, so there is nothing to be a peer of.
    EXPECT_EQ(edit->GetPeer(), nullptr);
    form->Show();
    ASSERT_NE(form->GetPeer(), nullptr);
    ASSERT_NE(box->GetPeer(), nullptr);
    ASSERT_NE(edit->GetPeer(), nullptr);
    auto* later = Add<vcl::TMemo>(0, 0, 10, 10, box);  // a control added afterwards gets one too
    EXPECT_NE(later->GetPeer(), nullptr);

    // Drops what was recorded so far, so the list below holds just the changes made from here on.
    vcl::headless::ClearPeerChanges(*edit);
    edit->SetText(u"192.168.1.10");
    edit->SetText(u"192.168.1.10");
    edit->SetBounds(9, 44, 111, 21);
    edit->SetReadOnly(true);
    edit->SetColor(vcl::clBtnFace);
    edit->SetEnabled(false);
    edit->SetVisible(false);
    vcl::TFont font = edit->Font();
    font.Name = u"SimSun";
    edit->SetFont(font);
    edit->SetFont(font);
    // Nine setter calls give six changes: the repeated text, the unchanged bounds and the repeated
    // font are not passed on. Read-only is reported as a change of style.
    EXPECT_EQ(PeerChanges(*edit),
              (std::vector<Change>{Change::Caption, Change::Style, Change::Color, Change::Enabled,
                                   Change::Visible, Change::Font}));

    vcl::headless::ClearPeerChanges(*later);
    later->Lines.Add(u"one");
    later->Lines.SetStrings(0, u"two");
    // Clearing counts as one change, like adding a line and replacing one.
    later->Lines.Clear();
    EXPECT_EQ(PeerChanges(*later), std::vector<Change>(3, Change::Items));
}

TEST_F(VclTest, AlignedPanelsFollowTheFormAndTheirSiblings) {
    // For a panel at the bottom just the height of 51 matters; its width follows from the form.
    auto* bottom = Add<vcl::TPanel>(0, 0, 0, 51);
    bottom->SetAlign(vcl::TAlign::alBottom);
    auto* status = Add<vcl::TPanel>(0, 0, 185, 0, bottom);
    status->SetAlign(vcl::TAlign::alLeft);
    auto* info = Add<vcl::TMemo>(0, 0, 0, 0, bottom);
    info->SetAlign(vcl::TAlign::alClient);
    auto* fill = Add<vcl::TMemo>(0, 0, 0, 0, status);
    fill->SetAlign(vcl::TAlign::alClient);

    // One resize settles the nested layout: the bottom panel starts at 716 - 51 = 665, the left
    // panel in it keeps its 185 and takes the height of 51, and the memo beside it gets 840 - 185
    // = 655.
    form->SetClientSize(840, 716);
    EXPECT_EQ(bottom->BoundsRect().Top, 665);
    EXPECT_EQ(bottom->Width(), 840);
    EXPECT_EQ(status->Height(), 51);
    EXPECT_EQ(info->Left(), 185);
    EXPECT_EQ(info->Width(), 655);
    EXPECT_EQ(fill->Width(), 185);
    EXPECT_EQ(fill->Height(), 51);

    auto* top = Add<vcl::TPanel>(0, 0, 0, 20);
    top->SetAlign(vcl::TAlign::alTop);
    auto* rest = Add<vcl::TPanel>(0, 0, 0, 0);
    // Aligned panels added later join the layout at once: this one gets what the top and bottom
    // panels leave, 716 - 20 - 51 = 645.
    rest->SetAlign(vcl::TAlign::alClient);
    EXPECT_EQ(rest->Top(), 20);
    EXPECT_EQ(rest->Height(), 716 - 20 - 51);
    bottom->Hide();  // a hidden aligned control gives its room back
    EXPECT_EQ(rest->Height(), 716 - 20);
}

TEST_F(VclTest, FormSizesAreTheClientAreaPlusTheFrame) {
    form->SetBorderStyle(vcl::TFormBorderStyle::bsSingle);
    int resized = 0;
    form->OnResize = [&](vcl::TComponent*) { ++resized; };
    form->SetClientSize(840, 716);
    // The extents are asked of the backend, so the sums below hold whatever frame it reports.
    const vcl::TRect frame = backend().FrameExtents(*form);
    EXPECT_EQ(form->Width(), 840 + frame.Left + frame.Right);
    EXPECT_EQ(form->Height(), 716 + frame.Top + frame.Bottom);
    // Sets the outer height, so the client area shrinks by the frame while its width stays.
    form->SetHeight(700);
    EXPECT_EQ(form->ClientHeight(), 700 - frame.Top - frame.Bottom);
    EXPECT_EQ(form->ClientWidth(), 840);
    // One event for the client size and one for the height.
    EXPECT_EQ(resized, 2);

    form->SetPosition(vcl::TPosition::poScreenCenter);
    // Set before Show, because the form is centred when it is shown. The first rectangle is the
    // screen and the second the work area, and centring goes by the screen's 1024, not by 984.
    backend().SetScreen({0, 0, 1280, 1024}, {0, 0, 1280, 984});
    form->Show();
    EXPECT_EQ(form->Left(), (1280 - form->Width()) / 2);
    EXPECT_EQ(form->Top(), (1024 - form->Height()) / 2);
    EXPECT_EQ(vcl::Screen->Width(), 1280);
    EXPECT_EQ(vcl::Screen->WorkAreaRect().Bottom, 984);
}

TEST_F(VclTest, TabGoesDepthFirstInTabOrderAndSkipsWhatCannotTakeTheFocus) {
    auto* list = Add<vcl::TListView>(0, 8, 300, 100);
    auto* box = Add<vcl::TGroupBox>(8, 120, 200, 100);
    auto* name = Add<vcl::TEdit>(9, 44, 111, 21, box);
    // Stands between the two edit boxes in order of creation, to show that Tab passes over it.
    auto* label = Add<vcl::TLabel>(9, 25, 50, 13, box);
    auto* ip = Add<vcl::TEdit>(126, 44, 111, 21, box);
    auto* scan = Add<vcl::TButton>(300, 200, 80, 30);
    auto* hidden = Add<vcl::TButton>(300, 240, 80, 30);
    hidden->Hide();
    form->Show();

    std::vector<vcl::TControl*> exits;
    for (vcl::TControl* c : std::vector<vcl::TControl*>{list, name, ip, scan}) {
        c->OnExit = [&exits](vcl::TComponent* sender) {
            exits.push_back(static_cast<vcl::TControl*>(sender));
        };
    }
    std::vector<vcl::TControl*> visited;
    for (int i = 0; i < 5; ++i) {
        vcl::input::Tab(*form);
        visited.push_back(form->ActiveControl());
    }
    EXPECT_EQ(visited, (std::vector<vcl::TControl*>{list, name, ip, scan, list}));
    // Five tabs but four exits: nothing had the focus before the first one.
    EXPECT_EQ(exits, (std::vector<vcl::TControl*>{list, name, ip, scan}));
    (void)label;

    // The order is now scan, list, then the group box with its edit boxes, so Tab from scan goes
    // to the list.
    scan->SetTabOrder(0);  // before the list now
    scan->SetFocus();
    vcl::input::Tab(*form);
    EXPECT_EQ(form->ActiveControl(), list);
    ip->SetEnabled(false);
    name->SetFocus();
    vcl::input::Tab(*form);
    // From name the disabled ip and the hidden button are passed over, and the search wraps round
    // to scan, which is now first.
    EXPECT_EQ(form->ActiveControl(), scan);
    EXPECT_TRUE(scan->Focused());
}

TEST_F(VclTest, AnErrorInAHandlerReachesTheErrorDisplayAndInputGoesOn) {
    auto* button = Add<vcl::TButton>(0, 0, 80, 30);
    form->Show();
    int clicks = 0;
    // Three kinds of error in turn: the library's own with its wide text, a standard one with
    // narrow text, and an int, which has no text and shows as "Unknown error". The fourth click
    // succeeds and proves that input is still delivered.
    button->OnClick = [&](vcl::TComponent*) {
        if (++clicks == 1) throw vcl::EConvertError(u"'x' is not a valid integer value");
        if (clicks == 2) throw std::runtime_error("plain");
        if (clicks == 3) throw 42;
    };
    for (int i = 0; i < 4; ++i) vcl::input::Click(*button);
    EXPECT_EQ(clicks, 4);
    EXPECT_EQ(backend().Errors(), (std::vector<String>{u"'x' is not a valid integer value",
                                                       u"plain", u"Unknown error"}));
}

TEST_F(VclTest, InputReachesOnlyShowingEnabledControls) {
    auto* box = Add<vcl::TGroupBox>(0, 0, 200, 100);
    auto* button = Add<vcl::TButton>(8, 20, 80, 30, box);
    int clicks = 0;
    button->OnClick = [&](vcl::TComponent*) { ++clicks; };
    vcl::input::Click(*button);  // the form is not shown yet
    form->Show();
    // The button itself stays enabled and visible throughout; the state of the box it sits on is
    // what holds the click back.
    box->SetEnabled(false);
    vcl::input::Click(*button);
    box->SetEnabled(true);
    box->Hide();
    vcl::input::Click(*button);
    box->Show();
    vcl::input::Click(*button);
    button->Click();  // a click by code runs the handler whatever the state
    // One click by input, after the box is shown again, and one by code.
    EXPECT_EQ(clicks, 2);
}

TEST_F(VclTest, ShowRunsOnShowEveryTimeAndShowsTheWindowEvenWhenItFails) {
    int shows = 0;
    form->OnShow = [&](vcl::TComponent*) {
        if (++shows == 2) throw vcl::EFOpenError(u"Cannot open file \"icon_net.ico\".");
    };
    // Dispatch catches what escapes and hands it to the error display; called directly, the second
    // Show would throw into the test.
    vcl::Application->Dispatch([&] { form->Show(); });
    form->Hide();
    vcl::Application->Dispatch([&] { form->Show(); });
    EXPECT_EQ(shows, 2);
    EXPECT_TRUE(form->Visible());
    // The window was told to appear although the handler failed, so an error in OnShow does not
    // leave the form invisible.
    EXPECT_EQ(PeerChanges(*form).back(), Change::Visible);
    EXPECT_EQ(backend().Errors(), std::vector<String>{u"Cannot open file \"icon_net.ico\"."});
}

class MessageForm : public vcl::TForm {
  public:
    using vcl::TForm::TForm;
    void WndProc(vcl::TMessage& message) override {
        // Noted before any decision, so messages that are handled here and not passed on are in
        // the list too.
        messages.push_back(message.Msg);
        if (message.Msg == vcl::kWmSysCommand && message.WParam == vcl::kScMinimize) {
            Hide();
            // Returning without the base call keeps the default handling from minimising the form
            // as well.
            return;
        }
        if (message.Msg == 1125) return;
        vcl::TForm::WndProc(message);
    }
    std::vector<uint32_t> messages;
};

TEST_F(VclTest, FormsHandleTheirOwnMessagesAndPassTheRestToTheDefault) {
    MessageForm window(nullptr);
    window.Show();
    vcl::input::Minimize(window);  // handled: hidden instead of minimised
    EXPECT_FALSE(window.Visible());
    EXPECT_EQ(window.WindowState(), vcl::TWindowState::wsNormal);
    vcl::input::Message(window, 1125, 1, vcl::kWmLButtonDown);
    window.Show();
    int queries = 0;
    // False for the first query and true from the second on, so one close is refused and the next
    // goes through.
    window.OnCloseQuery = [&](vcl::TComponent*, bool& canClose) { canClose = ++queries > 1; };
    vcl::input::CloseButton(window);  // the default: a close, refused once
    EXPECT_TRUE(window.Visible());
    vcl::input::CloseButton(window);
    EXPECT_FALSE(window.Visible());
    // The close button arrives as a system command, like the minimise, so the four entries are the
    // minimise, the callback and two closes.
    EXPECT_EQ(window.messages, (std::vector<uint32_t>{vcl::kWmSysCommand, 1125, vcl::kWmSysCommand,
                                                      vcl::kWmSysCommand}));

    backend().SetHasNotificationArea(false);  // hidden, it could not come back: minimised
    vcl::input::Minimize(window);
    EXPECT_FALSE(window.Visible());  // closed above
    window.Show();
    // The same message to the same handler as before; with no notification area the form ends up
    // minimised and still counts as visible.
    vcl::input::Minimize(window);
    EXPECT_TRUE(window.Visible());
    EXPECT_EQ(window.WindowState(), vcl::TWindowState::wsMinimized);
    backend().SetHasNotificationArea(true);

    vcl::TForm plain(nullptr);  // the default handling of a minimise minimises
    plain.Show();
    int resized = 0;
    plain.OnResize = [&](vcl::TComponent*) { ++resized; };
    vcl::input::Minimize(plain);
    EXPECT_EQ(plain.WindowState(), vcl::TWindowState::wsMinimized);
    // Minimising raises OnResize once; this is checked before the restore, which might add its
    // own.
    EXPECT_EQ(resized, 1);
    vcl::input::Message(plain, vcl::kWmSysCommand, vcl::kScRestore, 0);
    EXPECT_EQ(plain.WindowState(), vcl::TWindowState::wsNormal);
}

TEST_F(VclTest, ClosingTheMainFormEndsTheLoopAndAFailingQueryKeepsItOpen) {
    vcl::Application->SetMainForm(form);
    int queries = 0;
    form->OnCloseQuery = [&](vcl::TComponent*, bool&) {
        // The error counts as a refusal: the form stays open and the text goes to the error
        // display. The second query leaves canClose alone, and the form closes.
        if (++queries == 1) throw vcl::EFCreateError(u"Cannot create file \"PrinterView.txt\".");
    };
    vcl::Application->Post([&] { vcl::input::CloseButton(*form); });
    // Posted work runs in order, so this sees the state after the failed close and then tries
    // again.
    vcl::Application->Post([&] {
        EXPECT_TRUE(form->Visible());
        EXPECT_FALSE(vcl::Application->Terminated());
        vcl::input::CloseButton(*form);
    });
    // Returns because closing the main form terminates the application; neither posted function
    // calls Terminate.
    vcl::Application->Run();
    EXPECT_TRUE(vcl::Application->Terminated());
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(queries, 2);
    EXPECT_EQ(backend().Errors(), std::vector<String>{u"Cannot create file \"PrinterView.txt\"."});
}

TEST_F(VclTest, CreateFormMakesTheFirstFormTheMainFormAndReportsCreateErrors) {
    struct Window : vcl::TForm {
        explicit Window(vcl::TComponent* owner) : vcl::TForm(owner) {
            // Set in the constructor, so CreateForm must raise the event after construction for
            // the handler to be there.
            OnCreate = [](vcl::TComponent*) { throw vcl::EConvertError(u"'' is not valid"); };
        }
    };
    Window* main = nullptr;
    Window* second = nullptr;
    vcl::Application->CreateForm(main);
    vcl::Application->CreateForm(second);
    EXPECT_EQ(vcl::Application->MainForm(), main);
    // The pointer is usable although OnCreate failed: the error is reported and the form is kept.
    EXPECT_EQ(main->Owner(), vcl::Application);
    EXPECT_EQ(backend().Errors(), std::vector<String>(2, u"'' is not valid"));
    // The application owns both forms and outlives the test, so they are freed here.
    delete main;
    delete second;
}

}  // namespace
