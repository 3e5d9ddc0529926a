// Fitting a traffic car to the road: the wall probes, settling on three
// ground points and the tilt from the road normal.
#include <gtest/gtest.h>

#include "support/guest_ranges.h"
#include "support/traffic_course.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::platform::PcRaceCall;
using velora::test_support::GuestDiff;
using velora::test_support::GuestRanges;
using velora::test_support::GuestWrites;
using velora::test_support::LaneCourse;
using u32 = std::uint32_t;

// Every writable guest byte but the scratch stack's, whose words a call
// leaves behind as its temporaries.
GuestDiff settle_diff(const LaneCourse& c) {
    return GuestDiff::writable_but(c.memory, velora::platform::traffic_module::kScratchFloor,
                               velora::platform::traffic_module::kScratchTop -
                                   velora::platform::traffic_module::kScratchFloor);
}

constexpr u32 kCar = LaneCourse::kCarA, kGeometry = 0x650C00;

struct SettleTest : ::testing::Test {
    LaneCourse c;
    std::vector<u32> ground;  // flags answered by the ground queries, in turn
    SettleTest() {
        c.block(0x650000, 0x1000);
        c.block(0x850000, 0x2000);
        c.block(0x716000, 0x1000);
        c.block(0x619000, 0x1000);
        c.block(0x5B0000, 0x1000);
        c.memory.putf(0x6282C0, 1000.0f);
        c.memory.putf(0x628254, 0.001f);
        c.memory.putf(0x5B005C, 2.0f);   // edge distances: left at least 2,
        c.memory.putf(0x5B4444, 3.0f);   // right at most 3 is mid-road
        c.memory.putf(0x7162C4, 1.0f);
        c.memory.putf(0x619A34, 100.0f);
        c.memory.put32(0x650500, 0x650F00);
        c.memory.put32(0x650F00, 0x650F10);
        c.memory.put32(0x650F10, kGeometry);
        c.putv(kGeometry + 60, 5.0f, 0.0f, -2.0f);  // rear middle (x dropped)
        c.putv(kGeometry + 92, -1.0f, 0.0f, 2.0f);  // front left
        c.putv(kGeometry + 108, 1.0f, 0.0f, 2.0f);  // front right
        c.putv(kCar + 20, 10.0f, 0.0f, 20.0f);
        c.answers[0x43EB60] = [this](const PcRaceCall& call) {
            const u32 flags = ground.empty() ? 0 : ground.front();
            if (!ground.empty()) ground.erase(ground.begin());
            c.memory.put32(call.args[4], flags);
            c.memory.putf(call.args[1] + 4, 1.0f);  // the ground lies at height 1
            return 7u;
        };
    }
};

TEST_F(SettleTest, SettleOnFlatGroundAndRefusalLeavesTheCar) {
    c.memory.put16(kCar + 44, 123);
    c.memory.put16(kCar + 48, 456);
    {
        const GuestDiff diff = settle_diff(c);
        EXPECT_TRUE(c.t.settle_46e4b0(kCar));
        // On the ground's height, level: the two tilt angles and y alone.
        EXPECT_TRUE(diff.wrote(GuestWrites().f32(kCar + 24, 1.0f).u16(kCar + 44, 0).u16(kCar + 48, 0)));
    }

    c.putv(kCar + 20, 10.0f, 9.0f, 20.0f);
    c.memory.put16(kCar + 44, 123);
    c.memory.put16(kCar + 48, 456);
    ground = {0, 1};
    const GuestDiff diff = settle_diff(c);
    EXPECT_FALSE(c.t.settle_46e4b0(kCar));
    EXPECT_TRUE(diff.wrote(GuestWrites())) << "the refusal leaves the car";
    EXPECT_EQ(c.stack.depth, 0);
    EXPECT_EQ(c.t.scratch, velora::platform::traffic_module::kScratchTop);
}

TEST_F(SettleTest, FlatNormalGivesNoPitchOrRoll) {
    c.answer(0x4A3F80, 1);
    c.answers[0x43D390] = [this](const PcRaceCall& call) {
        c.putv(call.args[2], 0.0f, 1.0f, 0.0f);
        return 0u;
    };
    c.memory.put16(kCar + 44, 99);
    c.memory.put16(kCar + 48, 99);
    c.memory.put16(kCar + 46, 700);
    c.t.tilt_46e740(kCar);
    EXPECT_EQ(c.memory.u16(kCar + 44), 0u);
    EXPECT_EQ(c.memory.u16(kCar + 48), 0u);
    // No road record: nothing at all.
    c.answer(0x4A3F80, 0);
    c.memory.put16(kCar + 44, 99);
    c.memory.put16(kCar + 48, 99);
    const GuestDiff diff = settle_diff(c);
    c.t.tilt_46e740(kCar);
    EXPECT_TRUE(diff.wrote(GuestWrites()));
}

