// The per-frame display matrix of one car mid-crash (pose blended in), the
// case with the most rotations, and the angle blend alone.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "vehicle/camera.h"
#include "vehicle/display_matrix.h"

namespace {

using namespace velora::driving;

void BM_DisplayMatrixCrashPose(benchmark::State& state) {
    std::vector<std::uint8_t> car(4336, 0);
    std::array<std::uint8_t, 8 * 64> arena{};
    const Bytes c(car.data(), car.size());
    // Byte offsets 0, 20, 40 and 60 are floats 0, 5, 10 and 15, so the first matrix in the arena
    // starts as the identity.
    for (int i = 0; i < 4; ++i) Bytes(arena.data(), 64).putf(4 * (5 * i), 1.0f);
    PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 8};
    c.put32(4, 0x80800000u);
    c.putf(20, 10.0f);
    c.putf(364, 9.5f);
    c.putf(3364, 1.5f);
    for (std::size_t at : {740u, 744u, 748u}) c.putf(at, 0.4f);
    for (std::size_t at : {4148u, 4152u, 4156u}) c.putf(at, 0.3f);
    // Stores two little-endian 16-bit values, 0x3000 at offset 46 and 0x2F00 at offset 382, so the
    // pair differs by 0x100.
    car[46] = 0x00;
    car[47] = 0x30;
    car[382] = 0x00;
    car[383] = 0x2F;
    PcDispMatrixContext context{&stack, 0.5f, 0};
    for (auto _ : state) {
        pc_calc_disp_matrix(c, context);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DisplayMatrixCrashPose);

void BM_AngleLerp(benchmark::State& state) {
    // Taken as radians, 3.0 and -3.0 are 6.0 apart directly but about 0.283 across the wrap at pi,
    // so the inputs straddle it.
    float from = 3.0f;
    for (auto _ : state) {
        float r = camera_angle_lerp_449580(from, -3.0f, 0.5f);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_AngleLerp);

}  // namespace
