// The race-state routines: forced cruise, road grip by surface kind, matrix
// angles, the reference course position, race rank and the gates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "runtime/service_hole.h"
#include "tests/vehicle/car_blocks.h"
#include "vehicle/race_state.h"

namespace velora::test_vehicle {
namespace {
namespace VLR_UNITY_ID {

using namespace driving;

// The buffers start zero-filled, so a test sets only the fields it is about. The views point into
// the vectors, so what a run writes can be read back through m() and c().
struct Cruise {
    std::vector<std::uint8_t> manager = std::vector<std::uint8_t>(30328);
    std::vector<std::uint8_t> car = std::vector<std::uint8_t>(4336);
    std::vector<std::uint8_t> params = std::vector<std::uint8_t>(9808);
    Bytes m() { return Bytes(manager.data(), manager.size()); }
    Bytes c() { return Bytes(car.data(), car.size()); }
    Bytes p() { return Bytes(params.data(), params.size()); }
    // The same car block goes in as both the second and the third argument, so a value set through
    // c() is seen whichever of the two the routine reads it from.
    void run() { pc_manager_forced_cruise_4fb870(m(), c(), c(), p()); }
};

TEST(VehicleForcedCruise, NothingAtLevelZeroEvenWithBoost) {
    Cruise k;
    // The boost flag and five frames are set while the level at 0x7670 stays zero. Comparing whole
    // blocks afterwards catches a write at any offset, not just in the fields named here.
    k.m().put32(0x7668, 1);
    k.m().puti(0x766C, 5);
    k.c().putf(0x1C4, 1.0f);
    const auto manager = k.manager;
    const auto car = k.car;
    k.run();
    EXPECT_EQ(k.manager, manager);
    EXPECT_EQ(k.car, car);
}

TEST(VehicleForcedCruise, LastBoostFrameAndVelocity) {
    Cruise k;
    k.m().putf(0x7670, 1.0f);  // level
    k.m().putf(0x7674, 2.0f);  // target above: rises by rate x 4
    // Four rates are 4 x 0.125 = 0.5, so the level goes from 1.0 to 1.5 and stays short of the
    // target 2.0.
    k.m().putf(0x184, 0.125f);
    k.m().put32(0x7668, 1);
    // One frame is left, so this run still adds the boost step, then brings the count to 0 and
    // clears the flag at 0x7668.
    k.m().puti(0x766C, 1);
    k.c().putf(0x1C4, 2.0f);
    k.p().putf(0x1644, 10.0f);
    k.p().put32(0x10A0, 77);
    k.p().putf(0xB48, 0.5f);
    k.p().putf(0xB94, 0.25f);
    k.run();
    const float speed = 2.0f + 0.004614249f;
    EXPECT_EQ(k.c().f32(0x1C4), speed);
    EXPECT_EQ(k.m().i32(0x766C), 0);
    EXPECT_EQ(k.m().u32(0x7668), 0u);
    EXPECT_EQ(k.m().f32(0x7670), 1.5f);
    // Yaw 0: straight along -z.
    EXPECT_EQ(bits(k.c().f32(0x20)), 0x80000000u);
    // The z part carries the whole speed negated. The x part is checked by its bits because float
    // equality cannot tell -0 from +0.
    EXPECT_EQ(k.c().f32(0x28), -speed);
    EXPECT_EQ(k.c().u32(0x208), 77u);
    EXPECT_EQ(k.c().u32(0x3C), 255u);
    EXPECT_EQ(k.c().i32(0x20C), 95);  // trunc(10 x 9.5492964)
    EXPECT_EQ(k.c().i32(0x48), 95);
    // The records start at offset 600 and lie 244 bytes apart. The first divides by the 0.5 at
    // 0xB48 and the fourth by the 0.25 at 0xB94. The comparisons are exact, so the expected values
    // have to round in the same order: divide, then multiply by 60.2.
    EXPECT_EQ(k.c().f32(600 + 212), speed * 60.2f);
    EXPECT_EQ(k.c().f32(600 + 216), speed / 0.5f * 60.2f);
    EXPECT_EQ(k.c().f32(600 + 3 * 244 + 216), speed / 0.25f * 60.2f);
}

TEST(VehicleForcedCruise, KeepsDirectionAndSubstitutesZeroForAnOutOfRangeCount) {
    Cruise k;
    k.m().putf(0x7670, 1.0f);
    k.c().putf(0x1C4, 5.0f);
    // With 0x1F4 non-zero the velocity parts 3 and 4 stay as they are, where the zero in the test
    // before had them rebuilt from the yaw.
    k.c().put32(0x1F4, 1);
    k.c().putf(0x20, 3.0f);
    k.c().putf(0x24, 4.0f);
    // 1e30 x 9.5492964 does not fit a 32-bit integer, so the count at 0x20C has to come out as 0.
    k.p().putf(0x1644, 1e30f);
    k.run();
    EXPECT_EQ(k.c().f32(0x20), 3.0f);
    EXPECT_EQ(k.c().f32(0x24), 4.0f);
    EXPECT_EQ(k.c().i32(0x20C), 0);
    // A short view is refused before anything is written.
    Cruise s;
    s.m().putf(0x7670, 1.0f);
    const auto manager = s.manager;
    // Only the third argument is cut, to 1551 bytes; the same car goes in whole as the second. The
    // throw therefore has to come from the size of that one view.
    EXPECT_THROW(pc_manager_forced_cruise_4fb870(s.m(), s.c(), s.c().sub(0, 1551), s.p()), std::out_of_range);
    EXPECT_EQ(s.manager, manager);
}

// The cruise level follows its target: up by four rates and held at the
// target, else down by 0.55 of a rate with the target, both floored at 0;
// a boost adds its step while its frames last; the minimum speed holds.
TEST(VehicleForcedCruise, LevelTargetBoostAndMinimum) {
    // The inputs come first, then the state expected after a single run. A target equal to the
    // level counts as a fall, not a rise: 1.0 with rate 0.5 gives 1.0 - 0.275 for both. With level
    // 0.3, target 0.2 and rate 1.0 both would go below zero and end at 0.
    struct Case {
        const char* what;
        float level, target, rate;
        std::uint32_t boost;
        std::int32_t frames;
        float speed, minimum;
        float level_after, target_after, speed_after;
        std::int32_t frames_after;
        std::uint32_t boost_after;
    } cases[] = {
        {"rise held at the target", 1.0f, 1.2f, 0.125f, 0, 0, 2.0f, 0.0f, 1.2f, 1.2f, 2.0f, 0, 0},
        {"rise below the target", 1.0f, 3.0f, 0.125f, 0, 0, 2.0f, 0.0f, 1.5f, 3.0f, 2.0f, 0, 0},
        {"fall with the target", 1.0f, 0.5f, 1.0f, 0, 0, 2.0f, 0.0f, 1.0f - 0.55f, 0.0f, 2.0f, 0, 0},
        {"fall at the target", 1.0f, 1.0f, 0.5f, 0, 0, 2.0f, 0.0f, 1.0f - 0.275f, 1.0f - 0.275f, 2.0f, 0, 0},
        {"both floored", 0.3f, 0.2f, 1.0f, 0, 0, 2.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0, 0},
        {"boost frames left", 1.0f, 1.0f, 0.0f, 1, 3, 2.0f, 0.0f, 1.0f, 1.0f, 2.0f + 0.004614249f, 2, 1},
        {"boost without frames", 1.0f, 1.0f, 0.0f, 1, 0, 2.0f, 0.0f, 1.0f, 1.0f, 2.0f, 0, 1},
        {"frames without the boost", 1.0f, 1.0f, 0.0f, 0, 3, 2.0f, 0.0f, 1.0f, 1.0f, 2.0f, 3, 0},
        {"the minimum speed", 1.0f, 1.0f, 0.0f, 0, 0, 2.0f, 5.0f, 1.0f, 1.0f, 5.0f, 0, 0},
        {"above the minimum", 1.0f, 1.0f, 0.0f, 0, 0, 6.0f, 5.0f, 1.0f, 1.0f, 6.0f, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case gets fresh blocks, so no level, frame count or flag carries over.
        Cruise k;
        k.m().putf(0x7670, c.level);
        k.m().putf(0x7674, c.target);
        k.m().putf(0x184, c.rate);
        // The boost needs both the flag and frames. A flag without frames stays 1 and frames
        // without the flag stay 3, and in neither case does the speed change.
        k.m().put32(0x7668, c.boost);
        k.m().puti(0x766C, c.frames);
        k.c().putf(0x1C4, c.speed);
        k.c().putf(0x178, c.minimum);
        k.p().putf(0xB48, 0.5f);
        k.p().putf(0xB94, 0.25f);
        k.run();
        // Equality is exact, which is why the table writes sums such as 1.0f - 0.55f instead of
        // rounded decimals.
        EXPECT_EQ(k.m().f32(0x7670), c.level_after) << c.what;
        EXPECT_EQ(k.m().f32(0x7674), c.target_after) << c.what;
        EXPECT_EQ(k.c().f32(0x1C4), c.speed_after) << c.what;
        EXPECT_EQ(k.m().i32(0x766C), c.frames_after) << c.what;
        EXPECT_EQ(k.m().u32(0x7668), c.boost_after) << c.what;
    }
}

struct MuCase {
    float mu;
    unsigned kind;
    float expected;
};

TEST(VehicleRaceState, RoadGripBySurfaceKind) {
    const MuCase cases[] = {
        {0.9f, 1, 0.0f},       {0.9f, 2, 0.9f},         {0.9f, 0x800000, 0.9f}, {0.95f, 4, 1.5f},
        {0.9f, 256, 0.9f},     {0.8f, 1024, 0.8f},      {0.7f, 0x100000, 0.7f}, {0.6f, 0x200000, 0.6f},
        {0.5f, 0x400000, 0.5f}, {0.96f, 8, 0.7f},       {0.2f, 16, 1.5f},       {0.96f, 0x10, 0.7f},
        {0.96f, 0x8000, 0.7f}, {0.5f, 0x8001, 1.0f},    {0.5f, 0, 1.0f},
    };
    for (const MuCase& m : cases) {
        EXPECT_EQ(pc_manager_road_mu_4fc390(m.mu, m.kind, 0), m.expected) << m.kind;
        float mu = m.mu;
        // The lookup reads the grip from a table by index and must agree with the direct call in
        // every row. A null table is refused with an exception.
        EXPECT_EQ(pc_manager_road_mu_lookup(&mu, 0, m.kind), m.expected) << m.kind;
    }
    EXPECT_THROW(pc_manager_road_mu_lookup(nullptr, 0, 2), std::invalid_argument);
}

// Three rows of four floats, 48 bytes. The expected angles are bit patterns, so that the sign of a
// zero counts.
struct AngleCase {
    const char* what;
    float rows[12];
    std::uint32_t x, y, z;  // bits
};

TEST(VehicleRaceState, MatrixAngles) {
    const AngleCase cases[] = {
        {"identity", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}, 0x00000000u, 0x00000000u, 0x00000000u},
        {"r2.y = 1: x is -pi/2", {1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0}, 0xBFC90FDBu, 0x00000000u, 0x00000000u},
        {"r2.y = -1: x is pi/2", {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0}, 0x3FC90FDBu, 0x00000000u, 0x00000000u},
        {"r1.y = 0, r0.y = 1: z is pi/2", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0}, 0x00000000u, 0x00000000u, 0x3FC90FDBu},
        // A pitch that is not a number turns the heading round, each part
        // as 0 - x: atan2(+0, -1) is +pi (a plain negation would give -pi).
        {"x not a number: y is +pi", {1, 0, 0, 0, 0, 1, 0, 0, 0, std::numeric_limits<float>::quiet_NaN(), 1, 0},
         0x7FC00000u, 0x40490FDBu, 0x00000000u},
    };
    for (const AngleCase& a : cases) {
        // The routine changes the matrix it is given, so it works on a copy of the constant row.
        float m[12];
        std::memcpy(m, a.rows, sizeof m);
        const std::array<float, 3> r = pc_matrix_angles_449640(Bytes(m, sizeof m));
        // A NaN never equals itself and its bits may vary, so the pattern in the table serves only
        // as a marker for the isnan check.
        if (a.x == 0x7FC00000u)
            EXPECT_TRUE(std::isnan(r[0])) << a.what;
        else
            EXPECT_EQ(bits(r[0]), a.x) << a.what;
        EXPECT_EQ(bits(r[1]), a.y) << a.what;
        EXPECT_EQ(bits(r[2]), a.z) << a.what;
    }
    // Rows are normalised in place; a short view is refused before that.
    float m[12] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0};
    pc_matrix_angles_449640(Bytes(m, 48));
    EXPECT_EQ(m[0], 1.0f);
    EXPECT_EQ(m[5], 1.0f);
    EXPECT_EQ(m[10], 1.0f);
    float s[12] = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0};
    // 44 bytes leave out the last float. The first row still has length 2 afterwards, so the size
    // is checked before any row is normalised.
    EXPECT_THROW(pc_matrix_angles_449640(Bytes(s, 44)), std::out_of_range);
    EXPECT_EQ(s[0], 2.0f);
}

