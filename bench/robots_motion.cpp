// A robot's motion step: rob_motion_calc_4f2520 on a 60-bone skeleton whose
// nine tracks per bone all have keys (one every 10 frames over 240 frames,
// looping), reported as us_per_robot and the share of a 16.67 ms frame that
// three robots take; and one channel of three tracks evaluated as time moves
// forward, as ns_per_channel.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "../tests/robots/motion_world.h"

namespace {

using namespace velora;
using namespace velora::robots_test;
using namespace velora::test_support;

MotionSpec animated_motion(std::uint16_t bones) {
    MotionSpec m;
    m.frames = 240;
    m.flags = 2;  // 16-bit masks: bone indices above 255 would need them
    for (std::uint16_t i = 0; i < bones; ++i) {
        BoneTracksSpec b;
        b.bone = i;
        for (int k = 0; k < 9; ++k) {
            TrackSpec& t = b.tracks[k];
            t.animated = true;
            for (std::uint16_t f = 0; f <= 240; f += 10) {
                const float v = (k >= 6 ? 1.0f : 0.0f) + 0.05f * std::sin(0.1f * (f + 7 * i + k));
                t.keys.push_back({f, {half_of(v), half_of(0.3f), half_of(-0.2f)}});
            }
        }
        m.bones.push_back(b);
    }
    return m;
}

struct Robot {
    MotionWorld w;
    explicit Robot(std::uint16_t bones) {
        BoneSetSpec set;
        set.bones.resize(bones);
        for (std::uint16_t i = 0; i + 1 < bones; ++i) {
            // A spine of 20 and two 20-bone arms hanging from its top.
            if (i == 19) set.bones[i].children = {20, 40};
            else if (i != 39) set.bones[i].children = {static_cast<std::uint16_t>(i + 1)};
        }
        w.skeleton(set);
        w.motions({animated_motion(bones)});
        platform::rob_motion_set_motion_4f2280(*w.ctx, MotionWorld::kWork, 0);
        w.m.put32(MotionWorld::kWork + 156, 0xFFFFFFFF);  // loop for ever
    }
};

void BM_RobMotionCalc60Bones(benchmark::State& state) {
    Robot robot(60);
    for (auto _ : state) {
        platform::rob_motion_calc_4f2520(*robot.w.ctx, MotionWorld::kWork);
        benchmark::ClobberMemory();
    }
    state.counters["us_per_robot"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["three_robots_of_60hz_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 180.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);  // 3 x 60 Hz
}
BENCHMARK(BM_RobMotionCalc60Bones);

void BM_RobMotionEvaluate3(benchmark::State& state) {
    Robot robot(1);
    auto engine = robot.w.engine();
    const std::uint32_t channel = robot.w.bone(0) + 72;
    float out[3];
    float time = 0.0f;
    for (auto _ : state) {
        engine.evaluate3_519920(channel, out, time);
        benchmark::DoNotOptimize(out);
        time += 0.0005f;
        if (time > 4.0f) time = 0.0f;  // back to the start: one rewind per 8,000 steps
    }
    state.counters["ns_per_channel"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RobMotionEvaluate3);

}  // namespace
