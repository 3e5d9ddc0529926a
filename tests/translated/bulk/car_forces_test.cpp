// The rigid body's forces (one force at a point by its mode, the wheels'
// vertical forces, the air drag, the slope and ground-normal forces), the
// tyre-load and friction assists with the worked loads, and the rotation
// from two directions up to the callee no routine answers.
#include <cmath>
#include <stdexcept>
#include <string>

#include "car_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace cars;

// Scratch vectors in the mapped space below the car works. Sixteen bytes from one to the next
// leaves a spare word after each three-float vector.
constexpr std::uint32_t kForceVec = 0x780100, kPoint = 0x780110, kOtherWheel = 0x780200;

// Runs the force routines with real vector arithmetic but a stubbed matrix stack. Pushes, loads
// and pops are logged without effect, while the two body-frame transforms have simple fixed
// answers, so expected forces and torques can be worked out by hand. Tests clear the accumulators
// at 116 and 104 themselves where they need to, since the routines add to them.
class CarForcesTest : public CarTest {
protected:
    void SetUp() override {
        CarTest::SetUp();
        vector_library();
        // The body sees a course point shifted by (-1, -2, -3) and a direction unchanged.
        f.stand_in(0x40A840, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            const Vec p = vec(c.args[1]);
            put_vec(c.args[0], {p[0] - 1, p[1] - 2, p[2] - 3});
            return 0u;
        });
        // With directions passed through unchanged, the torque is the cross product of the shifted
        // point and the scaled force.
        f.stand_in(0x40A8A0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            put_vec(c.args[0], vec(c.args[1]));
            return 0u;
        });
        quiet({0x409F90, 0x40A010, 0x40A170, 0x40A220});
    }
    Vec force() const { return vec(kPhys + 116); }
    Vec torque() const { return vec(kPhys + 104); }
    // Returns the message of what the run threw, or an empty string if it finished. In that case
    // the callers' search for an address in the text fails, so a run that is not refused is
    // reported.
    static std::string refusal(const std::function<void()>& run) {
        try {
            run();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

// Bit 0 of the mode adds the force, bit 1 the torque. Mode 0x101 shows that a bit above the low
// byte has no effect, and 0xFC that bits 2 to 7 alone do nothing.
TEST_F(CarForcesTest, ForceAtAPointByItsMode) {
    const struct {
        std::uint32_t mode;
        bool force, torque;
    } cases[] = {{0, false, false}, {1, true, false}, {0x101, true, false}, {2, false, true}, {3, true, true},
                 {0xFC, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        f.calls.clear();
        // A non-zero start tells adding from storing: with the force bit the y component ends at 1
        // + 9.8, not 9.8.
        put_vec(kPhys + 116, {1, 1, 1});
        put_vec(kPhys + 104, {0, 0, 0});
        put_vec(kForceVec, {0, 1, 0});
        put_vec(kPoint, {3, 2, 3});  // body point (2, 0, 0)
        const auto r = f.run(0x517010, 0, {kPhys, kForceVec, kPoint, c.mode});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.fpu_top, 0u);
        // The gravity comes first: (0, 1, 0) adds (0, g, 0).
        EXPECT_EQ(force(), c.force ? Vec({1, 1 + kGravity, 1}) : Vec({1, 1, 1}));
        // Point (2, 0, 0) crossed with force (0, 9.8, 0) gives a torque of 19.6 about z.
        EXPECT_EQ(torque(), c.torque ? Vec({0, 0, 2 * kGravity}) : Vec({0, 0, 0}));
        std::vector<Logged> want;
        if (c.force) want.push_back({0x40EF10, kAnyEcx, {kPhys + 116}});
        if (c.torque) {
            // The routine keeps its intermediate vectors at addresses of its own, so they are
            // taken from the log. The list below then checks that one call's output is the next
            // one's input.
            const std::uint32_t s = f.calls_to(0x40A8A0).at(0).args[1];
            const std::uint32_t rr = f.calls_to(0x40A840).at(0).args[0], t = f.calls_to(0x40A8A0).at(0).args[0];
            const std::uint32_t n = f.calls_to(0x40EFF0).at(0).args[0];
            if (c.force) {
                EXPECT_EQ(f.calls_to(0x40EF10).at(0).args[1], s);  // the scaled force both times
            }
            want.insert(want.end(), {{0x409F90, kAnyEcx, {kPhys + 16}},
                                     {0x40A840, kAnyEcx, {rr, kPoint}},
                                     {0x40A8A0, kAnyEcx, {t, s}},
                                     {0x40EFF0, kAnyEcx, {n, rr, t}},
                                     {0x40EF10, kAnyEcx, {kPhys + 104, n}},
                                     {0x40A010, kAnyEcx, {}}});
        }
        expect_log(want);
    }
}

// With mode bit 1 the inverse rotation has no routine: the force is added
// before the call is refused.
TEST_F(CarForcesTest, TorqueStopsAtTheUnansweredInverseRotation) {
    f.drop_stand_in(0x40A8A0);
    put_vec(kForceVec, {1, 0, 0});
    const std::string what = refusal([&] { f.run(0x517010, 0, {kPhys, kForceVec, kPoint, 3}); });
    EXPECT_NE(what.find("40A8A0"), std::string::npos) << what;
    EXPECT_EQ(force(), Vec({kGravity, 0, 0}));
    EXPECT_EQ(torque(), Vec({0, 0, 0}));
    EXPECT_EQ(f.calls.back().address, 0x40A8A0u);
}

TEST_F(CarForcesTest, WheelForcesThroughTheBodyAndContactMatrices) {
    // Replaces the point transform with a shift of 1000 in x, and the direction transform below
    // with a doubling of y, so the two leave different marks on the result.
    f.stand_in(0x40A7D0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
        const Vec p = vec(c.args[1]);
        put_vec(c.args[0], {p[0] + 1000, p[1], p[2]});
        return 0u;
    });
    f.stand_in(0x40A820, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
        const Vec v = vec(c.args[1]);
        put_vec(c.args[0], {v[0], 2 * v[1], v[2]});
        return 0u;
    });
    // Positive and negative forces mixed, so that the clamp changes the sum. Without it 10 - 4 +
    // 0.5 - 1 = 5.5 gives 5.5 * 2 * 9.8 = 107.8; with it 10.5 gives 205.8.
    const float vertical[4] = {10, -4, 0.5f, -1};
    for (const std::uint8_t rebound : {0, 7}) {
        SCOPED_TRACE(rebound);
        f.calls.clear();
        put_vec(kPhys + 116, {0, 0, 0});
        // Any non-zero byte here turns on the clamp of negative wheel forces to zero; 7 shows the
        // test is not for the value 1.
        f.put8(kPlayer + 643, rebound);
        for (std::uint32_t w = 0; w < 4; ++w) {
            put_vec(wheel(w) + 4, {static_cast<float>(w), 0, 0});
            putf(wheel(w) + 36, vertical[w]);
        }
        // The routine takes the physical work in ebx and the car on the stack. The register gets
        // its filler value back afterwards so later runs do not inherit it.
        f.registers.ebx = kPhys;
        const auto r = f.run(0x49FD50, 0, {kPlayer});
        f.registers.ebx = 0xB0B0B0B0;
        EXPECT_EQ(r.removed, 0u);
        float sum = 0;
        for (const float v : vertical) sum += (rebound != 0 && v < 0 ? 0.0f : v) * 2 * kGravity;
        EXPECT_FLOAT_EQ(force()[1], sum);
        // Each wheel's force goes through the add-force routine, clamped or not.
        EXPECT_EQ(f.calls_to(0x409F90).size(), 4u);
        EXPECT_EQ(f.calls.at(0).address, 0x40A170u);
        EXPECT_EQ(f.calls.at(0).args[0], kPhys + 16);
        EXPECT_EQ(f.calls.at(1).address, 0x40A220u);
        EXPECT_EQ(f.calls.at(1).args[0], kPhys + 480);
        EXPECT_EQ(f.calls.at(1).ebx, kPhys);
        // Links the three transforms wheel by wheel: the point made by the first call is the one
        // the add-force routine later takes into the body's frame.
        const auto points = f.calls_to(0x40A7D0), directions = f.calls_to(0x40A820), bodies = f.calls_to(0x40A840);
        for (std::uint32_t w = 0; w < 4; ++w) {
            EXPECT_EQ(points.at(w).args[1], wheel(w) + 4);
            EXPECT_EQ(directions.at(w).args[0], directions.at(w).args[1]);  // in place
            EXPECT_EQ(bodies.at(w).args[1], points.at(w).args[0]);          // acts at the transformed point
        }
        // Neither pushed nor popped by the routine itself: the four pairs are the add-force routine's.
        EXPECT_EQ(f.calls_to(0x40A010).size(), 4u);
    }
}

