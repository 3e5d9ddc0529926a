// One course environment frame on the test course, the car inside a fog and
// a sun stretch with three spline lights about: the fade's blend and the
// course-following blend with its segment record, run through the runtime
// (copies, update, write-back) as the scene owner calls it once a frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "install/course_environment_runtime.h"
#include "tests/support/course_builder.h"

namespace {

using velora::driving::Bytes;

// Builds one lane's file image: a 32-bit payload length, then the payload. The light list has 148
// payload bytes and the table 190, so the files are 152 and 194 bytes long.
std::vector<std::uint8_t> environment_file(bool lights) {
    std::vector<std::uint8_t> payload;
    if (lights) {
        // Three 44-byte records and the first 16 bytes of a fourth, just enough to reach the float
        // at offset 12, which gets -999.9 where the full records hold 1, 2 and 3.
        payload.assign(3 * 44 + 16, 0);
        for (int n = 0; n < 3; ++n) {
            const Bytes r(payload.data() + 44 * n, 44);
            r.putf(12, 1.0f + n);
            r.putf(16, 3.0f);
            r.putf(20, 1.0f);
            // Gives -2, -10 and -18; the middle value equals the -10 that environment_frame puts
            // in the vehicle and camera blocks.
            r.putf(24, -2.0f - 8.0f * n);
            r.putf(28, 50.0f);
        }
        Bytes(payload.data(), payload.size()).putf(3 * 44 + 12, -999.9f);
    } else {
        payload.assign(12 + 176 + 2, 0);
        const Bytes t(payload.data(), payload.size());
        // All three header words hold 12, the header's own size, so they share the one 176-byte
        // block behind it.
        for (int k = 0; k < 3; ++k) t.put32(4 * k, 12);
        t.put32(12 + 16, 5);  // keys 0..5
        // Fills the block's last 32 floats with distinct values, from 12 at offset 48 to 43 at
        // offset 172.
        for (std::size_t o = 48; o < 176; o += 4) t.putf(12 + o, 0.25f * o);
        payload[188] = payload[189] = 0xFF;  // the end of the list
    }
    std::vector<std::uint8_t> file(4 + payload.size());
    Bytes(file.data(), 4).put32(0, static_cast<std::uint32_t>(payload.size()));
    std::memcpy(file.data() + 4, payload.data(), payload.size());
    return file;
}

void environment_frame(benchmark::State& state, std::uint32_t phase) {
    velora::test_support::CourseWorldFixture course;
    course.admit(0, velora::test_support::flat_and_sloped_lane());
    velora::platform::CourseEnvironmentRuntime rt;
    std::string error;
    const auto table = environment_file(false), lights = environment_file(true);
    std::array<std::uint8_t, 64> matrix{};
    const auto identity = velora::platform::course_world_identity_transform();
    std::memcpy(matrix.data(), identity.data(), 64);
    // The checks stop at the first failure, so error still holds the message of the step that
    // failed. Lanes 0 and 1 take the same table bytes, lane 2 the lights.
    if (!rt.admit_lane(0, table.data(), table.size(), {}, &error) || !rt.admit_lane(1, table.data(), table.size(), {}, &error) ||
        !rt.admit_lane(2, lights.data(), lights.size(), {}, &error) || !rt.initialize(matrix, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::array<std::uint8_t, 112> vehicle{};
    std::array<std::uint8_t, 272> camera{};
    const Bytes v(vehicle.data(), vehicle.size()), c(camera.data(), camera.size());
    v.putf(24, 0.5f);
    v.putf(28, -10.0f);
    vehicle[100] = 2;
    c.putf(252, 2.0f);
    c.putf(256, -4.0f);
    c.putf(268, -10.0f);
    velora::platform::CourseEnvironmentLiveState live;
    std::array<std::uint32_t, 6> flags{};
    std::uint32_t count = 0;
    live.phase = phase;
    live.countdown = 60;
    live.total = 120.4f;
    // One untimed frame proves the setup before measuring; a failure here skips the benchmark with
    // its message.
    if (!rt.update_frame(v, c, course.world, {}, flags, count, live, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        // Set again before each update so that every iteration starts from the same phase,
        // countdown and total, whatever the last update left in live.
        live.phase = phase;
        live.countdown = 60;
        live.total = 120.4f;
        const bool ok = rt.update_frame(v, c, course.world, {}, flags, count, live, &error);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
}

void BM_CourseEnvironmentFade(benchmark::State& state) { environment_frame(state, 2); }
BENCHMARK(BM_CourseEnvironmentFade);

// Differs from the fade benchmark in the phase alone, so the two times can be compared directly.
void BM_CourseEnvironmentFollow(benchmark::State& state) { environment_frame(state, 3); }
BENCHMARK(BM_CourseEnvironmentFollow);

}  // namespace
