// Dithering and packing a 1680 x 2400 24-bit image: the library's streaming form against the
// plain per-pixel form, in the same run, and the grey values alone: the streaming form less
// them is the diffusion with its packing.
#include <benchmark/benchmark.h>

#include <cstring>

#include "DitherReference.h"
#include "PhotoImage.h"
#include "cpcl_image.h"

namespace {

constexpr uint32_t kWidth = 1680;
constexpr uint32_t kHeight = 2400;

const imaging::Bitmap& Photo() {
    static const std::unique_ptr<imaging::Bitmap> bitmap = [] {
        std::unique_ptr<imaging::Bitmap> created;
        imaging::Bitmap::Create(imaging::Bitmap::Layout::Rgb24, kWidth, kHeight, 24, created);
        const auto pixels = bench::PhotoPixels(kWidth, kHeight);
        for (uint32_t y = 0; y < kHeight; ++y) {
            std::memcpy(created->row(y), pixels.data() + size_t{y} * created->stride(),
                        created->stride());
        }
        return created;
    }();
    return *bitmap;
}

void BM_DitherStreaming(benchmark::State& state) {
    const auto& photo = Photo();
    std::vector<uint8_t> rows((kWidth + 7) / 8 * kHeight);
    for (auto _ : state) {
        larkwire::CpclDitherBitmap(rows.data(), photo, kWidth, kHeight);
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_DitherStreaming)->Unit(benchmark::kMillisecond);

// The same on the vector unit that every processor of its kind has (SSE2 on x86).
void BM_DitherStreamingBaseline(benchmark::State& state) {
    larkwire::CpclUseBaselineVectors(true);
    BM_DitherStreaming(state);
    larkwire::CpclUseBaselineVectors(false);
}
BENCHMARK(BM_DitherStreamingBaseline)->Unit(benchmark::kMillisecond);

void BM_GreyValues(benchmark::State& state) {
    const auto& photo = Photo();
    std::vector<int16_t> grey(kWidth);
    for (auto _ : state) {
        for (uint32_t y = 0; y < kHeight; ++y) {
            larkwire::CpclGreyOfRgb(photo.row(y), kWidth, grey.data());
            benchmark::DoNotOptimize(grey.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_GreyValues)->Unit(benchmark::kMillisecond);

void BM_DitherPlainPerPixel(benchmark::State& state) {
    const auto& photo = Photo();
    std::vector<uint8_t> rows((kWidth + 7) / 8 * kHeight);
    for (auto _ : state) {
        reference::DitherBitmap(photo, rows.data());
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_DitherPlainPerPixel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
