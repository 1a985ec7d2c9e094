// The Qt 6 Widgets backend.
// Implements:
// - the display check before the QApplication exists (one clear error, no abort without one)
// - 96 dots per inch whatever the screen (no scaling, font DPI 96), the Fusion style
// - the loop (QApplication::exec until Terminate), wake from any thread, ProcessEvents
// - one widget per control (QtPeers.cpp) at the model's pixel geometry, input fed back through
//   vcl/Input.h, focus changes followed
// - message boxes with the platform's flags and answers, the default error display (on the
//   offscreen platform: written to the error stream and answered by the default button)
// - the popup menu at a screen point
// - timers as precise QTimers
// - screen, work area, cursor position
// - the notification-area icon (QSystemTrayIcon): left click and right click reach the
//   record's window as its callback message
#include "qt/QtBackend.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyleFactory>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "qt/QtGeometryDump.h"
#include "qt/QtPeers.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Input.h"
#include "vcl/Menus.h"
#include "vcl/SysUtils.h"
#include "win/CodePage.h"

namespace vcl::qt {
namespace {

// The platforms that need no display server.
bool NeedsNoDisplay(const std::string& platform) {
    for (const char* name : {"offscreen", "minimal", "vnc", "linuxfb", "eglfs", "vkkhrdisplay"}) {
        // A match at position 0 makes this a prefix test, so a platform given with options, such
        // as "offscreen:key=value", still counts. An empty name matches none of the entries.
        if (platform.rfind(name, 0) == 0) return true;
    }
    return false;
}

// Whether an X display can be reached; Qt would abort the process without one.
bool CanReachXDisplay() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return false;
    // Two null arguments take the display from DISPLAY and the default screen. xcb_connect never
    // answers null, so failure shows only through xcb_connection_has_error, and even a failed
    // connection has to be disconnected to free it.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

void CheckDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // A null pointer must not reach std::string, so an unset variable becomes the empty name. Like
    // every name outside the list, it then needs a reachable X display.
    const std::string name = platform == nullptr ? "" : platform;
    if (NeedsNoDisplay(name) || CanReachXDisplay()) return;
    throw Exception(
        u"No display: the window needs an X display (set DISPLAY) or "
        u"QT_QPA_PLATFORM=offscreen.");
}

// Pixels at 96 dots per inch, whatever the screen says.
void ForceDpi96() {
    // Qt reads these variables while the application object is built, so they have to be in place
    // before that. With the font DPI at 96, Qt's point sizes agree with TFont::PixelHeight: 8
    // points give (8 * 96 + 36) / 72 = 11 pixels.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");
    qputenv("QT_FONT_DPI", "96");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
}

QMessageBox::Icon IconOf(unsigned flags) {
    // The icon is one value inside the flags rather than a set of separate bits, so the masked
    // part is compared whole. A value without a case shows no icon.
    switch (flags & kMbIconMask) {
        case kMbIconError:
            return QMessageBox::Critical;
        case kMbIconQuestion:
            return QMessageBox::Question;
        case kMbIconWarning:
            return QMessageBox::Warning;
        case kMbIconInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

QString ButtonText(int answer) {
    switch (answer) {
        case kIdOk:
            return QMessageBox::tr("OK");
        case kIdCancel:
            return QMessageBox::tr("Cancel");
        case kIdAbort:
            return QMessageBox::tr("Abort");
        case kIdRetry:
            return QMessageBox::tr("Retry");
        case kIdIgnore:
            return QMessageBox::tr("Ignore");
        case kIdYes:
            return QMessageBox::tr("Yes");
        default:
            return QMessageBox::tr("No");
    }
}

// The result is a null pixmap when there is no icon, when it is empty or when its bytes cannot be
// decoded. ShowTrayData tests for that to choose its fallback.
QPixmap PixmapOf(const TIcon* icon) {
    QPixmap pixmap;
    if (icon != nullptr && !icon->Empty()) {
        pixmap.loadFromData(icon->Bytes().data(), static_cast<uint>(icon->Bytes().size()), "ICO");
    }
    return pixmap;
}

TRect ToRect(const QRect& r) {
    // The right and bottom edges are exclusive here, while QRect::right() is left + width - 1. A
    // QRect at left 10 with width 100 gives 110, not the 109 that right() would answer.
    return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// A null qtApp_ stands for the time before Initialize and after Shutdown. Methods that need Qt
// test it first and fall back to a null, zero or fixed answer, or do nothing, because widgets
// cannot exist without a QApplication.
class QtBackend : public Backend {
  public:
    ~QtBackend() override { Shutdown(); }

    void Shutdown() override {
        // The timers and tray icons are Qt objects and go before the application they depend on.
        // Everything is left empty, so the destructor can run this again after an explicit
        // Shutdown.
        timers_.clear();
        trayIcons_.clear();
        qtApp_.reset();
    }

    void Initialize(TApplication&) override {
        if (qtApp_) return;
        // The order matters: the display check must raise its Exception before Qt gets the chance
        // to abort, and the environment and the rounding policy only count when set before the
        // QApplication is constructed.
        CheckDisplay();
        ForceDpi96();
        QApplication::setHighDpiScaleFactorRoundingPolicy(
            Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
        qtApp_ = std::make_unique<QApplication>(argc_, argv_);
        // Qt must be left before the process's static objects go.
        static const bool registered = std::atexit([] { Application->Finalize(); }) == 0;
        (void)registered;
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // Hiding the last window, as a form does when it lives on in the notification area, must
        // not end the loop; leaving it is up to Terminate.
        QApplication::setQuitOnLastWindowClosed(false);
        QObject::connect(qtApp_.get(), &QApplication::focusChanged,
                         [](QWidget*, QWidget* now) { FollowFocus(now); });
    }

    void Run(TApplication& application) override {
        if (!qtApp_) return;
        // Work queued before the loop starts runs first and may itself call Terminate.
        // QCoreApplication::exit has no effect while no loop is running, so that case is caught
        // here instead of entering exec.
        application.RunQueued();
        if (application.Terminated()) return;
        ScheduleGeometryDump();
        QApplication::exec();
    }

    void Wake() override {
        // Without an application object there is no loop to wake. The work stays in the queue, and
        // Run drains it before it enters the loop.
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) return;
        QMetaObject::invokeMethod(
            app,
            [] {
                // This runs on the application object's thread, whichever thread called Wake. The
                // queue is emptied before the test, so work posted ahead of Terminate is still
                // done. Several wakes may be pending at once; the later ones simply find an empty
                // queue.
                Application->RunQueued();
                if (Application->Terminated()) QCoreApplication::exit(0);
            },
            Qt::QueuedConnection);
    }

    void ProcessEvents() override {
        if (!qtApp_) return;
        QCoreApplication::sendPostedEvents();
        // AllEvents without WaitForMoreEvents handles what is pending and returns instead of
        // blocking for new input.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    std::unique_ptr<Peer> CreatePeer(TControl& control) override {
        if (!qtApp_) return nullptr;
        // The qualification is needed: inside the class the plain name would find this member
        // function, not the free function that builds the widget.
        return qt::CreatePeer(control);
    }

    TRect FrameExtents(const TForm& form) override {
        if (form.BorderStyle() == TFormBorderStyle::bsNone) return TRect{};
        TRect frame;
        if (MeasuredFrame(form, frame)) return frame;
        return TRect{};  // unknown until the window manager has framed the window
    }

    void ShowError(const String& text) override {
        // An error can arrive before Initialize or after Shutdown, when only the error stream is
        // left. Otherwise the text goes through ShowMessageBox, which makes its own exception for
        // the offscreen platform.
        if (!qtApp_) {
            std::fprintf(stderr, "%s\n", win::Utf16ToAnsi(text).c_str());
            return;
        }
        const String title = Application->Title.empty()
                                 ? FromQString(QCoreApplication::applicationName())
                                 : Application->Title;
        ShowMessageBox(TMessageBoxRequest{text, title, kMbOk | kMbIconError});
    }

    int ShowMessageBox(const TMessageBoxRequest& request) override {
        // A box no one can see (no window system, or the offscreen platform of tests and CI)
        // goes to the error stream and takes its default button instead of waiting forever.
        if (!qtApp_ || QGuiApplication::platformName() == QStringLiteral("offscreen")) {
            std::fprintf(stderr, "%s\n", win::Utf16ToAnsi(request.Text).c_str());
            return MessageBoxDefaultAnswer(request.Flags);
        }
        QMessageBox box(IconOf(request.Flags), ToQString(request.Caption), ToQString(request.Text));
        if ((request.Flags & kMbTopMost) != 0) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        // Three is the most buttons a box can have here; MessageBoxButtons fills the array and
        // answers how many entries count.
        int answers[3];
        const int count = MessageBoxButtons(request.Flags, answers);
        std::map<QAbstractButton*, int> byButton;
        const int defaultAnswer = MessageBoxDefaultAnswer(request.Flags);
        for (int i = 0; i < count; ++i) {
            // Every button gets the same role, so the role says nothing about the choice. The map
            // from button to answer is what identifies it after exec.
            QPushButton* button = box.addButton(ButtonText(answers[i]), QMessageBox::AcceptRole);
            byButton[button] = answers[i];
            if (answers[i] == defaultAnswer) box.setDefaultButton(button);
            // The escape button is the one Qt reports when the box is dismissed by the Esc key or
            // its window is closed. One button may be both default and escape button.
            if (answers[i] == MessageBoxCloseAnswer(request.Flags)) box.setEscapeButton(button);
        }
        box.exec();
        const auto chosen = byButton.find(box.clickedButton());
        // When the box ends without any button, for instance because the application is leaving
        // its loops, clickedButton is null, is not in the map and counts as closing the box.
        return chosen == byButton.end() ? MessageBoxCloseAnswer(request.Flags) : chosen->second;
    }

    TMenuItem* PopupMenu(TPopupMenu& popup, TPoint at) override {
        if (!qtApp_) return nullptr;
        QMenu menu;
        std::map<QAction*, TMenuItem*> byAction;
        for (TMenuItem* item : popup.Items()) {
            // Hidden items get no action at all, while disabled ones are shown but cannot be
            // chosen.
            if (!item->Visible()) continue;
            QAction* action = menu.addAction(ToQString(item->Caption()));
            action->setEnabled(item->Enabled());
            byAction[action] = item;
        }
        // exec blocks until the menu closes and answers null when it was dismissed. Null is never
        // a key of the map, so the caller gets null too. The chosen item is only handed back; its
        // click is not run here.
        const auto chosen = byAction.find(menu.exec(QPoint(at.X, at.Y)));
        return chosen == byAction.end() ? nullptr : chosen->second;
    }

    void StartTimer(TTimer& timer) override {
        // The first start creates an empty slot that is filled below. A later start finds the
        // existing QTimer and merely restarts it with the current interval, so the tick is
        // connected once.
        auto& qtimer = timers_[&timer];
        if (!qtimer) {
            qtimer = std::make_unique<QTimer>();
            qtimer->setTimerType(Qt::PreciseTimer);
            // The connection holds a reference to the TTimer, which therefore has to be stopped
            // before it is destroyed.
            QObject::connect(qtimer.get(), &QTimer::timeout, [&timer] { timer.Tick(); });
        }
        // The interval is unsigned but QTimer takes an int. Without the limit, 3000000000 ms would
        // turn into a negative number; with it, it becomes 2147483647 ms.
        qtimer->start(static_cast<int>(std::min(timer.Interval(), 0x7FFFFFFFu)));
    }

    void StopTimer(TTimer& timer) override {
        const auto found = timers_.find(&timer);
        if (found == timers_.end()) return;
        // The timer may be stopped from its own tick: the QTimer goes once that has returned.
        QTimer* qtimer = found->second.release();
        // The slot is given up at once, so a StartTimer from within the same tick makes a fresh
        // QTimer instead of reviving the one about to be deleted.
        timers_.erase(found);
        qtimer->stop();
        // Cuts the link to the TTimer now, since that object may be gone by the time the deferred
        // deletion happens.
        qtimer->disconnect();
        qtimer->deleteLater();
    }

    TRect ScreenRect() override {
        const QScreen* screen = qtApp_ ? QGuiApplication::primaryScreen() : nullptr;
        // Without an application or a primary screen a fixed size of 1024 by 768 stands in, so
        // that callers always have a non-empty rectangle to compute with.
        return screen == nullptr ? TRect{0, 0, 1024, 768} : ToRect(screen->geometry());
    }

    TRect WorkArea() override {
        const QScreen* screen = qtApp_ ? QGuiApplication::primaryScreen() : nullptr;
        return screen == nullptr ? ScreenRect() : ToRect(screen->availableGeometry());
    }

    TPoint CursorPos() override {
        if (!qtApp_) return TPoint{};
        const QPoint at = QCursor::pos();
        return TPoint{at.x(), at.y()};
    }

    bool HasNotificationArea() override {
        return qtApp_ && QSystemTrayIcon::isSystemTrayAvailable();
    }

    bool NotifyIcon(uint32_t message, const TNotifyIconData& data) override {
        // Window and id together identify an icon, so two forms may use the same id.
        const auto key = std::make_pair(data.Wnd, data.uID);
        const auto found = trayIcons_.find(key);
        switch (message) {
            case kNimAdd:
                if (found != trayIcons_.end()) return false;
                trayIcons_[key] = MakeTrayIcon(data);
                return true;
            case kNimModify:
                if (found == trayIcons_.end()) return false;
                // A change covers the picture and the tip only. The window, callback message and
                // id stay those that MakeTrayIcon captured when the icon was added.
                ShowTrayData(*found->second, data);
                return true;
            case kNimDelete:
                if (found == trayIcons_.end()) return false;
                trayIcons_.erase(found);
                return true;
            default:
                return false;
        }
    }

  private:
    static void FollowFocus(QWidget* now) {
        // The focus may land on an inner part of a compound widget, so the search climbs to the
        // nearest ancestor that carries a control. A null widget, as when the application loses
        // the focus, leaves the model's active control unchanged.
        for (QWidget* widget = now; widget != nullptr; widget = widget->parentWidget()) {
            const QVariant property = widget->property("vclControl");
            if (!property.isValid()) continue;
            // The property holds a void pointer, so it must have been stored from a TControl
            // pointer exactly; a pointer to a derived class stored as such need not convert back
            // correctly.
            auto* control = static_cast<TControl*>(property.value<void*>());
            // When the model moved the focus itself, Qt reports that change here as well. Stopping
            // at an already focused control keeps the focus events from being raised twice.
            if (control->Focused()) return;
            input::Focus(*control);
            return;
        }
    }

    static void ShowTrayData(QSystemTrayIcon& icon, const TNotifyIconData& data) {
        if ((data.uFlags & kNifIcon) != 0) {
            QPixmap pixmap = PixmapOf(data.Icon);
            // A missing or undecodable icon is replaced by the application's own.
            if (pixmap.isNull()) pixmap = PixmapOf(&Application->Icon);
            icon.setIcon(QIcon(pixmap));
        }
        if ((data.uFlags & kNifTip) != 0) {
            // The search is bounded by the array, so a tip that fills all 128 characters without a
            // terminator is taken whole and nothing beyond it is read.
            const auto* end = std::find(std::begin(data.szTip), std::end(data.szTip), u'\0');
            icon.setToolTip(ToQString(String(std::begin(data.szTip), end)));
        }
    }

    static std::unique_ptr<QSystemTrayIcon> MakeTrayIcon(const TNotifyIconData& data) {
        auto icon = std::make_unique<QSystemTrayIcon>();
        ShowTrayData(*icon, data);
        if ((data.uFlags & kNifMessage) != 0 && data.Wnd != nullptr) {
            // The values are copied because the caller's record need not outlive this call. The
            // form itself is held by plain pointer, so its icon has to be deleted before the form
            // is.
            TForm* window = data.Wnd;
            const uint32_t callback = data.uCallbackMessage;
            const uint32_t id = data.uID;
            QObject::connect(icon.get(), &QSystemTrayIcon::activated,
                             [window, callback, id](QSystemTrayIcon::ActivationReason reason) {
                                 // Zero marks an activation that is not passed on, such as a
                                 // middle click. For a left click on icon 1 with callback message
                                 // kWmUser + 1, the form receives message 0x0401 with WParam 1 and
                                 // LParam 0x0201.
                                 uint32_t mouse = 0;
                                 if (reason == QSystemTrayIcon::Trigger) mouse = kWmLButtonDown;
                                 if (reason == QSystemTrayIcon::Context) mouse = kWmRButtonDown;
                                 if (mouse == 0) return;
                                 input::Message(*window, callback, id, mouse);
                             });
        }
        icon->show();
        return icon;
    }

    // QApplication takes argc by reference and keeps using argv, so both must live as long as it
    // does. Hence they are members, declared before qtApp_.
    int argc_ = 1;
    // The array is writable because argv needs non-const characters, and it is sized for 16
    // letters and the terminator; a longer name needs a larger array.
    char program_[17] = "BramblewayForPOS";
    char* argv_[2] = {program_, nullptr};
    std::unique_ptr<QApplication> qtApp_;
    std::map<const TTimer*, std::unique_ptr<QTimer>> timers_;
    std::map<std::pair<TForm*, uint32_t>, std::unique_ptr<QSystemTrayIcon>> trayIcons_;
};

void PostMouse(QWidget* widget, QEvent::Type type, const QPoint& at) {
    const QPoint global = widget->mapToGlobal(at);
    // postEvent takes ownership, so the event must come from the heap. It is delivered when events
    // are next processed, not before this function returns. The buttons argument is the state
    // after the event: left held for a press, none for a release.
    QCoreApplication::postEvent(
        widget, new QMouseEvent(type, QPointF(at), QPointF(global), Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton)
                                                                 : Qt::MouseButtons(Qt::NoButton),
                                Qt::NoModifier));
}

}  // namespace

TRect NativeGeometry(const TControl& control) {
    const QWidget* widget = WidgetOf(control);
    if (widget == nullptr) return TRect{};
    if (widget->isWindow()) {
        // For a window the result mixes two rectangles: the corner is that of the outer frame, the
        // size that of the client area. A 300 by 200 client whose frame starts at (100, 50) gives
        // 100, 50, 400, 250, however thick the frame is. Child controls are measured relative to
        // their parent widget.
        const QRect outer = widget->frameGeometry();
        return TRect{outer.left(), outer.top(), outer.left() + widget->width(),
                     outer.top() + widget->height()};
    }
    return ToRect(widget->geometry());
}

String NativeText(const TControl& control) {
    const QWidget* widget = WidgetOf(control);
    if (widget == nullptr) return String();
    if (widget->isWindow()) return FromQString(widget->windowTitle());
    // The widget classes keep their text under different property names, so the first one the
    // widget has is taken, even if its value is empty. A widget with none of them gives an empty
    // text.
    for (const char* property : {"text", "title", "plainText"}) {
        const QVariant value = widget->property(property);
        if (value.isValid()) return FromQString(value.toString());
    }
    return String();
}

bool NativeVisible(const TControl& control) {
    const QWidget* widget = WidgetOf(control);
    // Qt counts a widget as visible only when its ancestors are shown too, so a control on a
    // hidden form answers false.
    return widget != nullptr && widget->isVisible();
}

TPoint NativeScreenCentre(const TControl& control) {
    const QWidget* widget = WidgetOf(control);
    if (widget == nullptr) return TPoint{};
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    return TPoint{at.x(), at.y()};
}

void PostNativeClick(const TControl& control) {
    QWidget* widget = WidgetOf(control);
    if (widget == nullptr) return;
    const QPoint centre = widget->rect().center();
    // Both halves go to the same point and in this order, since a button counts a click only when
    // a release follows a press inside it.
    PostMouse(widget, QEvent::MouseButtonPress, centre);
    PostMouse(widget, QEvent::MouseButtonRelease, centre);
}

void PostNativeKey(const TControl& control, char16_t key) {
    QWidget* widget = WidgetOf(control);
    if (widget == nullptr) return;
    const QString text(QChar(static_cast<char16_t>(key)));
    // Backspace and return are recognised by key code, so they need a real one. Any other
    // character travels as text with code 0: 'A' arrives as code 0 with the text "A".
    const int code = key == 8 ? Qt::Key_Backspace : (key == 13 ? Qt::Key_Return : 0);
    QCoreApplication::postEvent(widget,
                                new QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier, text));
    QCoreApplication::postEvent(widget,
                                new QKeyEvent(QEvent::KeyRelease, code, Qt::NoModifier, text));
}

}  // namespace vcl::qt

namespace vcl {

std::unique_ptr<Backend> CreateBackend() {
    // The caller owns the backend. Nothing of Qt is started yet; that waits for Initialize.
    return std::make_unique<qt::QtBackend>();
}

}  // namespace vcl
