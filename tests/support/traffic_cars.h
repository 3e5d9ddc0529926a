// The traffic course with its 23 traffic cars set up as car events: the
// model and rate tables, speed words that keep a column moving, and the
// ground query and bookkeeping routines of a car tick answered from the
// fixture (a flat road whose index is the z of a point, no course samples,
// no wall).
#pragma once

#include <cstdint>

#include "support/traffic_drive.h"
#include "traffic/traffic_wrappers.h"

namespace velora::test_support {

struct Cars : DriveCourse {
    Cars() {
        block(0x650000, 0x1000);
        block(0x680000, 0x1000);
        memory.put32(0x650500, 0x650800);
        memory.put32(0x650800, 0x650900);
        memory.put32(0x650904, 0x650940);  // a rear section: the hitch runs too
        memory.put32(0x650504, 1);
        memory.putf(0x650508, 2.0f);
        memory.putf(0x5A460C, 100.0f);
        for (u32 k = 0; k < 6; ++k) {
            memory.putf(0x5B3E08 + 20 * k, 1.0f);
            memory.putf(0x5B3E08 + 20 * k + 4, 0.25f);
            memory.putf(0x5B3E08 + 20 * k + 8, 0.5f);
            memory.putf(0x5B3E08 + 20 * k + 12, 1.0f);
            memory.putf(0x5B3E08 + 20 * k + 16, 2.0f);
        }
        speed_word(2, 2);
        speed_word(3, 2);
        speed_word(4, 30);
        speed_word(6, 10);
        speed_word(8, 12);
        speed_word(12, 1);
        for (u32 t = 0; t < 7; ++t) {
            speed_word(14 + 2 * t, 2);
            speed_word(28 + 2 * t, 2);
        }
        // A main road of 680 points, one unit apart: section i at z = i.
        main_end = 679;
        for (u32 lane = 0; lane < 6; ++lane) LaneCourse::table(main_table(lane), 680, static_cast<std::int16_t>(8 * lane));
        memory.put32(kPlayer + 52, 1000);
        memory.put8(kPlayer + 102, 0xFF);
        for (u32 x86 : {0x4A4010u, 0x4A25F0u, 0x4A2400u, 0x4A2650u, 0x4A2910u, 0x4A2130u, 0x4A2EE0u, 0x4A45F0u,
                        0x4B00D0u, 0x440BD0u, 0x450680u, 0x483E90u})
            answer(x86, 0);
        answer(0x43D440, 0);
        answer(0x4A3F80, 0);
        answer(0x5041B0, 0);
        answer(0x43E570, 0);  // no course sample: the radius stays
        memory.putf(0x628324, 1.0f);  // cars tilt rather than settle
        memory.putf(0x628218, 0.25f);  // the steer blend's slope
        memory.putf(0x5B4414, -0.125f);  // the yaw rate's limits
        memory.putf(0x5B4418, 0.125f);
        memory.put32(0x780228, 0x781000);
        for (u32 i = 0; i < 680; ++i) memory.put16(0x781000 + 2 * i, static_cast<std::uint16_t>(i));
        // The ground under a point: road index = its z, within the road.
        answers[0x43EB60] = [this](const velora::platform::PcRaceCall& k) {
            if (k.args[0] == 0x100) {
                const float z = memory.f32(k.args[1] + 8);
                memory.put32(k.args[2], z < 0.0f ? 0u : z > 679.0f ? 679u : static_cast<u32>(z));
                memory.put32(k.args[4], 0);
            }
            return 0u;
        };
        answer(0x4EFB90, kSection);
        answer(0x4F0030, kSpeed);
        for (u32 i = 0; i < 23; ++i) {
            const u32 w = car(i);
            velora::platform::traffic_car_init(race, 0x4704A0, w);
            start(i);
            memory.put32(w + 804, i % 4 == 0 ? 0 : 3);
            memory.put32(w + 788, i + 1 < 23 ? car(i + 1) : 0);
            memory.put32(w + 792, i > 0 ? car(i - 1) : 0);
            memory.putf(w + 3192, -12.0f);
            memory.put32(w + 800, 2);
        }
    }
    // Car i where it was set up: lanes 1 to 3 in turn, 6 units apart.
    void start(u32 i) {
        const u32 w = car(i);
        const std::int8_t lane = static_cast<std::int8_t>(1 + i % 3);
        place(w, lane, kW * static_cast<float>(lane) + 0.25f, 6.0f * static_cast<float>(i + 1),
              0.5f + 0.125f * static_cast<float>(i % 5));
        memory.put16(w + 100, static_cast<std::uint16_t>(6 * (i + 1)));
        memory.put32(w + 8, 0);
    }
};


}  // namespace velora::test_support
