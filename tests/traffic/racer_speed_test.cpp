// A rival racer's target speed on the traffic course: the first wave and the
// bend limit, the least speed against the top-speed cap, the push aside from
// a close car behind, and the same-lane walk's lane marks and end.
#include <gtest/gtest.h>

#include <cstdint>

#include "support/guest_ranges.h"
#include "support/traffic_drive.h"
#include "traffic/traffic_wrappers.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::test_support::DriveCourse;
using u32 = std::uint32_t;

constexpr u32 kTarget = 4316, kHard = 4312, kSideOffset = 3044, kFlagsB = 8, kFlagsC = 12, kMarks = 3080;
constexpr u32 kVehicle = 0x690000, kRecords = 0x80F000, kBends = 0x5B3F80;

struct RacerSpeed : ::testing::Test {
    DriveCourse c;
    const u32 car = DriveCourse::car(0);

    RacerSpeed() {
        c.block(kVehicle, 0x3000);
        c.memory.put32(car + 4, 0x20);
        c.memory.put32(car + 692, kVehicle);
        c.memory.putf(kVehicle + 9272, 1.0f);
        c.memory.putf(0x5A460C, 1.0f);
        c.memory.putf(0x5B4448, 1.0f);
        cap(1000.0f);
        c.memory.put32(0x80FB00, kRecords);
        c.speed_word(28, 40);  // cruise 20 at E = 0.5
        c.memory.putf(car + 2936, 1.0f);
        c.memory.putf(car + 3008, 1.0f);
        c.memory.putf(car + 2944, 100.0f);
        c.memory.putf(car + 2960, 100.0f);
        c.memory.putf(car + 2952, 1.0f);
        c.memory.putf(car + 2900, 1000.0f);  // a straight road
        const float bends[6][2] = {{0, 10}, {10, 10}, {20, 20}, {40, 30}, {80, 40}, {160, 50}};
        for (u32 i = 0; i < 6; ++i) c.putv(kBends + 8 * i, bends[i][0], bends[i][1], 0.0f);
        c.memory.putf(0x6282B8, 0.5f);
        c.memory.putf(0x628134, 20.0f);
        c.memory.putf(0x628138, 1.0f);
        c.memory.putf(0x628244, 2.0f);
    }
    void cap(float v) { c.memory.putf(0x5B444C, v); }
    void run() { c.t.racer_47a7c0(car, DriveCourse::kSpeed); }
    float target() const { return c.memory.f32(car + kTarget); }
};

TEST_F(RacerSpeed, TheFirstWaveAndTheBendLimit) {
    const struct {
        float amplitude, radius;
        u32 frames;
        float target;
        std::uint8_t hard;
    } rows[] = {
        {0.0f, 1000.0f, 50, 20.0f, 0},  // no wave: the cruise speed
        {2.0f, 1000.0f, 0, 20.0f, 0},   // the wave's crest
        {2.0f, 1000.0f, 50, 16.0f, 0},  // its trough, on a straight: no hard byte
        {0.0f, 15.0f, 0, 7.5f, 1},      // halfway between bends 10 and 20
        {0.0f, -100.0f, 0, 20.0f, 0},   // within the last pair: 0.5 x 42.5 is above
        {0.0f, 3.0f, 0, 20.0f, 0},      // below the first point (moved to 5 here): none
        {0.0f, 5.0f, 0, 0.0f, 1},       // on it: its speed, 0
    };
    c.memory.putf(kBends, 5.0f);
    c.memory.putf(kBends + 4, 0.0f);
    for (const auto& r : rows) {
        c.memory.putf(car + 2940, r.amplitude);
        c.memory.putf(car + 2900, r.radius);
        c.countdown = r.frames;
        // The last decision's fields hold 0xA5 first: the rate record, the
        // order's hard and soft bytes and target, the rate factor.
        for (u32 o = 4308; o < 4324; ++o) c.memory.put8(car + o, 0xA5);
        c.memory.put32(car + 56, 0xA5A5A5A5u);  // the word the set-up clears
        const velora::test_support::GuestDiff diff = velora::test_support::GuestDiff::writable_but(c.memory, velora::platform::traffic_module::kScratchFloor,
            velora::platform::traffic_module::kScratchTop - velora::platform::traffic_module::kScratchFloor);
        run();
        EXPECT_FLOAT_EQ(target(), r.target) << r.amplitude << " " << r.radius << " " << r.frames;
        // The decision alone: the racer's rate record, the speed order (its
        // hard byte, the soft byte 0, the target) and a rate factor of 1 (the
        // speed rule's step leaves the speed as it was: the fixture's rates
        // are 0).
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()
                                   .u32(car + 4308, 0x5B40B0)
                                   .u8(car + kHard, r.hard)
                                   .u8(car + 4313, 0)
                                   .u32(car + 56, 0)
                                   .f32(car + kTarget, target())
                                   .f32(car + 4320, 1.0f)))
            << r.radius;
    }
}

