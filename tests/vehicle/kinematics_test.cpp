// The car records, the copy of the physical work, steering, toe, wheel
// headings and the tyre kinematics, on small synthetic cars. Goldens are
// compared as bits; the order-sensitive ones were derived with exact
// rational arithmetic and change under any other association or a fused
// multiply-add.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "tests/vehicle/car_blocks.h"

namespace velora::test_vehicle {
namespace {

using namespace driving;

TEST(VehicleRecords, WheelViewsNeedTheWholeFourthBlock) {
    std::vector<std::uint8_t> phys(1576);
    // The four wheel records start at byte 600 and take 244 bytes each, so the last one ends at
    // 600 + 4 * 244 = 1576. One byte less has to throw even though the first three records would
    // still fit.
    EXPECT_THROW(embedded_wheels(Bytes(phys.data(), 1575)), std::out_of_range);
    const std::array<Bytes, 4> w = embedded_wheels(Bytes(phys.data(), 1576));
    for (std::size_t i = 0; i < 4; ++i) {
        // Comparing addresses shows that the views point into the caller's buffer and are not
        // copies, so a write through a view lands in the physical work itself.
        EXPECT_EQ(w[i].data, phys.data() + 600 + 244 * i);
        EXPECT_EQ(w[i].size, 244u);
    }
}

TEST(VehicleRecords, ParameterRowsAndThresholdTables) {
    CarBlocks c;
    // Rows are 76 bytes apart, one float in each of 19 columns: 129 * 76 = 9804. The four bytes of
    // row 129 are the last ones in range, and row 130 at 9880 has to throw.
    EXPECT_EQ(param_row(129), 9804u);
    c.row(129, 2.5f);
    EXPECT_EQ(c.pv().f32(param_row(129)), 2.5f);
    EXPECT_THROW(c.pv().f32(param_row(130)), std::out_of_range);
    EXPECT_EQ(ass_get_press_down(kGameSuspension), 5.0f);

    // Gear 7's upshift speed is the first downshift entry.
    c.cw().put32(car::gear, 7);
    // Row 56 is read as an integer, so it is written with put32. A float 9.0f here would be a huge
    // number when read as bits.
    c.pv().put32(param_row(56), 9);
    // At ground speed 5 a threshold of 4 is passed and the gear goes from 7 to 8. With the
    // threshold raised to 6 below, the same speed leaves the gear at 7. The gear has to be put
    // back in between because the routine changes it in place.
    c.cw().putf(car::ground_speed, 5.0f);
    c.cw().putf(car::downshift_speeds, 4.0f);
    auto_transmission(c.cw(), c.pv());
    EXPECT_EQ(c.cw().u32(car::gear), 8u);
    c.cw().put32(car::gear, 7);
    c.cw().putf(car::downshift_speeds, 6.0f);
    auto_transmission(c.cw(), c.pv());
    EXPECT_EQ(c.cw().u32(car::gear), 7u);
}

// A wheel whose lateral force lies along its travel and is too small to be
// rescaled shows the effective scale s directly: correction.x = s m - m.
struct GripCase {
    int counter;
    std::uint32_t correction_x;  // bits
};

TEST(VehiclePhysicalCopy, RearGripFactorFromTheCounter) {
    // The force is a tiny power of two, so multiplying by it is exact and the expected bits show
    // the rounding of the scale alone. For counter 11 the scale is 1 - 11/12 in singles, and s m -
    // m comes to about -0.9167 * 2^-20, which is 0xB56AAAAB.
    const float m = 0x1p-20f;
    const GripCase cases[] = {
        {0, 0x00000000u},    // b = 1: no correction
        {-5, 0x00000000u},   // negative: b = 1
        {11, 0xB56AAAABu},   // b = 0x3DAAAAA8
        {12, 0xB5800000u},   // b = 0: the whole force turned away, -m
        {80, 0xB5800000u},
    };
    for (const GripCase& g : cases) {
        CarBlocks c;
        // The counter is a signed byte. The step through int8 keeps -5 as 0xFB, which the code has
        // to read back as negative and not as 251, a value that would turn the whole force away as
        // 80 does.
        put_u8(c.cw(), car::rear_grip_counter, static_cast<std::uint8_t>(static_cast<std::int8_t>(g.counter)));
        for (int i = 0; i < 4; ++i) {
            c.vec(c.wheel(i), wheel::velocity_direction, 1.0f, 0.0f, 0.0f);
            c.vec(c.wheel(i), wheel::lateral_direction, 1.0f, 0.0f, 0.0f);
            c.wheel(i).putf(wheel::side_force, m);
        }
        // Wheel 2 keeps a slip ratio of 0, so the axle means are (0.25 + 0.75) / 2 = 0.5 in front
        // and (0 - 1) / 2 = -0.5 at the rear. Different values on each wheel reveal a mixed-up
        // pairing.
        c.wheel(0).putf(wheel::slip_ratio, 0.25f);
        c.wheel(1).putf(wheel::slip_ratio, 0.75f);
        c.wheel(3).putf(wheel::slip_ratio, -1.0f);
        copy_physical_work(c.cw(), c.pw(), 1.0f);
        for (int i = 0; i < 4; ++i) {
            // The same bits are expected on all four wheels, so the factor taken from the rear
            // counter reaches the front wheels too.
            EXPECT_EQ(bits(c.wheel(i).f32(wheel::correction_force)), g.correction_x) << g.counter;
            EXPECT_EQ(bits(c.wheel(i).f32(wheel::correction_force + 4)), 0u) << g.counter;
        }
        EXPECT_EQ(c.cw().f32(car::front_slip_ratio), 0.5f);
        EXPECT_EQ(c.cw().f32(car::rear_slip_ratio), -0.5f);
    }
}

TEST(VehiclePhysicalCopy, ForcesAlongAndAcrossTravel) {
    CarBlocks c;
    c.vec(c.wheel(2), wheel::velocity_direction, 0.0f, 0.0f, -1.0f);
    c.vec(c.wheel(2), wheel::velocity_normal, 1.0f, 0.0f, 0.0f);
    c.vec(c.wheel(2), wheel::lateral_direction, 0.0f, 0.0f, 1.0f);  // zero-velocity wheels elsewhere
    c.wheel(2).putf(wheel::rolling_resistance, 2.0f);
    c.wheel(2).putf(wheel::driving_component, 3.0f);
    c.wheel(2).putf(wheel::side_component, -4.0f);
    c.wheel(2).putf(wheel::side_force, 0.0f);
    copy_physical_work(c.cw(), c.pw(), 0.5f);
    // Rolling resistance and driving component add up to 2 + 3 = 5 along the travel direction,
    // whose z is -1, hence -5. The side component of -4 goes along the velocity normal, whose x is
    // 1, and keeps its sign.
    EXPECT_EQ(c.wheel(2).f32(wheel::along_force + 8), -5.0f);
    EXPECT_EQ(c.wheel(2).f32(wheel::across_force), -4.0f);
    // A side force of 0: no correction.
    EXPECT_EQ(c.wheel(2).f32(wheel::correction_force + 8), 0.0f);
}

// Steering geometry b = 1, c = 2, w = 0 has a lock of 5,461 units.
void steering_car(CarBlocks& c, float r1, float r2) {
    c.row(4, 1.0f);
    c.row(85, 2.0f);
    c.row(5, 0.0f);
    c.row(83, r1);
    c.row(84, r2);
}

struct SteerCase {
    const char* what;
    float r1, r2;
    std::int16_t input;
    std::uint32_t speed;
    // One value serves both rear wheels, so their mean is the value itself and no case depends on
    // how a mean is rounded.
    std::int16_t rear_headings;  // wheels 2 and 3
    std::int16_t rear_change;    // car work 362
    std::int8_t counter;
    std::uint16_t expected;
};

TEST(VehicleSteering, AngleAndCorrectionTowardsTheRear) {
    // A positive input gives a negative angle. Without a correction, input -6000 gives 5461 * 6000
    // / 32768 = 999.9, cut to 999. The same-sign case adds 1465 to that for 2464, and its mirror
    // image gives exactly -2464, so fractions are cut towards zero on both sides. The correction
    // needs a speed above 20, and 20 itself is still excluded.
    const SteerCase cases[] = {
        {"input 0 at speed 20: no correction", 1, 1, 0, 20, 0, 77, 3, 0},
        {"input 0 at speed 21: the rear change with a positive counter", 1, 1, 0, 21, 0, 77, 3, 77},
        {"input 0 at speed 21, counter 0: stays 0", 1, 1, 0, 21, 0, 77, 0, 0},
        {"same-sign correction D", 1, 1, -6000, 21, 8000, 0, 0, 2464},
        {"same-sign correction D, mirrored: both negative", 1, 1, 6000, 21, -8000, 0, 0,
         static_cast<std::uint16_t>(-2464)},
        {"steering left, the rear to the right: no correction", 1, 1, 6000, 21, 8000, 0, 0,
         static_cast<std::uint16_t>(-999)},
        {"no correction when D is 0", 1, 1, -6000, 21, 1000, 0, 0, 999},
        {"a large angle: the product cut to 32 bits", 3e5f, 1, -32767, 21, 8000, 0, 0, 0x3D00},
    };
    for (const SteerCase& s : cases) {
        // Every case gets new blocks, because the steering routine writes its angle into the car
        // work and a leftover value could hide a missing write.
        CarBlocks c;
        steering_car(c, s.r1, s.r2);
        c.cw().put32(car::speed, s.speed);
        put_u16(c.cw(), car::steering_input, static_cast<std::uint16_t>(s.input));
        put_u16(c.cw(), car::rear_slip_change, static_cast<std::uint16_t>(s.rear_change));
        put_u8(c.cw(), car::rear_grip_counter, static_cast<std::uint8_t>(s.counter));
        put_u16(c.wheel(2), wheel::velocity_heading, static_cast<std::uint16_t>(s.rear_headings));
        put_u16(c.wheel(3), wheel::velocity_heading, static_cast<std::uint16_t>(s.rear_headings));
        steering_operation(c.cw(), c.pw(), c.pv());
        // The angle is compared as an unsigned word, which is why the negative goldens in the
        // table are cast to uint16.
        EXPECT_EQ(c.cw().u16(car::steering_angle), s.expected) << s.what;
    }
}

TEST(VehicleSteering, DenormalGeometryKeepsItsHalfWidthExtended) {
    // w = 2^-149 halves to 2^-150, which a single would lose: the
    // denominator l = 0 - 2^-150 stays non-zero and the lock is -16,383.
    CarBlocks c;
    c.row(4, 1.0f);
    c.row(85, 1.0f);
    // from_bits(1) is the smallest positive single, 2^-149. Written as a decimal literal it could
    // be flushed or rounded, while the bit pattern is exact.
    c.row(5, from_bits(1));
    c.row(83, 1.0f);
    c.row(84, 1.0f);
    // An input of 16384 is half of 32768, and a positive input flips the sign: -(-16383) / 2 =
    // 8191.5, cut to 8191. If the half width were lost, the denominator would be 0 and no such
    // lock could come out.
    put_u16(c.cw(), car::steering_input, 16384);
    steering_operation(c.cw(), c.pw(), c.pv());
    EXPECT_EQ(c.cw().i16(car::steering_angle), 8191);
}

struct ToeCase {
    std::int32_t toe_factor;
    std::int16_t input;
    std::uint32_t compliance;  // bits
};

TEST(VehicleToe, FactorAndSteeringShares) {
    // Row 28 = 0.25, row 36 = 1000 (weighted by g), row 34 = 3 (by f).
    const ToeCase cases[] = {
        {255, 0, 0x3E800000u},     // g = 0 exactly: 0.25
        {0, 0, 0x447A1000u},       // g = 1: 1000.25
        {255, 32512, 0x40500000u},  // f = 1.0 exactly: 0.25 + 3
        {255, -32768, 0x40500000u}, // clamped to 1
        {255, 32511, 0x404FFE7Du},     // just below the clamp
    };
    for (const ToeCase& t : cases) {
        CarBlocks c;
        // Rows come in pairs, the front axle first and the rear axle second. Both compliance rows
        // of a pair are equal here so that one golden serves all four wheels, while the toe rows
        // 26 and 27 differ.
        c.row(26, 0.01f);
        c.row(27, -0.02f);
        c.row(28, 0.25f);
        c.row(29, 0.25f);
        c.row(36, 1000.0f);
        c.row(37, 1000.0f);
        c.row(34, 3.0f);
        c.row(35, 3.0f);
        put_u16(c.cw(), car::steering_input, static_cast<std::uint16_t>(t.input));
        toe_angle(c.cw(), c.pw(), c.pv(), t.toe_factor);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bits(c.wheel(i).f32(wheel::compliance)), t.compliance) << t.toe_factor << " " << t.input;
        // Toe is mirrored across the car: the even wheel of an axle takes the row as it stands and
        // the odd wheel takes it negated.
        EXPECT_EQ(c.wheel(0).f32(wheel::toe), 0.01f);
        EXPECT_EQ(c.wheel(1).f32(wheel::toe), -0.01f);
        EXPECT_EQ(c.wheel(2).f32(wheel::toe), -0.02f);
        EXPECT_EQ(c.wheel(3).f32(wheel::toe), 0.02f);
    }
}

TEST(VehicleToe, DrivingForceParts) {
    CarBlocks c;
    c.row(30, 2.0f);  // per positive driving force
    c.row(32, 5.0f);  // per negative driving force
    c.wheel(0).putf(wheel::driving_force, 3.0f);
    c.wheel(1).putf(wheel::driving_force, -3.0f);
    // Factor 255 and a steering input of 0 switch off the other weighted parts, leaving 2 * 3 = 6
    // and 5 * 3 = 15. The second result is positive, so the size of the negative force is what
    // counts.
    toe_angle(c.cw(), c.pw(), c.pv(), 255);
    EXPECT_EQ(c.wheel(0).f32(wheel::compliance), 6.0f);
    EXPECT_EQ(c.wheel(1).f32(wheel::compliance), 15.0f);
}

TEST(VehicleHeadings, SlipAnglesAndAxleMeansWrapIn16Bits) {
    CarBlocks c;
    // Steering turns the front wheels only. The rear wheels keep heading 0, so their slip angles
    // are simply their velocity headings.
    put_u16(c.cw(), car::steering_angle, 0x7FF0);
    c.wheel(0).putf(wheel::toe, 0.01f);  // 104 units
    put_u16(c.wheel(0), wheel::velocity_heading, static_cast<std::uint16_t>(-0x7FF0));
    put_u16(c.wheel(1), wheel::velocity_heading, 0x7FF0);
    put_u16(c.wheel(2), wheel::velocity_heading, 100);
    put_u16(c.wheel(3), wheel::velocity_heading, 301);
    // These are the means of the step before. The routine has to read them for the change before
    // it stores the new means over them.
    put_u16(c.cw(), car::front_slip_mean, 0x7000);
    put_u16(c.cw(), car::rear_slip_mean, static_cast<std::uint16_t>(-0x7000));
    tire_direction_angles(c.cw(), c.pw());
    // 0x7FF0 + 104 wraps to a negative heading.
    EXPECT_EQ(c.wheel(0).i16(wheel::heading), static_cast<std::int16_t>(0x7FF0 + 104 - 0x10000));
    EXPECT_EQ(c.wheel(1).i16(wheel::heading), 0x7FF0);
    // The heading is 32752 + 104 - 65536 = -32680 and the travel is at -32752, so the slip is -72.
    // Without the 16-bit wrap, two nearly equal directions would look almost a full turn apart.
    EXPECT_EQ(c.wheel(0).i16(wheel::slip_angle), static_cast<std::int16_t>(-0x7FF0 - (0x7FF0 + 104 - 0x10000)));
    EXPECT_EQ(c.wheel(1).i16(wheel::slip_angle), 0);
    EXPECT_EQ(c.wheel(3).i16(wheel::slip_angle), 301);
    // The front mean is (-72 + 0) / 2 = -36. The rear mean is (100 + 301) / 2 = 200, with the half
    // dropped.
    const std::int32_t front = (c.wheel(0).i16(wheel::slip_angle) + 0) / 2;
    EXPECT_EQ(c.cw().i16(car::front_slip_mean), front);
    EXPECT_EQ(c.cw().i16(car::rear_slip_mean), 200);
    EXPECT_EQ(c.cw().i16(car::front_slip_change), static_cast<std::int16_t>(front - 0x7000));
    EXPECT_EQ(c.cw().i16(car::rear_slip_change), static_cast<std::int16_t>(200 + 0x7000));
}

TEST(VehicleTyreVelocity, TheHomogeneousPointInTheGamesGrouping) {
    // Each of X, Y, Z and W changes under ((a + b) + c) + d and under one
    // rounding of the whole sum.
    const Vec3 c{from_bits(0xBDBF2F7B), from_bits(0xC185A98C), from_bits(0x3DF1AB3C)};
    const std::uint32_t b_bits[16] = {0x400FD894, 0x3E8B1673, 0x41BA6718, 0xC045F377, 0xBF7BAFBE, 0xC1729D27,
                                      0xC0919594, 0xBDC7E31B, 0xC0EB1E95, 0xC1BF3003, 0xBF1BB655, 0xBEED300C,
                                      0xC128C592, 0x3DCB99C8, 0x3FAB3B37, 0xC0585DC7};
    PcMatrix16 b;
    for (int i = 0; i < 16; ++i) b[i] = from_bits(b_bits[i]);
    const Vec3 v{from_bits(0x41CDC936), from_bits(0x3EC66946), from_bits(0x3DE0F50E)};
    const std::array<X87, 4> h = tire_point_velocity(c, b, v);
    const std::uint32_t expected[4] = {0x42244A6C, 0x437AE36D, 0x4293C015, 0xBFC20AC0};
    // The components come back in extended precision. They are rounded to singles only here, so a
    // routine that rounds after each addition would give other bits.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bits(h[i].stored()), expected[i]) << i;
}

TEST(VehicleTyreVelocity, ACarAtRestTravelsAlongItsHeadings) {
    CarBlocks c;
    c.identity_body();
    // A step of 20 bytes is one row and one column of a 4x4 float matrix, so the loop writes the
    // diagonal and makes the matrix the identity.
    for (int i = 0; i < 4; ++i) c.pw().putf(phys::contact_matrix + 20 * static_cast<std::size_t>(i), 1.0f);
    c.vec(c.pw(), phys::ground_normal, 0.0f, 1.0f, 0.0f);
    c.vec(c.wheel(0), wheel::heading_direction, 0.0f, 0.0f, -1.0f);
    c.vec(c.wheel(1), wheel::heading_direction, 1.0f, 0.0f, 0.0f);
    c.vec(c.wheel(2), wheel::heading_direction, 0.0f, 0.0f, 1.0f);
    c.vec(c.wheel(3), wheel::heading_direction, -1.0f, 0.0f, 0.0f);
    tire_velocity(c.pw());
    // Headings count from -z and grow towards -x, which is why the wheel pointing along +x gets
    // the negative quarter turn. Half a turn has to fall short at 32767, because 32768 does not
    // fit a signed 16-bit heading.
    const std::int16_t headings[4] = {0, -16383, 32767, 16383};  // pi/2 and pi fall just short
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.wheel(i).f32(wheel::road_speed), 0.0f);
        // With a road speed of 0 there is no velocity to normalise. The wheel's own heading
        // direction stands in, so later steps still get a unit vector.
        EXPECT_EQ(c.wheel(i).f32(wheel::velocity_direction), c.wheel(i).f32(wheel::heading_direction));
        EXPECT_EQ(c.wheel(i).f32(wheel::velocity_direction + 8), c.wheel(i).f32(wheel::heading_direction + 8));
        EXPECT_EQ(c.wheel(i).f32(wheel::ground_normal + 4), 1.0f);
        EXPECT_EQ(c.wheel(i).i16(wheel::velocity_heading), headings[i]) << i;
    }
}

