/*
 * Runs forms and the application around them. Window messages enter a form through Perform, pass
 * WndProc and end in DefaultHandler, which closes the form or changes its window state. The
 * application owns the backend, a locked queue of posted work and the loop's termination flag.
 * Handlers run through Dispatch, which shows their exceptions instead of letting them escape.
 * Initialize, Run and Finalize are meant to be called in that order, and the screen object asks
 * the backend anew for each value.
 */
#include "vcl/Forms.h"

#include "vcl/Backend.h"
#include "vcl/SysUtils.h"
#include "win/CodePage.h"

namespace vcl {
namespace {

TRect Frame(const TForm& form) {
    return Application->GetBackend().FrameExtents(form);
}

// The controls on the parent in tab order, depth first: a container's controls follow it.
void CollectTabOrder(TControl& parent, std::vector<TControl*>& order) {
    for (TControl* control : parent.TabList()) {
        order.push_back(control);
        CollectTabOrder(*control, order);
    }
}

void CreatePeers(Backend& backend, TControl& control) {
    // A control that has a peer keeps it, so a repeated call only fills in what was added since.
    // The parent gets its peer before its children do.
    if (control.GetPeer() == nullptr) control.SetPeer(backend.CreatePeer(control));
    for (TControl* child : control.Controls()) CreatePeers(backend, *child);
}

}  // namespace

TForm::TForm(TComponent* owner) : TControl(owner) {
    visible_ = false;  // a form is made hidden and shown by Show
    SetColor(clBtnFace);
}

TForm::~TForm() = default;

void TForm::SetClientSize(int width, int height) {
    // SetBounds takes the frame off again, so the sums must match: borders of 4, 27, 4 and 4
    // around a client area of 100 by 50 make a window of 108 by 81.
    const TRect frame = Frame(*this);
    SetBounds(Left(), Top(), frame.Left + width + frame.Right, frame.Top + height + frame.Bottom);
}

TRect TForm::ClientRect() const {
    return TRect{0, 0, clientWidth_, clientHeight_};
}

void TForm::SetBounds(int left, int top, int width, int height) {
    const TRect frame = Frame(*this);
    // A window smaller than its frame gets a client area of 0, not a negative one. The client size
    // is stored before the base class hears of the bounds, and OnResize fires only when that size
    // changed, so a plain move stays silent.
    const int clientWidth = std::max(width - frame.Left - frame.Right, 0);
    const int clientHeight = std::max(height - frame.Top - frame.Bottom, 0);
    const bool resized = clientWidth != clientWidth_ || clientHeight != clientHeight_;
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    TControl::SetBounds(left, top, width, height);
    if (resized && OnResize) OnResize(this);
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    if (style == borderStyle_) return;
    // This has to be set before SetClientSize, which asks the backend for the frame of the form as
    // it now stands.
    borderStyle_ = style;
    Changed(Change::Style);
    SetClientSize(clientWidth_, clientHeight_);  // the frame changed, the client area stays
}

void TForm::SetBorderIcons(TBorderIcons icons) {
    if (icons == borderIcons_) return;
    borderIcons_ = icons;
    Changed(Change::Style);
}

void TForm::SetPosition(TPosition position) {
    position_ = position;
}

void TForm::SetWindowState(TWindowState state) {
    if (state == windowState_) return;
    windowState_ = state;
    Changed(Change::WindowState);
    if (OnResize) OnResize(this);
}

void TForm::SelectNext(bool forward) {
    std::vector<TControl*> order;
    CollectTabOrder(*this, order);
    std::vector<TControl*> stops;
    // The filter runs after the walk, so a control inside a container counts even if the container
    // itself is no tab stop.
    for (TControl* control : order) {
        if (control->TabStop() && control->CanFocus()) stops.push_back(control);
    }
    if (stops.empty()) return;
    const auto at = std::find(stops.begin(), stops.end(), activeControl_);
    size_t next = 0;
    // When the active control is none of the stops, going forward enters at the first and going
    // backward at the last.
    if (at == stops.end()) {
        next = forward ? 0 : stops.size() - 1;
    } else {
        const size_t here = static_cast<size_t>(at - stops.begin());
        // The size is added before 1 is taken off because the index is unsigned: going back from 0
        // among 3 stops gives (0 + 3 - 1) % 3 = 2.
        next = forward ? (here + 1) % stops.size() : (here + stops.size() - 1) % stops.size();
    }
    stops[next]->SetFocus();
}

void TForm::DoCreate() {
    Application->Dispatch([this] {
        if (OnCreate) OnCreate(this);
    });
}

void TForm::Close() {
    bool canClose = true;
    // The query handler can veto by clearing canClose, and then nothing else happens. A closed
    // form is hidden, not freed, so it can be shown again; closing the main form also ends the
    // application loop.
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    if (!canClose) return;
    if (OnClose) OnClose(this);
    Hide();
    if (Application->MainForm() == this) Application->Terminate();
}

void TForm::BringToFront() {
    if (windowState_ == TWindowState::wsMinimized) SetWindowState(TWindowState::wsNormal);
    Changed(Change::Focus);
}

intptr_t TForm::Perform(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    TMessage message{msg, wParam, lParam, 0};
    // Windows uses the low four bits of a system command internally, so they are masked off:
    // 0xF022 compares as 0xF020.
    const bool minimising = msg == kWmSysCommand && (wParam & 0xFFF0) == kScMinimize;
    const bool wasMinimising = minimising_;
    // The flag stays set through nested messages, so VisibleChanging can tell a Hide made while
    // handling a minimise from any other. Both ways out put back the earlier value, not false, or
    // an inner message would end the outer minimise.
    minimising_ = minimising_ || minimising;
    try {
        WndProc(message);
    } catch (...) {
        minimising_ = wasMinimising;
        throw;
    }
    minimising_ = wasMinimising;
    return message.Result;
}

void TForm::WndProc(TMessage& message) {
    DefaultHandler(message);
}

void TForm::DefaultHandler(TMessage& message) {
    if (message.Msg == kWmClose) {
        Close();
        return;
    }
    if (message.Msg != kWmSysCommand) return;
    switch (message.WParam & 0xFFF0) {
        case kScMinimize:
            SetWindowState(TWindowState::wsMinimized);
            break;
        case kScMaximize:
            // Maximising is the one command that depends on the border icons; a form without that
            // icon ignores it.
            if ((borderIcons_ & biMaximize) != 0) SetWindowState(TWindowState::wsMaximized);
            break;
        case kScRestore:
            SetWindowState(TWindowState::wsNormal);
            break;
        case kScClose:
            Close();
            break;
        default:
            break;
    }
}

void TForm::HandleNeeded() {
    CreatePeers(Application->GetBackend(), *this);
}

void TForm::NativeMoved(int left, int top) {
    const TRect bounds = BoundsRect();
    // Calling the base class directly leaves the client size alone and does not fire OnResize, as
    // only the position is new.
    TControl::SetBounds(left, top, bounds.Width(), bounds.Height());
}

void TForm::SetActiveControl(TControl* control) {
    if (control == activeControl_) return;
    TControl* previous = activeControl_;
    // The new control is stored before the exit handler runs. A handler that moves the focus makes
    // a nested call, and the comparison after it then stops this outdated one.
    activeControl_ = control;
    if (previous != nullptr && previous->OnExit) previous->OnExit(previous);
    if (activeControl_ != control) return;  // the exit handler moved the focus itself
    if (control == nullptr) return;
    control->Changed(Change::Focus);
    if (control->OnEnter) control->OnEnter(control);
}

void TForm::VisibleChanging(bool visible) {
    if (visible == TControl::Visible()) return;
    if (!visible && minimising_ && !Application->GetBackend().HasNotificationArea()) {
        // Hidden, the window could not come back without a notification area: it is
        // minimised as usual instead.
        SetWindowState(TWindowState::wsMinimized);
        return;
    }
    if (!visible) {
        visible_ = false;
        Changed(Change::Visible);
        if (OnHide) OnHide(this);
        return;
    }
    // The form and its controls have their peers before the show handler runs.
    HandleNeeded();
    // Centring happens at the first show at most. centred_ is set whatever the position setting
    // is, so later shows keep the place the form has by then.
    if (!centred_ && position_ == TPosition::poScreenCenter) Centre();
    centred_ = true;
    visible_ = true;
    // The show handler prepares the window before it appears; the window appears also when
    // the handler fails, as far as it got.
    try {
        if (OnShow) OnShow(this);
    } catch (...) {
        Changed(Change::Visible);
        throw;
    }
    Changed(Change::Visible);
}

void TForm::Centre() {
    const TRect screen = Application->GetBackend().ScreenRect();
    // Half of the spare room is added to the screen's origin: a form 300 wide on a screen 800 wide
    // starting at 0 gets left 250.
    NativeMoved(screen.Left + (screen.Width() - Width()) / 2,
                screen.Top + (screen.Height() - Height()) / 2);
}

TApplication::TApplication()
    : TComponent(nullptr), backend_(CreateBackend()), mainThread_(std::this_thread::get_id()) {}

TApplication::~TApplication() {
    Finalize();
}

void TApplication::Finalize() {
    // The destructor calls this as well, so both steps must bear being run again after an explicit
    // call.
    DestroyComponents();  // the forms, while the backend still stands
    backend_->Shutdown();
}

std::unique_ptr<Backend> TApplication::SetBackend(std::unique_ptr<Backend> backend) {
    // The swap hands the former backend to the caller, who then owns it. A null argument changes
    // nothing and null comes back. Neither backend is initialised or shut down here.
    if (backend) std::swap(backend, backend_);
    return backend;
}

void TApplication::Initialize() {
    // The calling thread becomes the main thread, the only one on which RunQueued and
    // ProcessMessages do anything. Clearing the flag lets Run enter the loop after an earlier
    // Terminate.
    mainThread_.store(std::this_thread::get_id());
    terminated_.store(false);
    backend_->Initialize(*this);
}

void TApplication::Run() {
    if (mainForm_ == nullptr) return;
    // Dispatch shows an error from the show handler and lets the loop start all the same. If the
    // handler terminated the application, the loop is never entered.
    Dispatch([this] { mainForm_->Show(); });
    if (!terminated_.load()) backend_->Run(*this);
}

void TApplication::Terminate() {
    // The empty locked block after this closes a gap: a waiter may have tested the flag but not
    // yet be asleep, and would miss the notification if the lock were not taken in between.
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
    // This reaches a thread in WaitForMessages, while Wake gives the backend a chance to rouse a
    // loop that waits in its own way.
    queued_.notify_all();
    backend_->Wake();
}

void TApplication::WaitForMessages() {
    std::unique_lock<std::mutex> guard(queueLock_);
    queued_.wait(guard, [this] { return !queue_.empty() || terminated_.load(); });
}

bool TApplication::HasQueued() {
    std::lock_guard<std::mutex> guard(queueLock_);
    return !queue_.empty();
}

bool TApplication::RunOne() {
    std::function<void()> work;
    {
        std::lock_guard<std::mutex> guard(queueLock_);
        if (queue_.empty()) return false;
        // The work is taken off the queue and the lock released before it runs, so it can call
        // Post without deadlocking.
        work = std::move(queue_.front());
        queue_.pop_front();
    }
    Dispatch(work);
    return true;
}

void TApplication::RunQueued() {
    if (!IsMainThread()) return;
    // Work posted by the work being run is handled in the same call, as the loop goes on until the
    // queue is empty.
    while (RunOne()) {
    }
}

void TApplication::ProcessMessages() {
    if (!IsMainThread()) return;
    backend_->ProcessEvents();
    RunQueued();
}

namespace {
// Dispatches running on this thread: more than one while a handler's wait handles messages.
thread_local int dispatchDepth = 0;
}  // namespace

int TApplication::DispatchDepth() const {
    return dispatchDepth;
}

void TApplication::Dispatch(const std::function<void()>& handler) noexcept {
    // This guard outlives the try block, so the depth still counts this dispatch while an error is
    // being shown.
    struct Nesting {
        Nesting() { ++dispatchDepth; }
        ~Nesting() { --dispatchDepth; }
    } nesting;
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        backend_->ShowError(u"Unknown error");
    }
}

