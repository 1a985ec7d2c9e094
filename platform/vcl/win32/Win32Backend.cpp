// The Win32 backend.
// Implements:
// - native controls (Win32Peers.cpp) at the model's pixel geometry, 96 dots per inch (the
//   program declares no DPI awareness, so the system scales it on other screens): forms, labels,
//   buttons, edit boxes with the model's key filter on WM_CHAR, check boxes, radio buttons,
//   radio groups, group boxes, panels, memos, combo boxes, and the report list view with check
//   boxes, grid lines and whole-row selection; colours through WM_CTLCOLOR...
// - the loop (GetMessageW until Terminate), wake from any thread (a message posted to the hidden
//   application window), ProcessEvents pumping PeekMessageW, Tab in the model's tab order
// - a form's WM_SYSCOMMAND and its own messages (WM_USER and up: the notification-area
//   callback) through the form's message handler of the model; system commands the model does
//   not carry out go on to DefWindowProcW
// - the hidden application window, whose extended style SetApplicationExStyle sets
// - message boxes (MessageBoxW, the flags and answers as they are), the default error display
// - the popup menu (TrackPopupMenu at the point, its owner brought to the foreground first)
// - timers (SetTimer on the application window)
// - screen, work area, cursor position
// - the notification-area icon (Shell_NotifyIconW): the record as the program fills it, with the
//   executable's own icon (resource 1) for the application's icon
#include "win32/Win32Backend.h"

#include <windows.h>
// After <windows.h>, whose types they use.
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Input.h"
#include "vcl/Menus.h"
#include "vcl/SysUtils.h"
#include "win32/Win32GeometryDump.h"
#include "win32/Win32Peers.h"

namespace vcl::win32 {
namespace {

// The record's size that the program passes (936) is the system's layout up to the balloon's
// flags: what the notification area of every Windows version reads.
static_assert(sizeof(void*) != 4 || offsetof(NOTIFYICONDATAW, dwInfoFlags) + sizeof(DWORD) == 936);

constexpr wchar_t kApplicationClass[] = L"BramblewayApplication";
constexpr UINT kWakeMessage = WM_APP + 1;
constexpr UINT_PTR kDumpTimer = 0x7FFF0000;  // above the ids the toolkit's timers get
constexpr UINT kDumpIntervalMs = 250;
constexpr int kApplicationIconId = 1;

HINSTANCE Instance() {
    return GetModuleHandleW(nullptr);
}

// The program's file name without folder and extension: the caption of error boxes when the
// application has no title.
String ProgramName() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    String name(reinterpret_cast<const char16_t*>(path), length);
    name = name.substr(name.find_last_of(u"\\/") + 1);
    return name.substr(0, name.rfind(u'.'));
}

class Win32Backend : public Backend {
  public:
    ~Win32Backend() override { Shutdown(); }

