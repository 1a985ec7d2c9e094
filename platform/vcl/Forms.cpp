#include "vcl/Forms.h"

#include "headless/HeadlessBackend.h"
#include "vcl/SysUtils.h"
#include "win/CodePage.h"

namespace vcl {

TApplication::TApplication()
    : backend_(std::make_unique<HeadlessBackend>()), mainThread_(std::this_thread::get_id()) {}

TApplication::~TApplication() = default;

std::unique_ptr<Backend> TApplication::SetBackend(std::unique_ptr<Backend> backend) {
    if (backend) std::swap(backend, backend_);
    return backend;
}

void TApplication::Initialize() {
    mainThread_.store(std::this_thread::get_id());
    terminated_.store(false);
    backend_->Initialize(*this);
}

void TApplication::Run() {
    if (mainForm_ == nullptr) return;
    backend_->Run(*this);
}

void TApplication::Terminate() {
    terminated_.store(true);
    { std::lock_guard<std::mutex> guard(queueLock_); }
    queued_.notify_all();
    backend_->Wake();
}

bool TApplication::IsMainThread() const {
    return std::this_thread::get_id() == mainThread_.load();
}

void TApplication::Post(std::function<void()> work) {
    if (!work) return;
    {
        std::lock_guard<std::mutex> guard(queueLock_);
        queue_.push_back(std::move(work));
    }
    queued_.notify_all();
    backend_->Wake();
}

void TApplication::WaitForMessages() {
    std::unique_lock<std::mutex> guard(queueLock_);
    queued_.wait(guard, [this] { return !queue_.empty() || terminated_.load(); });
}

bool TApplication::RunOne() {
    std::function<void()> work;
    {
        std::lock_guard<std::mutex> guard(queueLock_);
        if (queue_.empty()) return false;
        work = std::move(queue_.front());
        queue_.pop_front();
    }
    try {
        work();
    } catch (const std::exception& error) {
        ShowException(error);
    }
    return true;
}

void TApplication::ProcessMessages() {
    if (!IsMainThread()) return;
    while (RunOne()) {
    }
}

void TApplication::ShowException(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Exception*>(&error)) {
        backend_->ShowError(own->Message());
        return;
    }
    backend_->ShowError(win::AnsiToUtf16(error.what()));
}

namespace {
TApplication application;
}

TApplication* const Application = &application;

}  // namespace vcl
