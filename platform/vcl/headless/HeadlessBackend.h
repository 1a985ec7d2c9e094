// The window-less backend, which tests drive. The operator's input comes from vcl/Input.h;
// this header adds what a test needs beyond it: scripted answers to message boxes and menus,
// a virtual clock for the timers, and a record of what the backend was asked to show.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "vcl/Backend.h"

namespace vcl {
namespace headless {

// A message box the program showed, with the answer it got.
struct ShownBox {
    TMessageBoxRequest Request;
    int Answer = 0;
};

// A popup menu the program opened.
struct ShownMenu {
    TPopupMenu* Menu = nullptr;
    TPoint At;
};

// A notification-area icon the program added.
struct TrayIcon {
    TNotifyIconData Data;
};

class HeadlessBackend : public Backend {
  public:
    HeadlessBackend();
    ~HeadlessBackend() override;

    // Scripts. A message box takes the next scripted answer; with none left it answers with
    // its default button. A scripted answer may be a function that also acts (for instance
    // clicks something) while the box is open.
    void AnswerMessageBox(int answer);
    void AnswerMessageBox(std::function<int(const TMessageBoxRequest&)> answer);
    // A menu takes the next scripted choice (an item of the menu, or null to dismiss it); with
    // none left it is dismissed.
    void ChooseMenuItem(TMenuItem* item);
    void ChooseMenuItem(std::function<TMenuItem*(TPopupMenu&)> choice);

    // What was shown, in order; errors are the default error display's texts.
    const std::vector<ShownBox>& MessageBoxes() const { return boxes_; }
    const std::vector<String>& Errors() const { return errors_; }
    const std::vector<ShownMenu>& Menus() const { return menus_; }
    void ClearRecords();
    // The icons in the notification area now.
    const std::vector<TrayIcon>& TrayIcons() const { return trayIcons_; }
    void SetHasNotificationArea(bool has) { hasTray_ = has; }
    // A mouse message (kWmLButtonDown, kWmRButtonDown, ...) on the icon of the id: its window
    // gets the icon's callback message. False when there is no such icon.
    bool ClickTrayIcon(uint32_t id, uint32_t mouseMessage);

    // An operator action that arrives as a native event: it runs at the next ProcessEvents
    // (ProcessMessages, a wait that keeps handling messages) or in Run.
    void PostInput(std::function<void()> action);

    // The virtual clock: milliseconds since the backend was made. Timers fire only when it
    // moves on.
    uint64_t Now() const { return now_; }
    // Moves the clock on by ms, firing every timer that comes due on the way, in order of due
    // time (equal times in the order the timers were started), each at its due time; work
    // queued for the main thread runs after each tick.
    void AdvanceTime(uint64_t ms);
    // Whether the timer is running, and when it fires next.
    bool TimerRunning(const TTimer& timer) const;
    uint64_t TimerDue(const TTimer& timer) const;

    // The screen and the cursor.
    void SetScreen(TRect screen, TRect workArea);
    void SetCursorPos(TPoint at) { cursor_ = at; }

    // On: ProcessEvents moves the clock on by the real time passed since the last call, so
    // that timers run during waits that keep handling messages. Off by default.
    void SetClockFollowsRealTime(bool on);

    // When Run finds no queued work, it moves the clock on to the next timer (on by default),
    // so that a loop driven by timers runs at once; off, it waits for queued work.
    void SetRunAdvancesTime(bool on) { runAdvancesTime_ = on; }

    // Backend.
    void Initialize(TApplication& application) override;
    void Shutdown() override {}
    void Run(TApplication& application) override;
    void Wake() override;
    void ProcessEvents() override;
    std::unique_ptr<Peer> CreatePeer(TControl& control) override;
    TRect FrameExtents(const TForm& form) override;
    void ShowError(const String& text) override;
    int ShowMessageBox(const TMessageBoxRequest& request) override;
    TMenuItem* PopupMenu(TPopupMenu& menu, TPoint at) override;
    void StartTimer(TTimer& timer) override;
    void StopTimer(TTimer& timer) override;
    TRect ScreenRect() override { return screen_; }
    TRect WorkArea() override { return workArea_; }
    TPoint CursorPos() override { return cursor_; }
    bool HasNotificationArea() override { return hasTray_; }
    bool NotifyIcon(uint32_t message, const TNotifyIconData& data) override;

  private:
    struct Timer {
        TTimer* timer;
        uint64_t due;
        uint64_t order;
    };
    Timer* NextDue(uint64_t until);
    const Timer* Find(const TTimer& timer) const;
    bool RunInputs();

    std::deque<std::function<int(const TMessageBoxRequest&)>> boxAnswers_;
    std::deque<std::function<TMenuItem*(TPopupMenu&)>> menuChoices_;
    std::vector<ShownBox> boxes_;
    std::vector<String> errors_;
    std::vector<ShownMenu> menus_;
    std::vector<TrayIcon> trayIcons_;
    std::vector<Timer> timers_;
    std::mutex inputLock_;
    std::deque<std::function<void()>> inputs_;
    bool followRealTime_ = false;
    std::chrono::steady_clock::time_point lastSync_;
    uint64_t now_ = 0;
    uint64_t timerOrder_ = 0;
    TRect screen_{0, 0, 1920, 1080};
    TRect workArea_{0, 0, 1920, 1040};
    TPoint cursor_;
    bool hasTray_ = true;
    bool runAdvancesTime_ = true;
};

// The headless backend the application runs on; tests only (it must be the current backend).
HeadlessBackend& Current();

// The changes a control's peer was told of, in order (for tests of the setters).
const std::vector<Change>& PeerChanges(const TControl& control);
void ClearPeerChanges(const TControl& control);

}  // namespace headless
}  // namespace vcl
