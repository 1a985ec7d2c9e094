// The application object: its message loop and the queue of work for the main thread.
// The main thread is the one that created the application object (at program start) or last
// called Initialize.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "win/Text.h"

namespace vcl {

class TForm;  // Controls.h
class TApplication;

// What a window system supplies to the application object. The headless backend, the
// default, waits on the application's own queue and shows errors on the error stream.
class Backend {
  public:
    virtual ~Backend() = default;
    // Called by Initialize on the main thread.
    virtual void Initialize(TApplication& application) = 0;
    // Runs the window system's loop until application.Terminated(), running the queued work
    // (application.ProcessMessages()) as it arrives.
    virtual void Run(TApplication& application) = 0;
    // Called from any thread after work was queued, so that a waiting loop wakes up.
    virtual void Wake() = 0;
    // The default error display: a message box with the error's text.
    virtual void ShowError(const String& text) = 0;
};

class TApplication {
  public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Replaces the backend (a null one is ignored) and hands back the one it replaced.
    std::unique_ptr<Backend> SetBackend(std::unique_ptr<Backend> backend);

    void Initialize();
    bool MainFormOnTaskBar = false;

    // The window layer sets the main form; its close calls Terminate.
    void SetMainForm(TForm* form) { mainForm_ = form; }
    TForm* MainForm() const { return mainForm_; }

    // The message loop: returns at once without a main form, else once Terminate was called.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_.load(); }

    // Runs the work queued for the main thread until the queue is empty; on any other thread it
    // does nothing. An error that escapes a piece of work goes to the default error display.
    void ProcessMessages();
    bool IsMainThread() const;

    // Queues work for the main thread; any thread may call it.
    void Post(std::function<void()> work);

    // Blocks until work is queued or Terminate was called (for loops that wait on the queue).
    void WaitForMessages();

    // The default error display.
    void ShowException(const std::exception& error);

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

}  // namespace vcl
