// Each control kind as the operator uses it, and the scripted message boxes, menus and
// notification-area icon.
#include <gtest/gtest.h>

#include <vector>

#include "VclFixture.h"
#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Input.h"
#include "vcl/Menus.h"
#include "vcl/ShellApi.h"
#include "vcl/StdCtrls.h"

namespace {

using vcl::input::KeyPress;

// Digits, backspace and return pass; '.' when allowed; every other key becomes none.
void NumberFilter(char16_t& key, bool dot) {
    // The key is passed by reference, so writing 0 to it is how a handler swallows it.
    const bool digit = key >= u'0' && key <= u'9';
    if (digit || key == 8 || key == 13 || key == 127 || (dot && key == u'.')) return;
    key = 0;
}

TEST_F(VclTest, EditBoxKeyFilterSwallowsOrReplacesKeys) {
    auto* edit = Add<vcl::TEdit>(9, 44, 111, 21);
    form->Show();
    edit->OnKeyPress = [](vcl::TComponent*, char16_t& key) { NumberFilter(key, true); };
    int changes = 0;
    edit->OnChange = [&](vcl::TComponent*) { ++changes; };
    vcl::input::Type(*edit, u"19a2.168");
    EXPECT_EQ(edit->Text(), u"192.168");
    // KeyPress returns the key as the handler left it, so 0 means swallowed.
    EXPECT_EQ(KeyPress(*edit, u'x'), 0);
    EXPECT_EQ(KeyPress(*edit, 8), 8);
    EXPECT_EQ(edit->Text(), u"192.16");
    EXPECT_EQ(KeyPress(*edit, 13), 13);  // passes the filter and changes nothing
    EXPECT_EQ(edit->Text(), u"192.16");
    // Seven of the eight typed characters were accepted and the backspace made one more change;
    // the swallowed 'a' and 'x' and the return count for nothing.
    EXPECT_EQ(changes, 8);

    // Assigning replaces the number filter rather than adding to it. The box inserts the key the
    // handler leaves behind, so a comma arrives as a dot.
    edit->OnKeyPress = [](vcl::TComponent*, char16_t& key) {
        if (key == u',') key = u'.';
    };
    EXPECT_EQ(KeyPress(*edit, u','), u'.');
    EXPECT_EQ(edit->Text(), u"192.16.");
}

TEST_F(VclTest, EditBoxMaximumLengthAndReadOnlyHoldAgainstTypingOnly) {
    auto* edit = Add<vcl::TEdit>(134, 21, 39, 21);
    form->Show();
    edit->SetMaxLength(4);
    vcl::input::Type(*edit, u"123456");
    EXPECT_EQ(edit->Text(), u"1234");
    edit->SetText(u"99999");  // code is not held by the limit
    EXPECT_EQ(edit->Text(), u"99999");
    edit->SetReadOnly(true);
    // A backspace and a digit: neither deleting nor inserting may get through.
    vcl::input::Type(*edit, u"\b7");
    EXPECT_EQ(edit->Text(), u"99999");
    int keys = 0;
    edit->OnKeyPress = [&](vcl::TComponent*, char16_t&) { ++keys; };
    KeyPress(*edit, u'1');
    EXPECT_EQ(keys, 1);  // a read-only box still sees its keys
}

TEST_F(VclTest, EditBoxExitRunsWhenTheFocusMovesOn) {
    auto* interval = Add<vcl::TEdit>(134, 21, 39, 21);
    auto* button = Add<vcl::TButton>(8, 200, 80, 30);
    form->Show();
    std::vector<String> exits;
    interval->OnExit = [&](vcl::TComponent*) { exits.push_back(interval->Text()); };
    vcl::input::Focus(*interval);
    vcl::input::Type(*interval, u"12");
    vcl::input::Click(*button);  // the click takes the focus first
    vcl::input::Click(*button);
    // One exit for two clicks: the first moves the focus off the edit box, the second finds it on
    // the button already. The handler still reads the typed text.
    EXPECT_EQ(exits, std::vector<String>{u"12"});
    EXPECT_EQ(form->ActiveControl(), button);
}

TEST_F(VclTest, CheckBoxClickTogglesAndRaisesCodeDoesNeither) {
    auto* box = Add<vcl::TCheckBox>(426, 441, 16, 17);
    form->Show();
    std::vector<bool> seen;
    box->OnClick = [&](vcl::TComponent*) { seen.push_back(box->Checked()); };
    vcl::input::Click(*box);
    vcl::input::Click(*box);
    box->SetChecked(true);
    // The box was already checked by code, so the state passed in changes nothing, yet the event
    // is raised. That gives the third entry; SetChecked itself added none.
    vcl::input::CheckBoxClicked(*box, true);  // a window system that toggled it already
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(box->Checked());
}

TEST_F(VclTest, RadioGroupItemClickSelectsAndRaisesIndexByCodeDoesNot) {
    auto* group = Add<vcl::TRadioGroup>(8, 442, 377, 41);
    group->SetColumns(2);
    group->Items.Add(u"Ethernet");
    group->Items.Add(u"WIFI");
    group->SetItemIndex(0);
    form->Show();
    std::vector<int> seen;
    group->OnClick = [&](vcl::TComponent*) { seen.push_back(group->ItemIndex()); };
    vcl::input::ClickItem(*group, 1);
    vcl::input::ClickItem(*group, 2);  // no such item
    group->SetItemIndex(0);
    // An index beyond the two items is ignored and the selection stays at 0.
    group->SetItemIndex(5);
    EXPECT_EQ(seen, std::vector<int>{1});
    EXPECT_EQ(group->ItemIndex(), 0);
    EXPECT_EQ(group->Columns(), 2);
    group->Items.Delete(1);
    // Removing the selected item leaves nothing selected, which is reported as -1.
    group->Items.Delete(0);
    EXPECT_EQ(group->ItemIndex(), -1);
}

// A report list with three columns, the middle one of width 0, and the rows A, B and C, already
// shown when a test begins.
class ListViewTest : public VclTest {
  protected:
    ListViewTest() {
        list->SetViewStyle(vcl::TViewStyle::vsReport);
        list->SetCheckboxes(true);
        list->SetGridLines(true);
        list->SetRowSelect(true);
        list->SetReadOnly(true);
        for (int width : {80, 0, 100}) list->AddColumn()->SetWidth(width);
        for (const char16_t* name : {u"A", u"B", u"C"}) {
            vcl::TListItem* row = list->AddItem();
            row->SetCaption(name);
            row->SubItems.Add(u"QN24");
            row->SubItems.Add(u"127.0.0.10");
        }
        form->Show();
    }
    // Initialised after the base class, so the form exists, and before the constructor's body,
    // which already uses it.
    vcl::TListView* list = Add<vcl::TListView>(0, 8, 833, 409);
};

TEST_F(ListViewTest, RowsHoldCaptionSubItemsAndCheckBox) {
    EXPECT_EQ(list->ItemCount(), 3);
    EXPECT_EQ(list->Item(1)->Caption(), u"B");
    EXPECT_EQ(list->Item(1)->SubItems[1], u"127.0.0.10");
    EXPECT_EQ(list->Item(1)->SubItems[7], u"");  // beyond the sub-items: empty
    EXPECT_EQ(list->Column(2)->Width(), 100);
    // Columns and rows out of range give a null pointer, unlike sub-items, so a caller has to
    // check before using the result.
    EXPECT_EQ(list->Column(3), nullptr);
    EXPECT_EQ(list->Item(3), nullptr);
    list->Item(2)->SubItems.SetStrings(1, u"127.0.0.12");
    // Editing a sub-item's text is passed on to the peer as a change of the rows, without any call
    // on the list itself.
    EXPECT_EQ(vcl::headless::PeerChanges(*list).back(), vcl::Change::Rows);
}

TEST_F(ListViewTest, ClickSelectsTheRowThenRaisesAndTheCheckBoxToggles) {
    std::vector<int> seen;
    list->OnClick = [&](vcl::TComponent*) { seen.push_back(list->ItemIndex()); };
    vcl::input::ClickRow(*list, 1);
    EXPECT_EQ(list->Selected(), list->Item(1));
    EXPECT_FALSE(list->Item(1)->Checked());
    // The third argument puts the click on the check box: the row is selected, the event raised
    // and the box toggled.
    vcl::input::ClickRow(*list, 2, true);
    EXPECT_TRUE(list->Item(2)->Checked());
    // The event is still raised, and the handler sees the old index, hence the second 2 in the
    // list.
    vcl::input::ClickRow(*list, -1);  // below the rows: the selection stays
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2}));
    // Setting the check directly neither selects the row nor raises OnClick, so the count stays at
    // three.
    vcl::input::CheckRow(*list, 0, true);
    EXPECT_TRUE(list->Item(0)->Checked());
    EXPECT_EQ(seen.size(), 3u);

    // The selection belongs to the row, not to its number: C was at 2 and is still selected at 1
    // once A has gone.
    list->DeleteItem(0);
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(list->Selected()->Caption(), u"C");
    EXPECT_EQ(list->Item(1)->Index(), 1);
    list->ClearItems();
    EXPECT_EQ(list->Selected(), nullptr);
}