TEST(VehicleTyreDirection, AQuarterTurnHeading) {
    CarBlocks c;
    c.identity_body();
    for (int i = 0; i < 4; ++i) c.vec(c.wheel(i), wheel::ground_normal, 0.0f, 1.0f, 0.0f);
    // 10430.378 is the number of heading units per radian, so this toe converts back to 16384, a
    // quarter turn.
    c.wheel(2).putf(wheel::toe, 16384.0f / 10430.378f);
    tire_direction(c.cw(), c.pw());
    EXPECT_EQ(c.wheel(2).i16(wheel::heading), 16384);
    EXPECT_EQ(c.wheel(2).f32(wheel::heading_direction), -1.0f);
    // The cosine of a rounded quarter turn is tiny but need not be exactly 0, so this component
    // gets a tolerance while the sine is compared exactly.
    EXPECT_LT(std::fabs(c.wheel(2).f32(wheel::heading_direction + 8)), 1e-7f);
    EXPECT_EQ(c.wheel(2).f32(wheel::lateral_direction + 8), 1.0f);
    // Heading 0 points along -z; across it, normal x heading is -x.
    EXPECT_EQ(c.wheel(0).f32(wheel::heading_direction + 8), -1.0f);
    EXPECT_EQ(c.wheel(0).f32(wheel::lateral_direction), -1.0f);
}

TEST(VehicleTyreHelpers, NormalisationThresholds) {
    // This vector counts as unit length and has to come back with its bits unchanged. The next one
    // has a squared length below the smallest normal single and becomes zero instead of being
    // scaled up.
    Vec3 near_unit{1.0f, 0.0f, from_bits(0x39800000)};  // squared length 1 + 2^-24
    const Vec3 before = near_unit;
    d3dx_normalize(near_unit);
    EXPECT_EQ(bits(near_unit.z), bits(before.z));
    Vec3 tiny{0x1p-64f, 0.0f, 0.0f};  // squared length 2^-128
    d3dx_normalize(tiny);
    EXPECT_EQ(bits(tiny.x), 0u);
    Vec3 two{2.0f, 0.0f, 0.0f};
    d3dx_normalize(two);
    EXPECT_EQ(two.x, 1.0f);
}

}  // namespace
}  // namespace velora::test_vehicle
