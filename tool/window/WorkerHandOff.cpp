/*
 * Passes work from worker threads to the main thread and ties it to the life of one window. Each
 * piece of work remembers the life number current when it was handed over, and is dropped if that
 * number has changed or the window is closing by the time it runs. Enlist and Discharge keep the
 * count that CloseWindow waits on. One mutex guards all the shared state, and one condition
 * variable wakes every kind of waiter.
 */
#include "WorkerHandOff.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>

#include "vcl/Forms.h"

namespace handoff {
namespace {

std::mutex lock;
std::condition_variable changed;  // a call done, a worker ended, the window closing
TfrmMain_UDP* openWindow = nullptr;
uint64_t windowLife = 0;  // counts up at every opening, so old work never reaches a new window
bool closing = false;
int workers = 0;

// The window the work was handed to, when it is still the open one (main thread).
TfrmMain_UDP* WindowOfLife(uint64_t life) {
    std::lock_guard guard(lock);
    // The pointer stays valid after the lock is released because opening and closing also happen
    // on the main thread.
    return life == windowLife && !closing ? openWindow : nullptr;
}

uint64_t CurrentLife() {
    std::lock_guard guard(lock);
    return windowLife;
}

}  // namespace

void OpenWindow(TfrmMain_UDP& window) {
    std::lock_guard guard(lock);
    openWindow = &window;
    ++windowLife;
    closing = false;
}

void CloseWindow() {
    std::unique_lock guard(lock);
    closing = true;
    changed.notify_all();
    // The wait releases the lock so that Discharge can get in. Setting closing first frees workers
    // blocked in Call, which this blocked main thread could no longer serve.
    changed.wait(guard, [] { return workers == 0; });
    openWindow = nullptr;
    ++windowLife;
}

bool Closing() {
    std::lock_guard guard(lock);
    return closing;
}

bool Enlist() {
    std::lock_guard guard(lock);
    if (closing) return false;
    ++workers;
    return true;
}

void Discharge() {
    std::lock_guard guard(lock);
    --workers;
    changed.notify_all();
}

void Post(std::function<void(TfrmMain_UDP&)> work) {
    const uint64_t life = CurrentLife();
    vcl::Application->Post([life, work = std::move(work)] {
        if (TfrmMain_UDP* window = WindowOfLife(life)) work(*window);
    });
}

bool Call(const std::function<void(TfrmMain_UDP&)>& work) {
    const uint64_t life = CurrentLife();
    // Queuing and waiting here would make the main thread wait for itself.
    if (vcl::Application->IsMainThread()) {
        TfrmMain_UDP* window = WindowOfLife(life);
        if (window != nullptr) work(*window);
        return window != nullptr;
    }
    struct State {
        bool ran = false;
        bool done = false;
        std::exception_ptr error;
    };
    // Shared, because the caller may give up while the queued work still refers to it.
    auto state = std::make_shared<State>();
    vcl::Application->Post([life, state, work] {
        TfrmMain_UDP* window = WindowOfLife(life);
        try {
            if (window != nullptr) work(*window);
        } catch (...) {
            state->error = std::current_exception();
        }
        // The lock is taken only after the work has run, so the work itself may call functions
        // here that lock.
        std::lock_guard guard(lock);
        state->ran = window != nullptr;
        state->done = true;
        changed.notify_all();
    });
    std::unique_lock guard(lock);
    changed.wait(guard, [&] { return state->done || closing || life != windowLife; });
    // An error from the work reaches the worker that asked for it.
    if (state->error) std::rethrow_exception(state->error);
    return state->done && state->ran;
}

}  // namespace handoff
