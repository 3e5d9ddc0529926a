// The language text table read from memory: a table of the game's size
// (4,000 strings of 24 characters) and a damaged one of 640 KiB whose 65,536
// entries share one long string, which is refused once the strings it
// would keep reach the file's size instead of asking for 12 GiB.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/frontend_text.h"

namespace {

using velora::platform::FrontendTextTable;

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// `entries` offsets, each naming string `entry % strings`, of `length` units.
std::vector<std::uint8_t> table(std::uint32_t entries, std::uint32_t strings, std::uint32_t length) {
    const std::size_t first = 8 + 4 * (std::size_t{entries} + 1);
    const std::size_t stride = 2 * (std::size_t{length} + 1);
    std::vector<std::uint8_t> b(first + stride * strings, 0);
    put32(b, 0, 0x74657874);
    put32(b, 4, static_cast<std::uint32_t>(b.size()));
    for (std::uint32_t e = 0; e < entries; ++e) put32(b, 8 + 4 * e, static_cast<std::uint32_t>(first + stride * (e % strings)));
    for (std::uint32_t s = 0; s < strings; ++s)
        for (std::uint32_t i = 0; i < length; ++i) b[first + stride * s + 2 * i] = static_cast<std::uint8_t>('a' + (s + i) % 26);
    return b;
}

void BM_TextTableGameSize(benchmark::State& state) {
    const std::vector<std::uint8_t> file = table(4000, 4000, 24);
    for (auto _ : state) {
        FrontendTextTable t;
        benchmark::DoNotOptimize(t.parse(file.data(), file.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_TextTableGameSize)->Unit(benchmark::kMicrosecond);

void BM_TextTableSharedStringRefused(benchmark::State& state) {
    const std::vector<std::uint8_t> file = table(65536, 1, 196000);
    std::string error;
    for (auto _ : state) {
        FrontendTextTable t;
        benchmark::DoNotOptimize(t.parse(file.data(), file.size(), &error));
    }
    state.SetLabel(error);
}
BENCHMARK(BM_TextTableSharedStringRefused)->Unit(benchmark::kMillisecond);

}  // namespace
