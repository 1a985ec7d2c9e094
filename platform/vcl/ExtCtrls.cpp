/*
 * Holds the state of a panel, a radio group and a timer, and passes on only real changes. The
 * controls report theirs through Changed, while the timer starts and stops itself in the backend.
 * running_ records whether the backend holds the timer, and Update brings it in line with Active.
 * The backend's ticks come back through Tick, which runs the handler under Dispatch.
 */
#include "vcl/ExtCtrls.h"

#include "vcl/Backend.h"
#include "vcl/Forms.h"

namespace vcl {

TPanel::TPanel(TComponent* owner) : TControl(owner) {}

void TPanel::SetBevelOuter(TBevelCut bevel) {
    if (bevel == bevelOuter_) return;
    bevelOuter_ = bevel;
    Changed(Change::Style);
}

TRadioGroup::TRadioGroup(TComponent* owner)
    : TControl(owner), Items([this](int index) {
          // The selection is dropped before the change is announced when it falls past the end:
          // index 2 becomes -1 once two items are left.
          if (itemIndex_ >= Items.Count()) itemIndex_ = -1;
          Changed(Change::Items, index);
      }) {
    SetFocusable();
}

void TRadioGroup::SetItemIndex(int index) {
    if (index < -1 || index >= Items.Count() || index == itemIndex_) return;
    itemIndex_ = index;
    Changed(Change::Index);
}

void TRadioGroup::SetColumns(int columns) {
    if (columns < 1 || columns == columns_) return;
    columns_ = columns;
    Changed(Change::Style);
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    Update();
}

TTimer::~TTimer() {
    if (running_) Application->GetBackend().StopTimer(*this);
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Update();
}

void TTimer::SetInterval(unsigned ms) {
    if (ms == interval_) return;
    interval_ = ms;
    // Update returns early for a timer that is already running, so the new interval has to be
    // handed over here.
    if (running_ && Active()) {
        Application->GetBackend().StartTimer(*this);  // the count starts anew
        return;
    }
    Update();
}

void TTimer::Update() {
    Backend& backend = Application->GetBackend();
    if (!Active()) {
        if (running_) backend.StopTimer(*this);
        running_ = false;
        return;
    }
    if (running_) return;
    running_ = true;
    backend.StartTimer(*this);
}

void TTimer::Tick() {
    if (!running_) return;
    Application->Dispatch([this] {
        if (OnTimer) OnTimer(this);
    });
}

}  // namespace vcl