void TApplication::ShowException(const std::exception& error) {
    try {
        // The library's own exceptions carry UTF-16 text and are shown unconverted; what() of
        // others is narrow text and goes through the code page.
        if (const auto* own = dynamic_cast<const Exception*>(&error)) {
            backend_->ShowError(own->Message());
            return;
        }
        backend_->ShowError(win::AnsiToUtf16(error.what()));
    } catch (...) {
        // The error display itself failed; nothing is left to tell.
    }
}

int TApplication::ShowMessageBox(const String& text, const String& caption, unsigned flags) {
    return backend_->ShowMessageBox(TMessageBoxRequest{text, caption, flags});
}

void TApplication::SetWindowExStyle(uint32_t exStyle) {
    backend_->SetApplicationExStyle(exStyle);
}

namespace {
TApplication application;
TScreen screen;
}  // namespace

// Both pointers are address constants, set before any constructor of a global object runs. The
// objects themselves are constructed in their turn, so using them earlier is not covered by this.
TApplication* const Application = &application;
TScreen* const Screen = &screen;

int TScreen::Width() const {
    return Application->GetBackend().ScreenRect().Width();
}

int TScreen::Height() const {
    return Application->GetBackend().ScreenRect().Height();
}

TRect TScreen::WorkAreaRect() const {
    return Application->GetBackend().WorkArea();
}

TPoint TScreen::CursorPos() const {
    return Application->GetBackend().CursorPos();
}

}  // namespace vcl
