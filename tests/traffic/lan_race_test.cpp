// A four-car LAN race fed scripted network states: clean states move the
// network cars without a fault; hostile ones (an entry count of 0xFFFFFFFF,
// stale and future clocks, empty histories, a slot far outside the records)
// end only in the module's own faults, which its runner latches, and every
// call returns in bounded time with the scratch and matrix stacks where
// they began.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "support/synthetic_image.h"
#include "support/traffic_lan.h"
#include "traffic/traffic_frame.h"

namespace {

using velora::platform::PcRaceUnmapped;
using velora::platform::traffic_module::TrafficUnported;
using velora::test_support::LanCars;
using u32 = std::uint32_t;

constexpr u32 kTable = 0x7DE418;

struct Race : LanCars {
    Race() : LanCars(4) {
        // The placement runs the bulk set's body, which needs an image.
        std::string error;
        EXPECT_TRUE(velora::test_support::install_default_synthetic_image(&error)) << error;
        memory.put32(kTable, 4);
        for (u32 i = 0; i < 4; ++i) {
            const u32 r = 0x7D8000 + 16 * i, e = kTable + 4 + 108 * i;
            memory.put16(r, static_cast<std::uint16_t>(i + 1));
            memory.put32(r + 8, 3);
            memory.put32(e, r);
            memory.put32(e + 4, i + 1);
        }
    }
    // A newest state of slot k at the clock, moving along z.
    void state(u32 k, u32 clock, float z) {
        const u32 at = 0x7EE240 + 2304 * k + 36 * (3 + 4 * (clock % 16));
        memory.put32(at, clock);
        memory.putf(at + 4, 4.0f + 3.0f * static_cast<float>(k));
        memory.putf(at + 8, z);
        memory.putf(at + 16, 1.0f);
        memory.put32(at + 32, static_cast<u32>(z) << 8);
    }
    // One tick; the faults raised, each checked to be one the runner latches.
    int tick(u32 clock) {
        memory.put32(0x7F1938, clock);
        int faults = 0;
        const auto guarded = [&](u32 x86, const u32* args, std::size_t n) {
            u32 result = 0;
            try {
                velora::platform::traffic_network_call(race, x86, kTable, args, n, result);
            } catch (const PcRaceUnmapped&) {
                ++faults;
            } catch (const TrafficUnported&) {
                ++faults;
            } catch (const std::logic_error& e) {
                EXPECT_EQ(std::string(e.what()).rfind("race traffic: ", 0), 0u) << e.what();
                ++faults;
            }
            EXPECT_EQ(stack.depth, 0);
        };
        for (u32 k = 1; k < 4; ++k) {
            const u32 args[1] = {work(k)};
            guarded(0x4A60D0, args, 1);
        }
        const u32 place[1] = {2};
        const u32 shared[3] = {1, work(0) + 4000, 1};
        guarded(0x4F9EA0, nullptr, 0);
        guarded(0x456790, nullptr, 0);
        guarded(0x459C30, nullptr, 0);
        guarded(0x45A2B0, place, 1);
        guarded(0x4568E0, shared, 3);
        return faults;
    }
};

TEST(LanRace, CleanStatesMoveTheCarsWithoutAFault) {
    Race r;
    int faults = 0;
    for (u32 clock = 100; clock < 220; ++clock) {
        for (u32 k = 1; k < 4; ++k) r.state(k, clock, 10.0f * static_cast<float>(k) + 0.25f * (clock - 100));
        faults += r.tick(clock);
    }
    EXPECT_EQ(faults, 0);
    for (u32 k = 1; k < 4; ++k) {
        const float z = r.memory.f32(LanCars::work(k) + 28);
        EXPECT_TRUE(std::isfinite(z)) << k;
        EXPECT_GT(z, 10.0f * static_cast<float>(k) + 20.0f) << k;
    }
}

TEST(LanRace, HostileStatesEndInLatchedFaultsOnly) {
    Race r;
    int faults = 0;
    for (u32 clock = 100; clock < 160; ++clock) {
        const u32 phase = clock % 6;
        for (u32 k = 1; k < 4; ++k) r.state(k, phase == 1 ? clock - 40000 : phase == 2 ? clock + 9 : clock, 1.0f);
        if (phase == 3)
            for (u32 at = 0x7EE240; at < 0x7EE240 + 2304 * 4; at += 36) r.memory.put32(at, 0x7FFF);
        r.memory.put32(kTable, phase == 4 ? 0xFFFFFFFFu : 4u);
        r.memory.put32(0x7DF334 + 4 * (clock % 4), phase == 5 ? 0x7FFFFFFFu : 0u);
        r.memory.put32(LanCars::work(3) + 0x1054, phase == 5 ? 0x00FFFFFFu : 3u);
        faults += r.tick(clock);
    }
    EXPECT_GT(faults, 0);
}

}  // namespace
