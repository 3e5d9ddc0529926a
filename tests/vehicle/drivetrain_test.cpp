// Gearboxes, road friction, engine, throttle and clutch on small synthetic
// cars.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/vehicle/block_writes.h"

namespace velora::test_vehicle {
namespace {

using namespace driving;

// One row holds the car's state before the call, then the gear and sequence byte expected after
// it; top is the highest gear the car has.
struct AutoCase {
    const char* what;
    std::uint32_t gear;
    float speed;
    std::int32_t brake;
    std::uint8_t impact;
    std::uint32_t top;
    std::uint32_t gear_after;
    int sequence;  // -1: left as it was (0xEE)
};

TEST(VehicleGearbox, AutomaticShifts) {
    // In the third row gear 0 less 1 wraps to 4294967295, which is above the top gear and is cut
    // back to 5, while the sequence byte still reports a down-shift, 3. The fourth row meets the
    // same limit from below: 51 is over gear 5's threshold of 50, the gear would become 6 and is
    // cut to 5, and the byte stays 1.
    const AutoCase cases[] = {
        {"gear 0 shifts up at once", 0, 0.0f, 0, 0, 5, 1, 1},
        {"braking keeps gear 0 from shifting up", 0, 0.0f, 200, 0, 5, 0, -1},
        {"downshift from gear 0 wraps and takes the top gear", 0, 0.0f, 200, 0, 5, 5, 3},
        {"an upshift beyond the top gear is cut back, its sequence stays", 5, 51.0f, 0, 0, 5, 5, 1},
        {"no downshift while the impact level is set", 3, 0.0f, 0, 1, 5, 3, -1},
        {"downshift below the threshold", 3, 0.0f, 0, 0, 5, 2, 3},
    };
    for (const AutoCase& a : cases) {
        CarBlocks c;
        Bytes cw = c.cw();
        // Up-shift thresholds are 10 times the gear. An entry of -9999 is passed at any speed used
        // here, so gear 0 shifts up even at a standstill, and it can never be undercut, so gears 0
        // and 1 do not shift down without the brake.
        for (int g = 0; g < 7; ++g) {
            cw.putf(car::upshift_speeds + 4 * static_cast<std::size_t>(g), g == 0 ? -9999.0f : 10.0f * static_cast<float>(g));
            cw.putf(car::downshift_speeds + 4 * static_cast<std::size_t>(g), g < 2 ? -9999.0f : 5.0f);
            cw.putf(car::downshift_speeds_braking + 4 * static_cast<std::size_t>(g), 5.0f);
        }
        cw.putf(car::downshift_speeds_braking + 4 * 7, 5.0f);
        cw.put32(car::gear, a.gear);
        cw.putf(car::ground_speed, a.speed);
        cw.puti(car::brake, a.brake);
        put_u8(cw, car::impact_level, a.impact);
        // The shifts in this table store 1 or 3, so finding 0xEE afterwards means that the byte
        // was not written.
        put_u8(cw, car::gear_sequence, 0xEE);
        c.pv().put32(param_row(56), a.top);
        // The row is picked by words in its label, so rewording that label changes the setup. With
        // -9999 as gear 0's braking threshold no down-shift can happen, which leaves the brake's
        // hold on the up-shift as the only thing to see.
        if (std::string(a.what).find("braking keeps") != std::string::npos)
            cw.putf(car::downshift_speeds_braking, -9999.0f);
        // Both are built once the inputs are complete and before the call: w collects the expected
        // writes, and diff is asked afterwards whether the blocks changed in just that way.
        BlockWrites w(c.car);
        const CarBlocksDiff diff(c);
        auto_transmission(cw, c.pv());
        // The gear and the shift's sequence byte alone.
        w.u32(car::gear, a.gear_after);
        // For -1 no write is listed, so the 0xEE has to survive.
        if (a.sequence >= 0) w.u8(car::gear_sequence, static_cast<std::uint8_t>(a.sequence));
        EXPECT_TRUE(diff.wrote(w.w)) << a.what;
    }
}

// Rear wheels rolling at 10 with no slip, ratio 2 x 3 x 1 over radius 0.5:
// the engine would turn at 10 x 12 = 120 in gear 2.
void drivetrain_car(CarBlocks& c) {
    c.wheel(2).putf(wheel::road_speed, 10.0f);
    c.wheel(3).putf(wheel::road_speed, 10.0f);
    // Row 58 + g holds the ratio of gear g. Only gear 2 gets one here, so tests that rely on a
    // predicted engine speed ask for gear 2.
    c.row(58 + 2, 2.0f);
    c.row(65, 3.0f);
    c.row(57, 1.0f);
    c.row(39, 0.5f);
    c.pv().put32(param_row(56), 5);
}

TEST(VehicleGearbox, ManualShifts) {
    {
        CarBlocks c;
        c.cw().put32(car::gear, 1);
        c.cw().put32(car::auto_in_manual, 0);
        put_u8(c.cw(), car::gear_sequence, 0xEE);
        // A down-shift request in gear 1 changes nothing: the manual gearbox does not go down to
        // gear 0 and starts no sequence.
        manual_transmission(c.cw(), c.pw(), c.pv(), false, false, true);
        EXPECT_EQ(c.cw().u32(car::gear), 1u);
        EXPECT_EQ(get_u8(c.cw(), car::gear_sequence), 0xEE);
    }
    {
        CarBlocks c;
        drivetrain_car(c);
        c.cw().put32(car::gear, 5);
        c.cw().put32(car::auto_in_manual, 1);
        // Entry 5 of each table, at 4 x 5 = 20 bytes, is put out of reach, so the speed gives no
        // reason to shift. What remains is the effect of the up-shift request: it clears
        // auto_in_manual, and the gear stays at the top gear, 5.
        c.cw().putf(car::upshift_speeds + 20, 1e9f);
        c.cw().putf(car::downshift_speeds + 20, -1e9f);
        put_u8(c.cw(), car::gear_sequence, 0xEE);
        manual_transmission(c.cw(), c.pw(), c.pv(), false, true, false);
        EXPECT_EQ(c.cw().u32(car::auto_in_manual), 0u);
        EXPECT_EQ(c.cw().u32(car::gear), 5u);
        EXPECT_EQ(get_u8(c.cw(), car::gear_sequence), 0xEE);
    }
    {
        CarBlocks c;
        c.cw().put32(car::gear, 2);
        c.pv().put32(param_row(56), 5);
        // While the first flag is true the up-shift request has no effect. The same request with
        // the flag false takes gear 2 to 3 and starts sequence 1.
        manual_transmission(c.cw(), c.pw(), c.pv(), true, true, false);
        EXPECT_EQ(c.cw().u32(car::gear), 2u);
        manual_transmission(c.cw(), c.pw(), c.pv(), false, true, false);
        EXPECT_EQ(c.cw().u32(car::gear), 3u);
        EXPECT_EQ(get_u8(c.cw(), car::gear_sequence), 1);
    }
}

struct DownCase {
    const char* what;
    std::int32_t accelerator;
    std::int8_t counter;
    int sequence;
    std::int32_t counter_a, counter_c;
    std::int8_t counter_after;
};

TEST(VehicleGearbox, ManualDownshiftAndOverRev) {
    // Going from gear 3 to 2 would turn the engine at 120, over the 100 in row 75. With the
    // accelerator at 10 this is an ordinary down-shift; at 100 it is an over-rev, which stores
    // sequence 0 and sets the rear grip counter to 80. Starting from 12 instead of 5 leaves the
    // first two over-rev counters at 0, and only the third gets its 60.
    const DownCase cases[] = {
        {"lifted accelerator: plain downshift", 10, 5, 3, 0, 0, 5},
        {"over-rev with a low counter", 100, 5, 0, 180, 60, 80},
        {"over-rev with a counter above 11", 100, 12, 0, 0, 60, 80},
    };
    for (const DownCase& d : cases) {
        CarBlocks c;
        drivetrain_car(c);
        c.row(75, 100.0f);
        c.cw().put32(car::gear, 3);
        c.cw().puti(car::accelerator, d.accelerator);
        put_u8(c.cw(), car::rear_grip_counter, static_cast<std::uint8_t>(d.counter));
        BlockWrites w(c.car);
        const CarBlocksDiff diff(c);
        manual_transmission(c.cw(), c.pw(), c.pv(), false, false, true);
        // The gear down, its sequence, and for an over-rev the three
        // counters and the rear grip counter.
        w.u32(car::gear, 2).u8(car::gear_sequence, static_cast<std::uint8_t>(d.sequence));
        w.u32(car::overrev_counter_a, static_cast<std::uint32_t>(d.counter_a));
        // This counter has no column of its own: it is 60 in the row where counter_a is 180 and 0
        // in the others.
        w.u32(car::overrev_counter_b, d.counter_a == 180 ? 60 : 0);
        w.u32(car::overrev_counter_c, static_cast<std::uint32_t>(d.counter_c));
        w.u8(car::rear_grip_counter, static_cast<std::uint8_t>(d.counter_after));
        EXPECT_TRUE(diff.wrote(w.w)) << d.what;
    }
}

// Both arrays are in wheel order, 0 and 1 in front, 2 and 3 at the rear. slip2 and slip3 are the
// slip angles of the rear wheels.
struct MuCase {
    const char* what;
    float mu[4];
    std::int16_t slip2, slip3;
    float expected[4];
};

// Serves as the road lookup: the surface number is the grip in hundredths, so surface 90 gives
// 0.9. The key is stored through user, which lets the test see that the car's road key is passed
// on.
float mu_from_surface(void* user, std::uint32_t key, std::uint32_t surface) {
    *static_cast<std::uint32_t*>(user) = key;
    return static_cast<float>(surface) / 100.0f;
}

TEST(VehicleRoadMu, LookupAndAssist) {
    // A sliding rear wheel first lowers the better front wheel to the other's grip, and only then
    // are the rear wheels raised, 2 to the level of 0 and 3 to that of 1. The order shows in the
    // second row: front 1 drops from 0.9 to 0.5, so rear 3 ends at 0.5 and not 0.9. A rear wheel
    // with more grip than its front keeps it, like the 1.0 in the third row.
    const MuCase cases[] = {
        {"rear wheel takes the front's grip", {0.5f, 0.9f, 0.1f, 0.2f}, 0, 0, {0.5f, 0.9f, 0.5f, 0.9f}},
        {"rear 2 sliding: front 1 no better than front 0", {0.5f, 0.9f, 0.1f, 0.2f}, -1, 0, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"rear 3 sliding: front 0 no better than front 1", {0.9f, 0.5f, 1.0f, 1.0f}, 0, 1, {0.5f, 0.5f, 1.0f, 1.0f}},
    };
    for (const MuCase& m : cases) {
        CarBlocks c;
        std::uint32_t seen_key = 0;
        c.cw().put32(car::road_key, 0x1234);
        // The half rounds to the nearest whole number before the cast cuts off the fraction: 0.9
        // becomes 90.5 and then 90, which the callback turns back into 0.9.
        for (int i = 0; i < 4; ++i)
            c.wheel(i).put32(wheel::surface, static_cast<std::uint32_t>(m.mu[i] * 100.0f + 0.5f));
        put_u16(c.wheel(2), wheel::slip_angle, static_cast<std::uint16_t>(m.slip2));
        put_u16(c.wheel(3), wheel::slip_angle, static_cast<std::uint16_t>(m.slip3));
        // The wheels lie inside the physical block, so that is the block with expected writes; the
        // empty first list below stands for a car block left unchanged.
        BlockWrites w(c.phys);
        const CarBlocksDiff diff(c);
        get_road_mu(c.cw(), c.pw(), RoadMuSource{true, &seen_key, mu_from_surface});
        EXPECT_EQ(seen_key, 0x1234u);
        // Each wheel's grip alone.
        for (std::uint32_t i = 0; i < 4; ++i)
            w.f32(static_cast<std::uint32_t>(kWheelsOffset + kWheelBytes * i + wheel::mu), m.expected[i]);
        EXPECT_TRUE(diff.wrote({}, w.w)) << m.what;
    }
    // The built-in table.
    CarBlocks c;
    // The expected grips are 0, 0.7, 1 and 0.7. The rule for rear wheels applies here too: wheel 2
    // keeps its 1 above wheel 0's 0, and wheel 3 cannot end below wheel 1's 0.7.
    const std::uint32_t surfaces[4] = {1, 0x8000, 2, 4};
    for (int i = 0; i < 4; ++i) c.wheel(i).put32(wheel::surface, surfaces[i]);
    get_road_mu(c.cw(), c.pw(), RoadMuSource{});
    EXPECT_EQ(bits(c.wheel(0).f32(wheel::mu)), 0u);
    EXPECT_EQ(bits(c.wheel(1).f32(wheel::mu)), 0x3F333333u);
    EXPECT_EQ(bits(c.wheel(2).f32(wheel::mu)), 0x3F800000u);
    EXPECT_EQ(bits(c.wheel(3).f32(wheel::mu)), 0x3F333333u);
}

TEST(VehicleEngine, FrictionInTheGamesOrder) {
    // Derived with exact rational arithmetic; grouping the last product
    // differently gives 0x447CA9FB.
    CarBlocks c;
    c.pv().putf(5472, from_bits(0x3F1C9202));  // A
    c.pv().putf(5548, from_bits(0x4063A442));  // B
    c.pv().putf(5396, from_bits(0x3F594D0A));  // C
    // The limiter speed, well above the engine speed of about 125.1 in the first check, so that
    // check runs unclamped.
    c.pv().putf(5700, 1000.0f);
    c.torque0.assign(648, 0);
    Bytes(c.torque0.data(), 648).putf(4, from_bits(0x3F932793));  // M
    // 0x447CA9FB and 0x447CA9FC are neighbouring singles near 1010.65, so a comparison with a
    // tolerance could not tell the two groupings apart.
    EXPECT_EQ(bits(engine_friction(c.cw(), c.pv(), c.tables(), from_bits(0x42FA323D))), 0x447CA9FCu);
    // Clamped to 0 below and to the limiter speed above.
    EXPECT_EQ(engine_friction(c.cw(), c.pv(), c.tables(), -5.0f), engine_friction(c.cw(), c.pv(), c.tables(), 0.0f));
    EXPECT_EQ(engine_friction(c.cw(), c.pv(), c.tables(), 5000.0f),
              engine_friction(c.cw(), c.pv(), c.tables(), 1000.0f));
}

// Torque table sample 0 = 10, multiplier 2, torque scale 50: full throttle
// gives 1,000 with no friction and no idle torque.
void torque_car(CarBlocks& c) {
    // This writes into the vector without resizing it, so torque0 must already hold 648 bytes.
    Bytes t(c.torque0.data(), 648);
    t.putf(0, 0.0f);
    t.putf(4, 2.0f);
    t.putf(8, 10.0f);
    c.pv().putf(5928, 50.0f);
    // The limiter speed; the limiter test runs the engine at 150 to be over it.
    c.pv().putf(5700, 100.0f);
    c.pv().putf(5776, 200.0f);
    c.pv().putf(5624, -1.0f);
    c.pv().put32(4256, 5);
}

struct TorqueCase {
    const char* what;
    std::uint32_t accelerator;
    float limit;
    std::uint32_t torque;  // bits
    std::uint32_t accelerator_after;
};

TEST(VehicleEngine, ThrottleOpeningAndLimiter) {
    // 0x447A0000 is 1,000 and 0x43FA0000 is 500. In the last row theta is 1 and L is 0.5, so the
    // torque is held to half and the pedal becomes 255 x sqrt(0.75), about 220.8, stored as 220.
    const TorqueCase cases[] = {
        {"full pedal opens fully: theta = 1", 255, 1.0f, 0x447A0000u, 255},
        {"no pedal", 0, 1.0f, 0x00000000u, 0},
        {"above the limit the pedal becomes 255 sqrt((theta + L) / 2)", 255, 0.5f, 0x43FA0000u, 220},
    };
    for (const TorqueCase& t : cases) {
        CarBlocks c;
        torque_car(c);
        c.cw().put32(car::accelerator, t.accelerator);
        c.cw().putf(car::throttle_limit, t.limit);
        // Starting from a non-zero idle torque makes its reset to 0 visible.
        c.cw().putf(car::idle_torque, 0.125f);
        BlockWrites w(c.car);
        const CarBlocksDiff diff(c);
        engine_torque(c.cw(), c.pv(), c.tables());
        // The torque, the pedal, the limit (clutch open: it rises by 0.8,
        // kept at 1) and no idle torque.
        w.u32(car::engine_torque, t.torque).u32(car::accelerator, t.accelerator_after);
        w.f32(car::throttle_limit, 1.0f).f32(car::idle_torque, 0.0f);
        EXPECT_TRUE(diff.wrote(w.w)) << t.what;
    }
}

TEST(VehicleEngine, LimiterGearHalvesItsStepWhenAsked) {
    CarBlocks c;
    torque_car(c);
    // Gear 5 is the top gear that torque_car sets.
    c.cw().put32(car::gear, 5);
    c.cw().put32(car::clutch, 200);
    c.cw().putf(car::engine_speed, 150.0f);  // over the limiter speed
    c.cw().putf(car::throttle_limit, 0.5f);
    engine_torque(c.cw(), c.pv(), c.tables());
    // The limit falls by 0.2 in this call, and by 0.1 once nitro_level is 15. Since engine_torque
    // changes the limit, it is put back to 0.5 before each call.
    EXPECT_EQ(c.cw().f32(car::throttle_limit), 0.3f);
    put_u8(c.cw(), car::nitro_level, 15);
    c.cw().putf(car::throttle_limit, 0.5f);
    engine_torque(c.cw(), c.pv(), c.tables());
    EXPECT_EQ(c.cw().f32(car::throttle_limit), 0.4f);
    // The slipstream raises the threshold above the engine speed.
    c.cw().putf(car::slipstream_boost, 10.0f);
    // nitro_level is still 15 here. With the engine no longer over the threshold the limit moves
    // the other way, from 0.5 up by 0.2 to 0.7.
    c.cw().putf(car::throttle_limit, 0.5f);
    engine_torque(c.cw(), c.pv(), c.tables());
    EXPECT_EQ(c.cw().f32(car::throttle_limit), 0.7f);
}

TEST(VehicleEngine, PredictedSpeedAndGearChangeShaping) {
    CarBlocks c;
    drivetrain_car(c);
    c.cw().putf(car::engine_speed, 77.0f);
    // Gear 0 answers with the current engine speed; gear 2 works from the rear wheels instead, 10
    // x 12 = 120.
    EXPECT_EQ(predicted_engine_speed(c.cw(), c.pw(), c.pv(), 0), 77.0f);
    EXPECT_EQ(predicted_engine_speed(c.cw(), c.pw(), c.pv(), 2), 120.0f);

    // Down-shift blip: the engine would turn faster, so the pedal is blipped.
    c.cw().put32(car::gear, 2);
    put_u8(c.cw(), car::gear_sequence, 3);
    c.pv().putf(5700, 77.0f);
    // The result is the speed predicted for gear 2, above the present 77. Handling the blip also
    // moves the sequence on from 3 to 4.
    EXPECT_EQ(accel_operation(c.cw(), c.pw(), c.pv()), 120.0f);
    EXPECT_EQ(c.cw().u32(car::accelerator), 237u);
    EXPECT_EQ(get_u8(c.cw(), car::gear_sequence), 4);

    // Up-shift lift: the remembered pedal less 64, never below 0.
    put_u8(c.cw(), car::gear_sequence, 1);
    // 40 - 64 is negative and would wrap to a huge pedal value in this unsigned field, so it is
    // held at 0. The sequence moves on from 1 to 2.
    c.cw().put32(car::remembered_accelerator, 40);
    c.cw().put32(car::clutch, 0);
    accel_operation(c.cw(), c.pw(), c.pv());
    EXPECT_EQ(c.cw().u32(car::accelerator), 0u);
    EXPECT_EQ(get_u8(c.cw(), car::gear_sequence), 2);

    // Outside a gear change the pedal is remembered.
    put_u8(c.cw(), car::gear_sequence, 0);
    // With sequence 0 the pedal is copied to remembered_accelerator, the value that a later
    // up-shift lift starts from.
    c.cw().put32(car::accelerator, 99);
    accel_operation(c.cw(), c.pw(), c.pv());
    EXPECT_EQ(c.cw().u32(car::remembered_accelerator), 99u);
}

// The clutch depends on both mode and sequence: a sequence value starts a state, and the stored
// mode carries it on in later calls.
struct ClutchCase {
    const char* what;
    std::uint32_t clutch;
    std::uint8_t mode, sequence;
    std::uint32_t flags;
    std::uint32_t clutch_after;
    std::uint8_t mode_after;
};

TEST(VehicleClutch, AutomaticClutchStates) {
    // Sequence 1 opens the clutch to 0 and sets mode 2; with the sequence back at 0, mode 2 closes
    // it by 32 a call. Sequence 3 and mode 3 do the same for a down-shift. In mode 1 with steady
    // revolutions 200 becomes 201, while from 255 the sum is 256, which ends the mode and leaves
    // the clutch at 255.
    const ClutchCase cases[] = {
        {"mode 1 rises by 1 while the revolutions do not", 200, 1, 0, 0, 201, 1},
        {"mode 1 ends when the sum reaches 256", 255, 1, 0, 0, 255, 0},
        {"up-shift opens the clutch", 200, 0, 1, 0, 0, 2},
        {"down-shift opens the clutch", 200, 0, 3, 0, 0, 3},
        {"other modes add 10", 100, 0, 0, 0, 110, 0},
        {"held car: open", 200, 0, 0, 8, 0, 1},
        {"after an up-shift it closes by 32", 100, 2, 0, 0, 132, 2},
        {"after a down-shift it closes by 32", 100, 3, 0, 0, 132, 3},
        {"after the limiter it closes by 16", 100, 4, 0, 0, 116, 4},
        {"closing stops at 255", 240, 2, 0, 0, 255, 2},
        {"the limiter on grip below 1 slips it by 4", 100, 0, 4, 0, 96, 4},
        {"the limiter never opens it below 0", 2, 0, 4, 0, 0, 4},
    };
    for (const ClutchCase& k : cases) {
        CarBlocks c;
        c.pv().putf(6004, 400.0f);
        c.cw().put32(car::speed, 30);
        c.cw().put32(car::clutch, k.clutch);
        put_u8(c.cw(), car::clutch_mode, k.mode);
        put_u8(c.cw(), car::gear_sequence, k.sequence);
        c.cw().put32(car::flags, k.flags);
        c.cw().put32(car::revolutions, 3000);
        c.cw().put32(car::previous_revolutions, 3000);
        // Engagement runs from 0 to 1, so a starting value of -1 shows whether the call stored a
        // new one.
        c.cw().putf(car::clutch_capacity, -1.0f);
        c.cw().putf(car::clutch_engagement, -1.0f);
        BlockWrites w(c.car);
        const CarBlocksDiff diff(c);
        // The returned capacity becomes the expected field value below, so the check is that the
        // two agree, not that the capacity has a certain size.
        const float capacity = auto_clutch_control(c.cw(), c.pw(), c.pv());
        // The clutch, its mode, its capacity (the result) and engagement.
        w.u32(car::clutch, k.clutch_after).u8(car::clutch_mode, k.mode_after).f32(car::clutch_capacity, capacity);
        // The factor is 1/255, so a fully closed clutch of 255 gives an engagement of 1.
        w.f32(car::clutch_engagement, static_cast<float>(k.clutch_after) * 0.0039215689f);
        EXPECT_TRUE(diff.wrote(w.w)) << k.what;
    }
}

// On the limiter the rear wheels' mean grip decides: below 1 the clutch
// slips by 4, else it closes by 4, within 0 and 255; mode 1 closes by 16
// while the revolutions rise.
TEST(VehicleClutch, TheLimiterFollowsTheRearWheelsGrip) {
    // The means are 0.95 in the first row, which slips the clutch to 96, and exactly 1 in the
    // second, which is not below 1 and closes it to 104. The right wheel alone is above 1 in both,
    // so it is the mean that decides. In the last two rows 253 + 4 is cut to 255 and 3 - 4 is held
    // at 0.
    struct Case {
        float left, right;
        std::uint32_t clutch, after;
    } cases[] = {{0.5f, 1.4f, 100, 96}, {0.5f, 1.5f, 100, 104}, {2.0f, 2.0f, 253, 255}, {0.0f, 0.0f, 3, 0}};
    for (const Case& k : cases) {
        CarBlocks c;
        c.pv().putf(6004, 400.0f);
        c.cw().put32(car::speed, 30);
        c.cw().put32(car::clutch, k.clutch);
        put_u8(c.cw(), car::gear_sequence, 4);
        c.cw().put32(car::revolutions, 3000);
        c.cw().put32(car::previous_revolutions, 3000);
        // These are views into the physical block, so setting w[2] and w[3] changes the rear
        // wheels that auto_clutch_control reads.
        const std::array<Bytes, 4> w = embedded_wheels(c.pw());
        w[2].putf(wheel::friction_circle, k.left);
        w[3].putf(wheel::friction_circle, k.right);
        c.cw().putf(car::clutch_capacity, -1.0f);
        c.cw().putf(car::clutch_engagement, -1.0f);
        BlockWrites writes(c.car);
        const CarBlocksDiff diff(c);
        const float capacity = auto_clutch_control(c.cw(), c.pw(), c.pv());
        writes.u32(car::clutch, k.after).u8(car::clutch_mode, 4).f32(car::clutch_capacity, capacity);
        writes.f32(car::clutch_engagement, static_cast<float>(k.after) * 0.0039215689f);
        EXPECT_TRUE(diff.wrote(writes.w)) << k.left << " " << k.right;
    }
    // 3100 after 3000 counts as rising, so mode 1 takes the clutch from 100 to 116. With equal
    // revolutions it adds only 1, as in AutomaticClutchStates.
    CarBlocks c;
    c.pv().putf(6004, 400.0f);
    c.cw().put32(car::speed, 30);
    c.cw().put32(car::clutch, 100);
    put_u8(c.cw(), car::clutch_mode, 1);
    c.cw().put32(car::revolutions, 3100);
    c.cw().put32(car::previous_revolutions, 3000);
    auto_clutch_control(c.cw(), c.pw(), c.pv());
    EXPECT_EQ(c.cw().u32(car::clutch), 116u);
    EXPECT_EQ(get_u8(c.cw(), car::clutch_mode), 1);
}

}  // namespace
}  // namespace velora::test_vehicle