// Drag opposes the velocity and grows with the square of the speed, reduced by the cut at 3692.
// For speed 5 and a cut of 0.5 the factor is 25 * 0.2 * 0.1 * 0.5 * 0.5 = 0.125, and gravity turns
// it into a force of (-0.735, -0.98, 0). A zero factor, from rest or from a whole cut, skips the
// scaling and the addition.
TEST_F(CarForcesTest, AirDrag) {
    putf(kParams + 6612, 0.2f);
    putf(kParams + 6536, 0.1f);
    f.put32(kPlayer + 692, kParams);
    const struct {
        const char* what;
        Vec velocity;
        float cut;
        bool adds;
    } cases[] = {{"moving", {3, 4, 0}, 0.5f, true}, {"at rest", {0, 0, 0}, 0.5f, false}, {"cut whole", {3, 4, 0}, 1.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.calls.clear();
        // Any value other than kUnit, so that the routine's store shows up as a change in the
        // diff.
        putf(kPlayer + 548, 7);
        put_vec(kPhys + 116, {0, 0, 0});
        put_vec(kPhys + 92, c.velocity);
        put_vec(kPhys + 64, {5, 6, 7});
        putf(kPlayer + 3692, c.cut);
        // This routine has no stack arguments: the car comes in esi and the physical work in edi.
        f.registers.esi = kPlayer;
        f.registers.edi = kPhys;
        // The snapshot has to follow the last poke and precede the run, or the test's own writes
        // would count as the routine's.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x49FE00, 0, {});
        f.registers.esi = 0x51515151, f.registers.edi = 0xD1D1D1D1;
        // The unit constant whatever the drag; the velocity is worked on a
        // copy, so the force alone besides.
        test_support::GuestWrites wr;
        wr.f32(kPlayer + 548, kUnit);
        if (!c.adds) {
            EXPECT_EQ(addresses(), std::vector<std::uint32_t>{0x40EEB0});
            EXPECT_TRUE(diff.wrote(wr));
            continue;
        }
        // Multiplied one step at a time in single precision, because the scale argument is
        // compared exactly and another grouping could round differently.
        float k = 5.0f * 5.0f;
        k = k * 0.2f, k = k * 0.1f, k = k * kDrag, k = k * (kUnit - c.cut);
        EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{0x40EEB0, 0x40F050, 0x40EF10}));
        EXPECT_EQ(arg_f(f.calls_to(0x40F050).at(0), 2), 0.0f - k);
        EXPECT_FLOAT_EQ(force()[0], 0.6f * -k * kGravity);
        EXPECT_FLOAT_EQ(force()[1], 0.8f * -k * kGravity);
        EXPECT_TRUE(diff.wrote(wr.f32(kPhys + 116, force()[0]).f32(kPhys + 120, force()[1])));
    }
}

