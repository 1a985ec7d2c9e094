/*
 * Keeps the tree of controls with its layout, focus and text lists, and tells a control's peer, if
 * it has one, what changed. A component is deleted by its owner and a control also by its parent,
 * whichever goes first; the destructors take the object out of both lists, so it is not deleted
 * twice. Most setters drop unchanged values, store the new one and call Changed. Changes to
 * bounds, alignment or visibility also make the parent run Realign, which docks its children. The
 * active control is kept in the form and cleared when it is destroyed or hidden.
 */
#include "vcl/Controls.h"

#include <algorithm>

#include "vcl/Backend.h"
#include "vcl/Forms.h"

namespace vcl {
namespace {

template <typename T>
void Erase(std::vector<T*>& list, const T* item) {
    // Only takes the pointer out of the list; the object lives on, and an item that is not there
    // is no error.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_ != nullptr) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (owner_ != nullptr) Erase(owner_->components_, this);
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) delete components_.back();  // each leaves the list itself
}

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl() {
    while (!controls_.empty()) delete controls_.back();  // each leaves the list itself
    // Has to come while parent_ is still set, since ParentForm walks up through it. When a form
    // itself is being destroyed the cast no longer finds a TForm, so the dead form is not touched.
    if (TForm* form = ParentForm(); form != nullptr && form->ActiveControl() == this) {
        form->activeControl_ = nullptr;
    }
    peer_.reset();
    if (parent_ == nullptr) return;
    Erase(parent_->controls_, this);
    Erase(parent_->tabList_, this);
    if (align_ != TAlign::alNone) parent_->Realign();
}

void TControl::SetParent(TControl* parent) {
    // A control must not be put under one of its own descendants: the walks up through parent_
    // would never end.
    if (parent == parent_ || parent == this) return;
    if (parent_ != nullptr) {
        Erase(parent_->controls_, this);
        Erase(parent_->tabList_, this);
        if (align_ != TAlign::alNone) parent_->Realign();
    }
    parent_ = parent;
    if (parent_ == nullptr) {
        peer_.reset();
        return;
    }
    parent_->controls_.push_back(this);
    parent_->tabList_.push_back(this);
    if (align_ != TAlign::alNone) parent_->Realign();
    // An existing peer is told of the move. Without one, the form is asked only if it has its
    // handle already.
    if (peer_) {
        Changed(Change::Parent);
    } else if (TForm* form = ParentForm(); form != nullptr && form->HandleAllocated()) {
        form->HandleNeeded();
    }
}

TForm* TControl::ParentForm() {
    for (TControl* control = this; control != nullptr; control = control->parent_) {
        if (auto* form = dynamic_cast<TForm*>(control)) return form;
    }
    return nullptr;
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // Negative sizes become 0: left 10 with width -5 gives Right 10.
    const TRect bounds{left, top, left + std::max(width, 0), top + std::max(height, 0)};
    if (bounds.Left == bounds_.Left && bounds.Top == bounds_.Top && bounds.Right == bounds_.Right &&
        bounds.Bottom == bounds_.Bottom) {
        return;
    }
    SetBoundsQuietly(bounds);
    // For a docked control the parent decides again: an alTop child keeps the height it asked for,
    // but its position and width are replaced.
    if (align_ != TAlign::alNone && parent_ != nullptr) parent_->Realign();
}

// Leaves the parent's layout alone, so that Realign can place children through it. The control's
// own children are laid out again only on a new size, as their bounds are relative to it and a
// mere move does not affect them.
void TControl::SetBoundsQuietly(const TRect& bounds) {
    const bool resized = bounds.Width() != bounds_.Width() || bounds.Height() != bounds_.Height();
    bounds_ = bounds;
    Changed(Change::Bounds);
    if (resized) Realign();
}

TRect TControl::ClientRect() const {
    return TRect{0, 0, Width(), Height()};
}

void TControl::SetAlign(TAlign align) {
    if (align == align_) return;
    align_ = align;
    if (parent_ != nullptr) parent_->Realign();
}

void TControl::Realign() {
    // Placing a child can lead back here through change notifications; the nested call is dropped
    // while the outer one goes on.
    if (realigning_) return;
    realigning_ = true;
    // What is left for the children still to be placed. In 200 by 100, an alTop child of height 20
    // leaves {0, 20, 200, 100}, an alLeft child of width 50 then gets {0, 20, 50, 100}, and
    // alClient gets {50, 20, 200, 100}.
    TRect room = ClientRect();
    const auto place = [&](TAlign which) {
        for (TControl* child : controls_) {
            if (child->align_ != which || !child->visible_) continue;
            const int w = child->Width();
            const int h = child->Height();
            TRect r{};
            switch (which) {
                case TAlign::alTop:
                    r = {room.Left, room.Top, room.Right, room.Top + h};
                    room.Top += h;
                    break;
                case TAlign::alBottom:
                    r = {room.Left, room.Bottom - h, room.Right, room.Bottom};
                    room.Bottom -= h;
                    break;
                case TAlign::alLeft:
                    r = {room.Left, room.Top, room.Left + w, room.Bottom};
                    room.Left += w;
                    break;
                case TAlign::alRight:
                    r = {room.Right - w, room.Top, room.Right, room.Bottom};
                    room.Right -= w;
                    break;
                default:
                    // alClient takes nothing off room, so several such children get the same
                    // rectangle.
                    r = room;
                    break;
            }
            // When docked children need more than there is, room turns inside out; this gives the
            // later ones size 0 rather than a negative one.
            r.Right = std::max(r.Right, r.Left);
            r.Bottom = std::max(r.Bottom, r.Top);
            child->SetBoundsQuietly(r);
        }
    };
    // The order of the passes is the layout rule: top and bottom span the full width, left and
    // right share the height between them, and the client gets the rest. Within a pass the order
    // of controls_ decides.
    for (TAlign which :
         {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
        place(which);
    }
    realigning_ = false;
}

void TControl::SetCaption(const String& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    Changed(Change::Caption);
}

void TControl::SetVisible(bool visible) {
    if (auto* form = dynamic_cast<TForm*>(this)) {
        form->VisibleChanging(visible);
        return;
    }
    if (visible == visible_) return;
    visible_ = visible;
    if (!visible_) {
        TForm* form = ParentForm();
        // Showing looks at the ancestors too, so hiding a panel also clears an active control
        // inside it. visible_ must be updated before this test.
        if (form != nullptr && form->ActiveControl() != nullptr &&
            !form->ActiveControl()->Showing())
            form->activeControl_ = nullptr;
    }
    Changed(Change::Visible);
    if (align_ != TAlign::alNone && parent_ != nullptr) parent_->Realign();
}

bool TControl::Showing() const {
    for (const TControl* control = this; control != nullptr; control = control->parent_) {
        if (!control->visible_) return false;
    }
    return true;
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Changed(Change::Enabled);
}

void TControl::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    Changed(Change::Color);
}

void TControl::SetFont(const TFont& font) {
    if (font == font_) return;
    font_ = font;
    Changed(Change::Font);
}

int TControl::TabOrder() const {
    if (parent_ == nullptr) return 0;
    const auto& list = parent_->tabList_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TControl::SetTabOrder(int order) {
    if (parent_ == nullptr) return;
    auto& list = parent_->tabList_;
    Erase(list, this);
    // Clamped after the control has left the list. In A, B, C, moving A to 5 leaves B, C, clamps
    // to 2 and gives B, C, A.
    const size_t at = std::clamp<size_t>(static_cast<size_t>(std::max(order, 0)), 0, list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
    for (TControl* sibling : list) sibling->Changed(Change::TabOrder);
}

const std::vector<TControl*>& TControl::TabList() const {
    return tabList_;
}

void TControl::SetTabStop(bool tabStop) {
    tabStop_ = tabStop;
}

bool TControl::CanFocus() const {
    if (!focusable_) return false;
    for (const TControl* control = this; control != nullptr; control = control->parent_) {
        // Stricter than Showing: a disabled ancestor also rules out the focus.
        if (!control->visible_ || !control->enabled_) return false;
    }
    return true;
}

bool TControl::Focused() const {
    const TForm* form = const_cast<TControl*>(this)->ParentForm();
    return form != nullptr && form->ActiveControl() == this;
}

void TControl::SetFocus() {
    TForm* form = ParentForm();
    if (form == nullptr || !CanFocus()) return;
    form->SetActiveControl(this);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::SetPeer(std::unique_ptr<Peer> peer) {
    peer_ = std::move(peer);
}

void TControl::Changed(Change what, int index) {
    if (peer_) peer_->Changed(what, index);
}

const String& TStrings::operator[](int index) const {
    // Static, so that the reference returned for a bad index stays valid.
    static const String empty;
    if (index < 0 || index >= Count()) return empty;
    return items_[static_cast<size_t>(index)];
}

void TStrings::SetStrings(int index, const String& text) {
    if (index < 0 || index >= Count()) return;
    items_[static_cast<size_t>(index)] = text;
    Notify(index);
}

int TStrings::Add(const String& text) {
    items_.push_back(text);
    Notify(Count() - 1);
    return Count() - 1;
}

void TStrings::Insert(int index, const String& text) {
    // An index out of range is clamped to the nearest end here, whereas Delete ignores it.
    const int at = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + at, text);
    // -1 instead of a line number, because the lines after the new one have moved as well.
    Notify(-1);
}

void TStrings::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    items_.erase(items_.begin() + index);
    Notify(-1);
}

void TStrings::Clear() {
    if (items_.empty()) return;
    items_.clear();
    Notify(-1);
}

void TStrings::Assign(const std::vector<String>& texts) {
    items_ = texts;
    Notify(-1);
}

String TStrings::Text() const {
    String text;
    // The last line gets a line end too: "a" and "b" give "a\r\nb\r\n", and an empty list gives an
    // empty text.
    for (const String& line : items_) text += line + u"\r\n";
    return text;
}

void TStrings::Notify(int index) const {
    if (changed_) changed_(index);
}

}  // namespace vcl
