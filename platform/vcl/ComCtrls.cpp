/*
 * Holds the columns, items, selection and style of a list view, and sets up the page control and
 * the rich edit. Setters ignore a value that is already set and otherwise report a Change,
 * directly or through the owning view. The view owns its columns and items, and each item carries
 * its own index, which must match its position for notifications and selection to reach the right
 * row. Selection changes made through items or the view go through SetItemIndex, which also calls
 * OnSelectItem.
 */
#include "vcl/ComCtrls.h"

namespace vcl {

void TListColumn::SetCaption(const String& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    owner_.ColumnChanged(index_);
}

void TListColumn::SetWidth(int width) {
    if (width < 0 || width == width_) return;
    width_ = width;
    owner_.ColumnChanged(index_);
}

TListItem::TListItem(TListView& owner, int index)
    : SubItems([this](int) { owner_.ItemChanged(index_); }), owner_(owner), index_(index) {}

void TListItem::SetCaption(const String& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    owner_.ItemChanged(index_);
}

void TListItem::SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    owner_.ItemChanged(index_);
}

bool TListItem::Selected() const {
    return owner_.ItemIndex() == index_;
}

void TListItem::SetSelected(bool selected) {
    if (selected) {
        // Deselecting an item that is not selected does nothing, so it cannot clear another row's
        // selection.
        owner_.SetItemIndex(index_);
    } else if (Selected()) {
        owner_.SetItemIndex(-1);
    }
}

TListView::TListView(TComponent* owner) : TControl(owner) {
    SetFocusable();
    SetColor(clWindow);
}

TListView::~TListView() = default;

TListColumn* TListView::AddColumn() {
    columns_.push_back(std::make_unique<TListColumn>(*this, ColumnCount()));
    Changed(Change::Columns, ColumnCount() - 1);
    return columns_.back().get();
}

TListColumn* TListView::Column(int index) const {
    if (index < 0 || index >= ColumnCount()) return nullptr;
    return columns_[static_cast<size_t>(index)].get();
}

TListItem* TListView::AddItem() {
    items_.push_back(std::make_unique<TListItem>(*this, ItemCount()));
    Changed(Change::Rows, ItemCount() - 1);
    return items_.back().get();
}

TListItem* TListView::Item(int index) const {
    if (index < 0 || index >= ItemCount()) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

void TListView::DeleteItem(int index) {
    if (index < 0 || index >= ItemCount()) return;
    // Clearing the selection comes before the erase, so that OnSelectItem still gets a live item.
    // A selection further down moves with its item and raises no event: with row 4 selected,
    // deleting row 2 makes it row 3.
    if (index == selected_) SetItemIndex(-1);
    items_.erase(items_.begin() + index);
    if (selected_ > index) --selected_;
    Renumber();
    Changed(Change::Rows, -1);
}

void TListView::ClearItems() {
    if (items_.empty()) return;
    SetItemIndex(-1);
    items_.clear();
    Changed(Change::Rows, -1);
}

TListItem* TListView::Selected() const {
    return Item(selected_);
}

void TListView::SetItemIndex(int index) {
    // -1 stands for no selection; other values out of range are ignored, not clamped.
    if (index < -1 || index >= ItemCount() || index == selected_) return;
    TListItem* previous = Selected();
    selected_ = index;
    Changed(Change::Selection);
    if (!OnSelectItem) return;
    if (previous != nullptr) OnSelectItem(this, previous, false);
    // Selected() is asked again because the handler just called may have changed the selection.
    if (TListItem* now = Selected(); now != nullptr) OnSelectItem(this, now, true);
}

void TListView::SetViewStyle(TViewStyle style) {
    if (style == viewStyle_) return;
    viewStyle_ = style;
    Changed(Change::Style);
}

void TListView::SetCheckboxes(bool on) {
    if (on == checkboxes_) return;
    checkboxes_ = on;
    Changed(Change::Style);
}

void TListView::SetGridLines(bool on) {
    if (on == gridLines_) return;
    gridLines_ = on;
    Changed(Change::Style);
}

void TListView::SetRowSelect(bool on) {
    if (on == rowSelect_) return;
    rowSelect_ = on;
    Changed(Change::Style);
}

void TListView::SetReadOnly(bool on) {
    if (on == readOnly_) return;
    readOnly_ = on;
    Changed(Change::Style);
}

void TListView::Renumber() {
    for (size_t i = 0; i < items_.size(); ++i) items_[i]->index_ = static_cast<int>(i);
}

TPageControl::TPageControl(TComponent* owner) : TControl(owner) {
    SetFocusable();
}

// Edits to Lines are passed on with the index of the line, or -1 when the whole list has to be
// taken as changed.
TRichEdit::TRichEdit(TComponent* owner)
    : TControl(owner), Lines([this](int index) { Changed(Change::Items, index); }) {
    SetFocusable();
    SetColor(clWindow);
}

}  // namespace vcl
