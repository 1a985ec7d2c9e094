/*
 * Turns discovery replies into rows of the printer list, one worker thread per reply.
 * StartDiscoveryWorker runs a worker at once or queues it, and an ending worker passes its place
 * to the next in the queue. The workers share one printer link, so each takes the turn in `busy_`,
 * opens the link, queries the printer along the Ethernet or WIFI path, closes the link and only
 * then posts its row to the main thread. The counters and the queue are guarded by the launcher's
 * lock, while the turn is a separate atomic.
 */
#include "DFUThread.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>

#include "FormMain_UDP.h"
#include "PrinterCMD.h"
#include "StatusDecoder.h"
#include "WorkerHandOff.h"
#include "mdlCommandHelper.h"
#include "mdlPrinterLib_ESC.h"
#include "net/Endpoint.h"
#include "win/SysTime.h"

namespace {

constexpr uint32_t kTurnPollMs = 5;
constexpr uint32_t kEthernetParaWaitMs = 50;
constexpr uint8_t kKeyGroup = 1;
constexpr uint16_t kKeyDhcp = 100;
constexpr uint16_t kKeyMask = 102;
constexpr uint16_t kKeyGateway = 103;
constexpr uint16_t kKeyMac = 113;
const String kPort = u"9100";

// Gives the workers' turn back on every way out.
class TurnHeld {
  public:
    // Only adopts the turn: TakeTurn must already have set `busy_` to -1, and the destructor sets
    // it back to 0.
    explicit TurnHeld(std::atomic<int32_t>& busy) : busy_(busy) {}
    ~TurnHeld() { busy_.store(0); }
    TurnHeld(const TurnHeld&) = delete;
    TurnHeld& operator=(const TurnHeld&) = delete;

  private:
    std::atomic<int32_t>& busy_;
};

// Closes the link on every way out.
class LinkHeld {
  public:
    LinkHeld() = default;
    ~LinkHeld() { DisconnectPrinter(); }
    LinkHeld(const LinkHeld&) = delete;
    LinkHeld& operator=(const LinkHeld&) = delete;
};

AnsiString Narrow(const String& text) {
    AnsiString narrow;
    narrow.reserve(text.size());
    for (char16_t c : text) {
        // One character beyond ASCII empties the whole text. A plain cast would cut U+0131 to
        // 0x31, the digit 1, and so let a false address through.
        if (c > 0x7F) return AnsiString();
        narrow += static_cast<char>(c);
    }
    return narrow;
}

bool IsIpv4Text(const String& ip) {
    return ip.size() <= 15 && net::ParseIpv4Address(Narrow(ip)).has_value();
}

// `lock` guards all the other fields. `running` counts occupied places, including one reserved for
// a worker about to start, and `waitingChars` must equal the sum of FieldSize over `waiting`.
struct Launcher {
    std::mutex lock;
    int running = 0;
    int peak = 0;
    int64_t started = 0;
    std::deque<std::unique_ptr<TDFUThread>> waiting;
    std::size_t waitingChars = 0;
};

Launcher& Workers() {
    static Launcher launcher;
    return launcher;
}

// Starts the worker when it may run; false when the window is closing (it is then freed).
bool Launch(std::unique_ptr<TDFUThread> worker) {
    // On refusal the caller still holds a reserved place in `running` and must give it back.
    if (!handoff::Enlist()) return false;
    {
        std::lock_guard guard(Workers().lock);
        ++Workers().started;
    }
    // FreeOnTerminate makes the thread its own owner, so the pointer is released here and must not
    // be used after Start.
    worker.release()->Start();  // frees itself
    return true;
}

// A running worker ended: the next waiting one takes its place.
void WorkerEnded() {
    Launcher& launcher = Workers();
    std::unique_ptr<TDFUThread> next;
    {
        std::lock_guard guard(launcher.lock);
        // While the window closes, the queue is left alone; DropWaitingWorkers frees it.
        if (launcher.waiting.empty() || handoff::Closing()) {
            --launcher.running;
            return;
        }
        // The place is handed on, so `running` stays as it is: with 16 running and 3 waiting, 16
        // still count afterwards and 2 wait.
        next = std::move(launcher.waiting.front());
        launcher.waiting.pop_front();
        launcher.waitingChars -= next->FieldSize();
    }
    // Called without the lock, because Launch takes the same mutex and a second lock by this
    // thread would hang it.
    if (Launch(std::move(next))) return;
    std::lock_guard guard(launcher.lock);
    --launcher.running;
}

}  // namespace

