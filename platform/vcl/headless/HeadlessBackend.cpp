// The headless backend: no window system; tests drive it.
// Implements:
// - the loop (queued work; with no work, the virtual clock moves on to the next timer), wake,
//   native events as posted operator actions
// - one recording peer per control (the changes it was told of)
// - frames of a fixed size per border style
// - message boxes and popup menus answered by script (else the default button / dismissed)
// - the default error display (recorded, and written to the error stream)
// - timers on a virtual clock, fired in order of due time
// - screen, work area and cursor position as the test sets them
// - the notification area (present unless a test removes it) and its icons
#include "headless/HeadlessBackend.h"

#include <algorithm>
#include <cstdio>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Input.h"
#include "vcl/Menus.h"
#include "win/CodePage.h"

namespace vcl {

std::unique_ptr<Backend> CreateBackend() {
    return std::make_unique<headless::HeadlessBackend>();
}

namespace headless {
namespace {

// Keeps the kinds of change in the order told, repeats included, and drops the index that comes
// with them.
class RecordingPeer : public Peer {
  public:
    void Changed(Change what, int) override { changes.push_back(what); }
    std::vector<Change> changes;
};

RecordingPeer* PeerOf(const TControl& control) {
    // The result is null both for a control without a peer and for a peer of another kind.
    return dynamic_cast<RecordingPeer*>(control.GetPeer());
}

bool SameIcon(const TNotifyIconData& a, const TNotifyIconData& b) {
    // Window and id together identify an icon, so two windows can use the same id.
    return a.Wnd == b.Wnd && a.uID == b.uID;
}

}  // namespace

HeadlessBackend::HeadlessBackend() : lastSync_(std::chrono::steady_clock::now()) {}

HeadlessBackend::~HeadlessBackend() = default;

void HeadlessBackend::AnswerMessageBox(int answer) {
    // A fixed answer is wrapped as a function so that both overloads share one queue, in which
    // each box shown uses up one entry.
    boxAnswers_.push_back([answer](const TMessageBoxRequest&) { return answer; });
}

void HeadlessBackend::AnswerMessageBox(std::function<int(const TMessageBoxRequest&)> answer) {
    boxAnswers_.push_back(std::move(answer));
}

void HeadlessBackend::ChooseMenuItem(TMenuItem* item) {
    // Only the pointer is kept, so the item must live until the menu is popped up.
    menuChoices_.push_back([item](TPopupMenu&) { return item; });
}

void HeadlessBackend::ChooseMenuItem(std::function<TMenuItem*(TPopupMenu&)> choice) {
    menuChoices_.push_back(std::move(choice));
}

void HeadlessBackend::ClearRecords() {
    // Only the records go; scripted answers and menu choices still waiting stay queued.
    boxes_.clear();
    errors_.clear();
    menus_.clear();
}

bool HeadlessBackend::ClickTrayIcon(uint32_t id, uint32_t mouseMessage) {
    // The search goes by id alone, so the first icon added wins if several windows share an id.
    const auto icon = std::find_if(trayIcons_.begin(), trayIcons_.end(),
                                   [id](const TrayIcon& t) { return t.Data.uID == id; });
    if (icon == trayIcons_.end() || icon->Data.Wnd == nullptr) return false;
    // The data is copied because the handler may remove or change the icon while the message is
    // handled.
    const TNotifyIconData data = icon->Data;
    input::Message(*data.Wnd, data.uCallbackMessage, data.uID, static_cast<intptr_t>(mouseMessage));
    return true;
}

void HeadlessBackend::PostInput(std::function<void()> action) {
    {
        // The input is queued before the empty work is posted, so a loop woken by that work finds
        // it.
        std::lock_guard<std::mutex> guard(inputLock_);
        inputs_.push_back(std::move(action));
    }
    Application->Post([] {});  // wakes a loop that waits for work
}

bool HeadlessBackend::RunInputs() {
    bool ran = false;
    for (;;) {
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> guard(inputLock_);
            if (inputs_.empty()) return ran;
            // The action leaves the queue and the lock is released before it runs, so it can post
            // further input, which this same call then handles.
            action = std::move(inputs_.front());
            inputs_.pop_front();
        }
        Application->Dispatch(action);
        ran = true;
    }
}

void HeadlessBackend::SetClockFollowsRealTime(bool on) {
    followRealTime_ = on;
    // The reference point restarts here, so real time that passed before the switch is not added
    // to the virtual clock.
    lastSync_ = std::chrono::steady_clock::now();
}

HeadlessBackend::Timer* HeadlessBackend::NextDue(uint64_t until) {
    Timer* next = nullptr;
    for (Timer& t : timers_) {
        if (t.due > until) continue;
        // Timers due at the same moment fire in the order they were started. The pointer returned
        // is good only until timers_ changes.
        if (next == nullptr || t.due < next->due || (t.due == next->due && t.order < next->order))
            next = &t;
    }
    return next;
}

const HeadlessBackend::Timer* HeadlessBackend::Find(const TTimer& timer) const {
    for (const Timer& t : timers_) {
        if (t.timer == &timer) return &t;
    }
    return nullptr;
}

void HeadlessBackend::AdvanceTime(uint64_t ms) {
    const uint64_t until = now_ + ms;
    // The clock stops at each due time, so a handler sees the time it was due. From 0, a timer of
    // 30 advanced by 100 fires at 30, 60 and 90; the clock ends at 100 and the next tick is due at
    // 120.
    while (Timer* next = NextDue(until)) {
        now_ = next->due;
        TTimer* timer = next->timer;
        // The next due time is set before the tick because the entry may be gone afterwards.
        // Counting from the old due time keeps the ticks evenly spaced.
        next->due += timer->Interval();
        timer->Tick();  // may stop, restart or free the timer
        Application->RunQueued();
    }
    now_ = until;
}

bool HeadlessBackend::TimerRunning(const TTimer& timer) const {
    return Find(timer) != nullptr;
}

uint64_t HeadlessBackend::TimerDue(const TTimer& timer) const {
    const Timer* t = Find(timer);
    // A timer that is not running reports 0.
    return t == nullptr ? 0 : t->due;
}

void HeadlessBackend::SetScreen(TRect screen, TRect workArea) {
    screen_ = screen;
    workArea_ = workArea;
}

void HeadlessBackend::Initialize(TApplication&) {}

void HeadlessBackend::Run(TApplication& application) {
    while (!application.Terminated()) {
        // Input goes first, then posted work, and time moves only when both are used up. The
        // checks after them are needed because handlers may have ended the loop and another thread
        // may have posted more.
        RunInputs();
        application.RunQueued();
        if (application.Terminated()) break;
        if (application.HasQueued()) continue;
        if (runAdvancesTime_ && !timers_.empty()) {
            // With no upper bound, a list that is not empty always yields a timer. The clock then
            // jumps without waiting: at 40 with a timer due at 100, it advances by 60.
            const Timer* next = NextDue(UINT64_MAX);
            AdvanceTime(next->due - now_);
            continue;
        }
        application.WaitForMessages();
    }
}

// Nothing is needed here, as Post and Terminate already notify the condition that WaitForMessages
// sleeps on.
void HeadlessBackend::Wake() {}

void HeadlessBackend::ProcessEvents() {
    RunInputs();
    if (!followRealTime_) return;
    const auto now = std::chrono::steady_clock::now();
    const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastSync_);
    // Only the whole milliseconds are added, so the rest carries over: after 10.7 ms the clock
    // advances by 10 and 0.7 counts next time.
    lastSync_ += passed;
    AdvanceTime(static_cast<uint64_t>(passed.count()));
}

