/*
 * Links menu items with their popup menu and runs the chosen one. An item made with a menu as its
 * owner adds itself, and either side clears the link when it is destroyed. Popup lets the backend
 * choose an item, then clicks it under Dispatch.
 */
#include "vcl/Menus.h"

#include <algorithm>

#include "vcl/Backend.h"
#include "vcl/Forms.h"

namespace vcl {

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {
    if (auto* menu = dynamic_cast<TPopupMenu*>(owner)) menu->Add(this);
}

TMenuItem::~TMenuItem() {
    if (menu_ == nullptr) return;
    auto& items = menu_->items_;
    items.erase(std::remove(items.begin(), items.end(), this), items.end());
}

void TMenuItem::SetCaption(const String& caption) {
    caption_ = caption;
}

void TMenuItem::SetEnabled(bool enabled) {
    enabled_ = enabled;
}

void TMenuItem::SetVisible(bool visible) {
    visible_ = visible;
}

void TMenuItem::Click() {
    if (OnClick) OnClick(this);
}

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner) {}

TPopupMenu::~TPopupMenu() {
    // An item that outlives the menu must not reach into its list from the item's destructor.
    for (TMenuItem* item : items_) item->menu_ = nullptr;
}

void TPopupMenu::Add(TMenuItem* item) {
    // An item belongs to one menu at most; the first one keeps it.
    if (item == nullptr || item->menu_ != nullptr) return;
    item->menu_ = this;
    items_.push_back(item);
}

void TPopupMenu::Popup(int x, int y) {
    TMenuItem* chosen = Application->GetBackend().PopupMenu(*this, TPoint{x, y});
    if (chosen == nullptr || !chosen->Enabled() || !chosen->Visible()) return;
    Application->Dispatch([chosen] { chosen->Click(); });
}

}  // namespace vcl
