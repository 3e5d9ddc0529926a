// X87 arithmetic against plain float on the same data: the cost of exact
// x87 rounding on the common path (ordinary magnitudes), reported as a
// ratio, and the out-of-line path for results below the single range.
// Sums of two singles land on an exact 24-bit midpoint about half the time
// (the sum has 25 bits); products against small constants such as 3 or 1.5
// often do too. Both are settled inline, as their operands are narrow.
#include "bridge/x87.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <iterator>
#include <random>
#include <vector>

using velora::driving::X87;

namespace {

constexpr std::size_t kCount = 1024;

// Second operands that make many products 24-bit midpoints.
constexpr float kSmallConstants[] = {3.0f, 1.5f, 0.75f, 5.0f, 2.5f, 7.0f, 0.375f, 1.25f};

struct Data {
    std::vector<float> a, b;
    std::vector<X87> xa, xb, xout;
    std::vector<float> fout;
    Data(float scale_a, float scale_b, bool small_constants = false)
        : a(kCount), b(kCount), xa(kCount), xb(kCount), xout(kCount), fout(kCount) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> d(0.5f, 2.0f);
        for (std::size_t i = 0; i < kCount; ++i) {
            a[i] = d(rng) * scale_a;
            b[i] = small_constants ? kSmallConstants[i % std::size(kSmallConstants)] : d(rng) * scale_b;
            xa[i] = a[i];
            xb[i] = b[i];
        }
    }
};

// One pass over the arrays, kept out of line so that both loops get the
// same shape: the three array addresses and the index in registers, two
// loads, the operation and one store per element, no carried dependency.
// Inlined into the timing loop, the x87 loop had to reload an array address
// from the stack on every element (its out-of-line path is a call that
// keeps too many values live), a cost the float loop did not pay.
template <class T, class Op>
[[gnu::noinline]] void apply(const T* a, const T* b, T* out, Op op) {
    for (std::size_t i = 0; i < kCount; ++i) out[i] = op(a[i], b[i]);
}

template <class XOp, class FOp>
void compare(benchmark::State& state, float scale_a, float scale_b, XOp xop, FOp fop, bool small_constants = false) {
    Data d(scale_a, scale_b, small_constants);
    using clock = std::chrono::steady_clock;
    clock::duration x87_time{}, float_time{};
    for (auto _ : state) {
        const auto t0 = clock::now();
        apply(d.xa.data(), d.xb.data(), d.xout.data(), xop);
        benchmark::DoNotOptimize(d.xout.data());
        benchmark::ClobberMemory();
        const auto t1 = clock::now();
        apply(d.a.data(), d.b.data(), d.fout.data(), fop);
        benchmark::DoNotOptimize(d.fout.data());
        benchmark::ClobberMemory();
        const auto t2 = clock::now();
        x87_time += t1 - t0;
        float_time += t2 - t1;
    }
    const double ops = static_cast<double>(state.iterations()) * kCount;
    const double x87_ns = std::chrono::duration<double, std::nano>(x87_time).count() / ops;
    const double float_ns = std::chrono::duration<double, std::nano>(float_time).count() / ops;
    state.counters["x87_ns"] = x87_ns;
    state.counters["float_ns"] = float_ns;
    state.counters["ratio"] = float_ns > 0.0 ? x87_ns / float_ns : 0.0;
    state.SetItemsProcessed(static_cast<std::int64_t>(ops));
}

void BM_X87Add(benchmark::State& s) {
    compare(s, 1.0f, 1.0f, [](X87 a, X87 b) { return a + b; }, [](float a, float b) { return a + b; });
}
void BM_X87Sub(benchmark::State& s) {
    compare(s, 1.0f, 1.0f, [](X87 a, X87 b) { return a - b; }, [](float a, float b) { return a - b; });
}
void BM_X87Mul(benchmark::State& s) {
    compare(s, 1.0f, 1.0f, [](X87 a, X87 b) { return a * b; }, [](float a, float b) { return a * b; });
}
void BM_X87MulBySmallConstant(benchmark::State& s) {
    compare(
        s, 1.0f, 1.0f, [](X87 a, X87 b) { return a * b; }, [](float a, float b) { return a * b; }, true);
}
void BM_X87Div(benchmark::State& s) {
    compare(s, 1.0f, 1.0f, [](X87 a, X87 b) { return a / b; }, [](float a, float b) { return a / b; });
}
void BM_X87Sqrt(benchmark::State& s) {
    compare(s, 1.0f, 1.0f, [](X87 a, X87) { return velora::driving::x87_sqrt(a); },
            [](float a, float) { return std::sqrt(a); });
}
// Products of values near 2^-70 fall below the single range: every one
// takes the out-of-line path (the float products flush to subnormals).
void BM_X87MulBelowSingleRange(benchmark::State& s) {
    compare(s, 0x1p-70f, 0x1p-70f, [](X87 a, X87 b) { return a * b; }, [](float a, float b) { return a * b; });
}
void BM_X87DivBelowSingleRange(benchmark::State& s) {
    compare(s, 0x1p-100f, 0x1p60f, [](X87 a, X87 b) { return a / b; }, [](float a, float b) { return a / b; });
}

}  // namespace

BENCHMARK(BM_X87Add);
BENCHMARK(BM_X87Sub);
BENCHMARK(BM_X87Mul);
BENCHMARK(BM_X87MulBySmallConstant);
BENCHMARK(BM_X87Div);
BENCHMARK(BM_X87Sqrt);
BENCHMARK(BM_X87MulBelowSingleRange);
BENCHMARK(BM_X87DivBelowSingleRange);