TEST_F(CarForcesTest, SlopeAndGroundNormalForces) {
    putf(kPhys + 152, 2.0f);
    put_vec(kPhys + 92, {1, 0, 0});
    // Flat ground: a zero force through the torque path as well.
    put_vec(kPhys + 1576, {0, 1, 0});
    // With the normal straight up the slope vector is zero, yet the routine does not leave early:
    // the log shows the complete path, force and torque both.
    f.run(0x518010, 0, {kPhys});
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{0x40EFA0, 0x40F050, 0x40F1F0, 0x40EF10, 0x409F90, 0x40A840,
                                                       0x40A8A0, 0x40EFF0, 0x40EF10, 0x40A010}));
    EXPECT_EQ(force(), Vec({0, 0, 0}));
    EXPECT_EQ(f.calls_to(0x40F1F0).at(0).args[2], kPhys + 92);

    f.calls.clear();
    put_vec(kPhys + 1576, {0.6f, 0.8f, 0});
    // At the body's position, which the body sees at its origin: no torque.
    put_vec(kPhys + 64, {1, 2, 3});
    put_vec(kPhys + 104, {0, 0, 0});
    const auto slope = test_support::GuestDiff::writable(f.memory);
    f.run(0x518010, 0, {kPhys});
    // The force's x alone: no torque, the ground normal and the velocity
    // only read.
    EXPECT_FLOAT_EQ(force()[0], (0.6f * -2.0f) * kGravity);
    EXPECT_TRUE(slope.wrote(test_support::GuestWrites().f32(kPhys + 116, force()[0])));

    // At rest the projection gives nothing.
    put_vec(kPhys + 116, {0, 0, 0});
    // A zero velocity has no direction to project on, so the projection answers zero and the slope
    // adds no force.
    put_vec(kPhys + 92, {0, 0, 0});
    f.run(0x518010, 0, {kPhys});
    EXPECT_EQ(force(), Vec({0, 0, 0}));

    f.calls.clear();
    put_vec(kPhys + 1576, {0, 1, 0});
    const auto diff = test_support::GuestDiff::writable(f.memory);
    // The ground-normal force scales the normal by 2 * 2 = 4 and gravity makes that 39.2 upwards.
    // It adds force alone, so no matrix call appears.
    f.run(0x5180B0, 0, {kPhys});
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{0x40F050, 0x40EF10}));
    EXPECT_EQ(arg_f(f.calls.at(0), 2), 2.0f * kNormalFactor);
    EXPECT_EQ(f.calls.at(0).args[1], kPhys + 1576);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(kPhys + 120, 2.0f * kNormalFactor * kGravity)));
}

