// Forms, the application object and the screen.
//
// The application object runs the message loop and owns the backend. The main thread is the
// one that created the application object (at program start) or last called Initialize. Every
// event that comes from a backend runs through TApplication::Dispatch: an error that escapes
// the handler goes to the default error display and never crosses the native loop.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "vcl/Controls.h"
#include "vcl/Dialogs.h"
#include "vcl/Graphics.h"
#include "vcl/Messages.h"

namespace vcl {

class Backend;  // Backend.h

enum class TWindowState { wsNormal, wsMinimized, wsMaximized };
enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow };
enum class TPosition { poDesigned, poScreenCenter };
using TBorderIcons = unsigned;
constexpr TBorderIcons biSystemMenu = 1;
constexpr TBorderIcons biMinimize = 2;
constexpr TBorderIcons biMaximize = 4;

using TCloseQueryEvent = std::function<void(TComponent* sender, bool& canClose)>;

// A top-level window. Left, Top, Width and Height are the outer frame on the screen; the client
// area is what the controls sit on.
class TForm : public TControl {
  public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }
    void SetClientSize(int width, int height);
    void SetClientWidth(int width) { SetClientSize(width, clientHeight_); }
    void SetClientHeight(int height) { SetClientSize(clientWidth_, height); }
    TRect ClientRect() const override;
    // Sets the outer frame; the client area follows from the frame of the border style.
    void SetBounds(int left, int top, int width, int height) override;

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);
    // poScreenCenter centres the window on the screen's work area when it is first shown.
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position);
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);

    // The window icon; the backend is told by IconChanged after Icon.LoadFromFile.
    TIcon Icon;
    void IconChanged() { Changed(Change::Icon); }

    // The control that has the focus, or null.
    TControl* ActiveControl() const { return activeControl_; }
    // Moves the focus to the next (or previous) control in tab order that can take it.
    void SelectNext(bool forward = true);

    // Runs OnCreate through the guarded dispatch (Application->CreateForm does so).
    void DoCreate();
    // Closes the window: OnCloseQuery decides; when it allows, the window is hidden, and the
    // main form's close ends the message loop. An error in OnCloseQuery refuses the close and
    // goes on to the caller (and so to the default error display).
    void Close();
    // Brings the window to the front and gives it the input focus.
    void BringToFront();

    // Window messages: Perform sends one to WndProc and answers its Result. WndProc passes
    // what it does not handle to DefaultHandler, the system's default handling (for
    // kWmSysCommand: kScMinimize minimises, kScRestore restores, kScClose closes). A form that
    // hides itself while it handles kScMinimize on a desktop without a notification area is
    // minimised instead, so that it can come back.
    intptr_t Perform(uint32_t msg, uintptr_t wParam, intptr_t lParam);
    virtual void WndProc(TMessage& message);
    void DefaultHandler(TMessage& message);

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnResize;  // the client size or the window state changed
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnClose;

    // Backends only: the native window exists (each control has its peer).
    bool HandleAllocated() const { return GetPeer() != nullptr; }
    // Creates the peers of the form and of every control on it that has none.
    void HandleNeeded();
    // The operator moved or resized the window (the model follows without telling the peer).
    void NativeMoved(int left, int top);
    // Focus bookkeeping for SetFocus and the backends.
    void SetActiveControl(TControl* control);

  private:
    friend class TControl;
    void VisibleChanging(bool visible);
    void Centre();

    int clientWidth_ = 0;
    int clientHeight_ = 0;
    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TPosition position_ = TPosition::poDesigned;
    TWindowState windowState_ = TWindowState::wsNormal;
    TControl* activeControl_ = nullptr;
    bool centred_ = false;
    bool minimising_ = false;  // a minimise command is being handled
};

class TApplication : public TComponent {
  public:
    TApplication();
    ~TApplication() override;

    // Replaces the backend (a null one is ignored) and hands back the one it replaced; tests
    // only. The program's backend comes from CreateBackend (Backend.h).
    std::unique_ptr<Backend> SetBackend(std::unique_ptr<Backend> backend);
    Backend& GetBackend() const { return *backend_; }

    // Makes the calling thread the main thread and starts the backend (for a window system:
    // connects to the display; without one it raises an Exception saying so).
    void Initialize();
    // Frees the forms and shuts the backend down (a window system disconnects); afterwards no
    // window can be made. The end of the process does it; a second call does nothing.
    void Finalize();
    bool MainFormOnTaskBar = false;
    // The application's own icon (the notification-area icon uses it).
    TIcon Icon;
    String Title;

    // Creates a form owned by the application and runs its OnCreate; the first form created so
    // becomes the main form.
    template <typename Form>
    void CreateForm(Form*& reference) {
        reference = new Form(this);
        if (mainForm_ == nullptr) mainForm_ = reference;
        reference->DoCreate();
    }
    void SetMainForm(TForm* form) { mainForm_ = form; }
    TForm* MainForm() const { return mainForm_; }

    // The message loop: returns at once without a main form; else shows the main form and
    // runs until Terminate was called (the main form's close calls it).
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_.load(); }

    // Handles what is pending: the backend's native events (input, timers, painting) and the
    // work queued for the main thread, until none is left. On any other thread it does nothing.
    void ProcessMessages();
    bool IsMainThread() const;

    // Queues work for the main thread; any thread may call it.
    void Post(std::function<void()> work);
    // Runs the queued work until the queue is empty (backends, from their loop).
    void RunQueued();
    // Blocks until work is queued or Terminate was called (for loops that wait on the queue).
    void WaitForMessages();
    // Whether work is queued.
    bool HasQueued();

    // The guarded dispatch: runs the handler; an error that escapes it goes to the default
    // error display. Every event from a backend enters here.
    void Dispatch(const std::function<void()>& handler) noexcept;
    // How many dispatches are running on the calling thread, one inside another: a handler that
    // waits while messages are handled runs the handlers of those messages one level deeper.
    int DispatchDepth() const;

    // The default error display.
    void ShowException(const std::exception& error);

    // A message box with the platform's flags (Dialogs.h); answers kIdOk, kIdCancel, kIdYes, ...
    int ShowMessageBox(const String& text, const String& caption, unsigned flags);

    // The extended style of the platform's hidden application window (kWsExToolWindow, ...);
    // backends without such a window keep nothing.
    void SetWindowExStyle(uint32_t exStyle);

  private:
    bool RunOne();

    std::unique_ptr<Backend> backend_;
    TForm* mainForm_ = nullptr;
    std::atomic<bool> terminated_{false};
    std::atomic<std::thread::id> mainThread_;
    std::mutex queueLock_;
    std::condition_variable queued_;
    std::deque<std::function<void()>> queue_;
};

extern TApplication* const Application;

// The screen the windows are on (the primary one), in pixels at 96 dots per inch.
class TScreen {
  public:
    int Width() const;
    int Height() const;
    // The screen without the task bar and other docked bars.
    TRect WorkAreaRect() const;
    // The mouse cursor's position on the screen.
    TPoint CursorPos() const;
};

extern TScreen* const Screen;

}  // namespace vcl
