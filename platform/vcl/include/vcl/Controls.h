// The component model of the toolkit. Components have an owner, which frees them with itself;
// controls also have a parent, the control they sit on. Every property lives here and changes
// through a setter, which tells the control's peer (the backend's native counterpart, present
// once the form has a native window). The control kinds are in StdCtrls.h, ExtCtrls.h,
// ComCtrls.h and Menus.h; the form in Forms.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vcl/Graphics.h"
#include "win/Text.h"

namespace vcl {

class TComponent;
class TControl;
class TForm;
class Peer;  // Backend.h

struct TPoint {
    int X = 0;
    int Y = 0;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

// Shift keys and mouse buttons held during a mouse event.
using TShiftState = unsigned;
constexpr TShiftState ssShift = 1;
constexpr TShiftState ssAlt = 2;
constexpr TShiftState ssCtrl = 4;
constexpr TShiftState ssLeft = 8;
constexpr TShiftState ssRight = 16;

using TNotifyEvent = std::function<void(TComponent* sender)>;
// The key is a character code (8 backspace, 13 return, ...); a handler that sets it to 0
// swallows the key, one that sets another code replaces it.
using TKeyPressEvent = std::function<void(TComponent* sender, char16_t& key)>;
using TMouseMoveEvent = std::function<void(TComponent* sender, TShiftState shift, int x, int y)>;

class TComponent {
  public:
    // Joins the owner's component list, at its end; a null owner owns nothing.
    explicit TComponent(TComponent* owner);
    // Frees the owned components, the last one first, and leaves the owner's list.
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    // The owned components in the order they were created.
    const std::vector<TComponent*>& Components() const { return components_; }

    String Name;

  protected:
    // Frees the owned components now (for owners whose own members must outlive them).
    void DestroyComponents();

  private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
};

// What a setter changed, as the peer is told.
enum class Change {
    Bounds,
    Caption,  // caption or text
    Visible,
    Enabled,
    Color,
    Font,
    TabOrder,
    Focus,
    Parent,
    Style,    // kind-specific settings: read-only, maximum length, word wrap, bevel, columns, ...
    Items,    // strings of a radio group, lines of a memo, menu items
    Index,    // checked state, item index
    Columns,  // list view: a column (index) or all (-1)
    Rows,     // list view: a row (index), all (-1)
    Selection,
    WindowState,
    Icon,
};

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TControl : public TComponent {
  public:
    explicit TControl(TComponent* owner);
    // Leaves its parent; the controls still sitting on it are freed with it.
    ~TControl() override;

    // The parent: where the control sits; coordinates are relative to the parent's client area.
    TControl* Parent() const { return parent_; }
    void SetParent(TControl* parent);
    // The controls that sit on this one, in the order they were placed.
    const std::vector<TControl*>& Controls() const { return controls_; }
    // The form this control sits on (itself for a form), or null.
    TForm* ParentForm();

    // Geometry in pixels at 96 dots per inch, relative to the parent.
    int Left() const { return bounds_.Left; }
    int Top() const { return bounds_.Top; }
    int Width() const { return bounds_.Width(); }
    int Height() const { return bounds_.Height(); }
    TRect BoundsRect() const { return bounds_; }
    virtual void SetBounds(int left, int top, int width, int height);
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
    // The area children are placed in: (0, 0, width, height) of the control.
    virtual TRect ClientRect() const;

    // Placement by the parent's edges; the parent lays its aligned children out again whenever
    // its size or an aligned child changes.
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    // The caption (labels, buttons, boxes, forms) or the text (edit boxes).
    const String& Caption() const { return caption_; }
    void SetCaption(const String& caption);
    const String& Text() const { return caption_; }
    void SetText(const String& text) { SetCaption(text); }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and so is every parent up to the form.
    bool Showing() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    TColor Color() const { return color_; }
    void SetColor(TColor color);

    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);

    // Tab order among the siblings: 0 first; setting it moves the others up or down.
    int TabOrder() const;
    void SetTabOrder(int order);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop);
    // The controls that sit on this one, in tab order.
    const std::vector<TControl*>& TabList() const;
    // Whether the control can take the focus: a kind that takes it (no label, panel or group
    // box), enabled and visible up to its form.
    bool CanFocus() const;
    bool Focused() const;
    // Moves the focus here; the control that loses it gets its exit event.
    void SetFocus();

    TNotifyEvent OnClick;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseLeave;

    // Runs OnClick (no state changes): what a click by code does.
    virtual void Click();

    // The peer, null until the form has a native window. Backends only.
    Peer* GetPeer() const { return peer_.get(); }
    void SetPeer(std::unique_ptr<Peer> peer);

  protected:
    // Tells the peer, if there is one.
    void Changed(Change what, int index = -1);
    // Lays out the aligned children (alTop, alBottom, alLeft, alRight, then alClient).
    void Realign();
    // For kinds that take the focus (and so are tab stops unless told otherwise).
    void SetFocusable() { focusable_ = tabStop_ = true; }

  private:
    friend class TForm;
    void SetBoundsQuietly(const TRect& bounds);

    TControl* parent_ = nullptr;
    std::vector<TControl*> controls_;
    std::vector<TControl*> tabList_;  // the children in tab order
    TRect bounds_;
    TAlign align_ = TAlign::alNone;
    String caption_;
    bool visible_ = true;
    bool enabled_ = true;
    bool tabStop_ = false;
    bool focusable_ = false;
    TColor color_ = clBtnFace;
    TFont font_;
    std::unique_ptr<Peer> peer_;
    bool realigning_ = false;
};

// A list of texts whose owner hears of every change (a memo's lines, a radio group's items,
// a list row's sub-items).
class TStrings {
  public:
    explicit TStrings(std::function<void(int index)> changed = nullptr)
        : changed_(std::move(changed)) {}

    int Count() const { return static_cast<int>(items_.size()); }
    // The text at the index; an index out of range gives the empty text.
    const String& operator[](int index) const;
    const String& Strings(int index) const { return (*this)[index]; }
    // Replaces the text at the index; an index out of range is ignored.
    void SetStrings(int index, const String& text);
    // Appends; answers the new text's index.
    int Add(const String& text);
    void Insert(int index, const String& text);
    void Delete(int index);
    void Clear();
    void Assign(const std::vector<String>& texts);
    const std::vector<String>& Items() const { return items_; }
    // All lines, each followed by CR LF.
    String Text() const;

  private:
    void Notify(int index) const;

    std::function<void(int index)> changed_;
    std::vector<String> items_;
};

}  // namespace vcl
