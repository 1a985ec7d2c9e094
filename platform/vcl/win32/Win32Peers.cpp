/*
 * Gives controls of the model native windows and keeps the two in step in both directions.
 * CreatePeer picks a peer by the control's dynamic type, makes its window and shows the whole
 * state; later Changed carries single model changes to the window, while PeerProc passes window
 * messages through Message and Handle to the input functions. A window property leads from a
 * window to its peer, and parents hand notifications on to their children's peers. The updating_
 * flag marks writes from the model, so that they do not return as operator input. RegisterClasses
 * must run first; fonts and brushes are shared until ReleaseSharedResources.
 */
#include "win32/Win32Peers.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "vcl/ComCtrls.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/Input.h"
#include "vcl/StdCtrls.h"
#include "vcl/SysUtils.h"

namespace vcl::win32 {
namespace {

// The window property that holds the NativePeer pointer. Create sets it and Detach removes it, so
// a window without it is treated as one that has no peer.
constexpr wchar_t kPeerProperty[] = L"BramblewayPeer";
// Windows of these two classes have PeerProc as their procedure from the start; peers over system
// classes put it in afterwards, in Create.
constexpr wchar_t kFormClass[] = L"BramblewayForm";
constexpr wchar_t kPanelClass[] = L"BramblewayPanel";

// --- Shared fonts and brushes -----------------------------------------------------------------

COLORREF ToColorRef(TColor color) {
    // A colour with a non-zero top byte names a system colour by the index in its low byte:
    // 0xFF00000F becomes GetSysColor(15), the face colour of buttons.
    if ((static_cast<uint32_t>(color) & 0xFF000000u) != 0) {
        return GetSysColor(static_cast<int>(color & 0xFF));
    }
    return ColorToRGB(color);
}

// The shared objects' tables are never destroyed: the backend's shutdown may run while the
// process's static objects go.
std::map<COLORREF, HBRUSH>& Brushes() {
    static auto* brushes = new std::map<COLORREF, HBRUSH>;
    return *brushes;
}

// The brush belongs to the table and callers must not delete it. The key is the resolved RGB
// value, so when a system colour changes, the next call finds or makes a brush for the new value.
HBRUSH BrushOf(TColor color) {
    const COLORREF rgb = ToColorRef(color);
    // For a new colour operator[] inserts a null handle, and the reference lets the next line fill
    // the entry in place.
    HBRUSH& brush = Brushes()[rgb];
    if (brush == nullptr) brush = CreateSolidBrush(rgb);
    return brush;
}

using FontKey = std::tuple<String, int, int>;

std::map<FontKey, HFONT>& Fonts() {
    static auto* fonts = new std::map<FontKey, HFONT>;
    return *fonts;
}

// The font is shared by controls with the same name, pixel height and character set, and belongs
// to the table. Anything further that CreateFontW is to take from the font has to join the key, or
// controls that differ in it would get each other's fonts.
HFONT FontOf(const TFont& font) {
    HFONT& handle = Fonts()[FontKey{font.Name, font.PixelHeight(), font.Charset}];
    if (handle == nullptr) {
        // A negative height asks for the height of the characters, a positive one for that of the
        // whole cell including the leading. PixelHeight 11 therefore goes in as -11; as 11 the
        // text would come out smaller.
        handle =
            CreateFontW(-font.PixelHeight(), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                        static_cast<DWORD>(font.Charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Wide(font.Name));
    }
    return handle;
}

HINSTANCE Instance() {
    return GetModuleHandleW(nullptr);
}

// Translates the key flags of a mouse message into the model's shift state.
TShiftState ShiftOf(WPARAM keys) {
    TShiftState shift = 0;
    if ((keys & MK_SHIFT) != 0) shift |= ssShift;
    if ((keys & MK_CONTROL) != 0) shift |= ssCtrl;
    if ((keys & MK_LBUTTON) != 0) shift |= ssLeft;
    if ((keys & MK_RBUTTON) != 0) shift |= ssRight;
    // Mouse messages carry no flag for Alt, so its state is asked for separately; a negative
    // result means that the key is down.
    if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
    return shift;
}

// Lines joined by CR LF, as a multi-line edit holds them.
String JoinLines(const TStrings& lines) {
    String text;
    for (int i = 0; i < lines.Count(); ++i) {
        if (i > 0) text += u"\r\n";
        text += lines[i];
    }
    return text;
}

// Undoes JoinLines: "a\r\nb" gives "a" and "b", and a trailing CR LF gives a last empty line. The
// result has at least one element, so empty text gives one empty line, and a list without lines
// does not survive the round trip as an empty one.
std::vector<String> SplitLines(const String& text) {
    std::vector<String> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(u"\r\n", start);
        if (end == String::npos) break;
        lines.push_back(text.substr(start, end - start));
        // Steps over both characters of the separator.
        start = end + 2;
    }
    lines.push_back(text.substr(start));
    return lines;
}

LRESULT CALLBACK PeerProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// --- The peer of every kind -------------------------------------------------------------------

// What every peer does: the native window and its place, visibility, enabled state, colours,
// font, focus and parent; the notifications a window gets from its children go on to the
// child's peer; mouse movement and the focus reach the model.
class NativePeer : public Peer {
  public:
    // Makes no window yet. Create does that, because it calls virtual methods that would not reach
    // the derived class from this constructor.
    explicit NativePeer(TControl& control) : control_(control) {}
    ~NativePeer() override {
        // The window may be gone already: when a parent's window is destroyed its children's go
        // with it, and Message has then cleared window_.
        if (window_ == nullptr) return;
        HWND window = window_;
        // The peer is taken off the window before the window is destroyed, so that the last
        // messages do not reach an object whose derived part no longer exists.
        Detach();
        DestroyWindow(window);
    }

    // Brings one change of the model to the window. The index matters to ShowKind only, where it
    // names a row or column, or with -1 the whole content.
    void Changed(Change what, int index) override {
        // Many native calls send their notifications before they return. The guard spans the whole
        // switch, so Command, Notify and Handle can tell these from the operator's doing.
        const Updating guard(updating_);
        switch (what) {
            case Change::Bounds:
                ShowBounds();
                break;
            case Change::Visible:
                ShowVisible();
                break;
            case Change::Enabled:
                EnableWindow(window_, control_.Enabled());
                break;
            case Change::Color:
            case Change::Font:
                ShowLook();
                break;
            case Change::Focus:
                ShowFocus();
                break;
            case Change::Parent:
                // Left and Top count from the parent's client area, so a new parent calls for
                // placing the window again.
                SetParent(window_, ParentWindow());
                ShowBounds();
                ShowVisible();
                break;
            case Change::Caption:
                ShowCaption();
                break;
            case Change::TabOrder:
                break;  // the loop follows the model's tab order itself
            // What remains depends on the kind of control; a kind that does not override ShowKind
            // ignores it.
            default:
                ShowKind(what, index);
                break;
        }
    }

