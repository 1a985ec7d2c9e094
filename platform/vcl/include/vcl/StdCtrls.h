// The standard controls: label, button, edit box, check box, radio button, group box, combo
// box and memo. Operator input reaches them through Input.h.
#pragma once

#include "vcl/Controls.h"

namespace vcl {

class TLabel : public TControl {
  public:
    explicit TLabel(TComponent* owner);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);
    // Off: the label keeps the size it was given; on (the default): it fits its caption.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);

  private:
    bool wordWrap_ = false;
    bool autoSize_ = true;
};

class TButton : public TControl {
  public:
    explicit TButton(TComponent* owner);
};

class TEdit : public TControl {
  public:
    explicit TEdit(TComponent* owner);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    // The most characters the operator can enter; 0 for no limit. Texts set by code are kept
    // whole.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int maxLength);

    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnChange;  // the operator changed the text

  private:
    bool readOnly_ = false;
    int maxLength_ = 0;
};

// A check box. Its state set by code raises no event; a click by the operator toggles the state
// and then raises OnClick.
class TCheckBox : public TControl {
  public:
    explicit TCheckBox(TComponent* owner);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);

  private:
    bool checked_ = false;
};

class TRadioButton : public TControl {
  public:
    explicit TRadioButton(TComponent* owner);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);

  private:
    bool checked_ = false;
};

class TGroupBox : public TControl {
  public:
    explicit TGroupBox(TComponent* owner);
};

class TComboBox : public TControl {
  public:
    explicit TComboBox(TComponent* owner);
    TStrings Items;
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);

  private:
    int itemIndex_ = -1;
};

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo : public TControl {
  public:
    explicit TMemo(TComponent* owner);
    // The lines; every change reaches the peer.
    TStrings Lines;
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle scrollBars);

  private:
    bool wordWrap_ = true;
    bool readOnly_ = false;
    TScrollStyle scrollBars_ = TScrollStyle::ssNone;
};

}  // namespace vcl
