// Traffic cars driven through their control callback on the traffic course
// for 600 ticks, once as traffic alone and once with a rival racer among
// them and a lane change run to its end: sections advance, every output
// stays finite, and a second run from the same set-up gives the same,
// locked trace.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>

#include "support/traffic_cars.h"

namespace {

using velora::test_support::Cars;
using u32 = std::uint32_t;

std::string run(int ticks, int& first_section, int& last_section, bool& finite) {
    Cars c;
    std::ostringstream trace;
    const u32 w = Cars::car(0);
    first_section = c.memory.i16(w + 100);
    finite = true;
    for (int t = 0; t < ticks; ++t) {
        c.memory.put32(0x802E08, static_cast<u32>(t));
        for (u32 i = 0; i < 23; ++i) velora::platform::traffic_car_control_47e780(c.race, Cars::car(i));
        for (u32 at : {20u, 24u, 28u, 32u, 40u, 452u, 2824u, 3364u})
            finite = finite && std::isfinite(c.memory.f32(w + at));
        if (t % 100 == 99)
            trace << std::hex << c.memory.u32(w + 20) << ' ' << c.memory.u32(w + 28) << ' '
                  << static_cast<int>(c.memory.u8(w + 102)) << ' ' << c.memory.u32(w + 452) << ' '
                  << c.memory.u16(w + 46) << '\n';
    }
    last_section = c.memory.i16(w + 100);
    return trace.str();
}

TEST(TrafficCarRun, SixHundredTicksAdvanceFiniteAndRepeatable) {
    int first = 0, last = 0, first2 = 0, last2 = 0;
    bool finite = false, finite2 = false;
    const std::string a = run(600, first, last, finite);
    const std::string b = run(600, first2, last2, finite2);
    EXPECT_TRUE(finite);
    EXPECT_NE(last, first);
    EXPECT_EQ(a, b);
    EXPECT_EQ(last, last2);
    EXPECT_GT(last, first + 250);
    // Every 100 ticks: x, z, lane, speed (single bits) and yaw of the first
    // car, locked so a change in any step of the tick shows.
    EXPECT_EQ(a,
        "3f85e3db 427fb276 1 3f3b512c ffa1\n"
        "3f7f6faa 42e92ef9 1 3f000000 299c\n"
        "3f800731 4326977c 1 3f000000 299c\n"
        "3f8005f4 4358977c 1 3f000000 299c\n"
        "3f80012f 43854bbe 1 3f000000 299c\n"
        "3f7ffff7 439e4bbe 1 3f000000 299c\n");
}

// A rival racer (car 0: the rival flag in a race with rival cars, its racer
// record, tuning and parameter record) among the traffic, with lane 3's
// neighbour made busy so that the traffic cars of lane 3 change lanes.
struct RacerRun {
    Cars c;
    std::ostringstream trace;
    int racer_first = 0, racer_last = 0, change_start = -1, change_end = -1;
    int lane_before = 0, lane_after = 0;
    bool finite = true;

    static constexpr u32 kRacer = 0, kChanger = 5;

    RacerRun() {
        const u32 r = Cars::car(kRacer);
        c.answer(0x4B00D0, 1);
        c.answer(0x502420, 0);
        c.answer(0x49B2D0, 0);
        c.memory.put16(0x800D2C + 4, 50);
        c.memory.put8(r + 4, static_cast<std::uint8_t>(c.memory.u8(r + 4) | 0x20));
        c.memory.put32(0x80FB14, 1);
        c.memory.put32(0x80FB00, 0x80F000);
        c.memory.put8(r + 3128, 0);
        for (u32 at : {2936u, 3008u, 2952u}) c.memory.putf(r + at, 1.0f);
        for (u32 at : {2944u, 2960u}) c.memory.putf(r + at, 100.0f);
        c.memory.put32(r + 692, 0x104000);
        c.memory.putf(0x104000 + 4940, 1.0f);
        c.memory.putf(0x104000 + 9272, 1.0f);
        c.memory.putf(0x5B444C, 1.0f);
        c.memory.putf(0x5B4448, 150.0f);  // the top-speed cap: 1.5
    }

    void run(int ticks) {
        const u32 r = Cars::car(kRacer), w = Cars::car(kChanger);
        racer_first = c.memory.i16(r + 100);
        lane_before = c.memory.u8(w + 102);
        for (int t = 0; t < ticks; ++t) {
            c.memory.put32(0x802E08, static_cast<u32>(t));
            for (u32 i = 0; i < 23; ++i) velora::platform::traffic_car_control_47e780(c.race, Cars::car(i));
            const bool changing = (c.memory.u32(w + 3164) & 0x600u) != 0;
            if (changing && change_start < 0) change_start = t;
            if (!changing && change_start >= 0 && change_end < 0) change_end = t;
            for (u32 car : {r, w})
                for (u32 at : {20u, 24u, 28u, 32u, 40u, 452u, 2824u})
                    finite = finite && std::isfinite(c.memory.f32(car + at));
            if (t % 100 == 99)
                for (u32 car : {r, w})
                    trace << std::hex << c.memory.u32(car + 20) << ' ' << c.memory.u32(car + 28) << ' '
                          << static_cast<int>(c.memory.u8(car + 102)) << ' ' << c.memory.u32(car + 452)
                          << (car == r ? " | " : "\n");
        }
        racer_last = c.memory.i16(r + 100);
        lane_after = c.memory.u8(w + 102);
    }
};

TEST(TrafficCarRun, ARacerAndACompletedLaneChangeOverSixHundredTicks) {
    RacerRun a, b;
    a.run(600);
    b.run(600);
    EXPECT_TRUE(a.finite);
    EXPECT_GT(a.racer_last, a.racer_first + 250);
    // The change starts on one call and ends on the 180th.
    ASSERT_GE(a.change_start, 0);
    ASSERT_GE(a.change_end, 0);
    EXPECT_EQ(a.change_end - a.change_start + 1, 180);
    EXPECT_EQ(a.lane_before, 3);
    EXPECT_EQ(a.lane_after, 4);
    EXPECT_EQ(a.trace.str(), b.trace.str());
    EXPECT_EQ(a.racer_last, b.racer_last);
    // Every 100 ticks: the racer's x, z, lane and speed, then the changing
    // car's (single bits), locked.
    EXPECT_EQ(a.trace.str(),
        "3f246dd1 423996a0 1 3f000000 | 403ffc79 42d62aed 3 3f000000\n"
        "3f4bca36 42be8087 1 3f000000 | 3fabbb2b 431cff9d 3 3f000000\n"
        "3f702fbd 4310d71e 1 3f000000 | 4071523d 434b1584 4 3f000000\n"
        "3f8e49b6 4342a089 1 3f000000 | 407c318e 437bdef3 4 3f000000\n"
        "3f730d01 437480a3 1 3f000000 | 4081c53b 43969aa8 4 3f000000\n"
        "3f80884a 439335bf 1 3f000000 | 407dbca3 43af625e 4 3f000000\n");
}

}  // namespace
