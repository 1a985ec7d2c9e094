// The main window with simulated printers on loopback: scans, datagrams handed to the server's
// read event, and waits that keep the window handling its messages.
#pragma once

#include <stdlib.h>

#include <string>
#include <vector>

#include "DFUThread.h"
#include "WindowFixture.h"
#include "mdlFunction.h"
#include "printersim/Addresses.h"
#include "printersim/SimFleet.h"

class DiscoveryFixture : public WindowFixture {
  protected:
    // Discovery stays on loopback even when the test program runs outside CTest; only inside a
    // network namespace of a test may it go without the hook.
    DiscoveryFixture() {
        if (!printersim::InOwnNetworkNamespace())
            setenv("BRAMBLEWAY_BROADCAST_ADDR", "127.255.255.255", 0);
    }

    static printersim::CommandTable Commands() {
        return printersim::LoadCommandTable(BRAMBLEWAY_FILES_DIR);
    }
    // Printers from `first` on, one per entry of `settings`.
    void StartPrinters(const std::string& first, std::vector<printersim::PrinterSettings> settings,
                       bool discovery = true) {
        printersim::FleetOptions options;
        options.first = first;
        options.count = settings.size();
        options.discovery = discovery;
        options.settings = std::move(settings);
        printers = std::make_unique<printersim::SimFleet>(options, Commands());
    }

    // Waits while the window handles its messages.
    static bool PumpUntil(const std::function<bool()>& done,
                          std::chrono::seconds patience = std::chrono::seconds(30)) {
        const auto until = std::chrono::steady_clock::now() + patience;
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            vcl::Application->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        vcl::Application->ProcessMessages();
        return true;
    }
    // Until every discovery worker has ended and its row is in the list.
    static bool WorkersDone() {
        return PumpUntil([] { return RunningDiscoveryWorkers() == 0; });
    }

    void SetWifiMode() { vcl::input::ClickItem(*window->NetRadio, 1); }
    void Scan() {
        vcl::Application->Dispatch([this] { vcl::input::Click(*window->btnSet); });
    }
    // A datagram as the server's read event gets it.
    void Deliver(const std::string& text) {
        const BArr bytes(text.begin(), text.end());
        vcl::Application->Dispatch([&] { window->IdUDPServer1UDPRead(bytes); });
    }

    // Adds a row as a scan would, with the name, the address and an old status text.
    void AddRow(const String& name, const String& ip) {
        PrinterRow row;
        row.name = name;
        row.ip = ip;
        row.port = u"9100";
        row.status = u"old";
        AppendPrinterRow(*window->lvPortList, row);
    }

    // The rows of this test's printers: simulators of other programs on the machine may answer a
    // broadcast too, from other blocks of addresses.
    int Rows() const {
        int rows = 0;
        for (int i = 0; i < window->lvPortList->ItemCount(); ++i) {
            const String& ip = window->lvPortList->Item(i)->SubItems[1];
            for (const char16_t* block : {u"127.0.11.", u"127.0.12.", u"198.18.0."}) {
                if (ip.rfind(block, 0) == 0) ++rows;
            }
        }
        return rows;
    }
    // The row of the IP address, or null.
    const vcl::TListItem* RowOf(const String& ip) const {
        for (int i = 0; i < window->lvPortList->ItemCount(); ++i) {
            if (window->lvPortList->Item(i)->SubItems[1] == ip) return window->lvPortList->Item(i);
        }
        return nullptr;
    }
    static String Text(const std::string& text) { return String(text.begin(), text.end()); }
    static String Lang(const char16_t* key) { return ReadIniText(LangFileName, LangID, key); }

    std::unique_ptr<printersim::SimFleet> printers;
};
