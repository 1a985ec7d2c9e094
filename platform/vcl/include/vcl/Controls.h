// The component model of the toolkit: components owned by a component (a form owns its
// controls and frees them with itself), and the control classes the windows use, each with
// its font. A backend renders the model; what a class adds beyond its font comes with the
// window that needs it.
#pragma once

#include <vector>

#include "win/Text.h"

namespace vcl {

struct TFont {
    String Name = u"Tahoma";
    int Size = 8;     // points
    int Charset = 1;  // DEFAULT_CHARSET
};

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

  private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
};

class TControl : public TComponent {
  public:
    using TComponent::TComponent;
    TFont Font;
};

// Kinds as the toolkit's class tree has them: a memo and a rich edit are no edit box, a radio
// group is a group box of its own kind.
class TForm : public TControl {
  public:
    using TControl::TControl;
};
class TLabel : public TControl {
  public:
    using TControl::TControl;
};
class TButton : public TControl {
  public:
    using TControl::TControl;
};
class TListView : public TControl {
  public:
    using TControl::TControl;
};
class TGroupBox : public TControl {
  public:
    using TControl::TControl;
};
class TEdit : public TControl {
  public:
    using TControl::TControl;
};
class TPageControl : public TControl {
  public:
    using TControl::TControl;
};
class TRadioButton : public TControl {
  public:
    using TControl::TControl;
};
class TCheckBox : public TControl {
  public:
    using TControl::TControl;
};
class TComboBox : public TControl {
  public:
    using TControl::TControl;
};
class TMemo : public TControl {
  public:
    using TControl::TControl;
};
class TRichEdit : public TControl {
  public:
    using TControl::TControl;
};
class TRadioGroup : public TControl {
  public:
    using TControl::TControl;
};
class TPanel : public TControl {
  public:
    using TControl::TControl;
};

}  // namespace vcl
