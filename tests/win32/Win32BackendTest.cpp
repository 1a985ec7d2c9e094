// The Win32 backend's native controls against the model, under Wine on a display of the test's
// own (with-display.sh): geometry, the key filter, clicks, list rows and check boxes, the loop.
#include <windows.h>
// After <windows.h>, whose types it uses.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <thread>

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "win32/Win32Backend.h"
#include "win32/Win32Peers.h"

namespace {

using namespace vcl;

class Win32BackendTest : public ::testing::Test {
  protected:
    Win32BackendTest() {
        Application->Initialize();
        // Made in the constructor's body, not in a member initialiser, because initialisers would
        // run before Initialize.
        form = new TForm(Application);
        form->Name = u"form";
        form->SetBorderStyle(TFormBorderStyle::bsSingle);
        form->SetClientSize(400, 300);
    }
    ~Win32BackendTest() override { delete form; }

    // Bounds count from the given parent, so a control inside a group box is placed relative to
    // that box.
    template <typename Control>
    Control* Place(TControl* parent, int left, int top, int width, int height) {
        auto* control = new Control(form);
        control->SetParent(parent);
        control->SetBounds(left, top, width, height);
        return control;
    }
    // Gives tests the native window, so that they can send it the messages Windows itself would
    // send.
    static HWND Handle(const TControl& control) { return win32::HandleOf(control); }

