// Placing a new car: the car work filled, the speed of a materialised car
// against the player's, a spawned car behind a slow player, the family
// search, the branch side and the lights.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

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

constexpr u32 kCar = LaneCourse::kCarA, kPlayer = LaneCourse::kCarB;
constexpr u32 kRecord = 0x105000, kFrame = 0x106000, kPos = 0x106400, kSpeedRecord = 0x106800;
constexpr u32 kPoint = 0x106900, kAngles = 0x106920, kVelocity = 0x106940, kSpeedAt = 0x106960;
constexpr u32 kModel = 9, kModelRecord = 0x650500 + 68 * kModel, kSlot = 12;

// Every writable guest byte but the scratch stack's (a call's temporaries)
// and, when named, the `skip_bytes` at `skip` (a new car's work, which its
// set-up fills field by field and a row reads in part).
GuestDiff placement_diff(const LaneCourse& c, u32 skip = 0, u32 skip_bytes = 0) {
    using namespace velora::platform::traffic_module;
    const GuestRanges r = GuestRanges::writable(c.memory);
    return GuestDiff(c.memory, velora::test_support::without(velora::test_support::without(r, kScratchFloor,
                                                                                        kScratchTop - kScratchFloor),
                                                              skip, skip_bytes));
}

struct PlacementTest : ::testing::Test {
    LaneCourse c;
    std::vector<float> settled;  // speed and velocity z when the settle routine ran
    PlacementTest() {
        c.block(0x650000, 0x1000);
        c.block(0x799000, 0x8000);
        c.block(0x84C000, 0x1000);
        c.block(0x64D000, 0x1000);
        for (u32 x86 : {0x4874F0u, 0x43EB60u, 0x4F6E40u, 0x440180u, 0x440110u, 0x4B00D0u, 0x5051D0u, 0x487570u,
                        0x4A2120u})
            c.answer(x86, 0);
        c.answer(0x455C10, 2);
        c.answer(0x4A4010, 0x77);
        c.answer(0x4A20F0, 5);
        c.answer(0x44BEC0, LaneCourse::kBranchMatrix);
        c.answers[0x43EB60] = [this](const PcRaceCall& call) {
            if (call.args[0] != 0x400) return 0u;
            settled = {c.fx(kCar + 452), c.fx(kCar + 40)};
            c.memory.put32(call.args[4], 1);  // no ground: the settle leaves the angles as set
            return 0u;
        };
        c.memory.putf(0x6282C0, 1000.0f);  // radians to angle units
        c.memory.putf(0x628254, 0.001f);
        c.memory.putf(0x5A460C, 3.5f);     // speed to its integer word
        c.memory.putf(0x5B43A4, 0.5f);     // speed record scale
        c.memory.putf(0x6282A0, 0.9f);     // the cap against the player
        c.memory.putf(0x5B443C, 5.0f);     // least player speed for a moving spawn
        c.memory.putf(0x62813C, 0.1f);     // least light intensity
        c.memory.put32(0x64DEEC, 0x64D100);
        c.memory.putf(0x64D100, 0.2f);
        c.memory.putf(0x64D104, 0.4f);
        c.memory.putf(0x64D108, 0.8f);
        c.memory.put32(kModelRecord, 0x650F00);
        c.memory.put32(0x650F00, 0x650F10);
        c.memory.put32(0x650F10, 0x650C00);  // the geometry: three settle points at the origin  // the shape record; +4 0: no ahead point
        c.memory.put32(kModelRecord + 12, 0xA1);
        c.memory.put32(kModelRecord + 16, 0xA2);
        c.memory.put32(kModelRecord + 20, 0xA3);
        for (u32 e = 0; e < 0x300; ++e) c.memory.put8(0x5B3C35 + 2 * e, 0xFF);  // no family before entry 5
        c.memory.put8(0x5B3C34 + 10, 7);
        c.memory.put8(0x5B3C34 + 11, kModel);
        c.memory.put32(0x84CC18, kSpeedRecord);
        c.memory.put16(kSpeedRecord + 38, 40);
        c.memory.put16(kSpeedRecord + 12, 20);
        c.memory.put32(0x799B38 + 60 * kSlot, kCar);
        c.position(kPos, 0, 0, 50, 2, c.piece);
        c.putv(kPoint, 4.0f, 5.0f, 6.0f);
        c.putv(kAngles, 0.0f, 0.0f, 0.0f);
        c.memory.put8(0x804450 + kModel, 3);
    }
    // A materialised car with its record speed 30 (0.5 x 40 x 1 x 1.5).
    u32 open(bool ahead, float player_speed) {
        ready(player_speed);
        return c.t.open_car(kRecord, kPlayer, kSlot, kPos, kPoint, kAngles, 1.0f, 60, ahead, kFrame);
    }
    void ready(float player_speed) {
        c.memory.putf(kPlayer + 452, player_speed);
        c.memory.putf(kCar + 3008, 1.0f);
        c.memory.putf(kRecord, 1.5f);
        c.memory.put8(kRecord + 114, kModel);
        c.memory.put8(kRecord + 115, 1);
        c.memory.put16(kFrame + 36, 70);
        c.position(kFrame + 92, 0, 0, 50, 2, c.piece);
    }
};