TEST_F(ListViewTest, MouseMoveLetsTheHandlerSnapAColumnBack) {
    list->OnMouseMove = [&](vcl::TComponent*, vcl::TShiftState, int, int) {
        // The width is tested first so that ordinary mouse moves over a column already at 0 set
        // nothing.
        if (list->Column(1)->Width() > 0) list->Column(1)->SetWidth(0);
    };
    vcl::input::ResizeColumn(*list, 1, 60);
    // Resizing by itself does not run the handler; the column keeps its 60 until the mouse moves.
    EXPECT_EQ(list->Column(1)->Width(), 60);
    vcl::input::MouseMove(*list, 100, 50);
    EXPECT_EQ(list->Column(1)->Width(), 0);
}

TEST_F(VclTest, MemoLinesAndLabels) {
    auto* memo = Add<vcl::TMemo>(0, 0, 185, 51);
    auto* label = Add<vcl::TLabel>(4, 1, 453, 171);
    EXPECT_TRUE(memo->WordWrap());
    memo->SetWordWrap(false);
    memo->Lines.Add(u"");
    memo->Lines.Add(u"");
    // SetStrings replaces a line that exists, which is why two empty lines were added first. In
    // Text the last line ends with a line break too, so the empty second line shows as a further
    // one.
    memo->Lines.SetStrings(0, u"监控中");
    EXPECT_EQ(memo->Lines.Text(), u"监控中\r\n\r\n");
    label->SetAutoSize(false);
    label->SetWordWrap(true);
    // This is a copy: changes to it reach the label when it is handed back with SetFont.
    vcl::TFont font = label->Font();
    font.Color = vcl::clRed;
    font.SetPixelHeight(13);
    label->SetFont(font);
    // The two figures agree at 96 pixels per inch: 13 * 72 / 96 is 9.75, rounded to 10 points, and
    // 10 * 96 / 72 is 13.3, back to 13 pixels.
    EXPECT_EQ(label->Font().Size, 10);
    EXPECT_EQ(label->Font().PixelHeight(), 13);
    // Red sits in the lowest byte. clWindow names a system colour, so it has to be resolved before
    // it has a value of its own, here white.
    EXPECT_EQ(vcl::ColorToRGB(vcl::clRed), 0x0000FFu);
    EXPECT_EQ(vcl::ColorToRGB(vcl::clWindow), 0xFFFFFFu);
}