    TForm* form;
};

bool SameRect(const TRect& a, const TRect& b) {
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

TEST_F(Win32BackendTest, NativeWindowsSitWhereTheModelPutsThem) {
    auto* box = Place<TGroupBox>(form, 8, 100, 200, 120);
    auto* edit = Place<TEdit>(box, 9, 44, 111, 21);
    auto* button = Place<TButton>(form, 238, 10, 150, 30);
    auto* list = Place<TListView>(form, 0, 50, 230, 40);
    form->Show();
    // The casts give the braced list one element type; the four pointers differ in class.
    for (TControl* control : {static_cast<TControl*>(box), static_cast<TControl*>(edit),
                              static_cast<TControl*>(button), static_cast<TControl*>(list)}) {
        EXPECT_TRUE(SameRect(win32::NativeGeometry(*control), control->BoundsRect()))
            << "control at " << control->Left() << "," << control->Top();
    }
    // The size compared is that of the client area, as set in the fixture, without border and
    // caption.
    EXPECT_EQ(win32::NativeGeometry(*form).Width(), 400);
    EXPECT_EQ(win32::NativeGeometry(*form).Height(), 300);
    button->SetBounds(20, 30, 40, 50);
    // The edges follow from position and size: 20 + 40 = 60 and 30 + 50 = 80.
    EXPECT_TRUE(SameRect(win32::NativeGeometry(*button), TRect{20, 30, 60, 80}));
    button->SetCaption(u"Scan");
    EXPECT_EQ(win32::NativeText(*button), u"Scan");
    button->Hide();
    EXPECT_FALSE(win32::NativeVisible(*button));
}

TEST_F(Win32BackendTest, TypedCharactersPassTheKeyFilter) {
    auto* edit = Place<TEdit>(form, 10, 10, 100, 21);
    // The order matters: 'x' has become 'y' before the digit test, which must therefore let 'y'
    // through.
    edit->OnKeyPress = [](TComponent*, char16_t& key) {
        if (key == u'x') key = u'y';                             // replaced
        if (key != u'y' && (key < u'0' || key > u'9')) key = 0;  // swallowed
    };
    int changes = 0;
    edit->OnChange = [&](TComponent*) { ++changes; };
    form->Show();
    // SendMessageW returns only after the window has handled the message, so the results can be
    // checked without running a loop.
    for (wchar_t key : {L'1', L'a', L'x', L'2'}) SendMessageW(Handle(*edit), WM_CHAR, key, 1);
    EXPECT_EQ(win32::NativeText(*edit), u"1y2");
    EXPECT_EQ(edit->Text(), u"1y2");
    // One change for each character that got in: '1', 'y' and '2'. The swallowed 'a' must not
    // report any.
    EXPECT_EQ(changes, 3);
}

TEST_F(Win32BackendTest, ClicksReachTheModel) {
    auto* check = Place<TCheckBox>(form, 10, 10, 100, 17);
    auto* group = Place<TRadioGroup>(form, 10, 40, 377, 41);
    group->SetColumns(2);
    group->Items.Assign({u"A", u"B"});
    // Chosen before OnClick is attached, so the count below holds the native click alone.
    group->SetItemIndex(0);
    int checkClicks = 0;
    int groupClicks = 0;
    check->OnClick = [&](TComponent*) { ++checkClicks; };
    group->OnClick = [&](TComponent*) { ++groupClicks; };
    form->Show();

    SendMessageW(Handle(*check), BM_CLICK, 0, 0);
    EXPECT_TRUE(check->Checked());
    EXPECT_EQ(checkClicks, 1);
    EXPECT_EQ(SendMessageW(Handle(*check), BM_GETCHECK, 0, 0), BST_CHECKED);

    // Each choice is a native button of its own inside the group's window, found here by its
    // caption.
    HWND second = FindWindowExW(Handle(*group), nullptr, L"Button", L"B");
    ASSERT_NE(second, nullptr);
    SendMessageW(second, BM_CLICK, 0, 0);
    EXPECT_EQ(group->ItemIndex(), 1);
    EXPECT_EQ(groupClicks, 1);
    EXPECT_EQ(SendMessageW(second, BM_GETCHECK, 0, 0), BST_CHECKED);
    // Two columns, one row: side by side below the caption.
    RECT place;
    GetWindowRect(second, &place);
    // Treats the rectangle as two points and turns screen coordinates into the group's own.
    MapWindowPoints(HWND_DESKTOP, Handle(*group), reinterpret_cast<POINT*>(&place), 2);
    // Integer division gives a column of 367 / 2 = 183, so the second button starts at 191.
    EXPECT_EQ(place.left, 8 + (377 - 10) / 2);
}

TEST_F(Win32BackendTest, ListRowsAndTheirCheckBoxes) {
    auto* list = Place<TListView>(form, 0, 0, 400, 200);
    list->SetViewStyle(TViewStyle::vsReport);
    list->SetCheckboxes(true);
    list->SetGridLines(true);
    list->SetRowSelect(true);
    for (const char16_t* caption : {u"Name", u"IP"}) list->AddColumn()->SetCaption(caption);
    form->Show();
    // The row is added after Show, so it must reach a list window that already exists.
    TListItem* row = list->AddItem();
    row->SetCaption(u"QN518");
    row->SubItems.Add(u"127.0.0.10");
    HWND window = Handle(*list);
    ASSERT_EQ(SendMessageW(window, LVM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_EQ(win32::NativeItemCount(*list), 1);
    wchar_t text[32] = {};
    LVITEMW cell{};
    // Subitem 0 is the row's caption, so the first entry of SubItems is found at 1.
    cell.iSubItem = 1;
    cell.pszText = text;
    cell.cchTextMax = 32;
    SendMessageW(window, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&cell));
    EXPECT_STREQ(text, L"127.0.0.10");
    const auto extended = SendMessageW(window, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    // The mask leaves out other extended styles, which may be set without failing the test.
    EXPECT_EQ(extended & (LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT),
              LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);

    // The operator ticks the row: the model follows; the model unticks it: the window follows.
    LVITEMW state{};
    state.stateMask = LVIS_STATEIMAGEMASK;
    // In a list with check boxes, state image 2 is ticked and 1 is unticked. The mask confines the
    // change to that image, leaving selection and focus alone.
    state.state = INDEXTOSTATEIMAGEMASK(2);
    SendMessageW(window, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    EXPECT_TRUE(row->Checked());
    row->SetChecked(false);
    EXPECT_EQ(SendMessageW(window, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK),
              INDEXTOSTATEIMAGEMASK(1));
    // Zero is a valid width that hides the column; it must not be replaced by a default.
    list->Column(1)->SetWidth(0);
    EXPECT_EQ(SendMessageW(window, LVM_GETCOLUMNWIDTH, 1, 0), 0);
}

TEST_F(Win32BackendTest, TheLoopRunsTimersAndWorkFromOtherThreads) {
    auto* timer = new TTimer(form);
    timer->SetInterval(10);
    int ticks = 0;
    bool posted = false;
    // Ends the loop only when both sources have been served. If the posted work comes late, ticks
    // pass 3, hence the check for at least 3.
    timer->OnTimer = [&](TComponent*) {
        if (++ticks >= 3 && posted) Application->Terminate();
    };
    // The thread only hands the function over; the flag is set when the loop runs it, so a plain
    // bool serves.
    std::thread worker([&] { Application->Post([&] { posted = true; }); });
    Application->SetMainForm(form);
    Application->Run();  // until the third tick after the posted work ran
    // Cleared before the fixture deletes the form, so the application keeps no pointer to it.
    Application->SetMainForm(nullptr);
    // Destroying a thread that was not joined would end the program.
    worker.join();
    EXPECT_TRUE(posted);
    EXPECT_GE(ticks, 3);
}

}  // namespace
