// SHA-256 throughput: verification hashes about 2 MB of the image at every
// first launch and the whole packed file once.
#include <benchmark/benchmark.h>

#include <vector>

#include "install/sha256.h"

namespace {

void BM_Sha256(benchmark::State& state) {
    std::vector<std::uint8_t> data(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 131 + 7);
    for (auto _ : state) {
        auto digest = velora::platform::sha256(data.data(), data.size());
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Sha256)->Arg(64)->Arg(4096)->Arg(2026038)->Arg(962560);

}  // namespace