TEST(MessageBoxFlagsTest, DefaultAndCloseAnswers) {
    struct Case {
        unsigned flags;
        int byDefault;
        // 0 stands for no answer: it is expected for the Yes/No boxes, which have no Cancel that
        // closing could mean.
        int onClose;
    } cases[] = {
        {vcl::kMbOk | vcl::kMbIconError, vcl::kIdOk, vcl::kIdOk},
        {vcl::kMbOkCancel, vcl::kIdOk, vcl::kIdCancel},
        {0x40121, vcl::kIdCancel, vcl::kIdCancel},  // OK/Cancel, question, Cancel default, topmost
        {36, vcl::kIdYes, 0},                       // Yes/No with the question icon
        {vcl::kMbYesNo | vcl::kMbDefButton2, vcl::kIdNo, 0},
        {vcl::kMbYesNoCancel | vcl::kMbDefButton3, vcl::kIdCancel, vcl::kIdCancel},
        {vcl::kMbOk | vcl::kMbDefButton3, vcl::kIdOk, vcl::kIdOk},  // no third button
        {0xE, vcl::kIdOk, vcl::kIdOk},                              // no such type: OK
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vcl::MessageBoxDefaultAnswer(c.flags), c.byDefault) << c.flags;
        EXPECT_EQ(vcl::MessageBoxCloseAnswer(c.flags), c.onClose) << c.flags;
    }
}

TEST_F(VclTest, MessageBoxesTakeScriptedAnswersThenTheDefault) {
    backend().AnswerMessageBox(vcl::kIdNo);
    // Scripted answers are used up in order, one for each box. The first box gets No, the second
    // asks this function, and the third finds no script and takes its default, which for 0x40121
    // is the second button, Cancel.
    backend().AnswerMessageBox([](const vcl::TMessageBoxRequest& request) {
        return request.Flags == 0x40121 ? vcl::kIdOk : vcl::kIdCancel;
    });
    EXPECT_EQ(vcl::Application->ShowMessageBox(u"Restart?", u"Message", 36), vcl::kIdNo);
    EXPECT_EQ(vcl::Application->ShowMessageBox(u"Quit?", u"Warning", 0x40121), vcl::kIdOk);
    EXPECT_EQ(vcl::Application->ShowMessageBox(u"Quit?", u"Warning", 0x40121), vcl::kIdCancel);
    ASSERT_EQ(backend().MessageBoxes().size(), 3u);
    EXPECT_EQ(backend().MessageBoxes()[0].Request.Text, u"Restart?");
    EXPECT_EQ(backend().MessageBoxes()[2].Answer, vcl::kIdCancel);
}