    void Initialize(TApplication&) override {
        if (window_.load() != nullptr) return;
        INITCOMMONCONTROLSEX controls{
            sizeof(controls), ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
        InitCommonControlsEx(&controls);
        RegisterClasses();
        RegisterApplicationClass();
        HWND window = CreateWindowExW(0, kApplicationClass, Wide(ProgramName()), WS_POPUP, 0, 0, 0,
                                      0, nullptr, nullptr, Instance(), nullptr);
        if (window == nullptr) throw Exception(u"Cannot create the application window");
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        window_.store(window);
        for (auto& [timer, id] : timerIds_) SetTimer(window, id, timer->Interval(), nullptr);
    }

    void Shutdown() override {
        HWND window = window_.exchange(nullptr);
        for (const auto& [owner, id] : icons_) {
            NOTIFYICONDATAW record{};
            record.cbSize = sizeof(record);
            record.hWnd = owner;
            record.uID = id;
            Shell_NotifyIconW(NIM_DELETE, &record);
        }
        icons_.clear();
        if (window != nullptr) {
            for (const auto& [timer, id] : timerIds_) KillTimer(window, id);
            DestroyWindow(window);
        }
        timerIds_.clear();
        timers_.clear();
        if (trayIcon_ != nullptr) DestroyIcon(trayIcon_);
        trayIcon_ = nullptr;
        for (HICON icon : madeIcons_) DestroyIcon(icon);
        madeIcons_.clear();
        ReleaseSharedResources();
    }

    void Run(TApplication& application) override {
        if (window_.load() == nullptr) return;
        application.RunQueued();
        if (GeometryDumpRequested()) SetTimer(window_.load(), kDumpTimer, kDumpIntervalMs, nullptr);
        MSG message;
        while (!application.Terminated()) {
            if (GetMessageW(&message, nullptr, 0, 0) <= 0) break;
            Deliver(message);
        }
    }

    void Wake() override {
        HWND window = window_.load();
        if (window != nullptr) PostMessageW(window, kWakeMessage, 0, 0);
    }

    void ProcessEvents() override {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));  // for the loop that waits
                return;
            }
            Deliver(message);
        }
    }

    std::unique_ptr<Peer> CreatePeer(TControl& control) override {
        if (window_.load() == nullptr) return nullptr;
        return win32::CreatePeer(control);
    }

    TRect FrameExtents(const TForm& form) override { return FrameOf(form); }

    void ShowError(const String& text) override {
        const String caption = Application->Title.empty() ? ProgramName() : Application->Title;
        MessageBoxW(GetActiveWindow(), Wide(text), Wide(caption), MB_OK | MB_ICONERROR);
    }

    int ShowMessageBox(const TMessageBoxRequest& request) override {
        const int answer = MessageBoxW(GetActiveWindow(), Wide(request.Text), Wide(request.Caption),
                                       request.Flags);
        return answer == 0 ? MessageBoxCloseAnswer(request.Flags) : answer;
    }

    TMenuItem* PopupMenu(TPopupMenu& popup, TPoint at) override {
        HWND owner = GetActiveWindow();
        if (owner == nullptr) owner = window_.load();
        if (owner == nullptr) return nullptr;
        HMENU menu = CreatePopupMenu();
        std::vector<TMenuItem*> shown;
        for (TMenuItem* item : popup.Items()) {
            if (!item->Visible()) continue;
            shown.push_back(item);
            AppendMenuW(menu, MF_STRING | (item->Enabled() ? 0 : MF_GRAYED), shown.size(),
                        Wide(item->Caption()));
        }
        // Without the foreground the menu would not close when the operator clicks elsewhere.
        SetForegroundWindow(owner);
        const auto chosen = static_cast<size_t>(TrackPopupMenu(
            menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.X, at.Y, 0, owner, nullptr));
        PostMessageW(owner, WM_NULL, 0, 0);
        DestroyMenu(menu);
        return chosen == 0 || chosen > shown.size() ? nullptr : shown[chosen - 1];
    }

    void StartTimer(TTimer& timer) override {
        auto found = timerIds_.find(&timer);
        if (found == timerIds_.end()) {
            found = timerIds_.emplace(&timer, nextTimerId_++).first;
            timers_[found->second] = &timer;
        }
        // Before the window exists the timer waits for Initialize.
        HWND window = window_.load();
        if (window != nullptr) SetTimer(window, found->second, timer.Interval(), nullptr);
    }

    void StopTimer(TTimer& timer) override {
        const auto found = timerIds_.find(&timer);
        if (found == timerIds_.end()) return;
        HWND window = window_.load();
        if (window != nullptr) KillTimer(window, found->second);
        timers_.erase(found->second);
        timerIds_.erase(found);
    }

    TRect ScreenRect() override {
        return TRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }

    TRect WorkArea() override {
        RECT area;
        if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return ScreenRect();
        return TRect{area.left, area.top, area.right, area.bottom};
    }

    TPoint CursorPos() override {
        POINT at{};
        GetCursorPos(&at);
        return TPoint{at.x, at.y};
    }

    bool HasNotificationArea() override {
        return FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr;
    }

    bool NotifyIcon(uint32_t message, const TNotifyIconData& data) override {
        NOTIFYICONDATAW record{};
        record.cbSize = std::min<DWORD>(data.cbSize, sizeof(record));
        record.hWnd = data.Wnd == nullptr ? nullptr : HandleOf(*data.Wnd);
        record.uID = data.uID;
        record.uFlags = data.uFlags & (NIF_MESSAGE | NIF_ICON | NIF_TIP);
        record.uCallbackMessage = data.uCallbackMessage;
        if ((record.uFlags & NIF_ICON) != 0) record.hIcon = IconOf(data.Icon);
        static_assert(sizeof(record.szTip) == sizeof(data.szTip));
        std::copy(std::begin(data.szTip), std::end(data.szTip),
                  reinterpret_cast<char16_t*>(record.szTip));
        record.szTip[std::size(record.szTip) - 1] = L'\0';
        if (Shell_NotifyIconW(message, &record) == FALSE) return false;
        const auto key = std::make_pair(record.hWnd, record.uID);
        if (message == NIM_ADD) icons_.insert(key);
        if (message == NIM_DELETE) icons_.erase(key);
        return true;
    }

    void SetApplicationExStyle(uint32_t exStyle) override {
        HWND window = window_.load();
        if (window != nullptr) SetWindowLongW(window, GWL_EXSTYLE, static_cast<LONG>(exStyle));
    }

  private:
    static LRESULT CALLBACK ApplicationProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<Win32Backend*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self == nullptr) return DefWindowProcW(window, msg, wParam, lParam);
        switch (msg) {
            case kWakeMessage:
                Application->RunQueued();
                return 0;
            case WM_TIMER: {
                if (wParam == kDumpTimer) {
                    WriteGeometryDump();
                    return 0;
                }
                const auto found = self->timers_.find(wParam);
                if (found != self->timers_.end()) found->second->Tick();
                return 0;
            }
            default:
                return DefWindowProcW(window, msg, wParam, lParam);
        }
    }

    static void RegisterApplicationClass() {
        static const bool registered = [] {
            WNDCLASSEXW windowClass{};
            windowClass.cbSize = sizeof(windowClass);
            windowClass.lpfnWndProc = ApplicationProc;
            windowClass.hInstance = Instance();
            windowClass.lpszClassName = kApplicationClass;
            windowClass.hIcon = LoadIconW(Instance(), MAKEINTRESOURCEW(kApplicationIconId));
            return RegisterClassExW(&windowClass) != 0;
        }();
        (void)registered;
    }

    // Tab and Shift+Tab move the focus in the model's tab order; every other message goes to its
    // window.
    static void Deliver(const MSG& message) {
        if (message.message == WM_KEYDOWN && message.wParam == VK_TAB) {
            if (TForm* form = FormOfWindow(message.hwnd)) {
                input::Tab(*form, GetKeyState(VK_SHIFT) >= 0);
                return;
            }
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    // The application's own icon is the executable's (resource 1), or its file's when the
    // executable has none; another icon comes from its file's bytes.
    HICON IconOf(const TIcon* icon) {
        const int size = GetSystemMetrics(SM_CXSMICON);
        if (icon == nullptr || icon == &Application->Icon) {
            if (trayIcon_ == nullptr) {
                trayIcon_ = static_cast<HICON>(LoadImageW(
                    Instance(), MAKEINTRESOURCEW(kApplicationIconId), IMAGE_ICON, size, size, 0));
            }
            if (trayIcon_ == nullptr)
                trayIcon_ = IconFromFileBytes(Application->Icon.Bytes(), size);
            return trayIcon_;
        }
        HICON made = IconFromFileBytes(icon->Bytes(), size);
        if (made != nullptr) madeIcons_.push_back(made);
        return made;
    }

    std::atomic<HWND> window_{nullptr};  // the hidden application window
    std::map<TTimer*, UINT_PTR> timerIds_;
    std::map<UINT_PTR, TTimer*> timers_;
    UINT_PTR nextTimerId_ = 1;
    std::set<std::pair<HWND, UINT>> icons_;  // added and not yet removed
    HICON trayIcon_ = nullptr;
    std::vector<HICON> madeIcons_;
};

}  // namespace

TRect NativeGeometry(const TControl& control) {
    HWND window = HandleOf(control);
    if (window == nullptr) return TRect{};
    RECT area;
    if (control.Parent() == nullptr) {
        GetClientRect(window, &area);
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        return TRect{origin.x, origin.y, origin.x + area.right, origin.y + area.bottom};
    }
    GetWindowRect(window, &area);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&area), 2);
    return TRect{area.left, area.top, area.right, area.bottom};
}

String NativeText(const TControl& control) {
    HWND window = HandleOf(control);
    return window == nullptr ? String() : WindowText(window);
}

bool NativeVisible(const TControl& control) {
    HWND window = HandleOf(control);
    return window != nullptr && (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

int NativeItemCount(const TControl& control) {
    HWND window = HandleOf(control);
    if (window == nullptr || dynamic_cast<const TListView*>(&control) == nullptr) return 0;
    return static_cast<int>(SendMessageW(window, LVM_GETITEMCOUNT, 0, 0));
}

}  // namespace vcl::win32

namespace vcl {

std::unique_ptr<Backend> CreateBackend() {
    return std::make_unique<win32::Win32Backend>();
}

}  // namespace vcl