// The cases before the racer's own target: a recovery stop, and a player
// whose byte +752 bit 1 is set or who has no lane (the plain cruise, never
// below the own speed); then the race situation's scaling of the cruise:
// the lead tuning while a rival leads, the slow tuning once the countdown
// is past 1504 with the player below K[0x5B4408], and the tactic byte.
// With a course record whose byte 48 has both low bits, the bend limit
// takes the racing line's radius (+2996) in place of the lateral one.
TEST_F(RacerSpeed, TheRaceRecordsRacingLineRadiusTakesOverTheBendLimit) {
    constexpr u32 kRace = 0x80F600;
    const struct {
        u32 race;
        std::uint8_t bits;
        float target;
    } rows[] = {{kRace, 3, 7.5f}, {kRace, 2, 20.0f}, {kRace, 1, 20.0f}, {0, 3, 20.0f}};
    c.memory.putf(car + 2996, -15.0f);
    for (const auto& r : rows) {
        c.memory.put32(0x80FB0C, r.race);
        c.memory.put8(kRace + 48, r.bits);
        run();
        EXPECT_FLOAT_EQ(target(), r.target) << r.race << " " << int(r.bits);
    }
}

TEST_F(RacerSpeed, TheRaceSituationSetsTheTarget) {
    const struct {
        const char* why;
        std::uint8_t recovering;
        std::int16_t hold;
        std::uint8_t entries, player_bits;
        std::int8_t player_lane;
        float own;
        u32 lead, frames;
        std::uint8_t tactic;
        float target;
        std::uint8_t soft;
        float player_speed = 10.0f;
        bool no_player = false;
    } rows[] = {
        {"a recovery stop", 1, 0, 1, 0, 2, 10.0f, 0, 50, 0, 0.0f, 1},
        {"recovering, still held", 1, 1, 1, 0, 2, 10.0f, 0, 50, 0, 20.0f, 0},
        {"recovering with two entries", 1, 0, 2, 0, 2, 10.0f, 0, 50, 0, 20.0f, 0},
        {"the player's bit 1", 0, 0, 0, 2, 2, 10.0f, 0, 50, 0, 20.0f, 0},
        {"the player's bit 1, faster", 0, 0, 0, 2, 2, 30.0f, 0, 50, 0, 30.0f, 0},
        {"a player without a lane: no lead scaling, the tactic byte still", 0, 0, 0, 0, -1, 10.0f, 1, 2000, 1, 10.0f, 0},
        {"a rival leads", 0, 0, 0, 0, 2, 10.0f, 1, 50, 0, 30.0f, 0},
        {"the player slow after 1504", 0, 0, 0, 0, 2, 10.0f, 0, 1505, 0, 15.0f, 0},
        {"the player slow at 1504", 0, 0, 0, 0, 2, 10.0f, 0, 1504, 0, 20.0f, 0},
        {"the player at the slow speed after 1504", 0, 0, 0, 0, 2, 10.0f, 0, 1505, 0, 20.0f, 0, 20.0f},
        {"the player just below it after 1504", 0, 0, 0, 0, 2, 10.0f, 0, 1505, 0, 15.0f, 0, 19.99f},
        {"the tactic byte", 0, 0, 0, 0, 2, 10.0f, 0, 50, 1, 10.0f, 0},
        {"no player: neither its bit 1 nor the slow tuning", 0, 0, 0, 2, 2, 10.0f, 0, 1505, 0, 20.0f, 0, 10.0f, true},
    };
    c.memory.putf(0x64D100 + 16, 0.75f);
    c.memory.putf(0x64D100 + 20, 1.5f);
    c.memory.putf(0x5B4408, 20.0f);
    for (const auto& r : rows) {
        c.memory.put8(car + 2924, r.recovering);
        c.memory.put16(car + 2912, static_cast<std::uint16_t>(r.hold));
        c.memory.put8(0x800D4D, r.entries);
        c.memory.put8(c.kPlayer + 752, r.player_bits);
        c.memory.put8(c.kPlayer + 102, static_cast<std::uint8_t>(r.player_lane));
        c.memory.putf(car + 452, r.own);
        c.memory.putf(c.kPlayer + 452, r.player_speed);
        c.memory.put32(0x8037B8, r.lead);
        c.countdown = r.frames;
        c.memory.put8(car + 15, r.tactic);
        c.memory.put32(0x799D18, r.no_player ? 0 : c.kPlayer);
        run();
        EXPECT_EQ(target(), r.target) << r.why;
        EXPECT_EQ(c.memory.u8(car + 4313), r.soft) << r.why;
    }
}