TEST_F(CarForcesTest, RuleConstantInSt0) {
    const auto r = f.run(0x518110, 0, {});
    EXPECT_EQ(r.removed, 0u);
    // The x87 top starts at 0 and counts down modulo eight, so one push leaves 7.
    EXPECT_EQ(r.fpu_top, 7u);  // one value pushed
    EXPECT_EQ(r.st0, kRule);
}

// Shares the gap between the sum of the references and the sum of the loads among the wheels in
// proportion to their references. In the first case the gap is 6000 - 4000 = 2000: a reference of
// 2000 gets a third, 666.67, one of 1000 a sixth, 333.33. Results below zero become zero, so in
// the clamped case the sum ends at 4750 and not at the references' 4000. With no references the
// reciprocal is infinite, and infinity times zero gives NaN, which the clamp lets through.
TEST_F(CarForcesTest, ReferenceLoadScaling) {
    const float nan = std::nanf("");
    const struct {
        const char* what;
        std::array<float, 4> loads, references, want;
    } cases[] = {
        {"worked loads", {1000, 1000, 1000, 1000}, {2000, 2000, 1000, 1000},
         {1666.666748046875f, 1666.666748046875f, 1333.3333740234375f, 1333.3333740234375f}},
        {"already at the sum", {1, 2, 3, 4}, {4, 3, 2, 1}, {1, 2, 3, 4}},
        {"clamped at zero", {5000, 0, 0, 0}, {1000, 1000, 1000, 1000}, {4750, 0, 0, 0}},
        {"no reference keeps its load", {50, 10, 10, 10}, {0, 20, 20, 20},
         {50, 10 - (20 * (1.0f / 60)) * 20, 10 - (20 * (1.0f / 60)) * 20, 10 - (20 * (1.0f / 60)) * 20}},
        {"no references at all", {1, 1, 1, 1}, {0, 0, 0, 0}, {nan, nan, nan, nan}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::uint32_t w = 0; w < 4; ++w) putf(wheel(w) + 52, c.loads[w]), putf(wheel(w) + 56, c.references[w]);
        f.run(0x518120, 0, {kPhys});
        for (std::uint32_t w = 0; w < 4; ++w) {
            // NaN compares unequal even to itself, so it needs its own check.
            if (std::isnan(c.want[w]))
                EXPECT_TRUE(std::isnan(fl(wheel(w) + 52))) << w;
            else
                EXPECT_EQ(fl(wheel(w) + 52), c.want[w]) << w;
        }
    }
    EXPECT_TRUE(f.calls.empty());
}

