// The discovery worker: one per reply; takes its turn, reads the printer over the link and hands
// one row to the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "ReplyParser.h"
#include "vcl/Classes.h"
#include "vcl/ComCtrls.h"

class TfrmMain_UDP;

// One list row: the caption and the ten sub-items of the printer list.
struct PrinterRow {
    String name;  // caption and sub-item 0 (model)
    String ip, mac, mask, gateway, port, dhcp, status, fw, sn;
};

// Appends the row to the list (main thread).
void AppendPrinterRow(vcl::TListView& list, const PrinterRow& row);

class TDFUThread : public vcl::TThread {
  public:
    // Failed link openings after which a worker ends without a row, and the pause before each
    // new attempt (taken without the turn, so that other workers go on meanwhile).
    static constexpr int kOpenAttempts = 3;
    static constexpr uint32_t kRetryPauseMs = 20;

    // Created suspended, freeing itself when Execute ends. `busy` is the window's FDFUBusy and
    // `texts` its status-word texts; the window outlives every started worker.
    TDFUThread(std::atomic<int32_t>& busy, StatusWordTexts texts);

    void SetIP(const String& value) { FIP = value; }
    void SetFW(const String& value) { FFW = value; }
    void SetSN(const String& value) { FSN = value; }
    void SetPrinterName(const String& value) { FPrinterName = value; }
    void SetMAC(const String& value) { FMAC = value; }
    void SetStatusWord(const String& value) { FStatusWord = value; }
    void SetFields(const DiscoveryReply& reply);

    // Characters of the reply's fields: what a waiting worker holds.
    std::size_t FieldSize() const;

  protected:
    void Execute() override;

  private:
    bool TakeTurn();
    bool PauseBeforeRetry();
    // With the link open: queries the printer, closes the link, hands the row over.
    void AddPrinterRow(const String& ip, const String& fw, const String& sn, const String& name,
                       const String& mac, const String& statusWord);
    bool ReadEthernet(PrinterRow& row);
    void ReadOlderFamily(PrinterRow& row);
    bool ReadCurrentFamily(PrinterRow& row);
    void ReadWifi(PrinterRow& row, const String& mac, const String& statusWord);

    String FIP;
    String FFW;
    String FSN;
    String FPrinterName;
    String FMAC;
    String FStatusWord;
    std::atomic<int32_t>& busy_;
    StatusWordTexts texts_;
};

// Starts the worker (main thread). At most kMaxRunningWorkers run at a time; later ones wait,
// suspended, in order of arrival, and start as running ones end. A worker beyond
// kMaxWaitingWorkers waiting ones or kMaxWaitingChars characters of waiting fields is dropped.
// Nothing starts while the window is closing.
constexpr int kMaxRunningWorkers = 16;
constexpr std::size_t kMaxWaitingWorkers = 512;
constexpr std::size_t kMaxWaitingChars = std::size_t{2} << 20;
void StartDiscoveryWorker(std::unique_ptr<TDFUThread> worker);
// Frees the workers that wait to start (main thread, at the window's teardown).
void DropWaitingWorkers();
// How many discovery workers run now, the most that ran at once, and how many were started in
// all (any thread).
int RunningDiscoveryWorkers();
int PeakDiscoveryWorkers();
int64_t StartedDiscoveryWorkers();
