// The mean wall-clock nanoseconds of one call over a benchmark's
// iterations, for the counters the benchmarks report beside their own time.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace velora::bench {

template <class F>
double mean_ns_per_call(benchmark::State& state, F&& once) {
    std::uint64_t calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        once();
        ++calls;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    return calls != 0 ? ns / static_cast<double>(calls) : 0.0;
}

}  // namespace velora::bench