// Record 0 gives up its first word to the count, so the test fills records 1 and 2. Record i and
// slot i describe the same peer and carry the same id, 32 bits wide in the record and 16 in the
// slot.
struct RaceRecords {
    std::vector<std::uint8_t> records = std::vector<std::uint8_t>(108 * 3);
    // The braces pick the count-and-value constructor, because 3 does not convert implicitly to a
    // vector: three slots of 12 zero bytes.
    std::vector<std::vector<std::uint8_t>> slots{3, std::vector<std::uint8_t>(12)};
    std::vector<Bytes> views;
    void record(std::size_t i, std::uint32_t id, std::uint32_t stamp, std::uint16_t position, std::uint32_t state) {
        Bytes r(records.data(), records.size());
        r.put32(108 * i + 8, id);
        r.put32(108 * i + 88, stamp);
        put_u16(r, 108 * i + 94, position);
        Bytes s(slots[i].data(), 12);
        put_u16(s, 0, static_cast<std::uint16_t>(id));
        s.put32(8, state);
    }
    // The views are rebuilt for each run, so earlier ones do not pile up. The slot count is passed
    // apart from the record count so that a test can make the two disagree.
    std::uint16_t run(std::uint32_t count, std::size_t slot_count, unsigned now, unsigned char recent) {
        Bytes(records.data(), records.size()).put32(0, count);
        views.clear();
        for (auto& s : slots) views.emplace_back(s.data(), s.size());
        return pc_reference_course_position_456bb0(Bytes(records.data(), records.size()), views.data(), slot_count,
                                                   now, recent);
    }
};