void AppendPrinterRow(vcl::TListView& list, const PrinterRow& row) {
    vcl::TListItem* item = list.AddItem();
    item->SetCaption(row.name);
    // The order must match the list's columns: sub-item n stands in column n + 1, so the port,
    // sub-item 5, appears in column 6.
    for (const String* text : {&row.name, &row.ip, &row.mac, &row.mask, &row.gateway, &row.port,
                               &row.dhcp, &row.status, &row.fw, &row.sn}) {
        item->SubItems.Add(*text);
    }
}

TDFUThread::TDFUThread(std::atomic<int32_t>& busy, StatusWordTexts texts)
    : busy_(busy), texts_(std::move(texts)) {
    FreeOnTerminate = true;
}

void TDFUThread::SetFields(const DiscoveryReply& reply) {
    SetIP(reply.ip);
    SetFW(reply.fw);
    SetSN(reply.sn);
    SetPrinterName(reply.printerName);
    SetMAC(reply.mac);
    SetStatusWord(reply.statusWord);
}

std::size_t TDFUThread::FieldSize() const {
    // The queue adds this value on entry and subtracts it on leaving, so the fields must not
    // change while the worker waits.
    return FIP.size() + FFW.size() + FSN.size() + FPrinterName.size() + FMAC.size() +
           FStatusWord.size();
}

void TDFUThread::Execute() {
    // Declared first and therefore destroyed last: the turn is already back when the next worker
    // starts and this one is discharged.
    struct Ending {
        // The launch of a waiting worker comes first, so that a closing window sees no gap in
        // which no worker counts.
        ~Ending() {
            WorkerEnded();
            handoff::Discharge();
        }
    } ending;
    // A text that is no IPv4 address never opens a link: trying again could not change that.
    if (!IsIpv4Text(FIP)) return;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        if (attempt > 0 && !PauseBeforeRetry()) return;
        if (!TakeTurn()) return;
        // Lives for one attempt only; `continue` gives the turn back before the next pause.
        TurnHeld turn(busy_);
        if (!ConnectPrinterAt(u"NET," + FIP + u"," + kPort)) continue;
        try {
            AddPrinterRow(FIP, FFW, FSN, FPrinterName, FMAC, FStatusWord);
        } catch (...) {
            // An error ends the worker without a row; the link is closed already.
        }
        // Only a failed opening is tried again; once the link was open, the worker ends whether or
        // not the queries gave a row.
        return;
    }
}

bool TDFUThread::TakeTurn() {
    for (;;) {
        // Set anew in each round, because a failed exchange overwrites it with the value found in
        // `busy_`.
        int32_t free = 0;
        if (busy_.compare_exchange_strong(free, -1)) return true;
        // Tested after each failed try, so a waiting worker notices the closing window within
        // about one poll of 5 ms.
        if (handoff::Closing()) return false;
        win::Sleep(kTurnPollMs);
    }
}

bool TDFUThread::PauseBeforeRetry() {
    win::Sleep(kRetryPauseMs);
    return !handoff::Closing();
}

void TDFUThread::AddPrinterRow(const String& ip, const String& fw, const String& sn,
                               const String& name, const String& mac, const String& statusWord) {
    PrinterRow row;
    row.ip = ip;
    row.fw = fw;
    row.sn = sn;
    {
        // The inner block ends the link's life before the post below; the early return for a
        // failed Ethernet read closes it as well, and no row is posted.
        LinkHeld link;
        if (NetMode.load() == 0) {
            String answer;
            SendCommandAndRead(u"Get_Printer_Name", answer);
            row.name = PrinterNameFromAnswer(answer);
            if (!ReadEthernet(row)) return;
        } else {
            row.name = name;
            ReadWifi(row, mac, statusWord);
        }
    }
    // Handed over only now that the link is closed: a worker never waits for the main thread
    // while it holds the link, and rows arrive in the order of the turns.
    handoff::Post([row](TfrmMain_UDP& window) { AppendPrinterRow(*window.lvPortList, row); });
}

bool TDFUThread::ReadEthernet(PrinterRow& row) {
    if (IsOlderFamily(row.name)) {
        ReadOlderFamily(row);
        return true;
    }
    return ReadCurrentFamily(row);
}

