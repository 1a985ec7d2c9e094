// The interface between the model and a window system. Each backend library (headless, qt,
// win32) implements it and defines CreateBackend once; a program links exactly one of them.
#pragma once

#include <memory>

#include "vcl/Controls.h"
#include "vcl/Dialogs.h"
#include "vcl/ShellApi.h"

namespace vcl {

class TApplication;
class TForm;
class TMenuItem;
class TPopupMenu;
class TTimer;

// The native counterpart of one control. It shows the model and turns the operator's input
// into the model's events through Input.h.
class Peer {
  public:
    virtual ~Peer() = default;
    // A property of the control changed (index: the column, row or item concerned, or -1 for
    // all); the peer reads the new state from the model.
    virtual void Changed(Change what, int index) = 0;
};

class Backend {
  public:
    virtual ~Backend() = default;

    // Called by TApplication::Initialize on the main thread. A window system connects to its
    // display here; without one it raises an Exception whose text says so.
    virtual void Initialize(TApplication& application) = 0;
    // Called by TApplication::Finalize once the forms are freed: the window system is left;
    // the services then work without it (errors to the error stream, no windows).
    virtual void Shutdown() = 0;
    // Runs the native loop until application.Terminated(), running the queued work
    // (application.RunQueued()) as it arrives.
    virtual void Run(TApplication& application) = 0;
    // Called from any thread after work was queued or Terminate was called, so that a waiting
    // loop wakes up.
    virtual void Wake() = 0;
    // Handles the pending native events (input, timers, painting) and returns.
    virtual void ProcessEvents() = 0;

    // The peer for a control of the form whose native window is being made (the form first,
    // then each control after its parent). Null for a control the backend does not show.
    virtual std::unique_ptr<Peer> CreatePeer(TControl& control) = 0;
    // The frame around a form's client area with the form's border style: left, top (with the
    // title bar), right and bottom thickness in pixels.
    virtual TRect FrameExtents(const TForm& form) = 0;

    // The default error display: a message box with the error's text.
    virtual void ShowError(const String& text) = 0;
    virtual int ShowMessageBox(const TMessageBoxRequest& request) = 0;
    // Shows the menu at the screen point and answers the item the operator chose, or null.
    virtual TMenuItem* PopupMenu(TPopupMenu& menu, TPoint at) = 0;

    // Timers: started (or restarted with a new interval) and stopped; each tick calls
    // timer.Tick() on the main thread.
    virtual void StartTimer(TTimer& timer) = 0;
    virtual void StopTimer(TTimer& timer) = 0;

    virtual TRect ScreenRect() = 0;
    virtual TRect WorkArea() = 0;
    virtual TPoint CursorPos() = 0;

    virtual bool HasNotificationArea() = 0;
    virtual bool NotifyIcon(uint32_t message, const TNotifyIconData& data) = 0;

    // The extended style of the platform's hidden application window, where there is one.
    virtual void SetApplicationExStyle(uint32_t /*exStyle*/) {}
};

// The backend of the library the program links.
std::unique_ptr<Backend> CreateBackend();

}  // namespace vcl