TEST(VehicleRaceState, ReferenceCoursePosition) {
    RaceRecords r;
    r.record(1, 7, 1000, 500, 3);
    r.record(2, 9, 745, 900, 4);  // 255 frames old at 1000
    EXPECT_EQ(r.run(3, 3, 1000, 0), 900);
    // With the recent flag set, an age of 1000 - 745 = 255 drops record 2 and leaves record 1's
    // 500.
    EXPECT_EQ(r.run(3, 3, 1000, 1), 500);
    EXPECT_EQ(r.run(3, 3, 999, 1), 900);  // 254 frames: still recent
    // Three records against two slots is an error, not a shorter search.
    EXPECT_THROW(r.run(3, 2, 1000, 0), std::out_of_range);
    // Peers racing (3) or finished (4) count; waiting (2) or gone (5) never.
    for (std::uint32_t state : {2u, 5u}) {
        // The new stamp of 1000 makes the record current, so only its state can rule it out.
        r.record(2, 9, 1000, 900, state);
        EXPECT_EQ(r.run(3, 3, 1000, 0), 500) << state;
    }
    // A count of zero gives position 0, although the buffers still hold both records.
    EXPECT_EQ(r.run(0, 0, 1000, 0), 0);
}

TEST(VehicleRaceState, RankAndGates) {
    // The first argument has to be 4 and the last non-zero; changing either one alone turns the
    // result to 0.
    EXPECT_EQ(pc_race_ready_4963e0(4, true, 1), 1u);
    EXPECT_EQ(pc_race_ready_4963e0(4, true, 0), 0u);
    EXPECT_EQ(pc_race_ready_4963e0(3, true, 1), 0u);
    EXPECT_TRUE(pc_versus_flag_4f53b0(2));
    EXPECT_FALSE(pc_versus_flag_4f53b0(0));
    EXPECT_TRUE(pc_protected_gate_450130(2));
    EXPECT_FALSE(pc_protected_gate_450130(5));
    EXPECT_EQ(pc_owner_mode_4b5fd0(6, 42), 42);
    EXPECT_EQ(pc_owner_mode_4b5fd0(7, 42), 0);

    // The gate opens only inside a split-road window of the stage.
    EXPECT_FALSE(pc_road_stage_gate_44f0f0(1, 2, 3));
    // Stage 28 opens at 96 but not at 575, so the stage alone does not decide.
    EXPECT_TRUE(pc_road_stage_gate_44f0f0(28, 96, 0));
    EXPECT_FALSE(pc_road_stage_gate_44f0f0(28, 575, 0));

    std::vector<std::uint8_t> car(4336);
    // Two different values at the two offsets show a selector that reads the other one's field.
    Bytes(car.data(), car.size()).put32(0x10D0, 0xAB);
    Bytes(car.data(), car.size()).put32(0x230, 0xCD);
    EXPECT_EQ(pc_road_cache_selector_4a3f8a(Bytes(car.data(), car.size())), 0xABu);
    EXPECT_EQ(pc_ofs_left_lane_selector_4a45f9(Bytes(car.data(), car.size())), 0xCDu);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test_vehicle