TEST_F(RacerSpeed, ATargetRaisedToTheLeastSpeedSkipsTheCap) {
    cap(10.0f);
    run();
    EXPECT_EQ(target(), 10.0f);
    c.speed_word(12, 100);
    // Through the control row: the car and the speed record as words 0 and 2.
    velora::platform::traffic_control_part(c.race, 0x47A7C0, car, 0, DriveCourse::kSpeed);
    EXPECT_EQ(target(), 50.0f);
}

TEST_F(RacerSpeed, ACloseCarBehindPushesTheRacerAsideUnlessAPlayerDrivesItDuringATactic) {
    const u32 b = DriveCourse::car(1);
    c.memory.put32(car + 792, b);
    c.table(car, b, 1.0f);  // row: the racer's slot word
    c.memory.putf(b + 616, 3.5f);
    c.countdown = 200;
    const struct {
        std::uint8_t driver;
        u32 tactic;
        float offset;
    } rows[] = {{0, 0, 0.5f}, {1, 0, 0.5f}, {0, 0x200, 0.5f}, {1, 0x200, 0.0f}, {1, 0x10000, 0.0f}};
    for (const auto& r : rows) {
        c.memory.put8(b + 4, r.driver);
        c.memory.put32(car + kFlagsC, r.tactic);
        run();
        EXPECT_EQ(c.memory.f32(car + kSideOffset), r.offset) << int(r.driver) << " " << r.tactic;
        EXPECT_EQ((c.bits(car + kFlagsB) & 8u) != 0, r.offset != 0.0f);
    }
    c.memory.put8(b + 4, 0);
    c.countdown = 100;  // not yet past the start
    run();
    EXPECT_EQ(c.memory.f32(car + kSideOffset), 0.0f);
    c.countdown = 200;
    c.table(car, b, 3.0f);  // no longer close
    run();
    EXPECT_EQ(c.memory.f32(car + kSideOffset), 0.0f);
    // A pair with an id past the event slots reads no table entry: far.
    const struct {
        u32 id, b_id;
        float offset;
    } ids[] = {{9, 10, 0.5f}, {9, 31, 0.5f}, {31, 10, 0.5f}, {9, 32, 0.0f}, {32, 10, 0.0f}};
    for (const auto& r : ids) {
        c.memory.put32(car, r.id);
        c.memory.put32(b, r.b_id);
        c.table(car, b, 1.0f);
        run();
        EXPECT_EQ(c.memory.f32(car + kSideOffset), r.offset) << r.id << " " << r.b_id;
    }
}