TEST_F(VclTest, PopupMenuRunsTheScriptedChoice) {
    auto* menu = new vcl::TPopupMenu(form);
    auto* open = new vcl::TMenuItem(menu);
    open->SetCaption(u"打开");
    auto* quit = new vcl::TMenuItem(menu);
    quit->SetCaption(u"退出");
    std::vector<String> clicked;
    // The item is captured by value, since the loop variable is gone by the time the handler runs;
    // clicked outlives the handlers' use and is captured by reference.
    for (auto* item : {open, quit})
        item->OnClick = [&clicked, item](vcl::TComponent*) { clicked.push_back(item->Caption()); };
    backend().ChooseMenuItem(quit);
    backend().ChooseMenuItem(nullptr);
    // The function is asked when the menu pops up, so it picks the first item at that moment,
    // after that item has been disabled.
    backend().ChooseMenuItem([](vcl::TPopupMenu& m) { return m.Items()[0]; });
    menu->Popup(300, 400);
    menu->Popup(300, 400);
    open->SetEnabled(false);
    menu->Popup(300, 400);  // a disabled item cannot be chosen
    menu->Popup(300, 400);  // no script left: dismissed
    EXPECT_EQ(clicked, std::vector<String>{u"退出"});
    // Dismissed menus are recorded like the others, so all four are here though one click came
    // through.
    ASSERT_EQ(backend().Menus().size(), 4u);
    EXPECT_EQ(backend().Menus()[0].At.Y, 400);
    // Deleting an item takes it out of its menu's list as well.
    delete open;
    EXPECT_EQ(menu->Items(), std::vector<vcl::TMenuItem*>{quit});
}

TEST_F(VclTest, NotificationIconIsAddedOnceAndCallsItsWindowBack) {
    std::vector<intptr_t> mouse;
    // Notes the LParam of the icon's callback, which carries the mouse message, and then lets the
    // default handling run.
    struct TrayForm : vcl::TForm {
        TrayForm(std::vector<intptr_t>& seen) : vcl::TForm(nullptr), seen_(seen) {}
        void WndProc(vcl::TMessage& message) override {
            if (message.Msg == 1125) seen_.push_back(message.LParam);
            vcl::TForm::WndProc(message);
        }
        std::vector<intptr_t>& seen_;
    } window(mouse);
    vcl::TNotifyIconData data;
    data.cbSize = 936;
    // The icon refers to the window by address, so it has to be removed while the window still
    // exists, as is done below.
    data.Wnd = &window;
    data.uID = 1;
    data.uFlags = vcl::kNifMessage | vcl::kNifIcon | vcl::kNifTip;
    // Must be the number WndProc looks for; the icon's mouse events arrive under it.
    data.uCallbackMessage = 1125;
    EXPECT_TRUE(vcl::HasNotificationArea());
    EXPECT_TRUE(vcl::ShellNotifyIcon(vcl::kNimAdd, data));
    EXPECT_FALSE(vcl::ShellNotifyIcon(vcl::kNimAdd, data));  // a second showing
    EXPECT_EQ(backend().TrayIcons().size(), 1u);
    EXPECT_TRUE(backend().ClickTrayIcon(1, vcl::kWmLButtonDown));
    EXPECT_TRUE(backend().ClickTrayIcon(1, vcl::kWmRButtonDown));
    // No icon has the id 2, so the click has no window to go to.
    EXPECT_FALSE(backend().ClickTrayIcon(2, vcl::kWmLButtonDown));
    EXPECT_EQ(mouse, (std::vector<intptr_t>{vcl::kWmLButtonDown, vcl::kWmRButtonDown}));
    EXPECT_TRUE(vcl::ShellNotifyIcon(vcl::kNimDelete, data));
    EXPECT_TRUE(backend().TrayIcons().empty());

    backend().SetHasNotificationArea(false);
    EXPECT_FALSE(vcl::HasNotificationArea());
    EXPECT_FALSE(vcl::ShellNotifyIcon(vcl::kNimAdd, data));
    // The setting is the backend's, not this window's, so it is put back.
    backend().SetHasNotificationArea(true);
}

}  // namespace
