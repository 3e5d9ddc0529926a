// Suspension force, tyre loads, the contact matrix and the maximum
// velocity check on small synthetic cars.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/vehicle/car_blocks.h"

namespace velora::test_vehicle {
namespace {

using namespace driving;

// Travel is the reference length less the suspension length, held at zero from below: 3 - 1 gives
// 2 on wheel 1, while 1 - 2 would give -1 on wheel 0 and must come out as 0.
TEST(VehicleSuspension, TravelAndCompressionSpeed) {
    CarBlocks c;
    c.wheel(0).putf(wheel::reference_length, 1.0f);
    c.wheel(0).putf(wheel::suspension_length, 2.0f);  // longer than the reference
    c.wheel(0).putf(wheel::compression, 0.5f);
    c.wheel(1).putf(wheel::reference_length, 3.0f);
    c.wheel(1).putf(wheel::suspension_length, 1.0f);
    suspension_force(c.pw(), c.pv(), kGameSuspension);
    // Compared as bits because -0.0f equals 0.0f as a float; the clamp has to store positive zero.
    EXPECT_EQ(bits(c.wheel(0).f32(wheel::compression)), 0u);
    EXPECT_EQ(c.wheel(0).f32(wheel::previous_compression), 0.5f);
    // The speed uses the clamped travel, (0 - 0.5) times the step rate, and not the raw -1. The
    // old compression therefore has to be saved before the new one overwrites it.
    EXPECT_EQ(c.wheel(0).f32(wheel::compression_speed), -0.5f * 60.2f);
    EXPECT_EQ(c.wheel(1).f32(wheel::compression), 2.0f);
}

// With a compression of 1 and one step a second, the damper speed is simply 1 - old_compression: 0
// gives 1, and -0.5 gives 1.5.
struct DamperCase {
    const char* what;
    float old_compression;  // compression is 1, one step a second
    float lower_stop;
    std::uint32_t force;  // bits
};

TEST(VehicleSuspension, DamperAndBumpStops) {
    // Spring zero point at the compression: no spring term and no damper
    // reduction; only the damper (and a stop) act.
    const float plain = 0.10197162f * (0.0f - 1.0f * (-33.0f * (1.0f - 0.4f * 0.0f)));
    // Worked values: at speed 1 the damper gives 33 * 0.10197162, about 3.365. At speed 1.5 the
    // factor is (1.2247 + 1.5) / 2 = 1.3624, so about 4.584. With a stop at 2 the bump term adds 6
    // to the 33, and 39 * 0.10197162 is about 3.977.
    const DamperCase cases[] = {
        {"|v| = 1 keeps the cubic form", 0.0f, 0.0f, bits(plain)},
        {"|v| = 1.5 takes (sqrt a + a) / 2", -0.5f, 0.0f, 0x4092B3FAu},
        {"a stop exactly at the compression is absent", 0.0f, 1.0f, bits(plain)},
        {"a stop above the compression pushes", 0.0f, 2.0f, bits(0.10197162f * ((0.0f - 6.0f * (1.0f * (1.0f - 2.0f))) + 33.0f))},
    };
    for (const DamperCase& d : cases) {
        CarBlocks c;
        SuspensionTuning tuning = kGameSuspension;
        // One step a second replaces the game's rate, so the speed equals the change in
        // compression and lands exactly on the 1 and 1.5 of the table.
        tuning.steps_per_second = 1.0f;
        for (int i = 0; i < 4; ++i) {
            c.wheel(i).putf(wheel::reference_length, 2.0f);
            c.wheel(i).putf(wheel::suspension_length, 1.0f);
            c.wheel(i).putf(wheel::compression, d.old_compression);
        }
        // The rows are filled in equal pairs so that all four wheels must produce the same force;
        // a wheel reading different values would show up in the loop below.
        c.row(14, 1.0f);
        c.row(15, 1.0f);
        c.row(16, d.lower_stop);
        c.row(17, d.lower_stop);
        c.row(18, 5.0f);
        c.row(19, 5.0f);
        c.row(22, 1.0f);
        c.row(23, 1.0f);
        suspension_force(c.pw(), c.pv(), tuning);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(bits(c.wheel(i).f32(wheel::suspension_force)), d.force) << d.what;
    }
}

TEST(VehicleTyreLoad, ProjectionFlagsAndTotalBalance) {
    CarBlocks c;
    // With an identity body a ground normal of (0, 1, 0) projects to 1, so the raw load depends on
    // the suspension force alone.
    c.identity_body();
    for (int i = 0; i < 4; ++i) {
        c.wheel(i).putf(wheel::reference_load, 2.0f);
        c.wheel(i).putf(wheel::suspension_force, 12.0f);
        c.vec(c.wheel(i), wheel::ground_normal, 0.0f, 1.0f, 0.0f);
    }
    put_u8(c.wheel(0), wheel::flags, 1);                        // off the ground: 0 before balancing
    c.vec(c.wheel(1), wheel::ground_normal, 0.0f, -1.0f, 0.0f);  // negative projection: 0
    c.row(0, 4.0f);
    tire_load(c.cw(), c.pw(), c.pv(), kGameSuspension);
    // Before balancing 0, 0, 12 / 6, 12 / 6; the total balance brings the
    // sum up to the reference total of 8, one more on each wheel, and the
    // diagonals are even.
    EXPECT_EQ(c.wheel(0).f32(wheel::load), 1.0f);
    EXPECT_EQ(c.wheel(1).f32(wheel::load), 1.0f);
    EXPECT_EQ(c.wheel(2).f32(wheel::load), 3.0f);
    EXPECT_EQ(c.wheel(3).f32(wheel::load), 3.0f);
}

TEST(VehicleTyreLoad, TotalBalanceSumsInTheGamesOrder) {
    // Derived with exact rational arithmetic: any other association of the
    // four loads (((L3 + L2) + L1) + L0, pairs, ((L1 + L0) + L3) + L2) moves
    // at least one result.
    CarBlocks c;
    // Given as bits so that the inputs carry full mantissas and the order of rounding shows. The
    // references sum to about 6.375 and the loads to 6.978; the excess of 0.603 is taken off in
    // proportion to the reference loads. Wheel 0 gives up 0.603 * 3.022 / 6.375 = 0.286, going
    // from 3.523 to 3.237.
    const std::uint32_t r[4] = {0x404164D8, 0x3F876CE2, 0x3F0D4641, 0x3FDF2DD9};
    const std::uint32_t l[4] = {0x40617959, 0x3F3FD423, 0x3FE87C96, 0x3F63B229};
    const std::uint32_t expected[4] = {0x404F2F90, 0x3F26373C, 0x3FE1CE90, 0x3F397C7A};
    for (int i = 0; i < 4; ++i) {
        c.wheel(i).putf(wheel::reference_load, from_bits(r[i]));
        c.wheel(i).putf(wheel::load, from_bits(l[i]));
    }
    // Called directly, without the rest of tire_load, so that neither the projection nor the
    // diagonal balance can alter the last bits.
    ass_specific_amount_of_tire_load(c.pw());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bits(c.wheel(i).f32(wheel::load)), expected[i]) << i;
}

TEST(VehicleTyreLoad, DiagonalBalance) {
    CarBlocks c;
    const float loads[4] = {2.0f, 1.0f, 1.0f, 0.1f};
    for (int i = 0; i < 4; ++i) {
        c.wheel(i).putf(wheel::reference_load, 1.0f);
        c.wheel(i).putf(wheel::load, loads[i]);
    }
    c.row(0, 4.0f);
    ass_diagonal_tire_load(c.pw(), c.pv());
    // d = 2.1 - 2 moved a quarter a wheel from the heavier diagonal (0, 3).
    const float d = (2.0f + 0.1f) - (1.0f + 1.0f);
    // d is about 0.1, so 0.025 moves per wheel: 2 becomes 1.975, 1 becomes 1.025 and 0.1 becomes
    // 0.075.
    EXPECT_EQ(c.wheel(0).f32(wheel::load), 2.0f - d * 0.25f);
    EXPECT_EQ(c.wheel(1).f32(wheel::load), 1.0f + d * 0.25f);
    EXPECT_EQ(c.wheel(3).f32(wheel::load), 0.1f - d * 0.25f);
}

TEST(VehicleTyreLoad, StackFormLeavesTheBodyMatrixCurrent) {
    CarBlocks c;
    // Sixteen different values, so that a transposed, shifted or partial copy cannot compare
    // equal.
    for (int i = 0; i < 16; ++i) c.pw().putf(phys::body_matrix + 4 * static_cast<std::size_t>(i), static_cast<float>(i + 1));
    for (int i = 0; i < 4; ++i) c.wheel(i).putf(wheel::reference_load, 1.0f);
    c.row(0, 1.0f);
    std::vector<std::uint8_t> arena(4 * 64);
    PcMatrixStack stack{arena.data(), arena.size(), 64, 1, 4};
    tire_load(c.cw(), c.pw(), c.pv(), kGameSuspension, stack);
    // The entry at byte 64 of the arena must still hold the body matrix after the call, byte for
    // byte.
    EXPECT_EQ(0, std::memcmp(arena.data() + 64, c.phys.data() + phys::body_matrix, 64));
    // A view with a size but no data is refused as an invalid argument, whereas the 79-byte view
    // below has data but is too short and is refused as out of range.
    Bytes null_view;
    null_view.size = 4096;
    EXPECT_THROW(tire_load(c.cw(), null_view, c.pv(), kGameSuspension, stack), std::invalid_argument);
    EXPECT_THROW(tire_load(c.cw(), c.pw().sub(0, 79), c.pv(), kGameSuspension, stack), std::out_of_range);
}

// Puts the body and the ground point at the same place, so the contact offset is zero unless a
// test moves one of them.
void flat_car(CarBlocks& c, float nx, float ny, float nz) {
    c.identity_body();
    c.vec(c.pw(), phys::body_matrix + 48, 3.0f, 2.0f, 7.0f);
    c.vec(c.pw(), phys::ground_point, 3.0f, 2.0f, 7.0f);
    c.vec(c.pw(), phys::ground_normal, nx, ny, nz);
    // Filler that the contact matrix must overwrite; a zero offset read back later is then a
    // result and not a leftover.
    c.vec(c.pw(), phys::contact_offset, 9.0f, 9.0f, 9.0f);
}

PcMatrix16 contact_of(CarBlocks& c) { return read_mat(c.pw(), phys::contact_matrix); }

TEST(VehicleContactMatrix, FlatGroundAndParallelNormal) {
    const PcMatrix16 identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The second normal is at a right angle to the up axis, yet the identity is expected there
    // too, not a quarter turn.
    for (const Vec3 n : {Vec3{0.0f, 1.0f, 0.0f}, Vec3{0.0f, 0.0f, -1.0f}}) {
        CarBlocks c;
        flat_car(c, n.x, n.y, n.z);
        contact_matrix(c.pw());
        EXPECT_EQ(contact_of(c), identity);
        const Vec3 o = read_vec(c.pw(), phys::contact_offset);
        EXPECT_EQ(o.x, 0.0f);
        EXPECT_EQ(o.y, 0.0f);
        EXPECT_EQ(o.z, 0.0f);
    }
}

TEST(VehicleContactMatrix, TurnsTheUpAxisOntoATiltedNormal) {
    CarBlocks c;
    const float s = 0.28f, k = std::sqrt(1.0f - s * s);
    // s = 0.28 gives k = 0.96, a normal of unit length.
    flat_car(c, s, k, 0.0f);
    c.vec(c.pw(), phys::ground_point, 3.0f, 1.0f, 7.0f);  // one unit below
    contact_matrix(c.pw());
    const PcMatrix16 m = contact_of(c);
    EXPECT_NEAR(m[4], s, 1e-6f);
    EXPECT_NEAR(m[5], k, 1e-6f);
    EXPECT_NEAR(m[6], 0.0f, 1e-6f);
    const Vec3 o = read_vec(c.pw(), phys::contact_offset);
    // The offset is the step from body to ground point projected on the normal: (0, -1, 0) dotted
    // with (s, k, 0) is -k, and -k times the normal is about (-0.2688, -0.9216, 0).
    EXPECT_NEAR(o.x, -k * s, 1e-6f);
    EXPECT_NEAR(o.y, -k * k, 1e-6f);
}

// A ground height of 100 puts the height limit at 110, out of the way until a test raises the
// body. The x component stays the same for every ny because the lean angle follows from y alone; x
// only decides the axis of the correcting turn.
void resting_car(CarBlocks& c, float ny) {
    c.identity_body();
    c.vec(c.pw(), phys::ground_normal, 0.2191945f, ny, 0.0f);
    c.pw().putf(phys::ground_height, 100.0f);
}

struct CapCase {
    const char* what;
    std::size_t offset;
    // Kept as bits because the first two rows differ by a single ulp.
    std::uint32_t x;  // bits of the only component
    bool changed;
    std::uint32_t x_after;
};

TEST(VehicleMaximumVelocity, SpeedCaps) {
    const CapCase cases[] = {
        {"linear exactly at 166.66667", phys::linear_velocity, 0x4326AAABu, false, 0x4326AAABu},
        {"linear one ulp above", phys::linear_velocity, 0x4326AAACu, true, 0x4326AAABu},
        {"angular above 60.2", phys::angular_velocity, 0x42800000u, true, 0x4270CCCDu},
    };
    for (const CapCase& k : cases) {
        CarBlocks c;
        resting_car(c, 1.0f);
        // The other two components are zero, so the speed is the size of x and the capped value
        // can be compared exactly. Angular 64, for example, becomes 60.2.
        c.pw().put32(k.offset, k.x);
        EXPECT_EQ(maximum_velocity_check(c.pw()), k.changed) << k.what;
        EXPECT_EQ(c.pw().u32(k.offset), k.x_after) << k.what;
    }
}

TEST(VehicleMaximumVelocity, LeanLimit) {
    // A lean of 2,304 units (normal y 0x3F79C63E) is left; 2,305 (one ulp
    // less) turns the body by one unit's angle about -z.
    {
        CarBlocks c;
        resting_car(c, from_bits(0x3F79C63E));
        // The whole block is compared, so a car at the limit may not be rewritten even with nearly
        // equal values.
        const std::vector<std::uint8_t> before = c.phys;
        EXPECT_FALSE(maximum_velocity_check(c.pw()));
        EXPECT_EQ(c.phys, before);
    }
    CarBlocks c;
    resting_car(c, from_bits(0x3F79C63D));
    EXPECT_TRUE(maximum_velocity_check(c.pw()));
    const PcMatrix16 b = read_mat(c.pw(), phys::body_matrix);
    // One unit is 2 pi / 65536 = 9.58738e-05 radians, and at this size the sine equals the angle
    // within the tolerance. The opposite signs of b[1] and b[4] fix the direction of the turn.
    EXPECT_NEAR(b[1], -9.58738019e-05f, 1e-11f);
    EXPECT_NEAR(b[4], 9.58738019e-05f, 1e-11f);
    // A body-frame normal y above 1 counts as 1: no lean.
    CarBlocks up;
    resting_car(up, 1.0001f);
    EXPECT_FALSE(maximum_velocity_check(up.pw()));
}

// changed is the return value expected from the check; the two _after fields are what the body
// must hold afterwards.
struct HeightCase {
    float height, vertical;
    bool changed;
    float height_after, vertical_after;
};

TEST(VehicleMaximumVelocity, HeightAboveTheContactPoint) {
    const HeightCase cases[] = {
        {110.0f, 3.0f, false, 110.0f, 3.0f},    // exactly 10 above: left alone
        {111.0f, 3.0f, true, 110.0f, 0.0f},     // pulled down, upward speed removed
        {111.0f, -3.0f, true, 110.0f, -3.0f},   // downward speed kept
    };
    for (const HeightCase& h : cases) {
        CarBlocks c;
        resting_car(c, 1.0f);
        // Heights are measured against the ground height of 100 from resting_car, so 111 is one
        // unit over and is set back to 110.
        c.pw().putf(phys::body_height, h.height);
        c.pw().putf(phys::vertical_velocity, h.vertical);
        EXPECT_EQ(maximum_velocity_check(c.pw()), h.changed);
        EXPECT_EQ(c.pw().f32(phys::body_height), h.height_after);
        EXPECT_EQ(c.pw().f32(phys::vertical_velocity), h.vertical_after);
    }
}

}  // namespace
}  // namespace velora::test_vehicle
