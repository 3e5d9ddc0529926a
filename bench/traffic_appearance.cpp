// Traffic appearance and placement on the test course of the traffic tests.
// BM_TrafficOddTick: one odd tick's racer pass (0x47CA40) over 16 records:
// four follow their cars, the others wobble and take the appearance test
// (outside the window, so the records stay as they are between iterations);
// frame_share is the tick's part of a 60 Hz frame. BM_TrafficPlacement: one
// pose off the lane table (0x470240) and one opened car (open_car). Both
// read as the time per iteration (microseconds).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "support/traffic_course.h"

namespace {

using velora::test_support::LaneCourse;
using u32 = std::uint32_t;

constexpr u32 kPlayer = LaneCourse::kCarB, kRecords = 0x120000, kRanks = 0x121000, kSlotWorks = 0x130000;
constexpr u32 kCourse = 0x106A00, kBlock = 0x106B00, kSpeedRecord = 0x106900;

struct Course : LaneCourse {
    Course() {
        block(0x110000, 0x40000);
        block(0x650000, 0x1000);
        block(0x799000, 0x8000);
        block(0x84C000, 0x1000);
        block(0x64D000, 0x2000);
        block(0x680000, 0x1000);
        block(0x6A4000, 0x1000);
        block(0x780000, 0x1000);
        block(0x5B0000, 0x1000);
        for (u32 x86 : {0x4874F0u, 0x43EB60u, 0x4F6E40u, 0x440180u, 0x4B00D0u, 0x5051D0u, 0x487570u, 0x4A2120u,
                        0x4A4010u, 0x4A20F0u, 0x49B2D0u, 0x455C10u, 0x4957F0u})
            answer(x86, 0);
        answer(0x44FDF0, 2000);
        answer(0x4A6CF0, 0x42C80000u);  // progress 100.0
        memory.putf(0x6282C0, 1000.0f);
        memory.putf(0x5A460C, 1.0f);
        memory.putf(0x5B43A4, 0.5f);
        memory.putf(0x5B0058, 0.25f);
        memory.putf(0x628194, 0.25f);
        memory.put32(0x650500 + 68 * 9, 0x650F00);
        memory.put32(0x650F00, 0x650F10);
        memory.put32(0x650F10, 0x650C00);
        for (u32 e = 0; e < 0x300; ++e) memory.put8(0x5B3C35 + 2 * e, 0xFF);
        memory.put8(0x5B3C34 + 1, 9);
        memory.put32(0x84CC18, kSpeedRecord);
        memory.put16(kSpeedRecord + 38, 40);
        memory.put32(0x64DEEC, 0x64D100);
        memory.putf(0x64D100, 0.2f);
        memory.putf(0x64D104, 0.4f);
        memory.putf(0x64D108, 0.8f);
        memory.put32(0x64DF64, 0x64E000);
        memory.put32(0x680AD4, 8);
        for (u32 s = 8; s < 32; ++s) memory.put32(0x799B38 + 60 * s, kSlotWorks + 0x1000 * (s - 8));
        memory.put32(0x799D18, kPlayer);
        position(kPlayer + 92, 0, 0, 20, 2, piece);
        memory.put16(kPlayer + 608, 100);
        memory.put8(kPlayer + 3126, 8);
        memory.put32(0x80FB00, kRecords);
        memory.put32(0x80FB04, 15);
        memory.put32(0x80FB1C, kRanks);
        memory.put32(0x80FB0C, kCourse);
        memory.put8(kCourse + 48, 0x18);
        memory.put32(kCourse + 68, kBlock);
        memory.put32(kCourse + 72, kBlock);
        memory.put32(0x803710, 100000);
        for (u32 e = 0; e < 16; ++e) {
            memory.put32(kRanks + 20 * e + 16, e);
            const u32 r = kRecords + 160 * e;
            const bool ahead = e < 8;
            memory.put32(r + 60, ahead ? 300 : 10);  // outside the window
            memory.putf(r + 64, ahead ? 300.0f : 10.0f);
            memory.put32(r + 76, e % 4 == 0 ? 9 + e / 4 : 0xFFFFFFFFu);
            memory.put32(r + 80, ahead ? 1 : 0);
            memory.put32(r + 84, 1);
            memory.putf(r + 36, 50.0f);
            memory.putf(r + 68, 0.0f);
        }
    }
};

void BM_TrafficOddTick(benchmark::State& state) {
    Course c;
    for (auto _ : state) {
        c.calls.clear();
        c.t.appear_47ca40();
        benchmark::DoNotOptimize(c.memory.u32(kRecords + 64));
    }
    state.counters["frame_share"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TrafficOddTick)->Unit(benchmark::kMicrosecond);

void BM_TrafficPlacement(benchmark::State& state) {
    Course c;
    const u32 pos = LaneCourse::kOut, at = pos + 0x20, angles = pos + 0x40, speed = pos + 0x60, frame = 0x14C000;
    c.memory.put32(kRecords + 114, 9);
    for (auto _ : state) {
        c.calls.clear();
        c.position(pos, 0, 0, 40, 2, c.piece);
        c.t.place_pose_470240(pos, at, angles, speed);
        c.t.open_car(kRecords, kPlayer, 12, pos, at, angles, c.memory.f32(speed), 60, true, frame);
        benchmark::DoNotOptimize(c.memory.u32(kSlotWorks + 0x4000 + 452));
    }
}
BENCHMARK(BM_TrafficPlacement)->Unit(benchmark::kMicrosecond);

}  // namespace