// A racer well faster than the player (more than 1.5 times, and the player
// faster than 1/1.5) with the player close behind and just aside (within
// 0.75, more than 0 while its tactic bit 10 is set, else more than W) is
// blocked: its target scales by the player's 1.5 times speed (15 x 20) and
// it names the player; else it keeps the cruise (20).
TEST_F(RacerSpeed, APlayerCloseBehindAndJustAsideBlocksAFasterRacer) {
    const u32 p = DriveCourse::kPlayer;
    const struct {
        const char* what;
        float p_speed, left, z;
        u32 flags_c;
        bool blocked;
    } rows[] = {
        {"blocked", 10.0f, 4.5f, 5.0f, 0x400, true},
        {"the player too slow to count", 0.5f, 4.5f, 5.0f, 0x400, false},
        {"the racer at 1.5 times the player", 20.0f, 4.5f, 5.0f, 0x400, false},
        {"0.75 aside", 10.0f, 4.75f, 5.0f, 0x400, false},
        {"level", 10.0f, 4.0f, 5.0f, 0x400, false},
        {"0.5 aside without bit 10", 10.0f, 4.5f, 5.0f, 0, false},
        {"too close behind", 10.0f, 4.5f, 0.5f, 0x400, false},
        {"10 behind", 10.0f, 4.5f, 10.0f, 0x400, false},
    };
    c.memory.putf(0x5B43A8, 10.0f);
    c.memory.putf(0x5B4458, 1.0f);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        c.place(p, 2, 4.0f, 0.0f, r.p_speed);
        c.place(car, 2, r.left, r.z, 30.0f);
        c.memory.put32(car + kFlagsC, r.flags_c);
        c.memory.put32(car + 3132, 0);
        run();
        EXPECT_FLOAT_EQ(target(), r.blocked ? 300.0f : 20.0f);
        EXPECT_EQ(c.bits(car + kFlagsC) & 0x40000u, r.blocked ? 0x40000u : 0u);
        EXPECT_EQ(c.memory.u32(car + 3132), r.blocked ? 8u : 0u);
    }
}

// Near the player and faster than its target, a racer eases by the distance
// (a quarter a position up to 1) when lanes apart or more than 3 ahead, and
// yields at the fixed rate level and close; inside D4 only (10, or 3).
TEST_F(RacerSpeed, NearThePlayerAFasterRacerEasesByTheDistanceOrYields) {
    const u32 p = DriveCourse::kPlayer;
    const struct {
        const char* what;
        float z, left, speed, rate;
        std::uint8_t soft;
        std::int16_t d4 = 10;
    } rows[] = {
        {"5 ahead", 5.0f, 4.0f, 25.0f, 1.0f, 0},
        {"4 ahead", 4.0f, 4.0f, 25.0f, 1.0f, 0},
        {"3 ahead: yield", 3.0f, 4.0f, 25.0f, 0.125f, 1},
        {"2 ahead, lanes apart", 2.0f, 8.0f, 25.0f, 0.5f, 0},
        {"level: yield", 0.0f, 4.0f, 25.0f, 0.125f, 1},
        {"level, slower than the target", 0.0f, 4.0f, 15.0f, 1.0f, 0},
        {"at D4", 10.0f, 4.0f, 25.0f, 1.0f, 0},
        {"behind the player", -1.0f, 4.0f, 25.0f, 1.0f, 0},
        {"2 ahead of a D4 of 3: yield", 2.0f, 4.0f, 25.0f, 0.125f, 1, 3},
        {"at a D4 of 3", 3.0f, 4.0f, 25.0f, 1.0f, 0, 3},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        c.speed_word(4, r.d4);
        c.place(p, 2, 4.0f, 0.0f, 10.0f);
        c.place(car, 2, r.left, r.z, r.speed);
        run();
        EXPECT_FLOAT_EQ(c.memory.f32(car + 4320), r.rate);
        EXPECT_EQ(c.memory.u8(car + 4313), r.soft);
        EXPECT_EQ(target(), 20.0f);
    }
}

