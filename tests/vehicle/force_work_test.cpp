/*
 * Each test builds a fresh set of car blocks, writes input fields by byte offset, takes a
 * snapshot, makes one call and then judges the result twice. The vectors the call produced,
 * chiefly the force accumulator at physical +0x74 and the torque accumulator at +0x68, are
 * compared with hand-worked values within a tolerance. After that the snapshot must show those
 * writes and no others in the car, physical and parameter blocks. Inputs therefore have to be in
 * place before the snapshot, or the setup itself would be counted as the call's work.
 */
#include "vehicle/force_work.h"

#include "support/guest_ranges.h"
#include "tests/support/thrown.h"
#include "tests/vehicle/car_blocks.h"
#include "vehicle/x87_vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace velora::driving {
namespace {

using test_support::thrown;
using test_vehicle::CarBlocks;

// Newtons in one kilogram-force. The inputs of the force calls are in kgf and the accumulators
// come out in newtons, so a wheel force of 100 is expected as 980.665.
constexpr float kKgf = 9.80665f;

// A car's blocks with an identity posture at the origin and a matrix stack
// of 16 slots whose first is the identity.
struct Rig {
    CarBlocks c;
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(16 * 64);
    PcMatrixStack stack{};

    Rig() {
        const float one = 1.0f;
        // The diagonal of a 4x4 float matrix lies five floats apart, at bytes 0, 20, 40 and 60 of
        // the first slot.
        for (int i = 0; i < 4; ++i) std::memcpy(arena.data() + 4 * (5 * i), &one, 4);
        stack = PcMatrixStack{arena.data(), arena.size(), 0, 0, 16};
        // The same diagonal with the matrix starting at +0x10. Its fourth row, +0x40 to +0x48, is
        // the position and stays zero.
        for (int i = 0; i < 4; ++i) c.pw().putf(0x10 + 20 * static_cast<std::size_t>(i), 1.0f);
        for (int i = 0; i < 4; ++i) c.pw().putf(0x1E0 + 20 * static_cast<std::size_t>(i), 1.0f);
        // A nonzero first word marks the body as active. With 0 there action_force2 leaves the
        // body untouched, which the integration test checks at its end.
        c.pw().put32(0, 1);
    }
    Bytes car() { return c.cw(); }
    Bytes phys() { return c.pw(); }
    Bytes params() { return c.pv(); }
    std::array<Bytes, 4> wheels() { return {c.wheel(0), c.wheel(1), c.wheel(2), c.wheel(3)}; }
    CourseProbe force() { return read_vec(phys(), 0x74); }
    CourseProbe torque() { return read_vec(phys(), 0x68); }
    // The car's three blocks as they stand now, to state a call's writes
    // against (the matrix arena is the call's scratch).
    struct Diffs {
        test_support::GuestDiff car, phys, params;
        // The call's writes to the car and the physical work; the
        // parameters are only read.
        ::testing::AssertionResult wrote(const test_support::GuestWrites& to_car,
                                         const test_support::GuestWrites& to_phys) const {
            ::testing::AssertionResult r = car.wrote(to_car);
            // The first block that disagrees supplies the failure message, and the blocks after it
            // are then not compared.
            if (r) r = phys.wrote(to_phys);
            if (r) r = params.wrote({});
            return r;
        }
    };
    // The base of 0 makes the offsets in the expected writes count from the start of each block.
    Diffs diffs() const { return {{c.car, 0}, {c.phys, 0}, {c.params, 0}}; }
    void clear_accumulators() {
        // Six floats, torque at 0x68 to 0x70 and force at 0x74 to 0x7C. A test that makes several
        // calls on one rig needs this to see each call's force by itself.
        for (std::size_t o = 0x68; o < 0x80; o += 4) phys().put32(o, 0);
    }
};

// A tolerance of 0 asks for equality, which the callers use for copied or cleared vectors.
void expect_vec(CourseProbe got, CourseProbe want, float tolerance, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

// The vector at `at` of `view` checked against `want`, and its parts the
// call left nonzero stated as written: the rig's vectors start at zero,
// where a part that stays zero cannot show a write.
void written_vec(test_support::GuestWrites& w, Bytes view, std::size_t at, CourseProbe want, float tolerance,
                 const std::string& what) {
    // The tolerance is applied here, while the value recorded below is the one actually read. The
    // snapshot comparison can thus be exact even where the expected value is only approximate.
    // Writes are appended to `w`, so several vectors can be gathered for one comparison.
    const CourseProbe got = read_vec(view, at);
    expect_vec(got, want, tolerance, what);
    const float parts[3] = {got.x, got.y, got.z};
    for (std::size_t i = 0; i < 3; ++i)
        if (parts[i] != 0.0f) w.f32(static_cast<std::uint32_t>(at + 4 * i), parts[i]);
}

// Bit 0 of the flags adds the force and bit 1 adds the moment, independently of each other. The
// moment is lever arm times force: (1, 0, 0) x (0, 9.80665, 0) = (0, 0, 9.80665), and it vanishes
// when the point is the body's own position.
TEST(ForceWork, ForceAndMomentByFlags) {
    struct Case {
        const char* what;
        unsigned flags;
        CourseProbe point;
        CourseProbe force, torque;
    };
    // A force of 1 kgf up at one unit along +x turns the body about +z.
    const Case cases[] = {
        {"force only", 1, {1, 0, 0}, {0, kKgf, 0}, {0, 0, 0}},
        {"moment only", 2, {1, 0, 0}, {0, 0, 0}, {0, 0, kKgf}},
        {"both", 3, {1, 0, 0}, {0, kKgf, 0}, {0, 0, kKgf}},
        {"at the body's own position", 3, {0, 0, 0}, {0, kKgf, 0}, {0, 0, 0}},
        {"neither", 0, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        Rig r;
        const auto diff = r.diffs();
        set_force_obsolete(r.phys(), {0, 1, 0}, k.point, k.flags, r.stack);
        test_support::GuestWrites phys;
        written_vec(phys, r.phys(), 0x74, k.force, 1e-6f, k.what);
        written_vec(phys, r.phys(), 0x68, k.torque, 1e-6f, k.what);
        EXPECT_TRUE(diff.wrote({}, phys)) << k.what;
        // Whatever the call pushed onto the matrix stack has to be popped again, for every
        // combination of flags.
        EXPECT_EQ(r.stack.depth, 0) << k.what;
    }
}

TEST(ForceWork, ContactDragFadesOverItsLastFourFrames) {
    // Six drag frames at 50 m/s: 4, 4, 4, 3, 2, 1 times P(0), then none.
    Rig r;
    r.c.row(0, 10.0f);
    // 50 m/s is far above 30 km/h, so the reduction at low speed plays no part and only the frame
    // counter shapes the drag.
    write_vec(r.phys(), 0x5C, {0, 0, -50.0f});
    put_u8(r.car(), 0x282, 6);
    // The factor is the counter before the call, held to at most 4: counters 6, 5 and 4 give 4,
    // then 3, 2 and 1 give themselves. Frame 0 therefore yields 4 x 10 kgf = 392.266 N, toward +z
    // because the car moves toward -z.
    const float expected[] = {4, 4, 4, 3, 2, 1, 0, 0};
    for (int frame = 0; frame < 8; ++frame) {
        // Cleared before the snapshot, so that the clearing is not taken for a write of the call
        // and the previous frame's force does not add to this one.
        r.clear_accumulators();
        const auto diff = r.diffs();
        force_work_49fed0(r.car(), r.phys(), r.params(), r.stack);
        test_support::GuestWrites phys, car;
        written_vec(phys, r.phys(), 0x74, {0, 0, expected[frame] * 10.0f * kKgf}, 1e-3f, "frame");
        // Each call takes one off the counter: 6 becomes 5 on frame 0 and 1 becomes 0 on frame 5.
        // On the last two frames it is already 0 and has to stay there rather than wrap to 255.
        if (frame < 6) car.u8(0x282, static_cast<std::uint8_t>(5 - frame));
        EXPECT_TRUE(diff.wrote(car, phys)) << "frame " << frame;
    }
}

TEST(ForceWork, ContactDragBelowThirtyKmhFallsWithSpeed) {
    struct Case {
        float speed;  // m/s, against the motion along -z
        float share;  // of the full drag
    };
    // 30 km/h in m/s, about 8.333. The share is the speed over this value, held to at most 1, so
    // 2.083 m/s gives a quarter of the drag.
    const float floor_speed = 30.0f / 3.6f;
    const Case cases[] = {{2.0f * floor_speed, 1.0f}, {floor_speed, 1.0f}, {floor_speed / 2, 0.5f},
                          {floor_speed / 4, 0.25f}, {0.0f, 0.0f}};
    for (const Case& k : cases) {
        Rig r;
        r.c.row(0, 1.0f);
        // A counter of 1 makes the frame factor 1, which leaves the speed share as the only thing
        // that varies.
        put_u8(r.car(), 0x282, 1);
        write_vec(r.phys(), 0x5C, {0, 0, -k.speed});
        const auto diff = r.diffs();
        force_work_49fed0(r.car(), r.phys(), r.params(), r.stack);
        test_support::GuestWrites phys;
        written_vec(phys, r.phys(), 0x74, {0, 0, k.share * kKgf}, 1e-4f, "drag");
        // The counter runs down to 0 even for the standing car, which gets no force at all.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(0x282, 0), phys)) << k.speed;
    }
}

TEST(ForceWork, AirResistance) {
    struct Case {
        const char* what;
        CourseProbe v;
        float reduction;
        CourseProbe force;
    };
    // k = s^2 x P87 x P86 x 0.060022432 with both rows 1; the force is
    // k against the motion.
    const float k20 = 400.0f * 0.060022432f;
    // The reduction is the share taken away, so 0.5 leaves half of k. In the crawling case the
    // direction is not scaled to length 1, which makes the force fall with the cube of the speed,
    // to about 7.4e-14 N instead of 1.5e-9 N.
    const Case cases[] = {
        {"standing", {0, 0, 0}, 0.0f, {0, 0, 0}},
        {"20 m/s", {0, 0, 20}, 0.0f, {0, 0, -k20 * kKgf}},
        {"half removed", {20, 0, 0}, 0.5f, {-k20 * 0.5f * kKgf, 0, 0}},
        {"all removed", {20, 0, 0}, 1.0f, {0, 0, 0}},
        {"crawling: the velocity itself is the direction", {0.00005f, 0, 0}, 0.0f,
         {-(0.00005f * 0.00005f * 0.060022432f) * 0.00005f * kKgf, 0, 0}},
    };
    for (const Case& k : cases) {
        Rig r;
        r.c.row(86, 1.0f);
        r.c.row(87, 1.0f);
        r.car().putf(0xE6C, k.reduction);
        write_vec(r.phys(), 0x5C, k.v);
        const auto diff = r.diffs();
        calc_game_resist(r.car(), r.phys(), r.params(), r.stack);
        test_support::GuestWrites phys;
        // At most one of x and z is nonzero in a case, so their sum is the size of the force and
        // the tolerance is relative to it. A fixed tolerance large enough for 235 N would accept
        // anything for the crawling case; the tiny constant only keeps the bound above zero.
        written_vec(phys, r.phys(), 0x74, k.force, std::fabs(k.force.x + k.force.z) * 1e-5f + 1e-20f, k.what);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(0x224, 1.0f), phys)) << k.what;
    }
}

TEST(ForceWork, SuspensionDropsNegativeForcesWhenAsked) {
    struct Case {
        float fy;
        std::uint8_t drop;
        float force_y;
    };
    // Four wheels at 50 kgf add up to 200 kgf, or 1961.33 N. The drop byte matters only for
    // negative forces: with it set, -50 on every wheel gives 0 instead of -1961.33 N.
    const Case cases[] = {{50, 0, 4 * 50 * kKgf}, {50, 1, 4 * 50 * kKgf}, {-50, 0, -4 * 50 * kKgf}, {-50, 1, 0}};
    for (const Case& k : cases) {
        Rig r;
        put_u8(r.car(), 0x283, k.drop);
        for (int i = 0; i < 4; ++i) {
            // The mounts are the four corners (-1, -2), (1, -2), (-1, 2) and (1, 2) in x and z.
            // Equal vertical forces there have opposite lever arms in pairs.
            write_vec(r.c.wheel(i), 0x04, {i % 2 ? 1.0f : -1.0f, 0, i < 2 ? -2.0f : 2.0f});
            r.c.wheel(i).putf(0x24, k.fy);
        }
        const auto diff = r.diffs();
        make_force_work_sus(r.car(), r.phys(), r.wheels(), r.stack);
        // Symmetric mounts: the moments cancel.
        test_support::GuestWrites phys;
        written_vec(phys, r.phys(), 0x74, {0, k.force_y, 0}, 1e-3f, "force");
        written_vec(phys, r.phys(), 0x68, {0, 0, 0}, 1e-3f, "moments");
        EXPECT_TRUE(diff.wrote({}, phys)) << k.fy << " " << int(k.drop);
    }
}

// A mass of 100 weighs 100 kgf, which leaves 500 of the expected 600 kgf for the further downward
// force. The car stands still and its wheels carry no force, so nothing else contributes.
TEST(ForceWork, GravityPressDownAndTotals) {
    Rig r;
    r.phys().putf(0x98, 100.0f);
    write_vec(r.phys(), 0x628, {0, 1, 0});
    const auto diff = r.diffs();
    make_force_work(r.car(), r.phys(), r.params(), r.wheels(), r.stack);
    // The totals are copied to the last frame's force and moment.
    test_support::GuestWrites phys;
    written_vec(phys, r.phys(), 0x74, {0, -600.0f * kKgf, 0}, 1e-2f, "force");
    // The expected values are the accumulators themselves at tolerance 0: the copies must match
    // exactly, and the call must leave the accumulators filled for the integration step.
    written_vec(phys, r.phys(), 0x22C, r.force(), 0.0f, "last force");
    written_vec(phys, r.phys(), 0x238, r.torque(), 0.0f, "last torque");
    EXPECT_EQ(r.torque().x, 0.0f);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(0x224, 1.0f), phys));
}

