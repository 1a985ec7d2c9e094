// Scans and monitoring passes against simulated printers on 127.0.12.0/24, through the headless
// backend. Each case reports its total time, the fixed waits and time-outs on its critical path,
// and the share of the time beyond them.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "DFUThread.h"
#include "FormMain_UDP.h"
#include "headless/HeadlessBackend.h"
#include "mdlGlobalFunc.h"
#include "mdlGlobalLangVar.h"
#include "mdlGlobalVar.h"
#include "mdlVexaVar.h"
#include "printersim/SimFleet.h"
#include "vcl/Input.h"
#include "win/CommandLine.h"

namespace {

namespace fs = std::filesystem;
using Ms = std::chrono::duration<double, std::milli>;

// The fixed waits of the code under measure, in milliseconds.
constexpr double kReceiveTimeout = 500;  // the Ethernet reply loop's last receive
constexpr double kClosingWait = 500;     // DelayTick after the loop
constexpr double kBetweenReplies = 10;   // per reply, in the loop
constexpr double kNameStep = 100;        // SendCommandAndRead's DelayMs(50): one 100 ms step
constexpr double kEthernetParaWait = 50;
constexpr double kGetValWait = 60;  // between a getval's write and its read
constexpr double kQuietGap = 50;    // the link library's read of a short getval answer
constexpr double kBeforeRow = 100;  // the pass, before each row

// A program folder with the shipped data files, and the window over the headless backend.
class Tool {
  public:
    Tool() {
        setenv("BRAMBLEWAY_BROADCAST_ADDR", "127.255.255.255", 0);
        folder_ = fs::temp_directory_path() / ("brambleway-bench-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "drive");
        fs::create_directories(folder_ / "app");
        fs::copy(BRAMBLEWAY_FILES_DIR, folder_ / "app/files");
        fs::copy(BRAMBLEWAY_ICONS_DIR, folder_ / "app/icons");
        setenv("BRAMBLEWAY_EXE_FOLDER", (folder_ / "app").c_str(), 1);
        setenv("BRAMBLEWAY_DRIVE_ROOT", (folder_ / "drive").c_str(), 1);
        const char* arguments[] = {"BramblewayForPOS", "-EN"};
        win::SetCommandLine(2, arguments);
        vcl::Application->SetBackend(std::make_unique<vcl::headless::HeadlessBackend>());
        vcl::Application->Initialize();
        CreateGlobalFunc();
        CreateGlobalVar();
        CreateGlobalLangVar();
        CreateVexaVar();
        vcl::Application->CreateForm(frmMain_UDP);
        vcl::Application->Dispatch([] { frmMain_UDP->Show(); });
    }
    ~Tool() {
        delete frmMain_UDP;
        frmMain_UDP = nullptr;
        vcl::Application->SetMainForm(nullptr);
        FreeVexaVar();
        FreeGlobalLangVar();
        FreeGlobalVar();
        FreeGlobalFunc();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    // False when it does not come within five minutes (another process took the replies).
    static bool PumpUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            vcl::Application->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        vcl::Application->ProcessMessages();
        return true;
    }

  private:
    fs::path folder_;
};

// The rows of the benchmark's printers (other simulators on the machine may answer too).
int OwnRows() {
    int rows = 0;
    for (int i = 0; i < frmMain_UDP->lvPortList->ItemCount(); ++i) {
        if (frmMain_UDP->lvPortList->Item(i)->SubItems[1].rfind(u"127.0.12.", 0) == 0) ++rows;
    }
    return rows;
}

std::unique_ptr<printersim::SimFleet> Printers(std::size_t count, bool wifi) {
    printersim::FleetOptions options;
    options.first = "127.0.12.2";
    options.count = count;
    options.discovery = true;
    for (std::size_t i = 0; i < count; ++i) {
        printersim::PrinterSettings s;
        if (wifi) s.mode = printersim::NetMode::kWifi;
        s.values["wifi_mode"] = "2";
        options.settings.push_back(s);
    }
    return std::make_unique<printersim::SimFleet>(
        options, printersim::LoadCommandTable(BRAMBLEWAY_FILES_DIR));
}

void Report(benchmark::State& state, double totalMs, double fixedMs) {
    state.counters["total_ms"] = totalMs;
    state.counters["fixed_ms"] = fixedMs;
    state.counters["beyond_pct"] = 100.0 * (totalMs - fixedMs) / totalMs;
}

// From the click to the last row. The workers take turns, so the critical path is the longer of
// the main thread's loop and the chain of the printers' turns.
void Scan(benchmark::State& state, bool wifi) {
    const auto count = static_cast<std::size_t>(state.range(0));
    Tool tool;
    auto printers = Printers(count, wifi);
    if (wifi) vcl::input::ClickItem(*frmMain_UDP->NetRadio, 1);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        vcl::Application->Dispatch([] { vcl::input::Click(*frmMain_UDP->btnSet); });
        if (!Tool::PumpUntil([&] {
                return OwnRows() == static_cast<int>(count) && RunningDiscoveryWorkers() == 0;
            })) {
            state.SkipWithError("not every printer was listed");
            return;
        }
        total = Ms(std::chrono::steady_clock::now() - start).count();
    }
    const double n = static_cast<double>(count);
    const double fixed = wifi ? n * (kGetValWait + kQuietGap)
                              : std::max(n * kBetweenReplies + kReceiveTimeout + kClosingWait,
                                         kBetweenReplies + n * (kNameStep + kEthernetParaWait));
    Report(state, total, fixed);
}

void EthernetScan(benchmark::State& state) {
    Scan(state, false);
}

void WifiScan(benchmark::State& state) {
    Scan(state, true);
}

void MonitoringPass(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    Tool tool;
    auto printers = Printers(count, false);
    vcl::Application->Dispatch([] { vcl::input::Click(*frmMain_UDP->btnSet); });
    if (!Tool::PumpUntil([&] {
            return OwnRows() == static_cast<int>(count) && RunningDiscoveryWorkers() == 0;
        })) {
        state.SkipWithError("not every printer was listed");
        return;
    }
    frmMain_UDP->FReady = false;
    frmMain_UDP->CheckBox2->SetChecked(true);
    frmMain_UDP->FReady = true;
    MoniInterval = 5000;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        vcl::Application->Dispatch([] { frmMain_UDP->Timer1Timer(frmMain_UDP->Timer1); });
        if (!Tool::PumpUntil([] { return MoniIdle == -1 && frmMain_UDP->Timer1->Enabled(); })) {
            state.SkipWithError("the pass did not end");
            return;
        }
        total = Ms(std::chrono::steady_clock::now() - start).count();
    }
    Report(state, total, static_cast<double>(count) * kBeforeRow);
}

BENCHMARK(EthernetScan)
    ->Arg(50)
    ->Arg(250)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(WifiScan)->Arg(250)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MonitoringPass)->Arg(250)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