std::unique_ptr<Peer> HeadlessBackend::CreatePeer(TControl&) {
    return std::make_unique<RecordingPeer>();
}

TRect HeadlessBackend::FrameExtents(const TForm& form) {
    // The values are the left, top, right and bottom borders. A client area of 200 by 100 in a
    // tool window makes a window of 206 by 123.
    switch (form.BorderStyle()) {
        case TFormBorderStyle::bsNone:
            return TRect{0, 0, 0, 0};
        case TFormBorderStyle::bsSizeable:
            return TRect{4, 27, 4, 4};
        case TFormBorderStyle::bsToolWindow:
            return TRect{3, 20, 3, 3};
        default:
            return TRect{3, 26, 3, 3};
    }
}

void HeadlessBackend::ShowError(const String& text) {
    errors_.push_back(text);
    std::fprintf(stderr, "%s\n", win::Utf16ToAnsi(text).c_str());
}

int HeadlessBackend::ShowMessageBox(const TMessageBoxRequest& request) {
    // The box is recorded before its script runs, and the answer is filled in by index, because
    // the script may show another box and so make the list reallocate.
    const size_t index = boxes_.size();
    boxes_.push_back(ShownBox{request, 0});
    int answer = MessageBoxDefaultAnswer(request.Flags);
    if (!boxAnswers_.empty()) {
        const auto script = std::move(boxAnswers_.front());
        // The script leaves the queue before it is called, so a box shown from inside it gets the
        // next answer, not the same one.
        boxAnswers_.pop_front();
        answer = script(request);
    }
    boxes_[index].Answer = answer;
    return answer;
}