TEST_F(RacerSpeed, TheSameLaneWalkMarksLanesUntilACarIsTooFar) {
    const u32 n1 = DriveCourse::car(1), n2 = DriveCourse::car(2);
    c.chain(788, {car, n1, n2});
    c.place(n1, 4, 8.0f, 20.0f, 30.0f);
    c.memory.put8(n1 + 3122, 4);
    c.place(n2, 1, 2.0f, 30.0f, 30.0f);
    c.memory.put8(n2 + 3122, 1);
    c.memory.putf(0x5C403C, 1.5f);
    c.table(car, n1, 5.0f);
    c.table(car, n2, 25.0f);  // beyond the walk's reach
    c.memory.put32(car + kFlagsC, 0x20000u);
    run();
    for (u32 l = 0; l < 6; ++l)
        EXPECT_EQ(c.memory.f32(car + kMarks + 4 * l), l == 4 ? 5.0f : 999.0f) << l;
    EXPECT_EQ(c.bits(car + kFlagsC) & 0x800000u, 0x800000u);
    // The same car in the racer's own lane: it follows at the car's pace.
    c.place(n1, 2, 4.0f, 20.0f, 30.0f);
    c.memory.put8(n1 + 3122, 2);
    c.memory.put32(car + kFlagsC, 0x20000u);
    run();
    EXPECT_EQ(c.bits(car + kFlagsC) & 0x840000u, 0x40000u);
    EXPECT_EQ(c.memory.u32(car + 3132), c.memory.u32(n1));
    EXPECT_FLOAT_EQ(target(), 20.0f * 15.0f);
}

// The walk runs only while the racer's curve word is within 0.5 (50 at
// 0.01) and looks only at cars more than 1.5 times faster than the racer
// (which must be faster than 1/1.5); it ends after 23 cars of a chain
// that loops.
TEST_F(RacerSpeed, TheSameLaneWalkNeedsAStraightRoadAndAMuchFasterCar) {
    const u32 n1 = DriveCourse::car(1);
    c.place(n1, 4, 8.0f, 20.0f, 30.0f);
    c.memory.put8(n1 + 3122, 4);
    c.memory.putf(0x5C403C, 1.5f);
    c.table(car, n1, 5.0f);
    const struct {
        const char* what;
        std::int16_t curve;
        float speed;
        bool looped, marked;
    } rows[] = {
        {"straight enough", 50, 10.0f, false, true},
        {"curving left enough", -50, 10.0f, false, true},
        {"curving left too much", -51, 10.0f, false, false},
        {"curving too much", 51, 10.0f, false, false},
        {"the car 1.5 times as fast", 50, 20.0f, false, false},
        {"the car just faster", 50, 19.5f, false, true},
        {"the racer too slow to count", 50, 0.5f, false, false},
        {"a chain looping on itself", 50, 10.0f, true, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        c.memory.put32(car + 788, n1);
        c.memory.put32(n1 + 788, r.looped ? n1 : 0);
        c.memory.put16(car + 354, static_cast<std::uint16_t>(r.curve));
        c.memory.putf(car + 452, r.speed);
        c.memory.put32(car + kFlagsC, 0x20000u);
        for (u32 l = 0; l < 6; ++l) c.memory.putf(car + kMarks + 4 * l, 1.0f);
        run();
        const bool walked = r.curve >= -50 && r.curve <= 50;
        for (u32 l = 0; l < 6; ++l) {
            const float want = !walked ? 1.0f : (l == 4 && r.marked ? 5.0f : 999.0f);
            EXPECT_EQ(c.memory.f32(car + kMarks + 4 * l), want) << l;
        }
        EXPECT_EQ(c.bits(car + kFlagsC) & 0x800000u, r.marked ? 0x800000u : 0u);
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
