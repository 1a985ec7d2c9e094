// Formatting speed of the CPCL commands; the goal for text commands is 5 million a second.
#include <benchmark/benchmark.h>

#include "cpcl_format.h"
#include "cpcl_run.h"
#include "label_context.h"
#include "larkwire.h"

namespace {

using namespace larkwire;

// The caller owns the result and must give it back with QelContextFree.
QelLabelContext* CpclContext() {
    QelLabelContext* context = nullptr;
    QelContextCreate(&context, -1);
    return context;
}

// Formats one command over and over into a single context, created and freed outside the timed
// loop so that only the formatting is measured.
template <typename Command>
void AppendRepeatedly(benchmark::State& state, const Command& command) {
    QelLabelContext* context = CpclContext();
    int64_t bytes = 0;
    for (auto _ : state) {
        // Rewinds the output, since otherwise the commands would pile up in the context from round
        // to round.
        context->length = 0;
        benchmark::DoNotOptimize(CpclAppendCommand(context, command));
        // After the rewind, length covers this round's command alone, so the sum gives the true
        // byte rate.
        bytes += context->length;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(bytes);
    QelContextFree(context);
}

void BM_FormatText(benchmark::State& state) {
    AppendRepeatedly(state, CpclText{0, 4, 0, 120, 340, "Order 20261219-0042  Qty 3"});
}
// Registration happens during static initialisation, so BENCHMARK_MAIN needs no list of the
// functions.
BENCHMARK(BM_FormatText);

void BM_FormatBarCode(benchmark::State& state) {
    AppendRepeatedly(state, CpclBarCode{0, 10, 2, 20, 80, 40, 400, "6901234567892"});
}
BENCHMARK(BM_FormatBarCode);

void BM_FormatQRCode(benchmark::State& state) {
    AppendRepeatedly(state, CpclQRCode{0, 10, 20, 2, 6, 1, "https://example.invalid/label/42"});
}
BENCHMARK(BM_FormatQRCode);

void BM_FormatSetting(benchmark::State& state) {
    AppendRepeatedly(state, CpclSetting{"SPEED", 0, 5, 3});
}
BENCHMARK(BM_FormatSetting);

// The whole exported call: checks, formatting and one write to a device that takes all.
void BM_AddTextToNullDevice(benchmark::State& state) {
    // This status lives outside the handle, so a new handle alone would not clear what an earlier
    // call left.
    QelCpclStatus = 0;
    void* handle = nullptr;
    QelPrinterCreatorA(&handle, "QLR80");
    QelPortOpenA(handle, "FILE,/dev/null");
    for (auto _ : state) {
        benchmark::DoNotOptimize(CPCL_AddText(handle, 0, 4, 0, 120, 340, "Order 42"));
    }
    state.SetItemsProcessed(state.iterations());
    QelPrinterDestroy(handle);
}
BENCHMARK(BM_AddTextToNullDevice);

}  // namespace

BENCHMARK_MAIN();
