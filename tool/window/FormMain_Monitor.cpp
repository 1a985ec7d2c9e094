// Monitoring: the pass timer and the monitoring worker (TMoniThread).
#include <string>

#include "FormMain_UDP.h"
#include "FormTip.h"
#include "MoniThread.h"
#include "WorkerHandOff.h"
#include "mdlGlobalLangVar.h"
#include "mdlGlobalVar.h"

void TfrmMain_UDP::Timer1Timer(vcl::TComponent*) {
    Timer1->SetEnabled(false);
    if (!CheckBox2->Checked() || MoniIdle == 0 || MoniInterval <= 0 || lvPortList->ItemCount() == 0)
        return;
    RetireNoticeWindows();
    TipForm = new TfrmTip(nullptr);
    auto* worker = new TMoniThread();
    ++FMoniCount;
    worker->FNum = FMoniCount;
    if (GlobalVar->FDebugMode) {
        const std::string number = std::to_string(FMoniCount);
        LogInfo(u"[Dbg]Thread Num " + String(number.begin(), number.end()) + u" is starting ...");
    }
    LogInfo(GlobalLangVar->FLangText->FMoniStatusText);
    worker->SetListView(lvPortList);
    worker->SetOpenErrorText(ErrOpenPort);
    if (!handoff::Enlist()) {
        delete worker;
        return;
    }
    // Busy from now on, so that no tick before the worker runs starts a second pass.
    MoniIdle = 0;
    worker->Start();
}
