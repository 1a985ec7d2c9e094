/*
 * Holds the properties of the standard controls: labels, buttons, edits, check boxes, lists and
 * memos. A setter ignores a value that is already set, stores a new one and then announces it
 * through Changed, so the peer can read the new state. Appearance and behaviour go out as Style,
 * checks and selections as Index, and list edits as Items. Constructors mark the controls that can
 * take the focus.
 */
#include "vcl/StdCtrls.h"

namespace vcl {

TLabel::TLabel(TComponent* owner) : TControl(owner) {}

void TLabel::SetWordWrap(bool wordWrap) {
    if (wordWrap == wordWrap_) return;
    wordWrap_ = wordWrap;
    Changed(Change::Style);
}

void TLabel::SetAutoSize(bool autoSize) {
    if (autoSize == autoSize_) return;
    autoSize_ = autoSize;
    Changed(Change::Style);
}

TButton::TButton(TComponent* owner) : TControl(owner) {
    SetFocusable();
}

TEdit::TEdit(TComponent* owner) : TControl(owner) {
    SetFocusable();
    SetColor(clWindow);
}

void TEdit::SetReadOnly(bool readOnly) {
    if (readOnly == readOnly_) return;
    readOnly_ = readOnly;
    Changed(Change::Style);
}

void TEdit::SetMaxLength(int maxLength) {
    // A negative limit is ignored. Text already longer than a new limit is not cut here.
    if (maxLength < 0 || maxLength == maxLength_) return;
    maxLength_ = maxLength;
    Changed(Change::Style);
}

TCheckBox::TCheckBox(TComponent* owner) : TControl(owner) {
    SetFocusable();
}

void TCheckBox::SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    // Click is not called here; the input functions call it after setting the state.
    Changed(Change::Index);
}

TRadioButton::TRadioButton(TComponent* owner) : TControl(owner) {
    SetFocusable();
}

void TRadioButton::SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    Changed(Change::Index);
}

TGroupBox::TGroupBox(TComponent* owner) : TControl(owner) {}

TComboBox::TComboBox(TComponent* owner)
    : TControl(owner), Items([this](int index) { Changed(Change::Items, index); }) {
    SetFocusable();
    SetColor(clWindow);
}

void TComboBox::SetItemIndex(int index) {
    // An index of -1 clears the selection. Anything past the end is ignored, so the items have to
    // be added before one is selected.
    if (index < -1 || index >= Items.Count() || index == itemIndex_) return;
    itemIndex_ = index;
    Changed(Change::Index);
}

TMemo::TMemo(TComponent* owner)
    : TControl(owner), Lines([this](int index) { Changed(Change::Items, index); }) {
    SetFocusable();
    SetColor(clWindow);
}

void TMemo::SetWordWrap(bool wordWrap) {
    if (wordWrap == wordWrap_) return;
    wordWrap_ = wordWrap;
    Changed(Change::Style);
}

void TMemo::SetReadOnly(bool readOnly) {
    if (readOnly == readOnly_) return;
    readOnly_ = readOnly;
    Changed(Change::Style);
}

void TMemo::SetScrollBars(TScrollStyle scrollBars) {
    if (scrollBars == scrollBars_) return;
    scrollBars_ = scrollBars;
    Changed(Change::Style);
}

}  // namespace vcl
