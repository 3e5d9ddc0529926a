// A four-car LAN race fed scripted network states: clean states move the
// network cars without a fault; hostile ones (an entry count of 0xFFFFFFFF,
// stale and future clocks, empty histories, a slot far outside the records)
// end only in the module's own faults, which its runner latches, and every
// call returns in bounded time with the scratch and matrix stacks where
// they began.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "install/exe_image.h"
#include "support/synthetic_image.h"
#include "support/traffic_lan.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_wrappers.h"

namespace {

using velora::platform::PcRaceUnmapped;
using velora::platform::traffic_module::TrafficUnported;
using velora::test_support::FrameFixture;
using velora::test_support::LanCars;
using u32 = std::uint32_t;

constexpr u32 kTable = 0x7DE418;

struct Race : LanCars {
    Race() : LanCars(4) {
        // The placement runs the bulk set's body, which needs an image.
        std::string error;
        if (!velora::platform::exe_image_loaded()) {
            EXPECT_TRUE(velora::test_support::install_default_synthetic_image(&error)) << error;
        }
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

// One LAN car at (7, 0, 10) on a road at angle 0 (N = (0, 0, -1)), its
// newest state taken as it is with a rate of 1 along z: the correction
// toward the predicted position is applied whole when it is short and cut
// to its limit when long, along N at least the predicted speed plus
// K[0x6280EC] and across at least K[0x6281C0]; above the speed ceiling the
// step is scaled to K[0x6280EC] over the old speed.
TEST(LanRace, CorrectionsAreAppliedWholeOrCutToTheirLimit) {
    struct Case {
        const char* name;
        float dx, dz;
        float along, least, across, least_across;  // 0x62813C, 0x6280EC, 0x6280E8, 0x6281C0
        double ceiling;                            // 0x6282A8
        float step_x, step_z;
    };
    const Case cases[] = {
        {"short: whole", 0.5f, 1.5f, 0.25f, 1.0f, 0.5f, 1.0f, 1e9, 0.5f, 1.5f},
        {"long along N: the grown limit", 0.0f, 9.0f, 0.25f, 1.0f, 0.5f, 1.0f, 1e9, 0.0f, 3.0f},
        {"long along N: the least above the speed", 0.0f, 9.0f, 0.0625f, 1.0f, 0.5f, 1.0f, 1e9, 0.0f, 2.0f},
        {"long backward along N", 0.0f, -9.0f, 0.25f, 1.0f, 0.5f, 1.0f, 1e9, 0.0f, -3.0f},
        {"long across: the grown limit", 6.0f, 0.0f, 0.25f, 1.0f, 0.5f, 1.0f, 1e9, 3.0f, 0.0f},
        {"long across: the least", -6.0f, 0.0f, 0.25f, 1.0f, 0.0625f, 1.0f, 1e9, -1.0f, 0.0f},
        {"over the ceiling: scaled to the least over the old speed", 0.0f, 9.0f, 0.25f, 1.0f, 0.5f, 1.0f, 0.0,
         0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        Race r;
        const u32 w = LanCars::work(1);
        r.memory.putf(0x62813C, c.along);
        r.memory.putf(0x6280EC, c.least);
        r.memory.putf(0x6280E8, c.across);
        r.memory.putf(0x6281C0, c.least_across);
        const std::uint64_t ceiling = std::bit_cast<std::uint64_t>(c.ceiling);
        r.memory.put32(0x6282A8, static_cast<u32>(ceiling));
        r.memory.put32(0x6282AC, static_cast<u32>(ceiling >> 32));
        const u32 at = 0x7EE240 + 2304 * 1 + 36 * 3;
        r.memory.put32(at, 99);
        r.memory.putf(at + 4, 7.0f + c.dx);
        r.memory.putf(at + 8, 10.0f + c.dz);
        r.memory.putf(at + 12, 0.0f);
        r.memory.putf(at + 16, 1.0f);
        r.memory.put8(at + 28, 1);  // the rates as they are
        r.memory.put32(0x7F1938, 100);
        u32 result = 0;
        const u32 args[1] = {w};
        ASSERT_TRUE(velora::platform::traffic_network_call(r.race, 0x4A60D0, kTable, args, 1, result)) << c.name;
        EXPECT_FLOAT_EQ(r.memory.f32(w + 20), 7.0f + c.step_x) << c.name;
        EXPECT_FLOAT_EQ(r.memory.f32(w + 28), 10.0f + c.step_z) << c.name;
        EXPECT_FLOAT_EQ(r.memory.f32(w + 32), c.step_x) << c.name;
        EXPECT_FLOAT_EQ(r.memory.f32(w + 40), c.step_z) << c.name;
        EXPECT_EQ(r.memory.u32(w + 8) & 1u, 0u) << c.name << ": on the road";
    }
}

// The player car's LAN grid: the grid position of its race entry (the
// first when 0x4963B0 answers 0), x mirrored as 0.0 - x on course sets 0
// and 2 only (so 0.0 stays +0.0), then the native road placement.
TEST(LanGrid, GridPositionMirroredOnCourseSets0And2Only) {
    struct Case {
        u32 course_set, use_entry;
        u32 x_bits;
        float y;
    };
    const Case cases[] = {
        {0, 1, FrameFixture::bits_of(-5.0f), 6.0f}, {2, 1, FrameFixture::bits_of(-5.0f), 6.0f},
        {1, 1, FrameFixture::bits_of(5.0f), 6.0f},  {3, 1, FrameFixture::bits_of(5.0f), 6.0f},
        {0x100, 1, FrameFixture::bits_of(5.0f), 6.0f}, {2, 0, 0u, 1.0f},
        {0, 0, 0u, 1.0f},                            {1, 0, 0u, 1.0f},
    };
    for (const Case& c : cases) {
        Race r;
        r.block(0x5C2000, 0x1000);
        r.putv(0x5C2500, 0.0f, 1.0f, 2.0f);           // grid position 0
        r.putv(0x5C2500 + 24, 5.0f, 6.0f, 7.0f);      // grid position 2
        r.memory.put32(kTable + 4 + 92, 2);           // entry 0's grid index
        r.memory.put32(0x78024C, c.course_set);
        r.answer(0x4963B0, c.use_entry);
        const u32 w = LanCars::work(0);
        r.putv(w + 20, 99.0f, 99.0f, 99.0f);
        velora::platform::traffic_network_grid(r.race, w);
        EXPECT_EQ(r.bits(w + 20), c.x_bits) << c.course_set << ' ' << c.use_entry;
        EXPECT_EQ(r.memory.f32(w + 24), c.y) << c.course_set << ' ' << c.use_entry;
        EXPECT_EQ(r.memory.f32(w + 28), c.y + 1.0f) << c.course_set << ' ' << c.use_entry;
        EXPECT_EQ(r.count(0x43ED20), 1u) << "placed on the road";
    }
}

}  // namespace
