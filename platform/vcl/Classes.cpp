/*
 * Runs work on threads of its own and brings results and errors to the main thread through
 * Application->Post. Start launches Main, which calls Execute and turns whatever that throws into
 * an exception thrown from posted work. Synchronize blocks until its work has run, while Queue
 * only posts it.
 */
#include "vcl/Classes.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "vcl/Forms.h"
#include "vcl/SysUtils.h"
#include "win/CodePage.h"

namespace vcl {
namespace {

// The text of an error, for the default error display on the main thread.
String ErrorText(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Exception*>(&error)) return own->Message();
    return win::AnsiToUtf16(error.what());
}

// Throwing inside the posted closure moves the error off the worker thread, where an escaped
// exception would end the process.
void ReportOnMainThread(String text) {
    Application->Post([text = std::move(text)] { throw Exception(text); });
}

}  // namespace

struct TThread::State {
    std::thread thread;
    bool started = false;
};

TThread::TThread() : state_(std::make_unique<State>()) {}

TThread::~TThread() {
    WaitFor();
}

void TThread::Start() {
    if (state_->started) return;
    state_->started = true;
    // Has to be set before Start to count. The detached thread leaves state_->thread empty, so the
    // WaitFor in the destructor returns at once.
    if (FreeOnTerminate) {
        // Nothing of this object may be touched once the thread runs: it frees it.
        std::thread([this] {
            Main();
            delete this;
        }).detach();
        return;
    }
    state_->thread = std::thread([this] { Main(); });
}

void TThread::WaitFor() {
    if (!state_->thread.joinable()) return;
    if (state_->thread.get_id() == std::this_thread::get_id()) {
        state_->thread.detach();  // a thread that frees itself from Execute
        return;
    }
    state_->thread.join();
}

void TThread::Main() {
    try {
        Execute();
    } catch (const std::exception& error) {
        ReportOnMainThread(ErrorText(error));
    } catch (...) {
        ReportOnMainThread(u"Unknown error in a thread");
    }
    finished_.store(true);
}

void TThread::Synchronize(const std::function<void()>& work) {
    if (Application->IsMainThread()) {
        work();
        return;
    }
    struct Call {
        std::mutex lock;
        std::condition_variable doneSignal;
        bool done = false;
        std::exception_ptr error;
    };
    auto call = std::make_shared<Call>();
    // work can be captured by reference because the caller stays here until done is set. call is
    // shared because the closure still uses the lock and the signal while the caller wakes.
    Application->Post([call, &work] {
        try {
            work();
        } catch (...) {
            call->error = std::current_exception();
        }
        std::lock_guard<std::mutex> guard(call->lock);
        call->done = true;
        call->doneSignal.notify_all();
    });
    std::unique_lock<std::mutex> guard(call->lock);
    // The predicate covers a closure that finished before this wait began.
    call->doneSignal.wait(guard, [&] { return call->done; });
    if (call->error) std::rethrow_exception(call->error);
}

void TThread::Queue(std::function<void()> work) {
    Application->Post(std::move(work));
}

}  // namespace vcl
