// Reads of the game's tables through an address view laid out as the
// executable view: a word from the first range, a word only a late range
// serves, and a descriptor name string.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "install/embedded_exe_ranges.h"
#include "runtime/exe_view.h"

namespace {

using velora::platform::EmbeddedExeRanges;
using velora::platform::PcAddressView;

constexpr std::uint32_t kImageBase = 0x400000;
constexpr std::uint32_t kImageSize = 0x590000;

struct ImageView {
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(kImageSize, 0x41);
    PcAddressView view;
    ImageView() {
        std::memcpy(image.data() + (0x5B4A14 - kImageBase), "csc_data_cvt_course\0", 20);
        for (const auto& row : EmbeddedExeRanges)
            view.add(row.address, image.data() + (row.address - kImageBase), row.length);
    }
};

void BM_ExeViewWordFirstRange(benchmark::State& state) {
    ImageView v;
    std::uint32_t out = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(v.view.u32(0x5C5210, out));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ExeViewWordFirstRange);

void BM_ExeViewWordLateRange(benchmark::State& state) {
    ImageView v;
    std::uint32_t out = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(v.view.u32(0x988D10, out));  // only the sixteenth range serves it
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ExeViewWordLateRange);

void BM_ExeViewMissingWord(benchmark::State& state) {
    ImageView v;
    std::uint32_t out = 0;
    for (auto _ : state) benchmark::DoNotOptimize(v.view.u32(0x990000, out));  // every range scanned
}
BENCHMARK(BM_ExeViewMissingWord);

void BM_ExeViewString(benchmark::State& state) {
    ImageView v;
    for (auto _ : state) benchmark::DoNotOptimize(v.view.string(0x5B4A14));
}
BENCHMARK(BM_ExeViewString);

}  // namespace
