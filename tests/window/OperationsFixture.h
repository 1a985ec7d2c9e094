// The main window against simulated printers: scan, select a row, run an operation or a write,
// and read back what each printer took.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "DiscoveryFixture.h"
#include "printersim/SimFleet.h"

class OperationsFixture : public DiscoveryFixture {
  protected:
    // The printers go first: their threads write into the log.
    ~OperationsFixture() override { printers.reset(); }

    // Printers from `first` on, every command each takes recorded with the moment it came.
    void StartLoggedPrinters(const std::string& first,
                             std::vector<printersim::PrinterSettings> settings) {
        printersim::FleetOptions options;
        options.first = first;
        options.count = settings.size();
        options.discovery = true;
        options.settings = std::move(settings);
        options.onCommand = [this](const printersim::LogEntry& entry) {
            std::lock_guard guard(logLock_);
            log_.push_back({entry, std::chrono::steady_clock::now()});
        };
        printers = std::make_unique<printersim::SimFleet>(options, Commands());
    }

    // A scan in the current mode, until every printer of the fleet has its row.
    void ScanAll() {
        Scan();
        ASSERT_TRUE(PumpUntil([&] {
            for (std::size_t i = 0; i < printers->Size(); ++i) {
                if (IndexOf(Text((*printers)[i].Address())) < 0) return false;
            }
            return RunningDiscoveryWorkers() == 0;
        })) << window->lvPortList->ItemCount();
        ClearLog();
    }
    // Among all rows: simulators of other programs on the machine may answer a scan too.
    int IndexOf(const String& ip) const {
        for (int i = 0; i < window->lvPortList->ItemCount(); ++i) {
            if (window->lvPortList->Item(i)->SubItems[1] == ip) return i;
        }
        return -1;
    }
    void Select(const String& ip) {
        const int index = IndexOf(ip);
        ASSERT_GE(index, 0) << win::Utf16ToAnsi(ip);
        vcl::input::ClickRow(*window->lvPortList, index);
    }
    void Click(vcl::TControl& control) { vcl::input::Click(control); }
    // Pasted into the field, as the key filter does not see it.
    static void Paste(vcl::TEdit& edit, const String& text) { vcl::input::EditText(edit, text); }
    void Fields(const String& ip, const String& mask, const String& gateway, bool dhcp) {
        Paste(*window->Edit4, ip);
        Paste(*window->Edit5, mask);
        Paste(*window->Edit6, gateway);
        window->CheckBox1->SetChecked(dhcp);
    }
    // Monitoring chosen with a 5 s interval, as the operator ticks it.
    void StartMonitoring() {
        Paste(*window->Edit1, u"5");
        Click(*window->CheckBox2);
        ASSERT_TRUE(window->Timer1->Enabled());
    }

    struct Logged {
        printersim::LogEntry entry;
        std::chrono::steady_clock::time_point at;
    };
    // The commands the printers took since the last ClearLog, at the address given (empty: all).
    std::vector<Logged> Log(const std::string& address = {}) {
        std::lock_guard guard(logLock_);
        std::vector<Logged> found;
        for (const Logged& logged : log_) {
            if (address.empty() || logged.entry.address == address) found.push_back(logged);
        }
        return found;
    }
    std::vector<std::string> Commands(const std::string& address) {
        std::vector<std::string> names;
        for (const Logged& logged : Log(address)) names.push_back(logged.entry.command);
        return names;
    }
    using DiscoveryFixture::Commands;
    void ClearLog() {
        std::lock_guard guard(logLock_);
        log_.clear();
    }
    // Waits until the printers have taken `count` commands since the last ClearLog.
    bool WaitForLog(std::size_t count) {
        return WaitUntil([&] { return Log().size() >= count; });
    }

  private:
    std::mutex logLock_;
    std::vector<Logged> log_;
};