TEST_F(PlacementTest, SetWorkFillsTheCarAndPacksItsId) {
    c.position(kPos, 0, 0, 50, 4, c.piece);
    c.putv(kAngles, 0.5f, 1.25f, -2.5e7f);  // the third angle lies outside the integer range
    EXPECT_EQ(c.t.set_work_46e830(kCar, kSlot, kModel, 1, kPoint, kAngles, 2.0f, kPos, 57, 1), 0x77u);
    EXPECT_EQ(c.memory.u16(kCar + 3536), 0x52A3u);
    EXPECT_EQ(c.memory.u16(kCar + 44), 500u);
    EXPECT_EQ(c.memory.u16(kCar + 46), 1250u);
    EXPECT_EQ(c.memory.u16(kCar + 48), 0u);
    EXPECT_EQ(c.memory.u16(kCar + 352), 1250u);
    EXPECT_EQ(c.memory.u32(kCar + 500), 7u);
    EXPECT_EQ(c.memory.u32(kCar + 800), 0xA2u);
    EXPECT_EQ(c.fx(kCar + 24), 5.0f);
    EXPECT_EQ(c.memory.u16(kCar + 608), 57u);
    EXPECT_EQ(c.memory.u16(kCar + 606), 7u);
    EXPECT_EQ(c.memory.u32(kCar + 104), c.piece);
    EXPECT_EQ(c.memory.u8(kCar + 3361), 4u);
    EXPECT_EQ(c.memory.u8(kCar + 3528), 1u);
    EXPECT_EQ(c.memory.u32(kCar + 3164), 2u);
    ASSERT_GE(c.calls.size(), 2u);
    EXPECT_EQ(c.calls.front().address, 0x4874F0u);
    EXPECT_EQ(c.calls.front().args[1], 1u);
    EXPECT_EQ(c.calls.back().address, 0x4A4010u);
    EXPECT_EQ(c.count(0x43EB60), 1u) << "the refused settle's one query, no ahead point for this shape";

    // A speed beyond every integer range gives the word 0; a shape asking
    // for the ahead point puts it 12 units in front and queries its height.
    c.memory.put32(0x650F14, 1);
    c.putv(kAngles, 0.0f, 0.0f, 0.0f);
    c.t.set_work_46e830(kCar, kSlot, kModel, 1, kPoint, kAngles, 1.0e30f, kPos, 57, 0);
    EXPECT_EQ(c.memory.u32(kCar + 500), 0u);
    EXPECT_EQ(c.fx(kCar + 3184), 4.0f);
    EXPECT_EQ(c.fx(kCar + 3192), 18.0f);
    ASSERT_EQ(c.count(0x43EB60), 3u);
    EXPECT_EQ(c.calls[c.calls.size() - 4].args[1], kCar + 3184);
    EXPECT_EQ(c.stack.depth, 0);
}

TEST_F(PlacementTest, OpenedAheadIsCappedAtThePlayersPaceBehindNever) {
    struct Case {
        bool ahead;
        float player, want;
    } cases[] = {{true, 10.0f, 9.0f}, {true, 40.0f, 30.0f}, {true, 0.5f, 30.0f}, {false, 10.0f, 30.0f}};
    for (const Case& k : cases) {
        open(k.ahead, k.player);
        EXPECT_EQ(c.fx(kCar + 452), k.want) << k.ahead << " " << k.player;
        EXPECT_EQ(c.fx(kCar + 40), -k.want);
    }
}