TEST(ForceWork, InclineResistanceCancelsTheSlopesPullAlongTheMotion) {
    struct Case {
        const char* what;
        CourseProbe normal, v, force;
    };
    // The resistance is the weight times the part of the normal along the motion: 10 kgf x 0.6 = 6
    // kgf, directed against the motion. It is zero when the normal has no part along the motion
    // and when there is no motion to give a direction.
    const Case cases[] = {
        {"flat", {0, 1, 0}, {1, 0, 0}, {0, 0, 0}},
        {"slope along the motion", {0.6f, 0.8f, 0}, {1, 0, 0}, {-6 * kKgf, 0, 0}},
        {"slope across the motion", {0.6f, 0.8f, 0}, {0, 0, 1}, {0, 0, 0}},
        {"standing", {0.6f, 0.8f, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        Rig r;
        r.phys().putf(0x98, 10.0f);
        write_vec(r.phys(), 0x628, k.normal);
        write_vec(r.phys(), 0x5C, k.v);
        const auto diff = r.diffs();
        ass_cancel_incline_resistance(r.phys(), r.stack);
        test_support::GuestWrites phys;
        written_vec(phys, r.phys(), 0x74, k.force, 1e-4f, k.what);
        EXPECT_TRUE(diff.wrote({}, phys)) << k.what;
    }
}

// A wheel pushing along the motion, the others silent.
struct TyreRig : Rig {
    // The wheel force of 100 kgf and the velocity both point along -z, so any extra drive force
    // shows up in z alone.
    TyreRig() {
        write_vec(phys(), 0x5C, {0, 0, -10});
        write_vec(c.wheel(0), 0x7C, {0, 0, -100});
        c.car[0x11] = 0;
        // Parameter rows are 76 bytes apart, and row 56 holds the number of the top gear as an
        // integer, here 5.
        params().put32(76 * 56, 5);
        car().putf(0xDC0, 1.0f);
        // Bit 1 silences a wheel; bit 0 of the rear wheels' first bytes (physical
        // +0x440, +0x534) would switch the front pair off too.
        for (int i = 1; i < 4; ++i) put_u8(c.wheel(i), 0, 2);
    }
};

TEST(ForceWork, TyreDriveForceByGear) {
    struct Case {
        const char* what;
        std::uint32_t gear;
        float row;         // P(123 + gear)
        float multiplier;  // car +0xDC0
        std::int8_t level; // car +0x11
        float ratio;       // car +0x2A0
        float extra;       // times A along the motion
    };
    // Outside neutral the extra is multiplier x row - 1, never below 0: 2 x 1.5 - 1 = 2, so the
    // total is -300 kgf. The top gear leaves the row out only when level 15 and a ratio below
    // 0.975 come together, giving 2 - 1 = 1 instead of 2 x 3 - 1 = 5.
    const Case cases[] = {
        {"neutral adds A's own share again", 0, 3.0f, 1.0f, 0, 0.0f, 1.0f},
        {"factor 1.5", 2, 1.5f, 1.0f, 0, 0.0f, 0.5f},
        {"multiplier 1 and factor 1: nothing", 3, 1.0f, 1.0f, 0, 0.0f, 0.0f},
        {"factor below 1: nothing", 3, 0.5f, 1.0f, 0, 0.0f, 0.0f},
        {"multiplier doubles", 2, 1.5f, 2.0f, 0, 0.0f, 2.0f},
        {"top gear, level 15 and ratio below 0.975: the multiplier alone", 5, 3.0f, 2.0f, 15, 0.5f, 1.0f},
        {"top gear at ratio 0.975: the row", 5, 3.0f, 2.0f, 15, 0.975f, 5.0f},
        {"top gear below level 15: the row", 5, 3.0f, 2.0f, 14, 0.5f, 5.0f},
        {"gear 6, the last row of the view", 6, 2.0f, 1.0f, 0, 0.0f, 1.0f},
    };
    for (const Case& k : cases) {
        TyreRig r;
        r.car().put32(0x208, k.gear);
        // The row is filled for neutral as well. Were its 3.0 used there, the extra would be 2 and
        // not the expected 1.
        r.c.row(123 + k.gear, k.row);
        r.car().putf(0xDC0, k.multiplier);
        r.c.car[0x11] = static_cast<std::uint8_t>(k.level);
        r.car().putf(0x2A0, k.ratio);
        const auto diff = r.diffs();
        make_force_work_tire_4a0000(r.car(), r.phys(), r.params(), r.wheels(), r.stack);
        test_support::GuestWrites phys;
        written_vec(phys, r.phys(), 0x74, {0, 0, -100.0f * (1.0f + k.extra) * kKgf}, 1e-2f, k.what);
        EXPECT_TRUE(diff.wrote({}, phys)) << k.what;
    }
}

// The row of gear 6 starts at 76 x 129 = 0x264c, and its four bytes end exactly at the view's
// length of 0x2650. Gear 7 would read at 0x2698, so it has to be refused instead of being clamped
// to the last row.
TEST(ForceWork, TyreGearsPastTheViewFail) {
    for (std::uint32_t gear : {7u, 200u}) {
        TyreRig r;
        r.car().put32(0x208, gear);
        char want[96];
        std::snprintf(want, sizeof want, "PC field outside view (+%zx/4 of 2650)",
                      static_cast<std::size_t>(76 * (123 + gear)));
        EXPECT_EQ(thrown<std::out_of_range>(
                      [&] { make_force_work_tire_4a0000(r.car(), r.phys(), r.params(), r.wheels(), r.stack); }),
                  want);
    }
}

TEST(ForceWork, TyreForcesSkipped) {
    struct Case {
        const char* what;
        std::function<void(TyreRig&)> set;
        bool applied;
    };
    // The state sits above the two lowest bits of its word, hence the shifts by 2. A running timer
    // suppresses the force in state 2 but not in state 6. A NaN timer counts as running, which a
    // plain "greater than 0" test would not give.
    const Case cases[] = {
        {"plain", [](TyreRig&) {}, true},
        {"wheel bit 0", [](TyreRig& r) { put_u8(r.c.wheel(0), 0, 1); }, false},
        {"wheel bit 1", [](TyreRig& r) { put_u8(r.c.wheel(0), 0, 2); }, false},
        {"front wheels off (first flag)", [](TyreRig& r) { put_u8(r.phys(), 0x440, 1); }, false},
        {"front wheels off (second flag)", [](TyreRig& r) { put_u8(r.phys(), 0x534, 1); }, false},
        {"timer running in state 2", [](TyreRig& r) { r.car().putf(0x2C8, 1.0f); r.car().put32(0x2F0, 2 << 2); },
         false},
        {"timer running in state 6", [](TyreRig& r) { r.car().putf(0x2C8, 1.0f); r.car().put32(0x2F0, 6 << 2); },
         true},
        {"timer NaN in state 0", [](TyreRig& r) { r.car().putf(0x2C8, std::nanf("")); }, false},
    };
    for (const Case& k : cases) {
        TyreRig r;
        // The change is made before the snapshot, so it belongs to the input and not to the call's
        // writes.
        k.set(r);
        const auto diff = r.diffs();
        make_force_work_tire_4a0000(r.car(), r.phys(), r.params(), r.wheels(), r.stack);
        test_support::GuestWrites phys;
        // The gear is left at 0, so an applied force is doubled as in the neutral case above: -200
        // kgf.
        written_vec(phys, r.phys(), 0x74, {0, 0, k.applied ? -100.0f * 2.0f * kKgf : 0.0f}, 1e-2f, k.what);
        EXPECT_TRUE(diff.wrote({}, phys)) << k.what;
    }
}

// Spin of 6.02 rad/s about y: 0.1 rad a tick at step scale 1.
struct SpinRig : Rig {
    // The step is already taken when the constructor returns, so yaw() and z() read the state
    // after one tick. A tick is 1/60.2 s, which makes the speed of 60.2 one unit of travel toward
    // -z. Unit mass and inertia, with their inverses, keep momentum equal to velocity.
    explicit SpinRig(float scale) {
        phys().putf(0x98, 1.0f);
        phys().putf(0x9C, 1.0f);
        write_vec(phys(), 0xA0, {1, 1, 1});
        write_vec(phys(), 0xAC, {1, 1, 1});
        write_vec(phys(), 0x50, {0, 6.02f, 0});
        write_vec(phys(), 0x5C, {0, 0, -60.2f});
        action_force2(phys(), scale, stack);
    }
    // The angle comes from the first row of the posture matrix. Its sign does not matter to the
    // test, which compares two yaws as a ratio.
    float yaw() { return std::atan2(phys().f32(0x18), phys().f32(0x10)); }
    float z() { return phys().f32(0x48); }
};

TEST(ForceWork, StepScaleMovesFullyButTurnsAtMostOneAndAQuarter) {
    SpinRig one(1.0f);
    struct Case {
        float scale, move, turn;
    };
    // At scale 2 the body travels 2 units but turns only 0.125 rad, not 0.2, because the turning
    // part of the scale stops at 1.25. Below that limit both parts follow the scale.
    const Case cases[] = {{2.0f, 2.0f, 1.25f}, {1.25f, 1.25f, 1.25f}, {0.5f, 0.5f, 0.5f}};
    EXPECT_NEAR(one.z(), -1.0f, 1e-6f);
    for (const Case& k : cases) {
        SpinRig r(k.scale);
        EXPECT_NEAR(r.z() / one.z(), k.move, 1e-6f) << k.scale;
        EXPECT_NEAR(r.yaw() / one.yaw(), k.turn, 1e-4f) << k.scale;
        EXPECT_EQ(r.stack.depth, 0);
    }
}

TEST(ForceWork, IntegrationUpdatesAndClears) {
    Rig r;
    Bytes p = r.phys();
    // Mass and inertia are stored next to their inverses, and the test has to keep each pair
    // consistent: 2 with 0.5, and 4 with 0.25.
    p.putf(0x98, 2.0f);
    p.putf(0x9C, 0.5f);
    write_vec(p, 0xA0, {4, 4, 4});
    write_vec(p, 0xAC, {0.25f, 0.25f, 0.25f});
    write_vec(p, 0x74, {120.4f, 0, 0});  // 60.2 m/s^2 at mass 2
    // This is an acceleration and is not divided by the mass: 60.2 over one tick adds 1 m/s, the
    // same as the force of 120.4 on mass 2.
    write_vec(p, 0xC0, {0, 60.2f, 0});
    write_vec(p, 0x68, {0, 0, 1e-12f});   // a spin far below the threshold
    const auto diff = r.diffs();
    action_force2(p, 1.0f, r.stack);
    // The whole change: velocity, momentum and position; the spin's
    // angular velocity (torque x inverse inertia a tick) and momentum
    // (inertia x that); the accumulators and extra accelerations cleared.
    test_support::GuestWrites w;
    written_vec(w, p, 0x5C, {1, 1, 0}, 1e-6f, "velocity");
    written_vec(w, p, 0x8C, {2, 2, 0}, 1e-6f, "momentum");
    // The position moves with the velocity just updated. The body started at rest, so using the
    // old velocity would leave it at the origin.
    written_vec(w, p, 0x40, {1 / 60.2f, 1 / 60.2f, 0}, 1e-7f, "position");
    const float spin = 1e-12f * 0.25f / 60.2f;
    written_vec(w, p, 0x50, {0, 0, spin}, spin * 1e-5f, "angular velocity");
    written_vec(w, p, 0x80, {0, 0, 4.0f * spin}, spin * 4e-5f, "angular momentum");
    // Only one part of each of these vectors was nonzero beforehand, so only these three show up
    // as changes; the loop below checks the vectors whole.
    for (const std::uint32_t o : {0x70u, 0x74u, 0xC4u}) w.f32(o, 0.0f);  // the nonzero parts cleared
    for (std::size_t o : {0x68u, 0x74u, 0xC0u, 0xCCu}) expect_vec(read_vec(p, o), {0, 0, 0}, 0.0f, "cleared");
    EXPECT_TRUE(diff.wrote({}, w));
    // The posture's rotation is untouched below the spin threshold.
    EXPECT_EQ(p.f32(0x10), 1.0f);
    EXPECT_EQ(p.f32(0x14), 0.0f);

    Rig idle;
    idle.phys().put32(0, 0);
    write_vec(idle.phys(), 0x74, {5, 5, 5});
    action_force2(idle.phys(), 1.0f, idle.stack);
    expect_vec(idle.force(), {5, 5, 5}, 0.0f, "an inactive body is left alone");
}

// Velocity and the vector at +0x14C both point along -z, so the extra acceleration along x is
// purely sideways. It is cut to the limit, not scaled by it: 30 against 10 becomes 10.
TEST(ForceWork, ForceLimitCutsTheSidewaysPart) {
    struct Case {
        float limit;
        float extra_x;
    };
    // 30 m/s^2 sideways against limits of 50 (kept), 10 and 0.
    const Case cases[] = {{50.0f, 30.0f}, {10.0f, 10.0f}, {0.0f, 0.0f}};
    for (const Case& k : cases) {
        Rig r;
        write_vec(r.phys(), 0x5C, {0, 0, -10});
        write_vec(r.phys(), 0x14C, {0, 0, -10});
        write_vec(r.phys(), 0xC0, {30, 0, 0});
        const auto diff = r.diffs();
        calc_pl_body_force_limit_4a3c60(r.phys(), k.limit);
        test_support::GuestWrites phys;
        // Under the limit of 50 the 30 is kept, and the block is then expected to be unchanged.
        if (k.extra_x != 30.0f) phys.f32(0xC0, k.extra_x);
        EXPECT_TRUE(diff.wrote({}, phys)) << k.limit;
    }
}

TEST(ForceWork, ShortViewsFailBeforeWriting) {
    struct Case {
        const char* what;
        std::function<void(Rig&)> run;
        const char* text;
    };
    // Each message gives offset, width and view length in hex. Apart from the empty parameter
    // view, every view is one byte short of the extent its call asks for, such as 215 bytes
    // against 0xd8 = 216.
    const Case cases[] = {
        {"body", [](Rig& r) { set_force_obsolete(r.phys().sub(0, 215), {1, 1, 1}, {}, 3, r.stack); },
         "PC field outside view (+0/d8 of d7)"},
        {"force work physical",
         [](Rig& r) { make_force_work(r.car(), r.phys().sub(0, 0x633), r.params(), r.wheels(), r.stack); },
         "PC field outside view (+0/634 of 633)"},
        {"suspension wheel",
         [](Rig& r) {
             std::array<Bytes, 4> w = r.wheels();
             // Only the third wheel is short, so a check of the first wheel alone would not be
             // enough to refuse the call.
             w[2] = w[2].sub(0, 39);
             make_force_work_sus(r.car(), r.phys(), w, r.stack);
         },
         "PC field outside view (+0/28 of 27)"},
        {"tyre parameters",
         [](Rig& r) { make_force_work_tire_4a0000(r.car(), r.phys(), r.params().sub(0, 0x1FFF), r.wheels(), r.stack); },
         "PC field outside view (+0/2000 of 1fff)"},
        {"drag parameters", [](Rig& r) { force_work_49fed0(r.car(), r.phys(), Bytes(), r.stack); },
         "PC field outside view (+0/4 of 0)"},
        {"force limit", [](Rig& r) { calc_pl_body_force_limit_4a3c60(r.phys().sub(0, 0x157), 1.0f); },
         "PC field outside view (+0/158 of 157)"},
    };
    for (const Case& k : cases) {
        Rig r;
        write_vec(r.phys(), 0x14C, {1, 2, 3});
        const auto diff = r.diffs();
        EXPECT_EQ(thrown<std::out_of_range>([&] { k.run(r); }), k.text) << k.what;
        EXPECT_TRUE(diff.wrote({}, {})) << k.what;  // not the car, its body nor the parameters
    }
}

}  // namespace
}  // namespace velora::driving
