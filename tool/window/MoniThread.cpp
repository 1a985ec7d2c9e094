/*
 * Runs one monitoring pass on a worker thread: it asks the listed printers in turn for their
 * status, writes each answer into the list and gathers the abnormal ones as notice text. List and
 * window are touched only inside handoff::Call, and a failed hand-off while reading ends the row
 * loop. Finish then shows the notice and rearms the timer. The two functions at the end dispose of
 * notice windows.
 */
#include "MoniThread.h"

#include <algorithm>
#include <vector>

#include "FormMain_UDP.h"
#include "FormTip.h"
#include "PrinterCMD.h"
#include "StatusDecoder.h"
#include "WorkerHandOff.h"
#include "mdlFunction.h"
#include "mdlGlobal.h"
#include "mdlGlobalLangVar.h"
#include "vcl/Forms.h"
#include "win/SysTime.h"

namespace {

constexpr uint32_t kBeforeRowMs = 100;
constexpr int kStatusSubItem = 7;
constexpr int kRightMargin = 2;
constexpr int kBottomMargin = 42;

// Notice windows of earlier passes still shown (main thread).
std::vector<TfrmTip*> retiredNotices;

// The pass is idle again on every way out.
class PassRunning {
  public:
    // MoniIdle is 0 during a pass and -1 otherwise.
    PassRunning() { MoniIdle = 0; }
    ~PassRunning() { MoniIdle = -1; }
    PassRunning(const PassRunning&) = delete;
    PassRunning& operator=(const PassRunning&) = delete;
};

}  // namespace

String GetStatusText(const String& model) {
    return DecodePrinterStatus(model);
}

TMoniThread::TMoniThread() {
    // The thread object frees itself after Execute, so no one may use a pointer to it after that.
    FreeOnTerminate = true;
}

void TMoniThread::Execute() {
    // Declared first and so destroyed last: Discharge runs after Finish, and on the early return
    // too.
    struct Ending {
        ~Ending() { handoff::Discharge(); }
    } ending;
    {
        // The inner block ends before Finish, so MoniIdle is back at -1 when Timer1 is enabled
        // again.
        PassRunning running;
        int rows = 0;
        if (!handoff::Call([&](TfrmMain_UDP&) { rows = FListView->ItemCount(); })) return;
        try {
            for (int i = 0; i < rows; ++i) {
                // Checked once per row: a stop lets the row in progress complete.
                if (StopMoni) break;
                win::Sleep(kBeforeRowMs);
                RowData row;
                if (!ReadRow(i, row)) break;
                const String status = StatusOf(row);
                const String normal = ReadIniText(LangFileName, LangID, u"FormMain_Status2");
                // Anything but the normal text in the current language counts, a failed
                // connection's error text included.
                if (status != normal)
                    FTipText += row.caption + u"," + row.ip + u":" + status + u"\r\n";
                handoff::Call([&](TfrmMain_UDP&) {
                    // The list may have shrunk while the printer was being asked.
                    if (i < FListView->ItemCount())
                        FListView->Item(i)->SubItems.SetStrings(kStatusSubItem, status);
                });
            }
        } catch (...) {
            // An error ends the pass as a stop does: what it found so far is shown.
        }
    }
    Finish();
}

bool TMoniThread::ReadRow(int index, RowData& row) {
    bool exists = false;
    const bool ran = handoff::Call([&](TfrmMain_UDP&) {
        if (index >= FListView->ItemCount()) return;
        const vcl::TListItem& item = *FListView->Item(index);
        row = {item.Caption(), item.SubItems[1], item.SubItems[0]};
        exists = true;
    });
    return ran && exists;
}

// One turn on the link: connect, decode, disconnect.
String TMoniThread::StatusOf(const RowData& row) {
    if (!ConnectPrinterAt(u"NET," + row.ip + u",9100")) return openErrorText_;
    // Exists only after a successful connect, and disconnects after the return value has been
    // built, so decoding still has the link.
    struct LinkHeld {
        ~LinkHeld() { DisconnectPrinter(); }
    } link;
    return GetStatusText(row.model);
}

void TMoniThread::Finish() {
    handoff::Call([this](TfrmMain_UDP& window) {
        if (!FTipText.empty()) ShowTip();
        // Comes before UpdateStatusLine, which reads Timer1's state to choose between the
        // monitoring text and an empty line.
        if (!StopMoni) window.Timer1->SetEnabled(true);
        UpdateStatusLine(window);
    });
}

void TMoniThread::ShowTip() {
    if (TipForm == nullptr) return;
    // With a 1920-pixel screen and a 474-pixel window, Left is 1920 - 474 - 2 = 1444.
    TipForm->SetLeft(vcl::Screen->Width() - TipForm->Width() - kRightMargin);
    TipForm->SetTop(vcl::Screen->Height() - TipForm->Height() - kBottomMargin);
    // FormShow copies FMessage over the label, so both get the same text.
    TipForm->FMessage = FTipText;
    TipForm->SetTipText(FTipText);
    TipForm->Show();
}

void TMoniThread::UpdateStatusLine(TfrmMain_UDP& window) {
    window.SetStatusLine(window.Timer1->Enabled() ? GlobalLangVar->FLangText->FMoniStatusText
                                                  : String());
}

void RetireNoticeWindows() {
    if (TipForm != nullptr) retiredNotices.push_back(TipForm);
    TipForm = nullptr;
    // Visible windows move to the front and hidden ones behind them: shown, hidden, shown becomes
    // shown, shown, hidden. Only that tail is deleted, then erased so that no pointer is freed
    // twice.
    const auto hidden = std::stable_partition(retiredNotices.begin(), retiredNotices.end(),
                                              [](TfrmTip* tip) { return tip->Visible(); });
    for (auto at = hidden; at != retiredNotices.end(); ++at) delete *at;
    retiredNotices.erase(hidden, retiredNotices.end());
}

void FreeNoticeWindows() {
    // Unlike RetireNoticeWindows, this also frees windows still on screen.
    for (TfrmTip* tip : retiredNotices) delete tip;
    retiredNotices.clear();
    delete TipForm;
    TipForm = nullptr;
}
