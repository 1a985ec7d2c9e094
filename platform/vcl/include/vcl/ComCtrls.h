// The list view (report style: columns, rows with a caption, sub-items and a check box), the
// page control and the rich edit.
#pragma once

#include <memory>

#include "vcl/Controls.h"

namespace vcl {

class TListView;

class TListColumn {
  public:
    TListColumn(TListView& owner, int index) : owner_(owner), index_(index) {}
    int Index() const { return index_; }
    const String& Caption() const { return caption_; }
    void SetCaption(const String& caption);
    int Width() const { return width_; }
    void SetWidth(int width);

  private:
    friend class TListView;
    TListView& owner_;
    int index_;
    String caption_;
    int width_ = 50;
};

// One row: the caption (column 0), the sub-items (columns 1 and on) and the check box.
class TListItem {
  public:
    TListItem(TListView& owner, int index);
    TListView& Owner() const { return owner_; }
    int Index() const { return index_; }
    const String& Caption() const { return caption_; }
    void SetCaption(const String& caption);
    TStrings SubItems;
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    bool Selected() const;
    void SetSelected(bool selected);

  private:
    friend class TListView;
    TListView& owner_;
    int index_;
    String caption_;
    bool checked_ = false;
};

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

class TListView : public TControl {
  public:
    explicit TListView(TComponent* owner);
    ~TListView() override;

    // Columns.
    TListColumn* AddColumn();
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    // Null for an index out of range.
    TListColumn* Column(int index) const;

    // Rows. A row pointer stays valid until its row is deleted or the list cleared.
    TListItem* AddItem();
    int ItemCount() const { return static_cast<int>(items_.size()); }
    TListItem* Item(int index) const;
    void DeleteItem(int index);
    void ClearItems();

    // The selected row (one at most), or null / -1.
    TListItem* Selected() const;
    int ItemIndex() const { return selected_; }
    // -1 selects nothing; an index out of range is ignored.
    void SetItemIndex(int index);

    TViewStyle ViewStyle() const { return viewStyle_; }
    void SetViewStyle(TViewStyle style);
    bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool on);
    bool GridLines() const { return gridLines_; }
    void SetGridLines(bool on);
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool on);
    // Read-only captions: the operator cannot edit a row's caption in place.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);

    // A row's selection changed (by the operator or by code).
    std::function<void(TComponent* sender, TListItem* item, bool selected)> OnSelectItem;

    // Peers only: what changed in a column or a row.
    void ColumnChanged(int index) { Changed(Change::Columns, index); }
    void ItemChanged(int index) { Changed(Change::Rows, index); }

  private:
    void Renumber();

    std::vector<std::unique_ptr<TListColumn>> columns_;
    std::vector<std::unique_ptr<TListItem>> items_;
    int selected_ = -1;
    TViewStyle viewStyle_ = TViewStyle::vsIcon;
    bool checkboxes_ = false;
    bool gridLines_ = false;
    bool rowSelect_ = false;
    bool readOnly_ = false;
};

class TPageControl : public TControl {
  public:
    explicit TPageControl(TComponent* owner);
};

class TRichEdit : public TControl {
  public:
    explicit TRichEdit(TComponent* owner);
    TStrings Lines;
};

}  // namespace vcl
