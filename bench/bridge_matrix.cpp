// Matrix products, inverses and point transforms as the physics and drawing
// paths use them: the single-precision shortcut on ordinary values, the
// watched path that falls back to x87 arithmetic, and the x87 evaluation
// alone for comparison.
#include "bridge/course_probe.h"
#include "bridge/d3dx_math.h"
#include "bridge/matrix_arith.h"
#include "bridge/pc_matrix_stack.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <random>

using namespace velora::driving;

namespace {

PcMatrix16 ordinary(std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-4.0f, 4.0f);
    PcMatrix16 m;
    for (float& f : m) f = d(rng);
    m[15] = 1.0f;
    return m;
}

// One product term beyond the single range, cancelled by another: the
// watched path must redo the product with x87 arithmetic.
PcMatrix16 extreme(std::uint32_t seed) {
    PcMatrix16 m = ordinary(seed);
    m[0] = 0x1p100f;
    m[3] = -0x1p100f;
    return m;
}

void BM_MultiplyOrdinary(benchmark::State& state) {
    PcMatrix16 a = ordinary(1), b = ordinary(2), out{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        multiply_matrices(out.data(), a.data(), b.data());
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MultiplyOrdinary);

void BM_MultiplyWithSmallDiagonal(benchmark::State& state) {
    // Values below 2^-30 take the watched path, which stays in single
    // precision when nothing leaves the normal range.
    PcMatrix16 a = ordinary(3), b = ordinary(4), out{};
    a[0] = a[5] = a[10] = 0x1p-40f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        multiply_matrices(out.data(), a.data(), b.data());
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MultiplyWithSmallDiagonal);

void BM_MultiplyFallingBackToX87(benchmark::State& state) {
    PcMatrix16 a = extreme(5), b = extreme(6), out{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        multiply_matrices(out.data(), a.data(), b.data());
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MultiplyFallingBackToX87);

void BM_MultiplyX87Only(benchmark::State& state) {
    PcMatrix16 a = ordinary(7), b = ordinary(8), out{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        math_detail::Exact x;
        math_detail::multiply_body(x, a.data(), b.data(), out.data());
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MultiplyX87Only);

void BM_StackRotatePushPop(benchmark::State& state) {
    std::array<float, 16 * 8> arena{};
    PcMatrixStack stack;
    stack.arena = reinterpret_cast<std::uint8_t*>(arena.data());
    stack.size = sizeof arena;
    stack.limit = 8;
    pc_matrix_identity(stack);
    PcMatrix16 m = ordinary(9);
    float angle = 0.3f;
    for (auto _ : state) {
        pc_matrix_push(stack);
        pc_matrix_multiply_current(stack, Bytes(m.data(), 64));
        pc_matrix_rotate_y(stack, angle);
        benchmark::DoNotOptimize(pc_matrix_point(stack, {1.0f, 2.0f, 3.0f}));
        pc_matrix_pop(stack);
    }
}
BENCHMARK(BM_StackRotatePushPop);

void BM_InverseOrdinary(benchmark::State& state) {
    PcMatrix16 m = ordinary(10), out{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(pc_d3dx_matrix_inverse(out, m));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_InverseOrdinary);

void BM_InverseX87Only(benchmark::State& state) {
    PcMatrix16 m = ordinary(10), out{};
    float det = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(m);
        benchmark::DoNotOptimize(inverse_impl<X87>(m, out, det));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_InverseX87Only);

void BM_TransformPoint(benchmark::State& state) {
    PcMatrix16 m = ordinary(11);
    CourseProbe p{1.5f, -2.0f, 3.25f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(pc_transform_point(Bytes(m.data(), 64), p));
    }
}
BENCHMARK(BM_TransformPoint);

}  // namespace