TEST_F(PlacementTest, OpenCarCooldownsOffsetsAndCourseFlags) {
    c.answer(0x4B00D0, 0x100);  // low byte 0: the ahead cooldown runs
    ready(10.0f);
    c.memory.put32(kRecord + 76, 0xFFFFFFFFu);
    for (u32 o = 76; o < 96; ++o) c.memory.put8(kFrame + o, 0xA5);  // the velocity scratch and its neighbours
    const GuestDiff outside = placement_diff(c, kCar, 4336);
    c.t.open_car(kRecord, kPlayer, kSlot, kPos, kPoint, kAngles, 1.0f, 60, true, kFrame);
    // Outside the car's work: the record's slot, the ahead cooldown, and the
    // velocity (the capped speed 9 straight ahead) in the step's scratch.
    EXPECT_TRUE(outside.wrote(GuestWrites().u32(kRecord + 76, kSlot).u32(0x800D98, 90).f32(kFrame + 80, 0.0f).f32(kFrame + 84, 0.0f).f32(kFrame + 88, -9.0f)));
    EXPECT_EQ(c.memory.u16(kCar + 606), 20u);
    EXPECT_EQ(c.memory.u32(kCar + 4) & 0xA0u, 0xA0u);
    c.answer(0x4B00D0, 1);
    open(true, 10.0f);
    EXPECT_EQ(c.memory.u32(0x800D98), 0u);

    open(false, 10.0f);
    EXPECT_EQ(c.memory.u32(0x80A5A0), 90u);
    EXPECT_EQ(c.memory.u16(kCar + 606), 5u);
    c.answer(0x4A20F0, 0xFFFFFFFF);
    c.answer(0x4A2120, 33);
    open(false, 10.0f);
    EXPECT_EQ(c.memory.u16(kCar + 606), 33u);
    c.memory.put16(0x804388, 1000);
    open(false, 10.0f);
    EXPECT_EQ(c.memory.u16(kCar + 606), 20u);

    bool parameters = false;
    c.answers[0x5051D0] = [&](const PcRaceCall& call) {
        parameters = call.args[0] == kCar && call.args[1] == 7;
        return 0u;
    };
    c.memory.put32(kCar + 12, 0x02340000u);
    c.memory.put32(0x80FB0C, 0x106A00);
    c.memory.put8(0x106A00 + 48, 0x18);
    c.memory.put32(kRecord + 96, 1);
    c.memory.put8(kRecord + 118, 4);
    open(true, 10.0f);
    EXPECT_TRUE(parameters);
    EXPECT_EQ(c.memory.u32(kCar + 12) & 0x02360100u, 0x00020100u);
    EXPECT_EQ(c.memory.u32(kCar + 8) >> 31, 1u);
    EXPECT_EQ(c.memory.u8(kCar + 3125), 4u);
}

TEST_F(PlacementTest, ModelWithoutAFamilyIsRefused) {
    c.memory.put8(0x5B3C34 + 11, 0xFF);
    try {
        open(true, 10.0f);
        FAIL() << "no refusal";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "46C870: model without a family entry");
    }
}

TEST_F(PlacementTest, SpawnBehindASlowPlayerSettlesAtRestThenTakesTheRecordSpeed) {
    c.memory.putf(kPlayer + 452, 2.0f);
    c.memory.put16(kPlayer + 100, 40);
    c.memory.putf(kSpeedAt, 12.0f);
    c.memory.put32(0x800D9C, 4);
    for (u32 o = 0; o < 16; ++o) c.memory.put8(kVelocity + o, 0xA5);  // the velocity scratch and a word after it
    const GuestDiff outside = placement_diff(c, kCar, 4336);
    c.t.open_traffic(kPlayer, kSlot, 3, kModel, 0, 0, kPos, kPoint, kAngles, kSpeedAt, -2, kVelocity);
    ASSERT_EQ(settled.size(), 2u);
    EXPECT_EQ(settled[0], 0.0f);
    EXPECT_EQ(settled[1], 0.0f);
    EXPECT_EQ(c.fx(kCar + 452), 10.0f);
    EXPECT_EQ(c.fx(kCar + 40), -10.0f);
    EXPECT_EQ(c.memory.u16(kCar + 608), 38u);
    // Outside the car's work: the speed word stopped, the velocity of the
    // record's speed, lane 2's counter, the class cursor past 4, the model's
    // counter and the player's position index.
    EXPECT_TRUE(outside.wrote(GuestWrites()
                                  .f32(kSpeedAt, 0.0f)
                                  .f32(kVelocity, 0.0f)
                                  .f32(kVelocity + 4, 0.0f)
                                  .f32(kVelocity + 8, -10.0f)
                                  .u32(0x803718 + 8, 1)
                                  .u32(0x800D9C, 0)
                                  .u8(0x804450 + kModel, 4)
                                  .u16(0x800D50, 40)));

    // A moving player leaves the speed as given.
    c.memory.putf(kPlayer + 452, 6.0f);
    c.t.open_traffic(kPlayer, kSlot, 3, kModel, 0, 0, kPos, kPoint, kAngles, kSpeedAt, 0, kVelocity);
    EXPECT_EQ(settled[0], 0.0f) << "the speed word was set to 0 by the first call";
    c.memory.putf(kSpeedAt, 12.0f);
    c.t.open_traffic(kPlayer, kSlot, 3, kModel, 0, 0, kPos, kPoint, kAngles, kSpeedAt, 0, kVelocity);
    EXPECT_EQ(settled[0], 12.0f);
}

