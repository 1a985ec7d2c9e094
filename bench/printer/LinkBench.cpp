// One link turn on loopback, and how soon a short answer ends.
#include <benchmark/benchmark.h>

#include "PrinterCMD.h"
#include "mdlCommandHelper.h"
#include "mdlGlobal.h"
#include "mdlPrinterLib_ESC.h"
#include "printersim/SimPrinter.h"

namespace {

std::unique_ptr<printersim::SimPrinter> StartPrinter() {
    const std::string files = BRAMBLEWAY_FILES_DIR "/";
    FilesPath = String(files.begin(), files.end());
    CmdListPrefix = u"CommandList_";
    CmdSetName = u"ESC";
    printersim::PrinterSettings settings;
    settings.status = {0x12, 0x12, 0x12, 0x12};
    return std::make_unique<printersim::SimPrinter>(
        "127.0.0.1", 0, printersim::LoadCommandTable(BRAMBLEWAY_FILES_DIR), settings);
}

// Connect, one status query answered at once, disconnect: what a monitoring pass pays for
// each printer.
void BM_LinkTurn(benchmark::State& state) {
    auto printer = StartPrinter();
    const String address = printer->PortAddress();
    BArr query;
    GetCommandBytesWithArg(u"Get_Printer_Status_Anytime", 1, 2, query);
    for (auto _ : state) {
        if (!ConnectPrinterAt(address)) state.SkipWithError("connect failed");
        WritePrinterData(query.data(), static_cast<int32_t>(query.size()));
        uint8_t status = 0;
        int32_t count = 0;
        ReadPrinterData(&status, 1, count);
        if (count != 1 || status != 0x12) state.SkipWithError("no status answer");
        DisconnectPrinter();
    }
}
BENCHMARK(BM_LinkTurn)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A "getval" answer of one byte into a frame-sized buffer: ends one quiet gap after the byte,
// far before the first-byte time-out.
void BM_ShortAnswerRead(benchmark::State& state) {
    auto printer = StartPrinter();
    if (!ConnectPrinterAt(printer->PortAddress())) state.SkipWithError("connect failed");
    const AnsiString frame = CmdPrefix + "getval " + ParamWifiMode + CmdLineEnd;
    std::vector<uint8_t> buffer(frame.size());
    for (auto _ : state) {
        WritePrinterData(reinterpret_cast<const uint8_t*>(frame.data()),
                         static_cast<int32_t>(frame.size()));
        int32_t count = 0;
        ReadPrinterData(buffer.data(), static_cast<int32_t>(buffer.size()), count);
        if (count != 1) state.SkipWithError("no answer");
    }
    DisconnectPrinter();
}
BENCHMARK(BM_ShortAnswerRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
