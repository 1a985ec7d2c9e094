// Selecting a printer and the operations on it: restart, cut, self-test, and the button states
// that Timer2 and Timer4 refresh.
#include "FormMain_UDP.h"
#include "OperationSteps.h"
#include "StatusDecoder.h"
#include "mdlCommandHelper.h"
#include "mdlFunction.h"
#include "mdlGlobalVar.h"
#include "mdlPrinterLib_ESC.h"

namespace {

using namespace vcl;

constexpr unsigned kRestartQuestionFlags = kMbYesNo | kMbIconQuestion;  // 36
constexpr unsigned kLockTickMs = 10;
constexpr unsigned kLockHoldMs = 2000;

// One printer operation: the command it sends and what it does around it.
struct TOperation {
    const char16_t* command;
    const char16_t* commandSet;  // the set the command's bytes are looked up in
    bool askFirst;               // a Yes/No question before anything happens
    bool locksButtons;           // the self-test lock after the write
};

constexpr TOperation kRestart{u"Do_Restart_Printer", u"KOVA", true, false};
constexpr TOperation kCut{u"HalfCut_QN", u"ESC", false, false};
constexpr TOperation kSelfTest{u"Print_Self_QN", u"ESC", false, true};

const String& ModelOf(const TListItem& row, int modelIdx) {
    return row.SubItems[modelIdx];
}

// The command's bytes from its command set; CmdSetName is "ESC" again afterwards, also when
// the lookup fails.
BArr LookUpCommand(const TOperation& operation) {
    CmdSetName = operation.commandSet;
    TOnLeave backToEsc([] { CmdSetName = u"ESC"; });
    BArr bytes;
    GetCommandBytes(operation.command, bytes);
    return bytes;
}

}  // namespace

// --- Selection and the button states ----------------------------------------------------------

bool TfrmMain_UDP::SupportsRestart(const String& model) const {
    const TCoBase& edition = *GlobalVar->FEdition;
    const String list = edition.FRestartListKind == 1
                            ? edition.FRestartList
                            : ReadIniText(PrinterTypeListFile, u"ParameterSet", u"o1");
    return list.find(u"," + model + u",") != String::npos;
}

void TfrmMain_UDP::lvPortListClick(TComponent*) {
    TListItem* row = lvPortList->Selected();
    if (row == nullptr) return;
    Edit3->SetText(row->Caption());
    Edit4->SetText(row->SubItems[1]);
    Edit5->SetText(row->SubItems[3]);
    Edit6->SetText(row->SubItems[4]);
    CheckBox1->SetChecked(row->SubItems[6] == u"ON");
    Button2->SetEnabled(SupportsRestart(ModelOf(*row, FModelIdx)));
    Button3->SetEnabled(!IsN1Model(row->SubItems[0]));
    SelPortAddr = u"NET," + row->SubItems[1] + u",9100";
    row->SetChecked(!row->Checked());
}

void TfrmMain_UDP::Timer2Timer(TComponent*) {
    const TListItem* row = lvPortList->Selected();
    if (row == nullptr) return;
    Timer2->SetEnabled(false);
    Button1->SetEnabled(!StopMoni);
    Button2->SetEnabled(SupportsRestart(ModelOf(*row, FModelIdx)));
    Button3->SetEnabled(!IsN1Model(row->SubItems[0]));
    Button4->SetEnabled(!StopMoni);
    btnSet->SetEnabled(!StopMoni);
}

void TfrmMain_UDP::Timer4Timer(TComponent*) {
    if (Timer4->Interval() == kLockHoldMs) {
        Timer4->SetInterval(kLockTickMs);
        Timer4->SetEnabled(false);
        SelfTestLock = false;
    } else {
        Timer4->SetInterval(kLockHoldMs);  // counts anew from this tick
    }
    Button1->SetEnabled(!SelfTestLock);
    Button4->SetEnabled(!SelfTestLock);
    btnSet->SetEnabled(!SelfTestLock);
    const TListItem* row = lvPortList->Selected();
    if (row == nullptr) return;
    Button2->SetEnabled(SupportsRestart(ModelOf(*row, FModelIdx)));
    Button3->SetEnabled(!IsN1Model(row->SubItems[0]));
}

// --- Restart, cut, self-test ------------------------------------------------------------------

namespace {

void RunOperation(TfrmMain_UDP& window, const TOperation& operation) {
    const bool wasMoni = window.IsMonitoring();
    if (window.lvPortList->Selected() == nullptr) return;
    if (operation.askFirst) {
        const String question = ReadIniText(LangFileName, LangID, u"FormMain_IsRestart");
        if (Application->ShowMessageBox(question, MsgTitleMessage, kRestartQuestionFlags) != kIdYes)
            return;
    }
    if (wasMoni) window.SetMoni(false);
    TOnLeave leave([&] {
        DisconnectPrinter();
        if (wasMoni) window.SetMoni(true);
    });
    WaitForMonitorIdle();
    if (!ConnectPrinter()) return;
    const BArr bytes = LookUpCommand(operation);
    // Not examined: the operator learns nothing of a failed write.
    LastResult = WritePrinterData(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (!operation.locksButtons) return;
    SelfTestLock = true;
    window.Timer4->SetEnabled(true);
}

}  // namespace

void TfrmMain_UDP::Button2Click(TComponent*) {
    RunOperation(*this, kRestart);
}

void TfrmMain_UDP::Button3Click(TComponent*) {
    RunOperation(*this, kCut);
}

void TfrmMain_UDP::Button4Click(TComponent*) {
    RunOperation(*this, kSelfTest);
}