// The wheels on the two diagonals, 0 with 3 and 1 with 2, are balanced against each other. Here
// 4000 against 2000 moves 2000 on each wheel: 0 and 3 lose it, 1 and 2 gain it. The sum of 6000
// holds until wheel 3's -1000 is raised to zero.
TEST_F(CarForcesTest, DiagonalBalanceClampsThroughTheWheelAddresses) {
    f.block(kOtherWheel & ~0xFFFu, 0x1000);
    f.put32(kPlayer + 692, kParams);
    putf(kParams + 0, 1000.0f);
    for (std::uint32_t w = 0; w < 4; ++w) putf(wheel(w) + 56, 1000.0f);
    const float loads[4] = {3000, 1000, 1000, 1000};
    for (std::uint32_t w = 0; w < 4; ++w) putf(wheel(w) + 52, loads[w]);
    const auto evened = test_support::GuestDiff::writable(f.memory);
    f.run(0x518240, 0, {kPlayer, kPhys});
    // Wheel 3's -1000 clamped; the reference loads kept.
    EXPECT_TRUE(evened.wrote(test_support::GuestWrites()
                                .f32(wheel(0) + 52, 1000.0f)
                                .f32(wheel(1) + 52, 3000.0f)
                                .f32(wheel(2) + 52, 3000.0f)
                                .f32(wheel(3) + 52, 0.0f)));

    // Equal diagonals change no load, but the clamp still runs, on the
    // records the addresses name.
    f.put32(kPhys + 596, kOtherWheel);
    putf(kOtherWheel + 52, -8.0f);
    const float even[4] = {-5, -5, 0, 0};
    for (std::uint32_t w = 0; w < 4; ++w) putf(wheel(w) + 52, even[w]);
    // Together with the loop this makes the loads -5, -5, -2, -2: both diagonals sum to -7, and
    // each load is still negative for the clamp.
    putf(wheel(3) + 52, -2.0f);
    putf(wheel(2) + 52, -2.0f);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x518240, 0, {kPlayer, kPhys});
    // Wheel 3 balanced in place, clamped elsewhere: its own load stays -2.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .f32(wheel(0) + 52, 0.0f)
                               .f32(wheel(1) + 52, 0.0f)
                               .f32(wheel(2) + 52, 0.0f)
                               .f32(kOtherWheel + 52, 0.0f)));
}

