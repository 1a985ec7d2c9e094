// The main window in the notification area: its icon and menu, minimising into it, the saved
// view "PrinterView.txt", and the close sequence.
#include <algorithm>

#include "FormMain_UDP.h"
#include "SavedView.h"
#include "mdlFunction.h"
#include "vcl/SysUtils.h"
#include "win/SysTime.h"

namespace {

using namespace vcl;

constexpr uint32_t kTrayRecordSize = 936;  // the record with a tip of 128 characters
constexpr uint32_t kTrayIconId = 1;
constexpr unsigned kQuestionFlags = kMbOkCancel | kMbIconQuestion | kMbDefButton2 | kMbTopMost;
constexpr uint32_t kMoniWaitStepMs = 100;
constexpr uint32_t kBeforeIconRemovalMs = 500;
constexpr int kSavedSubItems = 7;

}  // namespace

// --- Saved view -------------------------------------------------------------------------------

void TfrmMain_UDP::LoadSavedView() {
    const std::optional<SavedView> view = ReadSavedView(PrinterViewPath);
    if (!view) {
        Edit1->SetText(u"0");
        return;
    }
    Edit1->SetText(view->interval);
    // Setting the box by code must not run its click handler's work.
    FReady = false;
    CheckBox2->SetChecked(view->monitoring);
    FReady = true;
    ApplyInterval();
}

void TfrmMain_UDP::StoreSavedView() {
    std::vector<String> rows;
    for (int i = 0; i < lvPortList->ItemCount(); ++i) {
        const TListItem& item = *lvPortList->Item(i);
        std::vector<String> subItems;
        for (int s = 0; s < kSavedSubItems; ++s) subItems.push_back(item.SubItems[s]);
        rows.push_back(SavedRowLine(item.Caption(), subItems));
    }
    WriteSavedView(PrinterViewPath,
                   FormatSavedView(Trim(Edit1->Text()), CheckBox2->Checked(), rows));
}

// --- Notification-area icon and minimising ----------------------------------------------------

void TfrmMain_UDP::AddTrayIcon() {
    TrayIconData = TNotifyIconData{};
    TrayIconData.cbSize = kTrayRecordSize;
    TrayIconData.Wnd = this;
    TrayIconData.uID = kTrayIconId;
    TrayIconData.uFlags = kNifMessage | kNifIcon | kNifTip;
    TrayIconData.uCallbackMessage = kWmTrayMsg;
    TrayIconData.Icon = &Application->Icon;
    const String& tip = Caption();
    const size_t length = std::min(tip.size(), std::size(TrayIconData.szTip) - 1);
    std::copy_n(tip.begin(), length, TrayIconData.szTip);
    // Already there on a later showing: the call then changes nothing.
    ShellNotifyIcon(kNimAdd, TrayIconData);
}

void TfrmMain_UDP::WMSysCommand(TMessage& message) {
    // Hidden, not minimised: the icon is the way back (without a notification area the
    // toolkit minimises the window instead).
    if (message.WParam == kScMinimize) {
        Hide();
        return;
    }
    DefaultHandler(message);
}

void TfrmMain_UDP::FormResize(TComponent*) {
    if (WindowState() == TWindowState::wsMinimized) Application->SetWindowExStyle(kWsExToolWindow);
}

void TfrmMain_UDP::WMTrayMsg(TMessage& message) {
    switch (message.LParam) {
        case kWmLButtonDown:
            Show();  // from hidden, this runs the show sequence again
            return;
        case kWmRButtonDown: {
            BringToFront();
            const TPoint at = Screen->CursorPos();
            PopupMenu1->Popup(at.X, at.Y);
            return;
        }
        default:
            return;
    }
}

void TfrmMain_UDP::N1Click(TComponent*) {
    Show();
    BringToFront();
}

void TfrmMain_UDP::N2Click(TComponent*) {
    Close();
}

void TfrmMain_UDP::Button5Click(TComponent*) {
    Close();
}

// --- Closing ----------------------------------------------------------------------------------

void TfrmMain_UDP::FormCloseQuery(TComponent*, bool& canClose) {
    canClose = false;
    SetMoni(false);
    if (Application->ShowMessageBox(MsgIsQuit, MsgTitleWarn, kQuestionFlags) != kIdOk) return;
    StopMoni = true;
    while (MoniIdle == 0) DelayMs(kMoniWaitStepMs);
    PrinterViewPath = FilesPath + u"PrinterView.txt";
    StoreSavedView();  // a file error refuses the close and reaches the error display
    win::Sleep(kBeforeIconRemovalMs);
    ShellNotifyIcon(kNimDelete, TrayIconData);
    canClose = true;
}
