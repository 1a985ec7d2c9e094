// The popup menu and its items.
#pragma once

#include <vector>

#include "vcl/Controls.h"

namespace vcl {

class TPopupMenu;

// A menu item: created with the menu (or another component) as owner and added to the menu.
class TMenuItem : public TComponent {
  public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;
    const String& Caption() const { return caption_; }
    void SetCaption(const String& caption);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    TNotifyEvent OnClick;
    // Runs OnClick.
    void Click();

  private:
    friend class TPopupMenu;
    TPopupMenu* menu_ = nullptr;
    String caption_;
    bool enabled_ = true;
    bool visible_ = true;
};

class TPopupMenu : public TComponent {
  public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;
    // Appends the item; it leaves the menu when it is freed.
    void Add(TMenuItem* item);
    const std::vector<TMenuItem*>& Items() const { return items_; }

    // Opens the menu at the screen point and waits for the operator's choice; the chosen item's
    // click runs through the guarded dispatch before Popup returns. Main thread only.
    void Popup(int x, int y);

  private:
    friend class TMenuItem;
    std::vector<TMenuItem*> items_;
};

}  // namespace vcl