    // Makes the window and shows the whole state of the control.
    void Create() {
        DWORD exStyle = 0;
        const DWORD style = Style(exStyle);
        // The styles given here lack WS_VISIBLE, so the window stays unseen while it is filled;
        // ShowVisible at the end of Create brings it up with its state complete.
        window_ = CreateWindowExW(exStyle, ClassName(), L"", style, control_.Left(), control_.Top(),
                                  control_.Width(), control_.Height(), ParentWindow(), nullptr,
                                  Instance(), nullptr);
        if (window_ == nullptr) {
            throw Exception(u"Cannot create the window of " + control_.Name);
        }
        // Messages sent during CreateWindowExW find no property yet and so do not reach the peer.
        // The property has to be there before a system window's procedure is replaced below:
        // without it PeerProc would pass messages to DefWindowProcW instead of the control's own
        // code.
        SetPropW(window_, kPeerProperty, this);
        original_ = OwnClass() ? DefWindowProcW
                               : reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
                                     window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PeerProc)));
        // Controls placed later lie above those placed earlier.
        if (ParentWindow() != nullptr) {
            SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        const Updating guard(updating_);
        ShowLook();
        ShowCaption();
        // The order matters: the list view's style and columns come before its rows, and index and
        // selection need the entries they point at. Window state is not in the list, because a
        // form applies it in ShowVisible.
        for (Change kind : {Change::Style, Change::Items, Change::Columns, Change::Rows,
                            Change::Index, Change::Selection, Change::Icon}) {
            ShowKind(kind, -1);
        }
        // Set under the same guard as the content, as part of showing the model rather than as
        // operator input.
        EnableWindow(window_, control_.Enabled());
        ShowBounds();
        ShowVisible();
    }

    HWND Window() const { return window_; }
    TControl& Control() const { return control_; }

    // The window procedure's work, for a message the window got.
    LRESULT Message(UINT msg, WPARAM wParam, LPARAM lParam) {
        // WM_NCDESTROY is the last message a window gets. Letting go of the window here keeps the
        // destructor from destroying it a second time. The handle is copied first because Detach
        // sets window_ to null, and the window's own procedure still needs the message to finish
        // its clean-up.
        if (msg == WM_NCDESTROY) {
            const WNDPROC original = original_;
            HWND window = window_;
            Detach();
            return CallWindowProcW(original, window, msg, wParam, lParam);
        }
        return Handle(msg, wParam, lParam);
    }

    // A child's notifications, which its parent window gets.
    virtual void Command(WORD /*code*/) {}
    // True means that the child has dealt with the notification and that result is the answer for
    // the system; with false the parent goes on to the default handling.
    virtual bool Notify(const NMHDR& /*header*/, LRESULT& /*result*/) { return false; }
    // The colours the control paints with (WM_CTLCOLOR...): its colour as background, its font's
    // colour for the text.
    virtual HBRUSH CtlColor(HDC dc) {
        // The colours are set on the device context the system is about to paint with. The
        // returned brush is used after this call ends, which is why it comes from the shared table
        // and not from a local object.
        SetTextColor(dc, ToColorRef(control_.Font().Color));
        SetBkColor(dc, ToColorRef(control_.Color()));
        return BrushOf(control_.Color());
    }

  protected:
    // Raises a flag for a scope and then puts back the value it found rather than false, so a
    // nested guard does not lower the flag while the outer scope is still at work.
    struct Updating {
        explicit Updating(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
        ~Updating() { flag_ = was_; }
        bool& flag_;
        bool was_;
    };

    // The kind's window class and styles.
    virtual const wchar_t* ClassName() const { return kPanelClass; }
    // True for windows of the classes registered here. False makes Create put PeerProc in place of
    // the system's procedure and keep the old one in original_.
    virtual bool OwnClass() const { return true; }
    virtual DWORD Style(DWORD& /*exStyle*/) const {
        return WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    }
    virtual void ShowBounds() {
        SetWindowPos(window_, nullptr, control_.Left(), control_.Top(), control_.Width(),
                     control_.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // SW_SHOWNA shows the window without activating it, so a control that becomes visible does not
    // take the focus.
    virtual void ShowVisible() { ShowWindow(window_, control_.Visible() ? SW_SHOWNA : SW_HIDE); }
    virtual void ShowFocus() {
        // Asking first avoids a needless round of focus messages when the operator has already put
        // the focus here.
        if (GetFocus() != window_) SetFocus(window_);
    }
    virtual void ShowCaption() { SetWindowTextW(window_, Wide(control_.Caption())); }
    virtual void ShowLook() {
        // The font is handed over by message, while the colours are asked for during painting
        // (CtlColor), so repainting is enough to show a new colour.
        SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(control_.Font())), TRUE);
        InvalidateRect(window_, nullptr, TRUE);
    }
    virtual void ShowKind(Change, int) {}

    virtual LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) {
        switch (msg) {
            case WM_COMMAND:
                // For a control's notification lParam is the child's window and the high word of
                // wParam its code. Menu commands have a zero lParam, for which PeerOf returns
                // null.
                if (NativePeer* child = PeerOf(reinterpret_cast<HWND>(lParam))) {
                    child->Command(HIWORD(wParam));
                    return 0;
                }
                break;
            case WM_NOTIFY: {
                const auto* header = reinterpret_cast<const NMHDR*>(lParam);
                LRESULT result = 0;
                NativePeer* child = PeerOf(header->hwndFrom);
                // A child without a peer, or one that declines the notification, leaves it to the
                // default handling.
                if (child != nullptr && child->Notify(*header, result)) return result;
                break;
            }
            // The parent is asked for its children's colours; the child's peer answers, since the
            // colours belong to its control.
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORSTATIC:
            case WM_CTLCOLORBTN:
            case WM_CTLCOLORLISTBOX:
                if (NativePeer* child = PeerOf(reinterpret_cast<HWND>(lParam))) {
                    return reinterpret_cast<LRESULT>(
                        child->CtlColor(reinterpret_cast<HDC>(wParam)));
                }
                break;
            case WM_MOUSEMOVE:
                // Leaving is reported only on request, so the request is renewed on movement
                // before the model hears of the mouse.
                TrackLeave();
                // The macros read signed 16-bit values, so a position left of or above the window
                // comes out negative instead of as a large number.
                input::MouseMove(control_, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam),
                                 ShiftOf(wParam));
                break;
            case WM_MOUSELEAVE:
                // One request yields one WM_MOUSELEAVE; clearing the flag makes the next movement
                // ask again.
                tracking_ = false;
                input::MouseLeave(control_);
                break;
            case WM_SETFOCUS:
                // Reports focus that the operator moved. A change that came from the model is
                // skipped, as is a control the model already holds focused.
                if (!updating_ && !control_.Focused()) input::Focus(control_);
                break;
            default:
                break;
        }
        // Messages that were only observed above still reach the window's own procedure; otherwise
        // a system control would lose its behaviour for the mouse and the focus.
        return Default(msg, wParam, lParam);
    }

    LRESULT Default(UINT msg, WPARAM wParam, LPARAM lParam) {
        // For the classes registered here original_ is DefWindowProcW, for system controls the
        // procedure they had before Create replaced it.
        return CallWindowProcW(original_, window_, msg, wParam, lParam);
    }

    // Null for a control without a parent and for a parent that has no window yet. A WS_CHILD
    // window cannot be made without a parent window, so the parent's peer has to come before its
    // children's.
    HWND ParentWindow() const {
        const TControl* parent = control_.Parent();
        return parent == nullptr ? nullptr : HandleOf(*parent);
    }

    void FillBackground(HDC dc) {
        RECT area;
        GetClientRect(window_, &area);
        FillRect(dc, &area, BrushOf(control_.Color()));
    }

    // Null also for windows that the system or a peer made without a peer of their own, such as a
    // list's header or a radio group's buttons. The stored pointer must be exactly a NativePeer*,
    // because the cast from void* cannot adjust it.
    static NativePeer* PeerOf(HWND window) {
        if (window == nullptr) return nullptr;
        return static_cast<NativePeer*>(GetPropW(window, kPeerProperty));
    }

    TControl& control_;
    HWND window_ = nullptr;
    bool updating_ = false;  // the window is being set from the model: its notifications are ours

  private:
    friend LRESULT CALLBACK PeerProc(HWND, UINT, WPARAM, LPARAM);

    void Detach() {
        if (!OwnClass() && original_ != nullptr) {
            SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
        }
        // From here on PeerProc finds no peer and hands the window's messages to DefWindowProcW.
        RemovePropW(window_, kPeerProperty);
        window_ = nullptr;
    }

    void TrackLeave() {
        if (tracking_) return;
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, window_, 0};
        // If the request fails the flag stays false, and the next mouse movement tries again.
        tracking_ = TrackMouseEvent(&track) != FALSE;
    }

    WNDPROC original_ = DefWindowProcW;
    bool tracking_ = false;
};

