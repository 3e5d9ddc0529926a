// The rigid body of a movable: integration, forces at a point, contacts
// against a plane, the depth-weighted contact point, the contact force and
// the ground plane under a position.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "body_fixture.h"
#include "bridge/pc_matrix_stack.h"
#include "support/guest_ranges.h"

namespace {

using velora::platform::PcRaceCall;
using velora::test_support::BodyScene;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
namespace body = velora::platform::traffic_module::body;
using u32 = std::uint32_t;

struct Body : ::testing::Test, BodyScene {
    void expect_balanced() const {
        EXPECT_EQ(f.t.scratch, 0x7FFC4000u);
        EXPECT_EQ(f.stack.depth, 0);
    }
    // Every writable guest byte but the scratch stack's, whose blocks a
    // call takes and gives back as its temporaries.
    static GuestDiff outside_scratch(const velora::platform::PcRaceMemory& m) {
        return GuestDiff::writable_but(m, velora::platform::traffic_module::kScratchFloor,
                                   velora::platform::traffic_module::kScratchTop -
                                       velora::platform::traffic_module::kScratchFloor);
    }
    // Three singles stated as one write: a component stored over its own
    // value is one the difference cannot show alone.
    static GuestWrites& v3_written(GuestWrites& w, u32 at, float x, float y, float z) {
        std::vector<std::uint8_t> b(12);
        const float v[3] = {x, y, z};
        std::memcpy(b.data(), v, 12);
        return w.bytes(at, b);
    }
};

TEST_F(Body, AsleepBodyKeepsEverythingIncludingItsAccumulators) {
    f.memory.put32(R, 0);
    v3(V, 1, 2, 3);
    v3(V + 12, 0, 0, 0);
    f.t.force_516f20(R, V, V + 12);
    f.t.force_516f20(R, V, V + 12);
    EXPECT_EQ(x(R + body::kForce + 8), 6.0f);  // the forces went on summing
    const auto diff = outside_scratch(f.memory);
    f.t.integrate_5170d0(R);
    EXPECT_TRUE(diff.wrote(GuestWrites()));
    expect_balanced();
}

TEST_F(Body, SlowSpinKeepsOrientationWhilePositionAndMomentaAdvance) {
    f.memory.put32(R, 1);
    f.memory.putf(R + body::kMass, 2.0f);
    f.memory.putf(R + body::kInverseMass, 0.5f);
    v3(R + body::kForce, 2, 4, 6);
    v3(R + body::kExtraLinear, 1, 0, 0);
    v3(R + body::kPosition, 10, 20, 30);
    v3(R + body::kInertia, 4, 4, 4);
    v3(R + body::kInverseInertia, 0.25f, 0.25f, 0.25f);
    v3(R + body::kTorque, 0.001f, 0, 0);  // ω.x = 0.5 * 0.00025: below the least spin
    v3(R + body::kExtraAngular, 0, 0, 0.0015f);  // |ω| below the least spin
    const auto diff = outside_scratch(f.memory);
    f.t.integrate_5170d0(R);
    // The orientation kept; velocity, position, momentum, spin and angular
    // momentum advanced; every accumulator consumed.
    const float wx = 0.5f * (0.25f * 0.001f), wz = 0.5f * 0.0015f;
    GuestWrites want;
    v3_written(want, R + body::kVelocity, 1, 1, 1.5f);
    v3_written(want, R + body::kPosition, 10.5f, 20.5f, 30.75f);
    v3_written(want, R + body::kMomentum, 2, 2, 3);
    v3_written(want, R + body::kSpin, wx, 0, wz);
    v3_written(want, R + body::kAngular, 4 * wx, 0, 4 * wz);
    want.bytes(R + body::kExtraLinear, std::vector<std::uint8_t>(24, 0));
    want.bytes(R + body::kForce, std::vector<std::uint8_t>(12, 0));
    want.bytes(R + body::kTorque, std::vector<std::uint8_t>(12, 0));
    EXPECT_TRUE(diff.wrote(want));
    expect_balanced();
}

TEST_F(Body, SpinTurnsAboutThePivot) {
    f.memory.put32(R, 1);
    v3(R + body::kPosition, 5, 1, -2);
    v3(R + body::kPivot, 0, 0.75f, 0);
    const float rate = 0.7f;
    v3(R + body::kSpin, 0, rate, 0);
    velora::driving::pc_matrix_push_load(f.stack, f.memory.bytes(R + body::kMatrix, 64));
    const auto pivot_before = velora::driving::pc_matrix_point(f.stack, {0, 0.75f, 0});
    velora::driving::pc_matrix_pop(f.stack);
    f.t.integrate_5170d0(R);
    velora::driving::pc_matrix_push_load(f.stack, f.memory.bytes(R + body::kMatrix, 64));
    const auto pivot_after = velora::driving::pc_matrix_point(f.stack, {0, 0.75f, 0});
    velora::driving::pc_matrix_pop(f.stack);
    EXPECT_NEAR(pivot_after.x, pivot_before.x, 1e-5);
    EXPECT_NEAR(pivot_after.y, pivot_before.y, 1e-5);
    EXPECT_NEAR(pivot_after.z, pivot_before.z, 1e-5);
    // Turned by dt·|ω| about y: the first row's x is its cosine.
    EXPECT_NEAR(x(R + body::kMatrix), std::cos(0.5f * rate), 1e-6);
    EXPECT_NEAR(std::fabs(x(R + body::kMatrix + 8)), std::sin(0.5f * rate), 1e-6);
    EXPECT_EQ(x(R + body::kMatrix + 20), 1.0f);
    expect_balanced();
}

TEST_F(Body, ForceLeversWithAndWithoutPivot) {
    v3(R + body::kPosition, 3, 4, 5);
    v3(R + body::kPivot, 0, 2, 0);
    v3(V, 1, 0, 0);       // force
    v3(V + 12, 3, 4, 5);  // at the body position
    const auto levered = outside_scratch(f.memory);
    f.t.force_516f20(R, V, V + 12);
    GuestWrites both;
    v3_written(both, R + body::kForce, 1, 0, 0);
    v3_written(both, R + body::kTorque, 0, 0, -2.0f);  // (0, c.y, 0) x (1, 0, 0)
    EXPECT_TRUE(levered.wrote(both));
    v3(V + 24, 0, 0, 0);
    for (const u32 torque_force : {V + 24, V}) {  // no torque force: a push only; then no lever
        const float pushed = x(R + body::kForce) + 1.0f;
        const auto push = outside_scratch(f.memory);
        f.t.force_516fa0(R, V, torque_force, V + 12);
        GuestWrites force_only;
        EXPECT_TRUE(push.wrote(v3_written(force_only, R + body::kForce, pushed, 0, 0))) << torque_force;
    }
    EXPECT_EQ(x(R + body::kForce), 3.0f);
    // The body turned a quarter about y (rows (0,0,-1), (0,1,0), (1,0,0)):
    // the point one along the world z is (-1, 0, 0) in the body frame and a
    // force along the world x is (0, 0, 1) there, so τ = (0, 1, 0).
    v3(R + body::kMatrix, 0, 0, -1);
    v3(R + body::kMatrix + 32, 1, 0, 0);
    v3(R + body::kTorque, 0, 0, 0);
    v3(V + 48, 3, 4, 6);
    const auto turned = outside_scratch(f.memory);
    f.t.force_516fa0(R, V + 24, V, V + 48);
    GuestWrites torque_only;
    EXPECT_TRUE(turned.wrote(v3_written(torque_only, R + body::kTorque, 0, 1.0f, 0)));
    expect_balanced();
}

TEST_F(Body, ContactMaskDepthAndPush) {
    struct Case {
        const char* name;
        std::vector<float> ys;  // local y of points at x = i
        u32 flag;
        u32 mask;
        float depth, position_y;
    } cases[] = {
        {"none below", {-0.5f, 0.0f}, 1, 0, 0.0f, 1.0f},
        {"two below, pushed", {-1.5f, -0.5f, -2.0f}, 1, 0b101, 0.75f, 1.75f},
        {"two below, flag clear", {-1.5f, -0.5f, -2.0f}, 2, 0b101, 0.75f, 1.0f},
    };
    for (const Case& c : cases) {
        BodyScene s;
        s.floor(0.0f, 0.25f);
        s.v3(R + body::kPosition, 0, 1, 0);
        s.f.memory.put32(S, static_cast<u32>(c.ys.size()));
        for (u32 i = 0; i < c.ys.size(); ++i) s.v3(S + 4 + 12 * i, static_cast<float>(i), c.ys[i], 0);
        s.f.memory.putf(OUT, 99.0f);
        const auto diff = outside_scratch(s.f.memory);
        EXPECT_EQ(s.f.t.contact_517770(R, P, S, OUT, c.flag), c.mask) << c.name;
        // Every world point, the depth, and the body pushed out along the
        // floor's normal when the flag asks.
        GuestWrites want;
        for (u32 i = 0; i < c.ys.size(); ++i)
            v3_written(want, S + 0x13C + 12 * i, static_cast<float>(i), 1.0f + c.ys[i], 0);
        want.f32(OUT, c.depth);
        if (c.position_y != 1.0f) v3_written(want, R + body::kPosition, 0, c.position_y, 0);
        EXPECT_TRUE(diff.wrote(want)) << c.name;
        EXPECT_EQ(s.f.t.scratch, 0x7FFC4000u);
        EXPECT_EQ(s.f.stack.depth, 0);
    }
}

TEST_F(Body, MoreThan32PointsLoseTheirMaskBitsButNotTheirDepth) {
    // A guest count past the table's 26: the local points from 26 on are the
    // world points the same pass writes (the game's overlap, kept), and the
    // mask's bit leaves the word after 32 points.
    BodyScene s(0x1000);
    s.floor(0.0f, 0.0f);
    s.f.memory.put32(S, 40);
    for (u32 i = 0; i < 26; ++i) s.v3(S + 4 + 12 * i, 0, i == 9 ? -1.0f : 0.0f, 0);
    s.v3(R + body::kPosition, 0, -1, 0);
    EXPECT_EQ(s.f.t.contact_517770(R, P, S, OUT, 0), 0xFFFFFFFFu);
    // Point 35 (local = world 9 = -2, so at -3) is the deepest: no bit, but
    // its depth counts.
    EXPECT_EQ(s.x(S + 0x13C + 12 * 35 + 4), -3.0f);
    EXPECT_EQ(s.x(OUT), 3.0f);
    // Only the mask's 32 bits select points: 9 and 26..31 (each at -2 with
    // depth -1); point 35 would pull the mean below -2.
    EXPECT_EQ(s.f.t.contact_point_517a40(R, P, S, 0xFFFFFFFFu, OUT), 1u);
    EXPECT_EQ(s.x(OUT + 4), -2.0f);
    EXPECT_EQ(s.f.stack.depth, 0);
}

TEST_F(Body, ContactPointIsTheDepthWeightedMean) {
    floor(0.0f, 0.0f);
    constant(0x599430, -0.1f);
    v3(R + body::kPivot, 0, 0.5f, 0);
    f.memory.put32(S, 4);
    // Local y with the pivot's 0.5: depths -1, -3, -0.05 (not below -0.1), -2.
    const float ys[] = {-1.5f, -3.5f, -0.55f, -2.5f};
    for (u32 i = 0; i < 4; ++i) v3(S + 4 + 12 * i, 0, ys[i], 0);
    for (u32 i = 0; i < 4; ++i) v3(S + 0x13C + 12 * i, static_cast<float>(i), 0, 10.0f * static_cast<float>(i));
    struct Case {
        u32 mask;
        u32 found;
        float x;
    } cases[] = {
        {0b0001, 1, 0.0f}, {0b0011, 1, 0.75f}, {0b0100, 0, 0.0f}, {0b1011, 1, (3 + 6) / 6.0f}, {0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        v3(OUT, 7, 7, 7);
        const auto diff = outside_scratch(f.memory);
        EXPECT_EQ(f.t.contact_point_517a40(R, P, S, c.mask, OUT), c.found) << c.mask;
        EXPECT_FLOAT_EQ(x(OUT), c.x) << c.mask;
        EXPECT_FLOAT_EQ(x(OUT + 8), 10.0f * c.x) << c.mask;
        // The point alone, as the mean gave it: nothing else moves. Its y
        // is 0 scaled by the negative one over the depths' sum when a point
        // was found: -0.
        GuestWrites want;
        EXPECT_TRUE(diff.wrote(v3_written(want, OUT, x(OUT), c.found != 0 ? -0.0f : 0.0f, x(OUT + 8)))) << c.mask;
    }
    expect_balanced();
}

TEST_F(Body, ContactForceFrictionAndRestitution) {
    struct Case {
        const char* name;
        float lever_x;  // the contact point's x from the body
        float angular_z;
        float friction;
        float out[3];
    } cases[] = {
        {"friction limits the slide", 1.0f, 0.0f, 0.25f, {-0.5f, 3.0f, 0.0f}},
        {"limit equal: unscaled", 1.0f, 0.0f, 0.5f, {-1.0f, 3.0f, 0.0f}},
        {"tiny lever: momentum alone", 0.00005f, 2.0f, 0.5f, {-1.0f, 3.0f, 0.0f}},
        {"tiny momentum: momentum alone", 1.0f, 0.00005f, 0.5f, {-1.0f, 3.0f, 0.0f}},
        // L × q = (0, 2, 0): E = (1, 0, 0), no normal motion, no friction.
        {"spin adds its part", 1.0f, 2.0f, 0.5f, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        BodyScene s;
        s.constant(0x7162C4, 1.0f);
        s.floor(0.0f, 0.0f);
        s.v3(R + body::kMomentum, 1, -2, 0);
        s.v3(R + body::kAngular, 0, 0, c.angular_z);
        s.f.memory.putf(R + body::kRestitution, 0.5f);
        s.f.memory.putf(R + body::kFriction, c.friction);
        s.v3(V, c.lever_x, 0, 0);
        s.v3(OUT, 9, 9, 9);
        const auto diff = outside_scratch(s.f.memory);
        s.f.t.impulse_517d90(R, P, V, OUT);
        for (u32 i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(s.x(OUT + 4 * i), c.out[i]) << c.name << " " << i;
        // The force alone: the body and the point are read, not written.
        GuestWrites want;
        EXPECT_TRUE(diff.wrote(v3_written(want, OUT, s.x(OUT), s.x(OUT + 4), s.x(OUT + 8)))) << c.name;
        EXPECT_EQ(s.f.t.scratch, 0x7FFC4000u);
        EXPECT_EQ(s.f.stack.depth, 0);
    }
}

struct Ground : Body {
    u32 segment = 7, attribute = 0;
    float height = 3.0f;
    float points[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
    Ground() {
        f.answers[0x43EB60] = [this](const PcRaceCall& c) {
            f.memory.putf(c.args[1] + 4, height);
            f.memory.put32(c.args[2], segment);
            f.memory.put32(c.args[4], attribute);
            return 2u;
        };
        f.answers[0x43D1D0] = [this](const PcRaceCall& c) {
            for (u32 i = 0; i < 4; ++i) f.putv(c.args[2 + i], points[i][0], points[i][1], points[i][2]);
            return 0u;
        };
        f.answers[0x502E20] = [this](const PcRaceCall& c) {
            for (u32 i = 0; i < 4; ++i) f.putv(c.args[2 + i], 10.0f + i, 20.0f + i, 30.0f + i);
            return 0u;
        };
        v3(V, 1.5f, 9.0f, -4.0f);
        for (u32 i = 0; i < 9; ++i) f.memory.putf(P + 4 * i, -1.0f);
    }
};

TEST_F(Ground, FloorPlaneAndLoweredPoint) {
    const auto diff = outside_scratch(f.memory);
    EXPECT_EQ(f.t.ground_plane_4a92e0(V, P), 1u);
    // The plane record whole and the caller's point lowered under the
    // query's ground height.
    GuestWrites want;
    const float expect[9] = {0, 1, 0, 1.5f, 3, -4, 1.5f, 2.75f, -4};
    for (u32 i = 0; i < 9; ++i) want.f32(P + 4 * i, expect[i]);
    EXPECT_TRUE(diff.wrote(want.f32(V + 4, 2.75f)));
    ASSERT_EQ(f.count(0x43D1D0), 1u);
    EXPECT_EQ(f.calls[1].args[0], 7u);
    EXPECT_EQ(f.calls[1].args[1], 2u);
    expect_balanced();
}

TEST_F(Ground, NoSegmentWallAndDegenerateNormal) {
    segment = 0xFFFFFFFF;
    const auto none = outside_scratch(f.memory);
    EXPECT_EQ(f.t.ground_plane_4a92e0(V, P), 0u);
    EXPECT_TRUE(none.wrote(GuestWrites().f32(V + 4, 3.0f)));  // the query's write-back stays, no plane

    segment = 7;
    attribute = 0x40;
    EXPECT_EQ(f.t.ground_plane_4a92e0(V, P), 1u);
    const PcRaceCall& wall = f.calls.back();
    EXPECT_EQ(wall.address, 0x502E20u);
    EXPECT_EQ(wall.args[0], f.bits_of(1.5f));
    EXPECT_EQ(wall.args[1], f.bits_of(-4.0f));
    // The wall routine's second point is the normal, its third the top,
    // its first the bottom.
    const float expect[9] = {11, 21, 31, 12, 22, 32, 10, 20, 30};
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(x(P + 4 * i), expect[i]) << i;

    attribute = 0;
    constant(0x619A34, 16.0f);  // the marker: (0, 4, 0) stays as it is
    EXPECT_EQ(f.t.ground_plane_4a92e0(V, P), 1u);
    EXPECT_EQ(x(P + 4), 4.0f);
    expect_balanced();
}

TEST_F(Body, BlocksAndMatricesGivenBackWhenAFaultPasses) {
    floor(0.0f, 0.0f);
    f.memory.put32(S, 1);
    EXPECT_THROW(f.t.contact_517770(R, P, S, 0x10, 1), velora::platform::PcRaceUnmapped);
    EXPECT_THROW(f.t.impulse_517d90(R, P, V, 0x10), velora::platform::PcRaceUnmapped);
    expect_balanced();
}

}  // namespace
