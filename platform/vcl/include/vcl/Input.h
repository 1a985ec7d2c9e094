// What the operator does, as the model takes it: backends turn native input into these calls
// and tests make them through the headless backend. Each call runs through the guarded dispatch
// (an error in a handler goes to the default error display) and ignores a control that is
// hidden or disabled, as a window system does.
#pragma once

#include "vcl/Controls.h"

namespace vcl {

class TCheckBox;
class TEdit;
class TForm;
class TListView;
class TMenuItem;
class TRadioGroup;

namespace input {

// A click with the left button: the control takes the focus when it can; then buttons and
// labels raise OnClick, a check box toggles and raises OnClick (CheckBoxClicked), a radio button
// is checked and raises OnClick.
void Click(TControl& control);
// A check box the window system has already toggled to the state: the model takes the state,
// then OnClick.
void CheckBoxClicked(TCheckBox& box, bool checked);
// A click on the item of a radio group: selects it, then OnClick.
void ClickItem(TRadioGroup& group, int index);
// A click on a row of a list view (-1: below the rows): selects it, then OnClick. With
// onCheckBox the row's check box toggles first.
void ClickRow(TListView& list, int index, bool onCheckBox = false);
// The window system toggled a row's check box: the model takes the state (no event).
void CheckRow(TListView& list, int index, bool checked);
// The operator dragged a column to a new width.
void ResizeColumn(TListView& list, int column, int width);
// The mouse moved to the point (client coordinates of the control).
void MouseMove(TControl& control, int x, int y, TShiftState shift = 0);
void MouseLeave(TControl& control);

// A typed character: the edit box's key filter may replace it or swallow it (0); what is left
// is applied at the end of the text: 8 deletes the last character, 13 and other control codes
// change nothing, a printable character is appended unless the box is read-only or full.
// Answers the key the filter left.
char16_t KeyPress(TEdit& edit, char16_t key);
// Only the key filter: answers the key it left (0: swallowed), for window systems that edit
// the text themselves and then report it with EditText.
char16_t FilterKey(TEdit& edit, char16_t key);
// Each character of the text through KeyPress.
void Type(TEdit& edit, const String& text);
// The operator changed the text (typing in a window system, pasting): the text is set, then
// OnChange runs.
void EditText(TEdit& edit, const String& text);
// The focus moved to the control (the one that had it gets its exit event).
void Focus(TControl& control);
// The tab key on the form.
void Tab(TForm& form, bool forward = true);

// A window message for the form (a system command, the notification-area callback, ...):
// Perform through the guarded dispatch.
void Message(TForm& form, uint32_t msg, uintptr_t wParam, intptr_t lParam);
// The title bar's minimise and close buttons: kWmSysCommand with kScMinimize or kScClose.
void Minimize(TForm& form);
void CloseButton(TForm& form);
// The operator moved the window: the model follows.
void Moved(TForm& form, int left, int top);

void ClickMenuItem(TMenuItem& item);

}  // namespace input
}  // namespace vcl