// A negative value at 238 of wheel 2 lowers wheel 1's friction to wheel 0's, and a positive one at
// wheel 3 lowers wheel 0's to wheel 1's. Wheels 2 and 3 are raised to at least wheels 0 and 1. In
// the first case wheel 1 drops from 1.0 to 0.7 and wheel 2 rises from 0.5 to 0.7. Comparisons with
// NaN are false, so nothing moves.
TEST_F(CarForcesTest, FrictionAssist) {
    const float nan = std::nanf("");
    const struct {
        const char* what;
        std::int16_t a2, a3;
        std::array<float, 4> mu, want;
    } cases[] = {
        {"the worked example", -1, 0, {0.7f, 1.0f, 0.5f, 1.0f}, {0.7f, 0.7f, 0.7f, 1.0f}},
        {"no slip: rear only", 0, 0, {0.9f, 0.6f, 0.5f, 0.4f}, {0.9f, 0.6f, 0.9f, 0.6f}},
        {"rear 3 positive lowers wheel 0", 0, 5, {1.0f, 0.8f, 2.0f, 2.0f}, {0.8f, 0.8f, 2.0f, 2.0f}},
        {"a NaN changes nothing", -1, 1, {nan, 0.5f, 0.5f, 0.5f}, {nan, 0.5f, 0.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::uint32_t w = 0; w < 4; ++w) putf(wheel(w) + 232, c.mu[w]);
        f.memory.put16(wheel(2) + 238, static_cast<std::uint16_t>(c.a2));
        f.memory.put16(wheel(3) + 238, static_cast<std::uint16_t>(c.a3));
        f.run(0x518420, 0, {kPhys});
        for (std::uint32_t w = 0; w < 4; ++w)
            EXPECT_EQ(f.u32(wheel(w) + 232), bits(c.want[w])) << w;  // words moved, NaN bits too
    }
}

// Builds a rotation in two turns from the directions that edi and esi point to. A cross product of
// zero squared length means they span no plane, and the routine stops after setting the identity.
TEST_F(CarForcesTest, RotationFromTwoDirections) {
    constexpr std::uint32_t kU = 0x780120, kF = 0x780130;
    quiet({0x40A020});
    // Parallel directions and a zero direction stop with the identity.
    for (const auto& [u, d] : {std::pair<Vec, Vec>{{0, 0, -1}, {0, 0, -2}}, std::pair<Vec, Vec>{{0, 0, 0}, {1, 2, 3}}}) {
        f.calls.clear();
        put_vec(kU, u);
        put_vec(kF, d);
        f.registers.edi = kU;
        f.registers.esi = kF;
        const auto r = f.run(0x4A0F90, 0, {});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{0x40A020, 0x40EFF0, 0x40F110}));
        EXPECT_EQ(vec(kU), u);
    }
    // Otherwise the first rotation about the axis has no routine.
    f.calls.clear();
    // Perpendicular directions get past the early stop; edi and esi still hold the addresses set
    // in the loop.
    put_vec(kU, {1, 0, 0});
    put_vec(kF, {0, 1, 0});
    const std::string what = refusal([&] { f.run(0x4A0F90, 0, {}); });
    EXPECT_NE(what.find("40A550"), std::string::npos) << what;
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{0x40A020, 0x40EFF0, 0x40F110, 0x40EFF0, 0x40EEB0, 0x449330,
                                                       0x40A550}));
    const PcRaceCall axis = f.calls_to(0x40EFF0).at(1);
    EXPECT_EQ(vec(axis.args[1]), Vec({0, 0, kSkew}));  // (0, 0, k) x U
    EXPECT_EQ(axis.args[2], f.calls_to(0x40EFF0).at(0).args[1]);
    const PcRaceCall angle = f.calls_to(0x449330).at(0);
    EXPECT_EQ(arg_f(angle, 0), 1.0f);   // |(0, 0, -1) x (1, 0, 0)|
    // Compared as bits because -0.0 equals 0.0 as a float. The sign matters to an arc tangent:
    // with a zero first argument it decides between zero and half a turn.
    EXPECT_EQ(angle.args[1], bits(-0.0f));  // -U.z, the sign changed exactly
    EXPECT_EQ(arg_f(f.calls_to(0x40A550).at(0), 1), static_cast<float>(std::atan2(1.0, -0.0)));

    // With the rotations stood in, the second turn follows in the first's frame.
    f.calls.clear();
    quiet({0x40A550});
    f.run(0x4A0F90, 0, {});
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{0x40A020, 0x40EFF0, 0x40F110, 0x40EFF0, 0x40EEB0, 0x449330,
                                                       0x40A550, 0x40A8A0, 0x40EFF0, 0x40EEB0, 0x449330, 0x40A550}));
    const PcRaceCall second = f.calls_to(0x449330).at(1);
    EXPECT_EQ(arg_f(second, 0), 0.0f);  // (0, 1, 0) x F with F along y
    EXPECT_EQ(arg_f(second, 1), 1.0f);
    EXPECT_EQ(vec(f.calls_to(0x40A550).at(1).args[0]), Vec({0, kUnit, 0}));  // a zero axis replaced
    // The routine works on a copy, so the caller's direction is unchanged after both turns.
    EXPECT_EQ(vec(kF), Vec({0, 1, 0}));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