void TDFUThread::ReadOlderFamily(PrinterRow& row) {
    row.port = kPort;
    // `done` is tested after each key query, so a key that fails leaves its own column empty and
    // the others are still read.
    bool done = false;
    uint8_t dhcp = 0;
    GetKeyByte(done, kKeyGroup, kKeyDhcp, dhcp);
    if (done) row.dhcp = DhcpFromKeyByte(dhcp);
    row.status = DecodePrinterStatus(row.name);
    uint8_t mask[4] = {};
    GetKeyData(done, kKeyGroup, kKeyMask, mask, sizeof mask);
    if (done) row.mask = DottedOctets(mask);
    uint8_t gateway[4] = {};
    GetKeyData(done, kKeyGroup, kKeyGateway, gateway, sizeof gateway);
    if (done) row.gateway = DottedOctets(gateway);
    uint8_t mac[6] = {};
    GetKeyData(done, kKeyGroup, kKeyMac, mac, sizeof mac);
    if (done) row.mac = MacText(mac);
}

bool TDFUThread::ReadCurrentFamily(PrinterRow& row) {
    BArr command;
    GetCommandBytes(u"Get_Ethernet_Para", command);
    if (WritePrinterData(command.data(), static_cast<int32_t>(command.size())) != 0) return false;
    // Gives the printer time to prepare its answer before the read.
    win::Sleep(kEthernetParaWaitMs);
    uint8_t answer[kEthernetParaSize] = {};
    int32_t count = 0;
    if (ReadPrinterData(answer, static_cast<int32_t>(sizeof answer), count) != 0) return false;
    const NetworkColumns columns = DecodeEthernetPara(answer);
    // Nothing is stored until both the write and the read have succeeded; a failure drops the
    // whole row.
    row.port = kPort;
    row.dhcp = columns.dhcp;
    row.mask = columns.mask;
    row.gateway = columns.gateway;
    row.mac = columns.mac;
    row.status = DecodePrinterStatus(row.name);
    return true;
}

void TDFUThread::ReadWifi(PrinterRow& row, const String& mac, const String& statusWord) {
    String mode;
    SendGetVal(ParamWifiMode, mode);
    row.mac = mac;
    row.port = kPort;
    // The printer's own status and the status word of its reply are combined here; the MAC
    // likewise comes from the reply, not from a query.
    row.status = StatusFromWord(DecodePrinterStatus(row.name), statusWord, texts_);
    // In any other mode the gateway, DHCP and mask columns stay empty.
    if (mode != u"1") return;
    String answer;
    SendGetVal(ParamWifiGateway, answer);
    if (!answer.empty()) row.gateway = answer;
    SendGetVal(ParamWifiDhcp, answer);
    row.dhcp = DhcpFromWifiAnswer(answer);
    SendGetVal(ParamWifiNetmask, answer);
    if (!answer.empty()) row.mask = answer;
}

void StartDiscoveryWorker(std::unique_ptr<TDFUThread> worker) {
    Launcher& launcher = Workers();
    {
        std::lock_guard guard(launcher.lock);
        if (launcher.running >= kMaxRunningWorkers) {
            const std::size_t size = worker->FieldSize();
            // Either limit alone drops the newcomer, which is freed with the parameter: 512
            // waiting workers, or more than 2,097,152 characters with its own fields counted.
            if (launcher.waiting.size() >= kMaxWaitingWorkers ||
                launcher.waitingChars + size > kMaxWaitingChars)
                return;
            launcher.waitingChars += size;
            launcher.waiting.push_back(std::move(worker));
            return;
        }
        // The place is reserved under the lock, before the launch, so that the limit also holds
        // while threads end and start at the same time.
        ++launcher.running;
        launcher.peak = std::max(launcher.peak, launcher.running);
    }
    if (Launch(std::move(worker))) return;
    std::lock_guard guard(launcher.lock);
    --launcher.running;
}

void DropWaitingWorkers() {
    // Declared before the guard, so the workers are freed only after the lock is released.
    std::deque<std::unique_ptr<TDFUThread>> dropped;
    Launcher& launcher = Workers();
    std::lock_guard guard(launcher.lock);
    dropped.swap(launcher.waiting);
    launcher.waitingChars = 0;
}

int RunningDiscoveryWorkers() {
    std::lock_guard guard(Workers().lock);
    return Workers().running;
}

int PeakDiscoveryWorkers() {
    std::lock_guard guard(Workers().lock);
    return Workers().peak;
}

int64_t StartedDiscoveryWorkers() {
    std::lock_guard guard(Workers().lock);
    return Workers().started;
}