// The procedure of windows that have a peer. A message that arrives before Create has set the
// property, or after Detach has removed it, gets the default treatment.
LRESULT CALLBACK PeerProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    NativePeer* peer = NativePeer::PeerOf(window);
    if (peer == nullptr) return DefWindowProcW(window, msg, wParam, lParam);
    // Nothing thrown may cross the system's window procedure.
    try {
        return peer->Message(msg, wParam, lParam);
    } catch (const std::exception& error) {
        Application->ShowException(error);
    } catch (...) {
        Application->ShowException(Exception(u"Unknown error"));
    }
    // After an error the message counts as handled.
    return 0;
}

// --- Forms ------------------------------------------------------------------------------------

DWORD FormStyle(const TForm& form, DWORD& exStyle) {
    // Derives both styles from the model's border and icons. FormPeer and FrameOf share this
    // function, so the computed frame agrees with the one the window gets.
    exStyle = WS_EX_CONTROLPARENT;
    DWORD style = WS_CLIPCHILDREN;
    switch (form.BorderStyle()) {
        case TFormBorderStyle::bsNone:
            // Without a caption there are no title-bar buttons, so the border icons are not looked
            // at.
            return style | WS_POPUP;
        case TFormBorderStyle::bsSingle:
            style |= WS_CAPTION;
            break;
        case TFormBorderStyle::bsSizeable:
            style |= WS_CAPTION | WS_THICKFRAME;
            break;
        case TFormBorderStyle::bsDialog:
            style |= WS_CAPTION;
            exStyle |= WS_EX_DLGMODALFRAME;
            break;
        case TFormBorderStyle::bsToolWindow:
            style |= WS_CAPTION;
            exStyle |= WS_EX_TOOLWINDOW;
            break;
    }
    const TBorderIcons icons = form.BorderIcons();
    // Dialogs and tool windows get no minimize or maximize button whatever the icons say: bsDialog
    // with the system menu and biMinimize yields WS_SYSMENU alone.
    const bool dialog = form.BorderStyle() == TFormBorderStyle::bsDialog ||
                        form.BorderStyle() == TFormBorderStyle::bsToolWindow;
    if ((icons & biSystemMenu) != 0) style |= WS_SYSMENU;
    if ((icons & biMinimize) != 0 && !dialog) style |= WS_MINIMIZEBOX;
    if ((icons & biMaximize) != 0 && !dialog) style |= WS_MAXIMIZEBOX;
    return style;
}

// A system command that the model carries out itself (its window state and closing); the
// others (moving, sizing, the keyboard menu, ...) the system does.
bool ModelCommand(WPARAM command) {
    // The system uses the low four bits itself, so they are masked off. A double click on the
    // title bar sends 0xF032, which becomes 0xF030, SC_MAXIMIZE.
    switch (command & 0xFFF0) {
        case SC_MINIMIZE:
        case SC_MAXIMIZE:
        case SC_RESTORE:
        case SC_CLOSE:
            return true;
        default:
            return false;
    }
}

// The peer of a top-level window. Commands for the window state and for closing are only reported
// to the model; the window follows when the model calls Changed.
class FormPeer : public NativePeer {
  public:
    explicit FormPeer(TForm& form) : NativePeer(form), form_(form) {}
    ~FormPeer() override { DestroyIcons(); }

  protected:
    const wchar_t* ClassName() const override { return kFormClass; }
    DWORD Style(DWORD& exStyle) const override { return FormStyle(form_, exStyle); }

    void ShowBounds() override {
        SetWindowPos(window_, nullptr, form_.Left(), form_.Top(), form_.Width(), form_.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }

    void ShowVisible() override {
        if (!form_.Visible()) {
            ShowWindow(window_, SW_HIDE);
            return;
        }
        // The command carries the window state, so a form minimized or maximized while hidden
        // comes up that way.
        ShowWindow(window_, ShowCommand());
    }

    // The form to the front (BringToFront).
    void ShowFocus() override {
        SetForegroundWindow(window_);
        BringWindowToTop(window_);
    }

    void ShowKind(Change what, int) override {
        switch (what) {
            case Change::Style: {
                DWORD exStyle = 0;
                const DWORD style = FormStyle(form_, exStyle);
                // FormStyle does not include WS_VISIBLE. Without carrying the bit over, writing
                // the style would mark a shown window as hidden.
                const LONG shown = GetWindowLongW(window_, GWL_STYLE) & WS_VISIBLE;
                SetWindowLongW(window_, GWL_STYLE, static_cast<LONG>(style) | shown);
                SetWindowLongW(window_, GWL_EXSTYLE, static_cast<LONG>(exStyle));
                // The system keeps the old frame until it is told to work it out anew, which
                // SWP_FRAMECHANGED does; position, size and order stay.
                SetWindowPos(
                    window_, nullptr, 0, 0, 0, 0,
                    SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
                break;
            }
            case Change::WindowState:
                // Each of these commands would also show a hidden window, so for a hidden form the
                // state waits until ShowVisible.
                if (form_.Visible()) ShowWindow(window_, StateCommand());
                break;
            case Change::Icon:
                ShowIcon();
                break;
            default:
                break;
        }
    }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
            case WM_SYSCOMMAND:
                // The model hears of each system command first. Those that ModelCommand names end
                // here, since the system would otherwise carry them out as well; moving, sizing
                // and the rest go on.
                input::Message(form_, kWmSysCommand, wParam, lParam);
                if (ModelCommand(wParam)) return 0;
                return DefWindowProcW(window_, msg, wParam, lParam);
            case WM_CLOSE:
                // Not passed on, because DefWindowProcW would destroy the window without the model
                // having a say.
                input::Message(form_, kWmClose, wParam, lParam);
                return 0;
            case WM_ERASEBKGND:
                FillBackground(reinterpret_cast<HDC>(wParam));
                // Tells the system that the background is already erased.
                return 1;
            case WM_MOVE:
                // Only moves made by the operator count. A minimized window is parked far off the
                // screen, and that place must not end up in the form's Left and Top.
                if (!updating_ && IsWindowVisible(window_) && !IsIconic(window_)) {
                    RECT outer;
                    // WM_MOVE itself reports the place of the client area, whereas the model's
                    // Left and Top are those of the outer frame.
                    GetWindowRect(window_, &outer);
                    input::Moved(form_, outer.left, outer.top);
                }
                break;
            default:
                // Messages of the program's own (the notification-area callback, ...) go to the
                // form's message handler.
                if (msg >= WM_USER && msg < 0xC000) {
                    input::Message(form_, msg, wParam, static_cast<intptr_t>(lParam));
                    return 0;
                }
                break;
        }
        return NativePeer::Handle(msg, wParam, lParam);
    }

