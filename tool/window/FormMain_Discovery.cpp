// Discovery: the scan's broadcast, the UDP replies and the discovery workers (TDFUThread).
#include <memory>

#include "DFUThread.h"
#include "FormMain_UDP.h"
#include "IdUDPComponents.h"
#include "MoniThread.h"
#include "ReplyParser.h"
#include "WorkerHandOff.h"
#include "mdlGlobalFunc.h"
#include "mdlGlobalLangVar.h"
#include "vcl/SysUtils.h"
#include "win/SysTime.h"

namespace {

using namespace vcl;

constexpr auto kReplyTimeout = std::chrono::milliseconds(500);
constexpr uint32_t kBetweenRepliesMs = 10;
constexpr uint32_t kClosingWaitMs = 500;

// Enables the button again on every way out of the scan.
class ButtonLocked {
  public:
    explicit ButtonLocked(TButton& button) : button_(button) { button_.SetEnabled(false); }
    ~ButtonLocked() { button_.SetEnabled(true); }
    ButtonLocked(const ButtonLocked&) = delete;
    ButtonLocked& operator=(const ButtonLocked&) = delete;

  private:
    TButton& button_;
};

}  // namespace

void TfrmMain_UDP::CreateUdpComponents() {
    IdIPWatch1 = new TIdIPWatch(this);
    IdUDPClient1 = new TIdUDPClient(this);
    IdUDPClient1->Activate();  // bound to the local address that IdIPWatch1 reports
    IdUDPServer1 = new TIdUDPServer(this);
    IdUDPServer1->OnUDPRead = [this](const BArr& data) { IdUDPServer1UDPRead(data); };
    IdUDPServer1->SetActive(true);
    handoff::OpenWindow(*this);
}

// The window's teardown: the workers end first, touching the window no more, then the server
// stops and the notice windows go.
void TfrmMain_UDP::FreeUdpComponents() {
    handoff::CloseWindow();
    DropWaitingWorkers();
    FreeNoticeWindows();
    if (IdUDPServer1 != nullptr) IdUDPServer1->SetActive(false);
}

void TfrmMain_UDP::btnSetClick(TComponent*) {
    if (IsMonitoring()) {
        Application->ShowMessageBox(GlobalLangVar->FLangText->FStopMoniText, MsgTitleMessage,
                                    kMbIconInformation | kMbOk);
        return;
    }
    ButtonLocked locked(*btnSet);
    lvPortList->ClearItems();
    if (!IdUDPClient1->Activate() ||
        !IdUDPClient1->Broadcast(reinterpret_cast<const uint8_t*>(kDiscoveryRequest),
                                 kDiscoveryRequestSize, net::kDiscoveryPort))
        throw Exception(u"The discovery request could not be sent: no local IPv4 address");
    if (NetMode == 1) return;  // the replies reach IdUDPServer1
    IdUDPClient1->ReceiveTimeout = kReplyTimeout;
    for (;;) {
        const BArr datagram = IdUDPClient1->ReceiveBuffer();
        if (datagram.empty()) break;
        win::Sleep(kBetweenRepliesMs);
        const DiscoveryReply reply =
            ParseEthernetReply(DatagramText(datagram.data(), datagram.size()));
        auto worker = std::make_unique<TDFUThread>(
            FDFUBusy, StatusWordTexts{FStatus7Text, FStatus11Text, FStatus12Text});
        worker->SetFields(reply);
        StartDiscoveryWorker(std::move(worker));
    }
    GlobalFunc->DelayTick(kClosingWaitMs);
}

void TfrmMain_UDP::IdUDPServer1UDPRead(const BArr& data) {
    if (NetMode != 1) return;
    const String text = DatagramText(data.data(), data.size());
    if (IsDiscoveryRequest(text)) return;  // the scan's own broadcast
    auto worker = std::make_unique<TDFUThread>(
        FDFUBusy, StatusWordTexts{FStatus7Text, FStatus11Text, FStatus12Text});
    worker->SetFields(ParseWifiReply(text));
    StartDiscoveryWorker(std::move(worker));
}
