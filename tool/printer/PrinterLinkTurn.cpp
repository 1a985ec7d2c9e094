#include "PrinterLinkTurn.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "mdlFunction.h"
#include "vcl/Forms.h"

namespace {

constexpr uint32_t kMainThreadStepMs = 100;

std::mutex turnLock;
std::condition_variable turnEnded;
std::optional<std::thread::id> holder;

}  // namespace

void TakeLinkTurn() {
    std::unique_lock guard(turnLock);
    if (!vcl::Application->IsMainThread()) {
        turnEnded.wait(guard, [] { return !holder; });
    } else {
        while (holder) {
            guard.unlock();
            DelayMs(kMainThreadStepMs);
            guard.lock();
        }
    }
    holder = std::this_thread::get_id();
}

void EndLinkTurn() {
    {
        std::lock_guard guard(turnLock);
        holder.reset();
    }
    turnEnded.notify_all();
}

bool HoldsLinkTurn() {
    std::lock_guard guard(turnLock);
    return holder == std::this_thread::get_id();
}