  private:
    // For a window that is already on the screen; ShowCommand is its counterpart for one that is
    // being shown.
    int StateCommand() const {
        switch (form_.WindowState()) {
            case TWindowState::wsMinimized:
                return SW_MINIMIZE;
            case TWindowState::wsMaximized:
                return SW_MAXIMIZE;
            default:
                return SW_RESTORE;
        }
    }

    int ShowCommand() const {
        switch (form_.WindowState()) {
            case TWindowState::wsMinimized:
                return SW_SHOWMINIMIZED;
            case TWindowState::wsMaximized:
                return SW_SHOWMAXIMIZED;
            default:
                return SW_SHOWNORMAL;
        }
    }

    void ShowIcon() {
        DestroyIcons();
        if (form_.Icon.Empty()) return;
        // Each size picks its own best image from the bytes. A window does not take ownership of
        // icons set by WM_SETICON, so the peer keeps both handles and destroys them itself.
        bigIcon_ = IconFromFileBytes(form_.Icon.Bytes(), GetSystemMetrics(SM_CXICON));
        smallIcon_ = IconFromFileBytes(form_.Icon.Bytes(), GetSystemMetrics(SM_CXSMICON));
        SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
        SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
    }

    void DestroyIcons() {
        for (HICON* icon : {&bigIcon_, &smallIcon_}) {
            if (*icon != nullptr) DestroyIcon(*icon);
            *icon = nullptr;
        }
    }

    TForm& form_;
    HICON bigIcon_ = nullptr;
    HICON smallIcon_ = nullptr;
};

// --- Standard controls ------------------------------------------------------------------------

// A peer over one of the system's window classes, whose window procedure it subclasses.
class SystemPeer : public NativePeer {
  public:
    // The class name is kept as a pointer and not copied, so it has to outlive the peer, as a
    // literal does.
    SystemPeer(TControl& control, const wchar_t* className, DWORD style, DWORD exStyle = 0)
        : NativePeer(control), className_(className), style_(style), exStyle_(exStyle) {}

  protected:
    const wchar_t* ClassName() const override { return className_; }
    bool OwnClass() const override { return false; }
    DWORD Style(DWORD& exStyle) const override {
        exStyle = exStyle_;
        // Adds what every child window needs to the style of the kind; WS_VISIBLE is left to
        // ShowVisible.
        return WS_CHILD | WS_CLIPSIBLINGS | style_;
    }

  private:
    const wchar_t* className_;
    DWORD style_;
    DWORD exStyle_;
};

// A static text. SS_NOTIFY makes it report clicks, which a plain one does not. Caption, font,
// bounds and wrapping each affect the fitted size, so every override that shows one of them ends
// in FitCaption.
class LabelPeer : public SystemPeer {
  public:
    explicit LabelPeer(TLabel& label)
        : SystemPeer(label, L"STATIC",
                     SS_NOTIFY | (label.WordWrap() ? SS_LEFT : SS_LEFTNOWORDWRAP)),
          label_(label) {}

    void Command(WORD code) override {
        if (code == STN_CLICKED && !updating_) input::Click(label_);
    }

  protected:
    void ShowCaption() override {
        SystemPeer::ShowCaption();
        FitCaption();
    }
    void ShowBounds() override {
        SystemPeer::ShowBounds();
        FitCaption();
    }
    void ShowLook() override {
        SystemPeer::ShowLook();
        FitCaption();
    }
    void ShowKind(Change what, int) override {
        if (what != Change::Style) return;
        // The type is a number held in the low bits and not a set of flags, so the old one has to
        // be cleared before the new one is put in.
        LONG style = GetWindowLongW(window_, GWL_STYLE) & ~(SS_TYPEMASK);
        style |= label_.WordWrap() ? SS_LEFT : SS_LEFTNOWORDWRAP;
        SetWindowLongW(window_, GWL_STYLE, style);
        FitCaption();
    }

  private:
    // An automatically sized label fits its caption (a word-wrapped one keeps its width).
    void FitCaption() {
        // Sizes the native window only; the model's Width and Height stay as they are. ShowBounds
        // applies those first, which is why it has to fit the label again.
        if (!label_.AutoSize()) return;
        HDC dc = GetDC(window_);
        // A fresh device context holds the system's default font, so measuring without this would
        // give the wrong size. The old font is put back before the release because the label's
        // font is shared.
        HGDIOBJ before = SelectObject(dc, FontOf(label_.Font()));
        // With wrapping the text is broken at the label's width and the height grows; without it
        // the measuring starts at zero width and widens to the single line.
        RECT area{0, 0, label_.WordWrap() ? label_.Width() : 0, 0};
        const String& text = label_.Caption();
        DrawTextW(dc, Wide(text), static_cast<int>(text.size()), &area,
                  DT_CALCRECT | (label_.WordWrap() ? DT_WORDBREAK : DT_SINGLELINE));
        SelectObject(dc, before);
        ReleaseDC(window_, dc);
        SetWindowPos(window_, nullptr, 0, 0, area.right, area.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    TLabel& label_;
};

class ButtonPeer : public SystemPeer {
  public:
    explicit ButtonPeer(TButton& button)
        : SystemPeer(button, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP), button_(button) {}

    void Command(WORD code) override {
        if (code == BN_CLICKED && !updating_) input::Click(button_);
    }

  private:
    TButton& button_;
};

class EditPeer : public SystemPeer {
  public:
    explicit EditPeer(TEdit& edit)
        : SystemPeer(edit, L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE), edit_(edit) {}

    void Command(WORD code) override {
        // Setting the text from ShowCaption raises EN_CHANGE as well; the flag tells that from
        // typing.
        if (code == EN_CHANGE && !updating_) input::EditText(edit_, WindowText(window_));
    }

  protected:
    void ShowCaption() override {
        // Writing the same text again would put the caret back at the start, in the middle of the
        // operator's typing, when the model reports the change that came from here.
        if (WindowText(window_) != edit_.Text()) SetWindowTextW(window_, Wide(edit_.Text()));
    }
    void ShowKind(Change what, int) override {
        if (what != Change::Style) return;
        SendMessageW(window_, EM_SETREADONLY, edit_.ReadOnly(), 0);
        // Zero stands for the system's own maximum, so a negative length is raised to it. The
        // limit applies to what the operator enters, not to text set by the program.
        SendMessageW(window_, EM_SETLIMITTEXT, static_cast<WPARAM>(std::max(edit_.MaxLength(), 0)),
                     0);
    }
    // Typed characters pass the model's key filter, which may replace or swallow them.
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_CHAR) return SystemPeer::Handle(msg, wParam, lParam);
        // Backspace and other control characters arrive as WM_CHAR too, so the filter sees them
        // along with the letters. A result of 0 swallows the key; any other goes on to the edit in
        // place of the typed one.
        const char16_t left = input::FilterKey(edit_, static_cast<char16_t>(wParam));
        if (left == 0) return 0;
        return Default(msg, left, lParam);
    }

  private:
    TEdit& edit_;
};

// BS_CHECKBOX, unlike the automatic style, does not toggle by itself. The tick changes only in
// ShowKind and so shows what the model holds.
class CheckBoxPeer : public SystemPeer {
  public:
    explicit CheckBoxPeer(TCheckBox& box)
        : SystemPeer(box, L"BUTTON", BS_CHECKBOX | WS_TABSTOP), box_(box) {}

    // The model toggles the box (input::Click), then the peer shows the new state.
    void Command(WORD code) override {
        if (code == BN_CLICKED && !updating_) input::Click(box_);
    }

