/*
 * Plays operator input into controls, in place of a window system. Most functions first check that
 * the target could receive the input, then change its state and raise its events inside Guarded,
 * so a failing handler is reported and does not reach the caller. Keys pass from Type through
 * KeyPress and FilterKey to EditText, which changes the text. The minimise and close buttons are
 * sent as system commands through Message.
 */
#include "vcl/Input.h"

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace vcl::input {
namespace {

// A window system delivers input only to a control that is showing and enabled, up to its form.
bool Reachable(const TControl& control) {
    for (const TControl* c = &control; c != nullptr; c = c->Parent()) {
        if (!c->Visible() || !c->Enabled()) return false;
    }
    return true;
}

void Guarded(const std::function<void()>& handler) {
    Application->Dispatch(handler);
}

bool Printable(char16_t key) {
    // Each half of a surrogate pair passes as printable, so such a character arrives as two keys.
    return key >= 0x20 && key != 0x7F;
}

}  // namespace

void Click(TControl& control) {
    if (!Reachable(control)) return;
    Guarded([&] {
        // The focus moves first, so exit and enter handlers run before the state changes. The
        // click event comes last and finds the new state.
        if (control.CanFocus()) control.SetFocus();
        if (auto* box = dynamic_cast<TCheckBox*>(&control)) {
            box->SetChecked(!box->Checked());
        } else if (auto* radio = dynamic_cast<TRadioButton*>(&control)) {
            radio->SetChecked(true);
        }
        control.Click();
    });
}

void CheckBoxClicked(TCheckBox& box, bool checked) {
    if (!Reachable(box)) return;
    Guarded([&] {
        // The new state is given, not toggled, so reporting the same state twice changes nothing,
        // though each report still raises a click.
        box.SetChecked(checked);
        box.Click();
    });
}

void ClickItem(TRadioGroup& group, int index) {
    if (!Reachable(group) || index < 0 || index >= group.Items.Count()) return;
    Guarded([&] {
        if (group.CanFocus()) group.SetFocus();
        group.SetItemIndex(index);
        group.Click();
    });
}

void ClickRow(TListView& list, int index, bool onCheckBox) {
    if (!Reachable(list)) return;
    Guarded([&] {
        if (list.CanFocus()) list.SetFocus();
        // The row is looked up after the focus change, whose handlers may have altered the list.
        // With no row at that index the list still gets its click.
        TListItem* item = list.Item(index);
        if (item != nullptr && onCheckBox && list.Checkboxes()) item->SetChecked(!item->Checked());
        if (item != nullptr) list.SetItemIndex(index);
        list.Click();
    });
}

void CheckRow(TListView& list, int index, bool checked) {
    TListItem* item = list.Item(index);
    if (item == nullptr || !Reachable(list)) return;
    Guarded([&] { item->SetChecked(checked); });
}

void ResizeColumn(TListView& list, int column, int width) {
    TListColumn* target = list.Column(column);
    if (target == nullptr || !Reachable(list)) return;
    Guarded([&] { target->SetWidth(width); });
}

void MouseMove(TControl& control, int x, int y, TShiftState shift) {
    if (!control.Showing()) return;
    Guarded([&] {
        if (control.OnMouseMove) control.OnMouseMove(&control, shift, x, y);
    });
}

void MouseLeave(TControl& control) {
    Guarded([&] {
        if (control.OnMouseLeave) control.OnMouseLeave(&control);
    });
}

char16_t FilterKey(TEdit& edit, char16_t key) {
    if (!Reachable(edit)) return 0;
    Guarded([&] {
        if (edit.OnKeyPress) edit.OnKeyPress(&edit, key);
    });
    // This is the key as the handler left it; KeyPress takes 0 as swallowed. An unreachable edit
    // swallows the key too.
    return key;
}

char16_t KeyPress(TEdit& edit, char16_t key) {
    key = FilterKey(edit, key);
    if (key == 0 || edit.ReadOnly()) return key;
    String text = edit.Text();
    // There is no caret here: backspace removes the last UTF-16 unit and printable keys are
    // appended.
    if (key == 8) {
        if (text.empty()) return key;
        text.pop_back();
    } else if (Printable(key)) {
        // A limit of 0 means none. At the limit the key is still returned but the text stays: with
        // a limit of 5, a sixth unit is dropped.
        if (edit.MaxLength() > 0 && static_cast<int>(text.size()) >= edit.MaxLength()) return key;
        text.push_back(key);
    } else {
        return key;
    }
    EditText(edit, text);
    return key;
}

void Type(TEdit& edit, const String& text) {
    for (char16_t key : text) KeyPress(edit, key);
}

void EditText(TEdit& edit, const String& text) {
    // Unchanged text raises no OnChange. SetText runs first, so the handler reads the new text.
    if (text == edit.Text()) return;
    Guarded([&] {
        edit.SetText(text);
        if (edit.OnChange) edit.OnChange(&edit);
    });
}

void Focus(TControl& control) {
    if (!control.CanFocus()) return;
    Guarded([&] { control.SetFocus(); });
}

void Tab(TForm& form, bool forward) {
    Guarded([&] { form.SelectNext(forward); });
}

void Message(TForm& form, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    Guarded([&] { form.Perform(msg, wParam, lParam); });
}

void Minimize(TForm& form) {
    // Going through Perform sets the minimising flag, which a direct SetWindowState would not do.
    Message(form, kWmSysCommand, kScMinimize, 0);
}

void CloseButton(TForm& form) {
    Message(form, kWmSysCommand, kScClose, 0);
}

void Moved(TForm& form, int left, int top) {
    Guarded([&] { form.NativeMoved(left, top); });
}

void ClickMenuItem(TMenuItem& item) {
    if (!item.Enabled() || !item.Visible()) return;
    Guarded([&] { item.Click(); });
}

}  // namespace vcl::input
