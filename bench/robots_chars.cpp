// One frame of the three robot characters through the robots' entries: the
// driver's, the race passenger's and the flagman's controls and their three
// displays, the flag's step and draw included, over synthetic robot files,
// the least course and a scene renderer whose recording device counts what
// it is asked (model draws, the flag's strip draws and the states).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "support/robot_chars_race.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora;
using namespace velora::platform;
using velora::test_support::RobotCharsRace;
using u32 = std::uint32_t;

void BM_RobotCharactersFrame(benchmark::State& state) {
    velora::test_support::SyntheticImage image;
    std::string error;
    if (!velora::test_support::replace_synthetic_image(image.bytes, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto w = std::make_unique<RobotCharsRace>();
    NativeRaceRobots& r = w->c->race.robots;
    if (!w->error.empty() || !r.chr_loaded) {
        state.SkipWithError(!w->error.empty() ? w->error.c_str() : r.chr_status.c_str());
        return;
    }
    w->invoke(20, 0x4884D0);
    w->invoke(21, 0x4885A0);
    w->invoke(22, 0x488710);
    std::int16_t steer = 0;
    for (auto _ : state) {
        std::memcpy(w->c->frontend.g_7804b0.data() + 516, &steer, 2);
        steer = static_cast<std::int16_t>(steer + 331);
        w->invoke(20, 0x488DD0);
        w->invoke(21, 0x489A90);
        w->invoke(22, 0x488820);
        w->display(0x4879B0, RobotCharsRace::kDriver);
        w->display(0x487880, RobotCharsRace::kPassenger);
        w->display(0x4879D0, RobotCharsRace::kFlagman);
    }
    for (u32 s = 0; s < 8; ++s)
        if (r.latches[s] != 0) {
            state.SkipWithError(r.fault_texts[s].c_str());
            return;
        }
    const double frames = static_cast<double>(state.iterations());
    state.counters["model_draws_per_frame"] = static_cast<double>(w->device.draws) / frames;
    state.counters["flag_draws_per_frame"] = static_cast<double>(w->device.strip_draws) / frames;
    state.counters["frame_fraction"] =
        benchmark::Counter(frames / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RobotCharactersFrame);

}  // namespace