TMenuItem* HeadlessBackend::PopupMenu(TPopupMenu& menu, TPoint at) {
    menus_.push_back(ShownMenu{&menu, at});
    // Null stands for a dismissed menu, which Popup takes as no choice.
    if (menuChoices_.empty()) return nullptr;
    const auto script = std::move(menuChoices_.front());
    menuChoices_.pop_front();
    return script(menu);
}

void HeadlessBackend::StartTimer(TTimer& timer) {
    const uint64_t due = now_ + timer.Interval();
    // A timer has one entry at most: starting it again moves its due time and puts it behind
    // others due at the same moment.
    for (Timer& t : timers_) {
        if (t.timer != &timer) continue;
        t.due = due;
        t.order = ++timerOrder_;
        return;
    }
    timers_.push_back(Timer{&timer, due, ++timerOrder_});
}

void HeadlessBackend::StopTimer(TTimer& timer) {
    // Stopping a timer that has no entry does nothing.
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [&](const Timer& t) { return t.timer == &timer; }),
                  timers_.end());
}

bool HeadlessBackend::NotifyIcon(uint32_t message, const TNotifyIconData& data) {
    const auto found = std::find_if(trayIcons_.begin(), trayIcons_.end(),
                                    [&](const TrayIcon& t) { return SameIcon(t.Data, data); });
    // Adding fails if the icon is there already, while changing and deleting fail if it is not. A
    // change replaces the whole record, not single fields.
    switch (message) {
        case kNimAdd:
            if (found != trayIcons_.end()) return false;
            trayIcons_.push_back(TrayIcon{data});
            return true;
        case kNimModify:
            if (found == trayIcons_.end()) return false;
            found->Data = data;
            return true;
        case kNimDelete:
            if (found == trayIcons_.end()) return false;
            trayIcons_.erase(found);
            return true;
        default:
            return false;
    }
}

HeadlessBackend& Current() {
    // The cast to a reference throws std::bad_cast if a backend of another kind is installed.
    return dynamic_cast<HeadlessBackend&>(Application->GetBackend());
}

const std::vector<Change>& PeerChanges(const TControl& control) {
    // The empty list is static so that a reference to it stays valid. For a recording peer the
    // caller gets the live list, which grows with later changes.
    static const std::vector<Change> none;
    const RecordingPeer* peer = PeerOf(control);
    return peer == nullptr ? none : peer->changes;
}

void ClearPeerChanges(const TControl& control) {
    if (RecordingPeer* peer = PeerOf(control)) peer->changes.clear();
}

}  // namespace headless
}  // namespace vcl
