// Threads with a call-over to the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace vcl {

// A worker thread. Every thread is created suspended (a derived class's Execute cannot run
// before its constructor has ended) and runs Execute once Start is called; with FreeOnTerminate
// it frees itself when Execute has returned (and must not be touched after Start). An error that
// escapes Execute goes to the default error display.
class TThread {
  public:
    TThread();
    // Without FreeOnTerminate: waits until Execute has returned. A derived class whose Execute
    // uses its own members calls Terminate and WaitFor in its destructor.
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts a suspended thread; a second call does nothing.
    void Start();
    // Asks the thread to end: Execute reads Terminated.
    void Terminate() { terminated_.store(true); }
    bool Terminated() const { return terminated_.load(); }
    // Waits until Execute has returned (not for a thread that frees itself).
    void WaitFor();
    bool Finished() const { return finished_.load(); }

    bool FreeOnTerminate = false;

    // Runs the work on the main thread and waits until it has run; on the main thread it runs
    // at once. An error that escapes the work is raised again in the caller.
    static void Synchronize(const std::function<void()>& work);
    // Queues the work for the main thread and returns at once.
    static void Queue(std::function<void()> work);

  protected:
    virtual void Execute() = 0;

  private:
    struct State;
    void Main();

    std::unique_ptr<State> state_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
};

}  // namespace vcl