TEST_F(PlacementTest, BranchSideForcesTheLaneOntoTheCarsSide) {
    struct Case {
        float x;
        std::int16_t index;
        std::uint8_t lane;
        bool rival;
        u32 route;
        std::uint8_t lane_after;
        u32 side_bits;
    } cases[] = {
        {-1.0f, 3, 4, false, 100, 2, 0},           {1.0f, 3, 4, false, 101, 4, 0x1000000},
        {1.0f, 3, 7, false, 101, 3, 0x1000000},    {-1.0f, 3, 10, true, 100, 10, 0},
        {999.0f, 10, 1, false, 100, 1, 0},         {1001.0f, 10, 1, false, 101, 3, 0x1000000},
    };
    c.memory.put32(0x80FB14, 1);
    for (const Case& k : cases) {
        c.position(kCar + 92, 1, 0, k.index, k.lane, c.piece);
        c.putv(kCar + 20, k.x, 0.0f, 0.0f);
        c.memory.put32(kCar + 4, k.rival ? 0x20u : 0u);
        for (u32 o : {2816u, 2820u, 2824u}) c.memory.putf(kCar + o, 7.0f);
        const GuestDiff diff = placement_diff(c);
        c.t.side_470930(kCar);
        // The route and the side bits; a forced lane, and the three lateral
        // singles zeroed with it.
        GuestWrites w;
        w.u32(kCar + 96, k.route);
        if (k.side_bits != 0) w.u32(kCar + 4, (k.rival ? 0x20u : 0u) | k.side_bits);
        if (k.lane_after != k.lane) w.u8(kCar + 102, k.lane_after).f32(kCar + 2816, 0.0f).f32(kCar + 2820, 0.0f).f32(kCar + 2824, 0.0f);
        EXPECT_TRUE(diff.wrote(w)) << k.x << " " << int(k.lane);
    }
    c.position(kCar + 92, 0, 0, 3, 9, c.piece);
    c.t.side_470930(kCar);
    EXPECT_EQ(c.memory.u32(kCar + 4) & 0x3000000u, 0x2000000u) << "the main road keeps bit 25 only";
    EXPECT_EQ(c.memory.u8(kCar + 102), 9u);
    EXPECT_EQ(c.stack.depth, 0);
}

TEST_F(PlacementTest, LightsFromTheLevel) {
    struct Case {
        float v;
        std::uint8_t group;
        float i1, i2;
        u32 bits;  // +12 bits 9, 10, 12-13, 16
    } cases[] = {
        {0.1f, 1, 0.0f, 0.0f, 0x0},
        {0.48f, 1, (0.48f - 0.4f) / (0.8f - 0.4f), 0.0f, 0x10000 | 0x2000 | 0x200},
        {0.48f, 0, 0.5f, 0.0f, 0x10000 | 0x2000 | 0x200},  // raised to 0.5
        {0.1f, 0, 0.5f, 0.0f, 0x10000 | 0x200},
        {0.9f, 0, 1.0f, (0.9f - 0.8f) / (1.0f - 0.8f), 0x10000 | 0x3000 | 0x400 | 0x200},
        {0.81f, 1, 1.0f, 0.1f, 0x10000 | 0x3000 | 0x400 | 0x200},  // least intensity
    };
    for (const Case& k : cases) {
        c.memory.putf(kCar + 3024, k.v);
        c.memory.put8(kCar + 3126, k.group);
        c.memory.put32(kCar + 12, 0x80000001u | 0x3600u);
        c.memory.put32(kCar + 3028, 0xA5A5A5A5u);
        c.memory.put32(kCar + 3032, 0xA5A5A5A5u);
        const GuestDiff diff = placement_diff(c);
        c.t.lights_46c6e0(kCar);
        GuestWrites w;
        w.f32(kCar + 3028, k.i1).f32(kCar + 3032, k.i2);
        if (k.bits != 0x3600u) w.u32(kCar + 12, 0x80000001u | k.bits);  // the light bits, the others kept
        EXPECT_TRUE(diff.wrote(w)) << k.v << " " << int(k.group);
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