  protected:
    void ShowKind(Change what, int) override {
        // The checked state arrives as a change of the index.
        if (what == Change::Index) {
            SendMessageW(window_, BM_SETCHECK, box_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }

  private:
    TCheckBox& box_;
};

// The plain BS_RADIOBUTTON neither marks itself nor clears its neighbours; each button shows its
// own Checked when it is told of a change of the index.
class RadioButtonPeer : public SystemPeer {
  public:
    explicit RadioButtonPeer(TRadioButton& button)
        : SystemPeer(button, L"BUTTON", BS_RADIOBUTTON | WS_TABSTOP), button_(button) {}

    void Command(WORD code) override {
        if (code == BN_CLICKED && !updating_) input::Click(button_);
    }

  protected:
    void ShowKind(Change what, int) override {
        if (what == Change::Index) {
            SendMessageW(window_, BM_SETCHECK, button_.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }

  private:
    TRadioButton& button_;
};

class GroupBoxPeer : public SystemPeer {
  public:
    // Takes any control, so that the radio group can build on it.
    explicit GroupBoxPeer(TControl& box)
        : SystemPeer(box, L"BUTTON", BS_GROUPBOX | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT) {}

  protected:
    // The system's group box leaves its inside to the parent, which clips its children.
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_ERASEBKGND) {
            FillBackground(reinterpret_cast<HDC>(wParam));
            return 1;
        }
        return SystemPeer::Handle(msg, wParam, lParam);
    }
};

// A group box with one radio button per item, in columns filled column by column; the buttons'
// places follow the platform's radio group: the caption's height above, the rest shared out.
class RadioGroupPeer : public GroupBoxPeer {
  public:
    explicit RadioGroupPeer(TRadioGroup& group) : GroupBoxPeer(group), group_(group) {}

  protected:
    void ShowKind(Change what, int) override {
        // The buttons are made anew for a change of style as well, which also arranges them again.
        if (what == Change::Items || what == Change::Style) Rebuild();
        if (what == Change::Index) ShowIndex();
    }
    void ShowBounds() override {
        GroupBoxPeer::ShowBounds();
        Arrange();
    }
    // The focus goes to the selected item's button (the first one when none is selected).
    void ShowFocus() override {
        if (buttons_.empty()) return;
        // An index of -1 leads to the first button and one past the end to the last: with three
        // buttons, 7 becomes 2.
        const auto index = static_cast<size_t>(std::max(group_.ItemIndex(), 0));
        HWND button = buttons_[std::min(index, buttons_.size() - 1)];
        if (GetFocus() != button) SetFocus(button);
    }
    void ShowLook() override {
        GroupBoxPeer::ShowLook();
        for (HWND button : buttons_) {
            SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(group_.Font())), TRUE);
        }
        // The font's height enters into the layout, so the buttons are placed again.
        Arrange();
    }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // The item buttons have no peers, so the base class would find nobody to pass their
        // notifications to. They are recognized here by the handle in lParam, and their position
        // in buttons_ is the item's index.
        const auto at = std::find(buttons_.begin(), buttons_.end(), reinterpret_cast<HWND>(lParam));
        if (at == buttons_.end()) return GroupBoxPeer::Handle(msg, wParam, lParam);
        if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && !updating_) {
            input::ClickItem(group_, static_cast<int>(at - buttons_.begin()));
            const Updating guard(updating_);
            // The marks are taken from the model and not from the click, so if the model keeps its
            // old selection the buttons do too.
            ShowIndex();
            return 0;
        }
        if (msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORBTN) {
            return reinterpret_cast<LRESULT>(CtlColor(reinterpret_cast<HDC>(wParam)));
        }
        return GroupBoxPeer::Handle(msg, wParam, lParam);
    }

  private:
    void Rebuild() {
        for (HWND button : buttons_) DestroyWindow(button);
        buttons_.clear();
        for (int i = 0; i < group_.Items.Count(); ++i) {
            // Only the first button opens a group and is a tab stop, so the items count as one
            // group to the system.
            const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_RADIOBUTTON |
                                (i == 0 ? WS_TABSTOP | WS_GROUP : 0);
            HWND button = CreateWindowExW(0, L"BUTTON", Wide(group_.Items[i]), style, 0, 0, 0, 0,
                                          window_, nullptr, Instance(), nullptr);
            SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(group_.Font())), TRUE);
            buttons_.push_back(button);
        }
        Arrange();
        ShowIndex();
    }

    void Arrange() {
        // With at least one button and one column, perColumn below is at least 1, and the
        // divisions by it are sound.
        if (buttons_.empty()) return;
        HDC dc = GetDC(window_);
        HGDIOBJ before = SelectObject(dc, FontOf(group_.Font()));
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, before);
        ReleaseDC(window_, dc);
        const int count = static_cast<int>(buttons_.size());
        const int columns = std::max(group_.Columns(), 1);
        // Rounds up, so that the last column may stay short: 5 items in 2 columns give (5 + 1) / 2
        // = 3 per column, that is 3 and 2.
        const int perColumn = (count + columns - 1) / columns;
        const int width = (group_.Width() - 10) / columns;
        const int room = group_.Height() - metrics.tmHeight - 5;
        const int height = room / perColumn;
        // The pixels left over by the division are halved above and below. For those 5 items in a
        // box 210 by 100 with a text height of 13, width is 100, room 82, height 27 and top 14 + 1
        // / 2 = 14; item 4 lands in column 1, row 1, at 108, 41.
        const int top = metrics.tmHeight + 1 + (room % perColumn) / 2;
        for (int i = 0; i < count; ++i) {
            SetWindowPos(buttons_[i], nullptr, (i / perColumn) * width + 8,
                         (i % perColumn) * height + top, width, height,
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    // Sets every button, not just the changed one, since the plain radio style clears no
    // neighbour. An ItemIndex of -1 matches none and leaves them all unchecked.
    void ShowIndex() {
        for (size_t i = 0; i < buttons_.size(); ++i) {
            const bool checked = static_cast<int>(i) == group_.ItemIndex();
            SendMessageW(buttons_[i], BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }

    TRadioGroup& group_;
    std::vector<HWND> buttons_;  // children of the box's window, destroyed with it
};

// A window that paints itself: the background on WM_ERASEBKGND, then the bevel and the centred
// caption on WM_PAINT.
class PanelPeer : public NativePeer {
  public:
    explicit PanelPeer(TPanel& panel) : NativePeer(panel), panel_(panel) {}

  protected:
    DWORD Style(DWORD& exStyle) const override {
        exStyle = WS_EX_CONTROLPARENT;
        return NativePeer::Style(exStyle);
    }
    void ShowKind(Change what, int) override {
        // The bevel exists only in what Paint draws, so a repaint shows the new one.
        if (what == Change::Style) InvalidateRect(window_, nullptr, TRUE);
    }
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_ERASEBKGND) {
            FillBackground(reinterpret_cast<HDC>(wParam));
            return 1;
        }
        if (msg == WM_PAINT) {
            Paint();
            return 0;
        }
        return NativePeer::Handle(msg, wParam, lParam);
    }

  private:
    void Paint() {
        PAINTSTRUCT paint;
        // BeginPaint also marks the window's area as painted; without it the system would keep
        // sending WM_PAINT.
        HDC dc = BeginPaint(window_, &paint);
        RECT area;
        GetClientRect(window_, &area);
        if (panel_.BevelOuter() != TBevelCut::bvNone) {
            const UINT edge =
                panel_.BevelOuter() == TBevelCut::bvRaised ? BDR_RAISEDINNER : BDR_SUNKENOUTER;
            // The rectangle is not shrunk by the edge, so the caption below is centred in the
            // whole client area.
            DrawEdge(dc, &area, edge, BF_RECT);
        }
        if (!panel_.Caption().empty()) {
            HGDIOBJ before = SelectObject(dc, FontOf(panel_.Font()));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, ToColorRef(panel_.Font().Color));
            const String& text = panel_.Caption();
            DrawTextW(dc, Wide(text), static_cast<int>(text.size()), &area,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            SelectObject(dc, before);
        }
        EndPaint(window_, &paint);
    }

    TPanel& panel_;
};

DWORD MemoStyle(const TMemo& memo) {
    DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_TABSTOP;
    // A multi-line edit wraps at its width unless it may scroll sideways while typing, so leaving
    // this style out is what turns wrapping on.
    if (!memo.WordWrap()) style |= ES_AUTOHSCROLL;
    const TScrollStyle scroll = memo.ScrollBars();
    if (scroll == TScrollStyle::ssVertical || scroll == TScrollStyle::ssBoth) style |= WS_VSCROLL;
    if (scroll == TScrollStyle::ssHorizontal || scroll == TScrollStyle::ssBoth) style |= WS_HSCROLL;
    return style;
}

// A memo: a multi-line edit. Its wrapping and scroll bars are those it had when its window was
// made (the system fixes them then); read-only follows the model.
class MemoPeer : public SystemPeer {
  public:
    explicit MemoPeer(TMemo& memo)
        : SystemPeer(memo, L"EDIT", MemoStyle(memo), WS_EX_CLIENTEDGE), memo_(memo) {}

    void Command(WORD code) override {
        if (code != EN_CHANGE || updating_) return;
        // Assigning the lines makes the model report Change::Items. The flag keeps ShowKind from
        // writing the text back, which would move the caret away from where the operator types.
        const Updating guard(fromNative_);
        const std::vector<String> lines = SplitLines(WindowText(window_));
        // The lambda refers to the local lines, and the guard ends with this method, so both rely
        // on Dispatch running it before it returns.
        Application->Dispatch([this, &lines] { memo_.Lines.Assign(lines); });
    }

  protected:
    void ShowKind(Change what, int) override {
        if (what == Change::Items && !fromNative_) {
            SetWindowTextW(window_, Wide(JoinLines(memo_.Lines)));
        }
        if (what == Change::Style) SendMessageW(window_, EM_SETREADONLY, memo_.ReadOnly(), 0);
    }

  private:
    TMemo& memo_;
    bool fromNative_ = false;
};

// A read-only multi-line edit that shows the lines as plain text. The operator cannot change it,
// so nothing is reported back.
class RichEditPeer : public SystemPeer {
  public:
    explicit RichEditPeer(TRichEdit& edit)
        : SystemPeer(edit, L"EDIT",
                     ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | WS_VSCROLL | WS_TABSTOP,
                     WS_EX_CLIENTEDGE),
          edit_(edit) {}

  protected:
    void ShowKind(Change what, int) override {
        if (what == Change::Items) SetWindowTextW(window_, Wide(JoinLines(edit_.Lines)));
    }

  private:
    TRichEdit& edit_;
};

class ComboBoxPeer : public SystemPeer {
  public:
    explicit ComboBoxPeer(TComboBox& box)
        : SystemPeer(box, L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP), box_(box) {}

    void Command(WORD code) override {
        // The system sends CBN_SELCHANGE for the operator's choice and not for CB_SETCURSEL.
        if (code != CBN_SELCHANGE || updating_) return;
        const int index = static_cast<int>(SendMessageW(window_, CB_GETCURSEL, 0, 0));
        Application->Dispatch([this, index] {
            // The index is set before the click, so that a click handler reads the new choice.
            box_.SetItemIndex(index);
            box_.Click();
        });
    }

  protected:
    // The window's height includes the dropped-down list.
    void ShowBounds() override {
        // A box with a Height of 21 gets a window 221 high; the extra 200 pixels are room for the
        // list, and the closed box does not show them.
        SetWindowPos(window_, nullptr, box_.Left(), box_.Top(), box_.Width(), box_.Height() + 200,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // A drop-down list shows its selected entry, so the control's caption is not written to the
    // window.
    void ShowCaption() override {}
    void ShowKind(Change what, int) override {
        if (what == Change::Items) {
            SendMessageW(window_, CB_RESETCONTENT, 0, 0);
            // The style has no sorting, so the entries keep the model's order and an index means
            // the same on both sides.
            for (const String& item : box_.Items.Items()) {
                SendMessageW(window_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item)));
            }
        }
        // Emptying the box loses the selection, so it is set again after the items as well. An
        // ItemIndex of -1 shows none.
        if (what == Change::Items || what == Change::Index) {
            SendMessageW(window_, CB_SETCURSEL, static_cast<WPARAM>(box_.ItemIndex()), 0);
        }
    }

  private:
    TComboBox& box_;
};

DWORD ViewStyleBits(TViewStyle style) {
    switch (style) {
        case TViewStyle::vsIcon:
            return LVS_ICON;
        case TViewStyle::vsSmallIcon:
            return LVS_SMALLICON;
        case TViewStyle::vsList:
            return LVS_LIST;
        default:
            return LVS_REPORT;
    }
}

// A list view: check boxes, grid lines and whole-row selection as extended styles; the rows'
// check boxes and selection, and the columns' widths, as the operator changes them.
class ListViewPeer : public SystemPeer {
  public:
    // One row can be selected at a time, and it stays marked while the focus is elsewhere.
    explicit ListViewPeer(TListView& list)
        : SystemPeer(list, WC_LISTVIEWW, LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP,
                     WS_EX_CLIENTEDGE),
          list_(list) {}

    bool Notify(const NMHDR& header, LRESULT& result) override {
        result = 0;
        // Filling rows, setting check boxes and moving the selection from the model raise the same
        // notifications as the operator's actions.
        if (updating_) return false;
        if (header.code == LVN_ITEMCHANGED) {
            ItemChanged(reinterpret_cast<const NMLISTVIEW&>(header));
            return true;
        }
        if (header.code == NM_CLICK) {
            // A click beside the rows comes with the index -1, which is passed on as it is.
            input::ClickRow(list_, reinterpret_cast<const NMITEMACTIVATE&>(header).iItem);
            return true;
        }
        return false;
    }

  protected:
    void ShowLook() override {
        SystemPeer::ShowLook();
        const COLORREF back = ToColorRef(list_.Color());
        // A list view takes its colours by message and does not ask the parent for them while
        // painting, so CtlColor is not enough here.
        SendMessageW(window_, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(back));
        SendMessageW(window_, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(back));
        SendMessageW(window_, LVM_SETTEXTCOLOR, 0,
                     static_cast<LPARAM>(ToColorRef(list_.Font().Color)));
    }

    void ShowKind(Change what, int index) override {
        switch (what) {
            case Change::Style:
                ShowStyle();
                break;
            case Change::Columns:
                ShowColumns(index);
                break;
            case Change::Rows:
                ShowRows(index);
                break;
            case Change::Selection:
                ShowSelection();
                break;
            default:
                break;
        }
    }

    // The header's notifications reach the list itself: a column dragged to a new width; the
    // mouse over the list.
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // The header is a child of the list's window, so its notifications arrive here and not at
        // the list's parent. Widths set by the model are left out by the flag.
        if (msg == WM_NOTIFY && !updating_) {
            const auto& header = *reinterpret_cast<const NMHEADERW*>(lParam);
            // The header may send either the wide or the narrow form of the code; both are
            // accepted.
            const bool resized =
                header.hdr.code == HDN_ITEMCHANGEDW || header.hdr.code == HDN_ITEMCHANGEDA;
            if (resized && header.hdr.hwndFrom == Header() && header.pitem != nullptr &&
                (header.pitem->mask & HDI_WIDTH) != 0) {
                // The list takes in the new width first, so that it is already in place when the
                // model hears of it and perhaps answers with a change of its own.
                const LRESULT result = Default(msg, wParam, lParam);
                input::ResizeColumn(list_, header.iItem, header.pitem->cxy);
                return result;
            }
        }
        return SystemPeer::Handle(msg, wParam, lParam);
    }

  private:
    HWND Header() const {
        return reinterpret_cast<HWND>(SendMessageW(window_, LVM_GETHEADER, 0, 0));
    }

    void ShowStyle() {
        // The view is a number in the type bits, so the old one is cleared before the new one goes
        // in; the label bit is cleared too, in case the list has become read-only.
        LONG style = GetWindowLongW(window_, GWL_STYLE) & ~(LVS_TYPEMASK | LVS_EDITLABELS);
        style |= static_cast<LONG>(ViewStyleBits(list_.ViewStyle()));
        if (!list_.ReadOnly()) style |= LVS_EDITLABELS;
        SetWindowLongW(window_, GWL_STYLE, style);
        const DWORD mask = LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT;
        DWORD extended = 0;
        if (list_.Checkboxes()) extended |= LVS_EX_CHECKBOXES;
        if (list_.GridLines()) extended |= LVS_EX_GRIDLINES;
        if (list_.RowSelect()) extended |= LVS_EX_FULLROWSELECT;
        // The mask confines the message to these three styles: one that is no longer wanted is
        // switched off, and other extended styles stay untouched.
        SendMessageW(window_, LVM_SETEXTENDEDLISTVIEWSTYLE, mask, extended);
        // Rows show their check state only while the list has check boxes (ShowRow), so they are
        // filled anew.
        ShowRows(-1);
    }

    int NativeColumnCount() const {
        return static_cast<int>(SendMessageW(Header(), HDM_GETITEMCOUNT, 0, 0));
    }

    void ShowColumns(int index) {
        // A column that the window already has is changed in place; -1 or a column it lacks
        // rebuilds them all.
        if (index >= 0 && index < NativeColumnCount()) {
            ShowColumn(index, LVM_SETCOLUMNW);
            return;
        }
        while (NativeColumnCount() > 0) SendMessageW(window_, LVM_DELETECOLUMN, 0, 0);
        for (int c = 0; c < list_.ColumnCount(); ++c) ShowColumn(c, LVM_INSERTCOLUMNW);
        // The cells' texts go with the deleted columns and have to be written again.
        ShowRows(-1);
    }

    void ShowColumn(int c, UINT message) {
        const TListColumn* column = list_.Column(c);
        // A local copy, because the structure below points into it until SendMessageW returns.
        String caption = column->Caption();
        LVCOLUMNW native{};
        native.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        native.fmt = LVCFMT_LEFT;
        native.cx = column->Width();
        native.pszText = const_cast<wchar_t*>(Wide(caption));
        SendMessageW(window_, message, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&native));
    }

    int NativeRowCount() const {
        return static_cast<int>(SendMessageW(window_, LVM_GETITEMCOUNT, 0, 0));
    }

    void ShowRows(int index) {
        // With -1 the list is refilled. An index the window already has updates that row, and a
        // later one appends what the model has beyond it: with 3 native rows and 5 in the model,
        // index 4 inserts rows 3 and 4.
        if (index < 0) {
            SendMessageW(window_, LVM_DELETEALLITEMS, 0, 0);
            for (int r = 0; r < list_.ItemCount(); ++r) InsertRow(r);
            // The selection went with the deleted rows.
            ShowSelection();
            return;
        }
        if (index < NativeRowCount()) {
            ShowRow(index);
            return;
        }
        for (int r = NativeRowCount(); r < list_.ItemCount(); ++r) InsertRow(r);
    }

    void InsertRow(int r) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = r;
        // The row goes in empty, and ShowRow then writes its cells: inserting can only set the
        // first column.
        item.pszText = const_cast<wchar_t*>(L"");
        SendMessageW(window_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        ShowRow(r);
    }

    void ShowRow(int r) {
        const TListItem* row = list_.Item(r);
        if (row == nullptr) return;
        for (int c = 0; c < list_.ColumnCount(); ++c) {
            // Column 0 is the row's caption and the others its sub-items, shifted by one: column 2
            // shows SubItems[1].
            String text = c == 0 ? row->Caption() : row->SubItems[c - 1];
            LVITEMW cell{};
            cell.iSubItem = c;
            cell.pszText = const_cast<wchar_t*>(Wide(text));
            SendMessageW(window_, LVM_SETITEMTEXTW, static_cast<WPARAM>(r),
                         reinterpret_cast<LPARAM>(&cell));
        }
        if (list_.Checkboxes()) {
            LVITEMW state{};
            state.stateMask = LVIS_STATEIMAGEMASK;
            // The check box is a state image, 1 for unchecked and 2 for checked, held from bit 12
            // up: a checked row has 2 << 12 = 0x2000.
            state.state = INDEXTOSTATEIMAGEMASK(row->Checked() ? 2 : 1);
            SendMessageW(window_, LVM_SETITEMSTATE, static_cast<WPARAM>(r),
                         reinterpret_cast<LPARAM>(&state));
        }
    }

    void ShowSelection() {
        LVITEMW state{};
        state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        // The index -1 addresses every row at once. As state.state is still zero here, this clears
        // the old selection and focus mark before the new row gets them.
        SendMessageW(window_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(&state));
        const int selected = list_.ItemIndex();
        if (selected < 0) return;
        state.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(window_, LVM_SETITEMSTATE, static_cast<WPARAM>(selected),
                     reinterpret_cast<LPARAM>(&state));
    }

    // The operator toggled a row's check box or changed the selection.
    void ItemChanged(const NMLISTVIEW& change) {
        // Changes of text and the like are of no interest, and an index of -1 means all rows, not
        // one the operator touched.
        if ((change.uChanged & LVIF_STATE) == 0 || change.iItem < 0) return;
        const UINT changed = change.uNewState ^ change.uOldState;
        // An old state image of 0 means that the row has only now received its check box, so this
        // is not a toggle.
        if ((changed & LVIS_STATEIMAGEMASK) != 0 && (change.uOldState & LVIS_STATEIMAGEMASK) != 0) {
            // Ticking a row goes from 0x1000 to 0x2000; shifted down by 12 bits the new state
            // gives 2, checked.
            const bool checked = ((change.uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2;
            input::CheckRow(list_, change.iItem, checked);
        }
        if ((changed & LVIS_SELECTED) == 0) return;
        const int row = change.iItem;
        if ((change.uNewState & LVIS_SELECTED) != 0) {
            Application->Dispatch([this, row] { list_.SetItemIndex(row); });
            return;
        }
        // Moving the selection also reports the row that loses it. The model is cleared only when
        // no row is left selected and it still names this one; otherwise a selection it has just
        // been given would be undone.
        const auto next =
            SendMessageW(window_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
        if (next < 0 && list_.ItemIndex() == row) {
            Application->Dispatch([this] { list_.SetItemIndex(-1); });
        }
    }

    TListView& list_;
};

// The first match wins, so a type derived from another in this list has to be tested before its
// base.
std::unique_ptr<NativePeer> MakePeer(TControl& control) {
    if (auto* form = dynamic_cast<TForm*>(&control)) return std::make_unique<FormPeer>(*form);
    if (auto* label = dynamic_cast<TLabel*>(&control)) return std::make_unique<LabelPeer>(*label);
    if (auto* button = dynamic_cast<TButton*>(&control))
        return std::make_unique<ButtonPeer>(*button);
    if (auto* edit = dynamic_cast<TEdit*>(&control)) return std::make_unique<EditPeer>(*edit);
    if (auto* box = dynamic_cast<TCheckBox*>(&control)) return std::make_unique<CheckBoxPeer>(*box);
    if (auto* radio = dynamic_cast<TRadioButton*>(&control))
        return std::make_unique<RadioButtonPeer>(*radio);
    if (auto* group = dynamic_cast<TRadioGroup*>(&control))
        return std::make_unique<RadioGroupPeer>(*group);
    if (auto* box = dynamic_cast<TGroupBox*>(&control)) return std::make_unique<GroupBoxPeer>(*box);
    if (auto* panel = dynamic_cast<TPanel*>(&control)) return std::make_unique<PanelPeer>(*panel);
    if (auto* memo = dynamic_cast<TMemo*>(&control)) return std::make_unique<MemoPeer>(*memo);
    if (auto* list = dynamic_cast<TListView*>(&control))
        return std::make_unique<ListViewPeer>(*list);
    if (auto* combo = dynamic_cast<TComboBox*>(&control))
        return std::make_unique<ComboBoxPeer>(*combo);
    if (auto* rich = dynamic_cast<TRichEdit*>(&control))
        return std::make_unique<RichEditPeer>(*rich);
    if (dynamic_cast<TPageControl*>(&control) != nullptr)
        return std::make_unique<SystemPeer>(control, WC_TABCONTROLW, WS_CLIPCHILDREN);
    // Any other control gets a plain window with bounds, mouse and focus, which can also be the
    // parent of its children's windows.
    return std::make_unique<NativePeer>(control);
}

void RegisterWindowClass(const wchar_t* name) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    // Without this style the window gets no double-click messages. No background brush is set,
    // since the form and panel peers fill the background themselves.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = PeerProc;
    windowClass.hInstance = Instance();
    windowClass.lpszClassName = name;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // The program's own icon (resource 1) in the title bar until a form sets another.
    windowClass.hIcon = LoadIconW(Instance(), MAKEINTRESOURCEW(1));
    RegisterClassExW(&windowClass);
}

}  // namespace

String WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    // One more than the length, for the terminating zero that GetWindowTextW writes.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int got = GetWindowTextW(window, text.data(), length + 1);
    // Uses the count actually copied, because the length asked for beforehand can be larger than
    // the text. wchar_t has 16 bits on Windows, so the characters can be taken over as they are.
    return String(reinterpret_cast<const char16_t*>(text.data()), static_cast<size_t>(got));
}

void RegisterClasses() {
    // The static initializer runs once however often this is called. The classes stay registered
    // for the process, so a backend that is shut down and started again can still use them.
    static const bool registered = [] {
        RegisterWindowClass(kFormClass);
        RegisterWindowClass(kPanelClass);
        return true;
    }();
    (void)registered;
}

// Handles given out by FontOf and BrushOf are invalid afterwards. The tables are emptied as well,
// so a later request makes a new object instead of finding a deleted one.
void ReleaseSharedResources() {
    for (auto& [key, font] : Fonts()) DeleteObject(font);
    Fonts().clear();
    for (auto& [rgb, brush] : Brushes()) DeleteObject(brush);
    Brushes().clear();
}

std::unique_ptr<Peer> CreatePeer(TControl& control) {
    std::unique_ptr<NativePeer> peer = MakePeer(control);
    // Separate from the construction so that the virtual methods of the kind take part. If it
    // throws, the peer is dropped here with no window to destroy. The control does not have this
    // peer yet, so the code that Create runs uses window_ and not HandleOf.
    peer->Create();
    return peer;
}

