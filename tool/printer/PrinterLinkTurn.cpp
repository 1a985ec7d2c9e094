#include "PrinterLinkTurn.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "mdlFunction.h"
#include "vcl/Forms.h"

namespace {

constexpr uint32_t kMainThreadStepMs = 100;

struct User {
    std::thread::id thread;
    int level;  // the dispatch depth it took the link at
    bool operator==(const User&) const = default;
};

User Caller() {
    return {std::this_thread::get_id(), vcl::Application->DispatchDepth()};
}

std::mutex turnLock;
std::condition_variable turnEnded;
std::optional<User> holder;

}  // namespace

bool TakeLinkTurn() {
    const User caller = Caller();
    std::unique_lock guard(turnLock);
    if (!vcl::Application->IsMainThread()) {
        turnEnded.wait(guard, [] { return !holder; });
    } else {
        while (holder) {
            // Only the outer handler can end that turn, and it waits for this one to return.
            if (holder->thread == caller.thread) return false;
            guard.unlock();
            DelayMs(kMainThreadStepMs);
            guard.lock();
        }
    }
    holder = caller;
    return true;
}

void EndLinkTurn() {
    {
        std::lock_guard guard(turnLock);
        holder.reset();
    }
    turnEnded.notify_all();
}

bool HoldsLinkTurn() {
    const User caller = Caller();
    std::lock_guard guard(turnLock);
    return holder == caller;
}