TEST_F(SettleTest, WallProbesOnlyNearAnEdgeAndOnlyWithAWallBit) {
    c.answer(0x5041B0, 0);
    c.memory.putf(kCar + 616, 2.5f);
    c.memory.putf(kCar + 612, 2.5f);
    {
        const GuestDiff diff = settle_diff(c);
        c.t.wall_504e70(kCar);
        EXPECT_EQ(c.count(0x43EB60), 0u) << "mid-road: no probe";
        EXPECT_TRUE(diff.wrote(GuestWrites())) << "mid-road: nothing stored";
    }

    c.memory.putf(kCar + 612, 4.0f);  // near the right edge
    ground = {0x20, 0x40, 1, 0};
    c.t.wall_504e70(kCar);
    EXPECT_EQ(c.count(0x43EB60), 3u) << "the groundless third probe ends the probing";
    EXPECT_EQ(c.memory.u32(kCar + 680), 0x60u);
    EXPECT_EQ(c.count(0x5041B0), 0u);

    ground = {0x2, 0x4, 0x8, 0x10};
    c.t.wall_504e70(kCar);
    EXPECT_EQ(c.count(0x5041B0), 0u) << "no wall bit";
    EXPECT_EQ(c.fx(kCar + 20), 10.0f);

    ground = {0x40, 0, 0, 0};
    c.answers[0x5041B0] = [this](const PcRaceCall& call) {
        c.putv(call.args[1] + 0x40, 11.0f, 1.0f, 21.0f);
        return 0u;
    };
    c.t.wall_504e70(kCar);
    EXPECT_EQ(c.count(0x5041B0), 1u);
    EXPECT_EQ(c.fx(kCar + 20), 11.0f);
    EXPECT_NE(c.memory.u32(kCar + 4) & 0x20000u, 0u);
    EXPECT_EQ(c.stack.depth, 0);
}

// A racer on the fork (spawned race, racer flag, the branch road, sections
// 41 to 56) asks the branch ground query; any other car the plain one.
TEST_F(SettleTest, RacersOnTheForkProbeTheBranchGround) {
    c.answer(0x5041B0, 0);
    c.answers[0x43F110] = [this](const PcRaceCall& call) {
        c.memory.put32(call.args[5], 0);
        return 7u;
    };
    struct Case {
        const char* what;
        u32 spawned, flags, type;
        std::int16_t section;
        bool fork;
    } cases[] = {
        {"section 41", 1, 0x20, 1, 41, true},   {"section 56", 1, 0x20, 1, 56, true},
        {"section 40", 1, 0x20, 1, 40, false},  {"section 57", 1, 0x20, 1, 57, false},
        {"not spawned", 0, 0x20, 1, 48, false}, {"not a racer", 1, 0, 1, 48, false},
        {"the main road", 1, 0x20, 0, 48, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c.calls.clear();
        c.memory.put32(0x80FB14, k.spawned);
        c.memory.put32(kCar + 4, k.flags);
        c.memory.put32(kCar + 92, k.type);
        c.memory.put16(kCar + 100, static_cast<std::uint16_t>(k.section));
        c.memory.putf(kCar + 612, 4.0f);  // near the right edge
        c.t.wall_504e70(kCar);
        EXPECT_EQ(c.count(0x43F110), k.fork ? 4u : 0u);
        EXPECT_EQ(c.count(0x43EB60), k.fork ? 0u : 4u);
    }
}

// The probe corners move back by a lean above its floor, and turn with the
// car's slide angle while its slide speed is above the floor.
TEST_F(SettleTest, WallProbesLeanAndTurnWithTheSlide) {
    c.answer(0x5041B0, 0);
    c.memory.putf(0x6281F0, 0.25f);
    c.memory.putf(kCar + 836, 1.0f);  // corner 0 at (1, 0, 2) in the car's frame
    c.memory.putf(kCar + 844, 2.0f);
    c.memory.putf(kCar + 612, 4.0f);
    struct Case {
        const char* what;
        float lean, slide_speed, slide;
        float x, z;  // corner 0 in the world
    } cases[] = {
        {"no lean, no slide", 0.25f, 100.0f, 3.14159265f, 11.0f, 22.0f},
        {"a lean", 0.5f, 100.0f, 3.14159265f, 11.0f, 22.5f},
        {"a slide", 0.25f, 100.5f, 3.14159265f, 9.0f, 18.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c.memory.putf(kCar + 3364, k.lean);
        c.memory.putf(kCar + 712, k.slide_speed);
        c.memory.putf(kCar + 744, k.slide);
        c.t.wall_504e70(kCar);
        EXPECT_NEAR(c.fx(0x850BA0 + 0x690), k.x, 1e-5);
        EXPECT_NEAR(c.fx(0x850BA0 + 0x698), k.z, 1e-5);
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
