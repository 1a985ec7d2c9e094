// Panels, radio groups and timers.
#pragma once

#include "vcl/Controls.h"

namespace vcl {

enum class TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TControl {
  public:
    explicit TPanel(TComponent* owner);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut bevel);

  private:
    TBevelCut bevelOuter_ = TBevelCut::bvRaised;
};

// A group box of radio buttons, one per item, laid out in columns. The index set by code raises
// no event; a click by the operator on an item selects it and then raises OnClick.
class TRadioGroup : public TControl {
  public:
    explicit TRadioGroup(TComponent* owner);
    TStrings Items;
    int ItemIndex() const { return itemIndex_; }
    // -1 selects no item; an index out of range is ignored.
    void SetItemIndex(int index);
    int Columns() const { return columns_; }
    void SetColumns(int columns);

  private:
    int itemIndex_ = -1;
    int columns_ = 1;
};

// Raises OnTimer every Interval milliseconds while it is enabled and its interval is above 0.
// Changing the interval or enabling it starts the count anew; a tick runs on the
// main thread through the guarded dispatch.
class TTimer : public TComponent {
  public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    TNotifyEvent OnTimer;
    // Whether the timer counts: enabled and an interval above 0.
    bool Active() const { return enabled_ && interval_ > 0; }

    // What the backend calls at each tick.
    void Tick();

  private:
    void Update();

    bool enabled_ = true;
    unsigned interval_ = 1000;
    bool running_ = false;
};

}  // namespace vcl