// Null when the control has no peer, and also when the peer's window has already been destroyed.
HWND HandleOf(const TControl& control) {
    const auto* peer = dynamic_cast<const NativePeer*>(control.GetPeer());
    return peer == nullptr ? nullptr : peer->Window();
}

TForm* FormOfWindow(HWND window) {
    if (window == nullptr) return nullptr;
    // The window may be one without a peer, such as a radio group's button, so the search goes
    // straight to the top-level window, where a form's peer is found.
    HWND root = GetAncestor(window, GA_ROOT);
    auto* peer = static_cast<NativePeer*>(GetPropW(root, kPeerProperty));
    return peer == nullptr ? nullptr : dynamic_cast<TForm*>(&peer->Control());
}

// Needs no window, so it also works before the form has a peer.
TRect FrameOf(const TForm& form) {
    DWORD exStyle = 0;
    const DWORD style = FormStyle(form, exStyle);
    RECT outer{0, 0, 0, 0};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    // Around an empty client area the outer rectangle lies to the left and above with negative
    // values: -3, -26, 3, 3 becomes the widths 3, 26, 3, 3.
    return TRect{-outer.left, -outer.top, outer.right, outer.bottom};
}

// Returns the image closest to the wanted size as an icon that the caller has to destroy, or null
// when the bytes hold no usable image.
HICON IconFromFileBytes(const std::vector<uint8_t>& bytes, int size) {
    // An .ico file: a 6-byte header with the image count, then 16 bytes per image (width and
    // height, 0 meaning 256; ...; the image's byte count and offset).
    constexpr size_t kHeader = 6;
    constexpr size_t kEntry = 16;
    if (bytes.size() < kHeader) return nullptr;
    // Numbers in the file have the low byte first: the bytes 0x10 0x01 give 0x0110, that is 272.
    const auto word = [&](size_t at) {
        return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8);
    };
    const auto dword = [&](size_t at) { return word(at) | word(at + 2) << 16; };
    const size_t count = word(4);
    // After this check the directory entries read below lie within the bytes, whatever count the
    // header claims.
    if (bytes.size() < kHeader + count * kEntry) return nullptr;
    // The value count stands for "none found yet", so a file with zero images also ends in null.
    size_t best = count;
    int bestDistance = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = kHeader + i * kEntry;
        const int width = bytes[entry] == 0 ? 256 : bytes[entry];
        const uint32_t length = dword(entry + 8);
        const uint32_t offset = dword(entry + 12);
        // The image has to lie wholly within the bytes. Comparing with what is left after the
        // offset avoids a sum that could overflow: of 1000 bytes, an offset of 900 leaves 100, so
        // a length of 200 is skipped.
        if (offset > bytes.size() || length > bytes.size() - offset) continue;
        const int distance = std::abs(width - size);
        // On a tie the earlier image stays: for size 24, images of 16 and 32 are both 8 away and
        // the first one listed wins.
        if (best == count || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (best == count) return nullptr;
    const size_t entry = kHeader + best * kEntry;
    auto* image = const_cast<uint8_t*>(bytes.data() + dword(entry + 12));
    // The system scales the chosen image to size by size when its own dimensions differ.
    return CreateIconFromResourceEx(image, dword(entry + 8), TRUE, 0x00030000, size, size,
                                    LR_DEFAULTCOLOR);
}

}  // namespace vcl::win32
