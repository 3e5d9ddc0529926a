// Movables and rings: the physics step with its probe point, contact counts
// and sleep, the rest control, the placement of a moving ring with its
// reversals, and the lane strip under a position.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

#include "callback_fixture.h"
#include "support/guest_ranges.h"
#include "support/thrown.h"

namespace {

using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::ObjectWorld;
namespace w = velora::platform::traffic_module::object;
namespace body = velora::platform::traffic_module::body;
using u32 = std::uint32_t;

// A movable of type `type` in event 100, awake, resting on flat ground at
// height 0 with the contact points the test gives.
struct Movable : ObjectWorld {
    // Two addresses into one block: work is the object's work and r the rigid body embedded in it
    // at kInWork. Tests reach object words through work and body words through r.
    u32 work = 0, r = 0;
    explicit Movable(u32 type = 5) {
        work = zero_work(100);
        r = work + body::kInWork;
        f.memory.put32(work + w::kType, type);
        f.memory.put32(work + w::kKind, 0x570040);
        f.memory.put32(work + w::kFlags, 1);
        velora::platform::vehicle_rigid_body_516e10(f.memory.bytes(r, body::kBytes), f.stack);
        // The body's first word is its awake flag: 1 here, and the sleep test expects 0 once the
        // body has fallen asleep. It is set after the call above, which is handed the whole body,
        // so the values from here on are the ones that stand.
        f.memory.put32(r, 1);
        f.memory.putf(r + body::kMass, 2.0f);
        // The inverse is a field of its own and has to agree with the mass: 1 / 2.0 = 0.5. A test
        // that changes one must change the other.
        f.memory.putf(r + body::kInverseMass, 0.5f);
        f.putv(r + body::kInertia, 1, 1, 1);
        f.putv(r + body::kInverseInertia, 1, 1, 1);
        f.memory.putf(r + body::kRestitution, 0.5f);
        f.memory.putf(r + body::kFriction, 0.5f);
        f.putv(r + body::kPosition, 0, 0, 0);
        segment = 0;
        ground = 0.0f;
        // So high that a slow spin cannot keep the body awake; a test that wants the spin to
        // matter lowers it.
        sleep_threshold(1e6);
    }
    // The threshold is a 64-bit double in guest memory, stored as two words with the low one
    // first. For 1e6, bits 0x412E848000000000, the low word is 0 and the high word 0x412E8480.
    void sleep_threshold(double d) {
        const auto bits = std::bit_cast<std::uint64_t>(d);
        f.memory.put32(0x5C4028, static_cast<u32>(bits));
        f.memory.put32(0x5C402C, static_cast<u32>(bits >> 32));
    }
    // Lays out the contact block: a count word, the local triples from offset 4, then the world
    // triples from kWorld, 12 bytes a point. Local point 2 thus starts at offset 28. World and
    // local get the same numbers, which suits a body at the origin without rotation.
    void points(const std::vector<std::array<float, 3>>& local) {
        f.memory.put32(work + body::kPointsInWork, static_cast<u32>(local.size()));
        for (u32 i = 0; i < local.size(); ++i) {
            f.putv(work + body::kPointsInWork + 4 + 12 * i, local[i][0], local[i][1], local[i][2]);
            f.putv(work + body::kPointsInWork + body::points::kWorld + 12 * i, local[i][0], local[i][1], local[i][2]);
        }
    }
    // Copies raw bytes so that comparisons are bitwise: 0.0 and -0.0 would count as different, and
    // equal NaN patterns as the same.
    std::vector<std::uint8_t> bytes(u32 at, u32 n) const {
        std::vector<std::uint8_t> out(n);
        for (u32 i = 0; i < n; ++i) out[i] = f.memory.u8(at + i);
        return out;
    }
    // Holds after a finished step: what was pushed is popped again and the scratch pointer is back
    // at its starting value.
    void balanced() const {
        EXPECT_EQ(f.stack.depth, 0);
        EXPECT_EQ(f.t.scratch, 0x7FFC4000u);
    }
    // Every writable guest byte but the scratch stack's, whose blocks a
    // step takes and gives back as its temporaries.
    GuestDiff outside_scratch() const {
        return GuestDiff::writable_but(f.memory, velora::platform::traffic_module::kScratchFloor,
                                   velora::platform::traffic_module::kScratchTop -
                                       velora::platform::traffic_module::kScratchFloor);
    }
};

TEST(MovableStep, ContactCountsZeroMinusOneAndAFullCycle) {
    // Zero points: the step is skipped whole.
    {
        Movable m;
        m.f.memory.put32(m.work + body::kPointsInWork, 0);
        const auto diff = m.outside_scratch();
        m.f.t.movable_step_4abce0(m.work);
        // An empty set of writes means that not even the step counter or the force accumulator
        // changed.
        EXPECT_TRUE(diff.wrote(GuestWrites()));
        EXPECT_TRUE(m.f.calls.empty());
        m.balanced();
    }
    // Minus one with the counter at -2^31: the remainder is 0, the first
    // point is probed.
    {
        Movable m;
        m.points({{7, 0, 0}});
        m.f.memory.put32(m.work + body::kPointsInWork, 0xFFFFFFFFu);
        // -2^31 divided by -1 is the one signed pair whose quotient, 2^31, does not fit in 32
        // bits. C++ leaves its remainder undefined too, so the step has to arrive at 0 without a
        // plain signed division.
        m.f.memory.put32(m.work + w::kSteps, 0x80000000u);
        m.segment = 0xFFFFFFFF;
        const auto diff = m.outside_scratch();
        m.f.t.movable_step_4abce0(m.work);
        // One ground query proves that a negative count still probes, unlike a count of zero.
        ASSERT_EQ(m.f.count(0x43EB60), 1u);
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(m.work + w::kSteps, 900).f32(m.r + body::kForce + 4, -2.0f)));
        m.balanced();
    }
    // 26 points: step k probes point k, so all are sampled in 26 steps.
    Movable m;
    std::vector<std::array<float, 3>> local;
    // The x coordinate carries the point's index, so the probed position tells which point was
    // chosen.
    for (u32 i = 0; i < 26; ++i) local.push_back({static_cast<float>(i), 5, 0});
    m.points(local);
    std::vector<float> probed;
    // Stands in for the ground query: it reads x from the position passed as the second argument
    // and answers "no ground" through the third. The body is therefore not integrated and stays at
    // the origin, where world x remains the index.
    m.f.answers[0x43EB60] = [&](const velora::platform::PcRaceCall& c) {
        probed.push_back(m.f.memory.f32(c.args[1]));
        m.f.memory.put32(c.args[2], 0xFFFFFFFF);
        return 0u;
    };
    for (u32 k = 0; k < 26; ++k) {
        // The counter is set anew for each step because a step without ground leaves it at 900.
        // The probed index is the remainder by the count: for k = 3 the counter is 29, and 29 % 26
        // = 3.
        m.f.memory.put32(m.work + w::kSteps, k + 26);
        m.f.t.movable_step_4abce0(m.work);
    }
    // Must stop the test on a mismatch, as the loop below indexes probed up to 25.
    ASSERT_EQ(probed.size(), 26u);
    for (u32 k = 0; k < 26; ++k) EXPECT_EQ(probed[k], static_cast<float>(k));
}

TEST(MovableStep, WithoutGroundNothingIntegratesAndTheCounterMarksTheEdge) {
    Movable m;
    m.points({{0, -1, 0}});
    // A velocity other than zero makes integration visible: had the body moved, its position would
    // show up among the writes.
    m.f.putv(m.r + body::kVelocity, 1, 2, 3);
    m.segment = 0xFFFFFFFF;
    const auto diff = m.outside_scratch();
    m.f.t.movable_step_4abce0(m.work);
    // The counter marks the edge; gravity went into the accumulator all the
    // same (factor -1, mass 2, through the body's own point: no torque);
    // the body is not integrated.
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(m.work + w::kSteps, 900).f32(m.r + body::kForce + 4, -2.0f)));
    m.balanced();
}

TEST(MovableStep, SleepNeedsThreeTouchingPointsAndASlowSpin) {
    // With the ground at 0, a point at y = -0.1 touches and one at y = 0.1 does not. The first two
    // cases differ in that one point alone, the second and third in the threshold alone.
    struct Case {
        const char* name;
        std::vector<std::array<float, 3>> points;
        double threshold;
        bool asleep;
    } cases[] = {
        {"two touching", {{1, -0.1f, 0}, {-1, -0.1f, 0}, {0, 0.1f, 1}}, 1e6, false},
        {"three touching", {{1, -0.1f, 0}, {-1, -0.1f, 0}, {0, -0.1f, 1}}, 1e6, true},
        {"three touching, spinning faster than the threshold", {{1, -0.1f, 0}, {-1, -0.1f, 0}, {0, -0.1f, 1}},
         0.0, false},
        // 33 points: the mask holds 32 of them; all are counted, no shift
        // past the word.
        {"thirty-three touching", std::vector<std::array<float, 3>>(33, {0, -0.1f, 0}), 1e6, true},
    };
    for (const Case& c : cases) {
        Movable m;
        m.points(c.points);
        m.sleep_threshold(c.threshold);
        // Small but not zero: below 1e6 and above 0.0, so the threshold decides, and the clearing
        // of the spin on falling asleep can be seen.
        m.f.putv(m.r + body::kSpin, 0.001f, 0, 0);
        m.f.t.movable_step_4abce0(m.work);
        EXPECT_EQ(m.f.memory.u32(m.r), c.asleep ? 0u : 1u) << c.name;
        if (c.asleep) {
            // Six words are the spin and the three words after it. Compared as integers, they must
            // be exactly +0.0.
            for (u32 i = 0; i < 6; ++i) EXPECT_EQ(m.f.memory.u32(m.r + body::kSpin + 4 * i), 0u) << c.name;
        }
        m.balanced();
    }
}

TEST(MovableStep, Types13And23CapTheUpwardContactForce) {
    // A body falling into the ground: the contact force pushes it up; the
    // outcome is its velocity after the step.
    const auto velocity = [](u32 type, float cap) {
        Movable m(type);
        m.points({{1, -0.5f, 0}, {-1, -0.5f, 0}});
        m.f.putv(m.r + body::kVelocity, 0, -5, 0);
        // Momentum is stored beside velocity and has to match it: mass 2 times -5 gives -10.
        m.f.putv(m.r + body::kMomentum, 0, -10, 0);
        m.f.memory.putf(0x681D24, cap);
        m.f.t.movable_step_4abce0(m.work);
        return m.f.memory.f32(m.r + body::kVelocity + 4);
    };
    // Type 5 gives the uncapped outcome to compare with.
    const float free = velocity(5, 0.5f);
    EXPECT_NE(velocity(13, 0.5f), free);
    EXPECT_EQ(velocity(23, 0.5f), velocity(13, 0.5f));
    // A cap too large to bind must leave the result identical to the last bit, so the types differ
    // in nothing but the cap.
    EXPECT_EQ(velocity(13, 1e9f), free);
    // With less upward force the capped body keeps more of its fall, hence the smaller velocity.
    EXPECT_GT(free, velocity(13, 0.5f));
}

TEST(MovableRest, PlacedOrBallKindsMeetTheCarTest) {
    // The car test is reached with flags 1, or without it by the two ball kinds. A hit then also
    // needs the car near the body at the origin: car_x 0 hits, 50 does not.
    struct Case {
        const char* name;
        u32 flags, kind;
        float car_x;
        bool hit;
    } cases[] = {
        {"placed, car on it", 1, 0x570040, 0, true},
        {"placed, car away", 1, 0x570040, 50, false},
        {"not placed", 0, 0x570040, 0, false},
        {"not placed ball", 0, 0x1EE000D, 0, true},
        {"not placed big ball", 0, 0x1EE0001, 0, true},
    };
    for (const Case& c : cases) {
        Movable m;
        m.points({{0, -1, 0}});
        m.f.memory.put32(m.work + w::kFlags, c.flags);
        m.f.memory.put32(m.work + w::kKind, c.kind);
        // A start value other than zero, so that the hit's own step shows as 5 and a miss as an
        // unchanged 4.
        m.f.memory.put32(m.work + w::kSteps, 4);
        m.car(8, c.car_x, 0, 0);
        const auto diff = m.outside_scratch();
        m.f.t.movable_ctrl_4acd50(m.work);
        EXPECT_EQ(m.control.count(100), c.hit ? 1u : 0u) << c.name;
        if (c.hit) {
            // The hit hands the event over to routine 0x4ACBC0; a missing entry would read as 0
            // here and fail.
            EXPECT_EQ(m.control[100], 0x4ACBC0u) << c.name;
            EXPECT_EQ(m.f.memory.u32(m.work + w::kHit), 1u) << c.name;
            EXPECT_EQ(m.f.memory.u32(m.work + w::kSteps), 5u) << c.name;
            // Bitwise equality shows that the pose is copied after the step; a copy taken earlier
            // would lag behind the body.
            EXPECT_EQ(m.bytes(m.work + w::kPosition, 12), m.bytes(m.r + body::kPosition, 12)) << c.name;
            EXPECT_EQ(m.bytes(m.work, 64), m.bytes(m.r + body::kMatrix, 64)) << c.name;
        } else {
            EXPECT_TRUE(diff.wrote(GuestWrites())) << c.name;  // no hit: no step, no count, no copy
        }
        m.balanced();
    }
}

// A ring placed from event 100's record at (x, 0, -5).
struct Ring : ObjectWorld {
    explicit Ring(float x) {
        car(8, 500.0f, 0.0f, 500.0f);
        record(false, 0, x, 0.0f, -5.0f, 0.0f, 0);
        f.memory.put32(0x5DA2A0, 0x100);
        f.memory.putf(0x5B43C0, 1.75f);
        event = 100;
    }
};

TEST(RingPlace, ReversalsOnStage28AndTheRandomBranch) {
    // ground_word 0xFFFFFFFF leads to the random branch, even on stage 28. Otherwise stage 28
    // reverses when the ground word is at least the window: 5 and 3 reach 3, 2 does not. A window
    // of 0xFFFFFFFF must not reverse, though as a signed -1 it would lie below 5.
    struct Case {
        const char* name;
        u32 ground_word, stage, window;
        // The first value sets the climb, 100 giving 0.4. The second is drawn in the random branch
        // alone and reverses below 0x3FFF, so 0x3FFE reverses and 0x3FFF does not.
        std::vector<u32> randoms;
        bool reversed;
        std::size_t draws, windows;
    } cases[] = {
        {"no ground value, r2 below half", 0xFFFFFFFF, 5, 3, {100, 0x3FFE}, true, 2, 0},
        {"no ground value, r2 at half", 0xFFFFFFFF, 5, 3, {100, 0x3FFF}, false, 2, 0},
        {"no ground value on stage 28: random first", 0xFFFFFFFF, 28, 0, {100, 0x7FFF}, false, 2, 0},
        {"stage 28 inside the window", 5, 28, 3, {100}, true, 1, 1},
        {"stage 28 at the window", 3, 28, 3, {100}, true, 1, 1},
        {"stage 28 below the window", 2, 28, 3, {100}, false, 1, 1},
        {"stage 28 outside the road", 5, 28, 0xFFFFFFFF, {100}, false, 1, 1},
        {"another stage", 5, 27, 3, {100}, false, 1, 0},
    };
    for (const Case& c : cases) {
        Ring g(-6.0f);
        g.ground_word = c.ground_word;
        g.stage = c.stage;
        g.window = c.window;
        g.randoms.assign(c.randoms.begin(), c.randoms.end());
        g.f.t.ring_place(0x6281B8, 0, 1.75f);
        // The event table has 60 bytes an event, and this word holds the address of the work the
        // placement took. Event 100 lies 6000 bytes in, at 0x79B2A8.
        const u32 work = g.f.memory.u32(0x799B38 + 60 * 100);
        EXPECT_EQ(g.f.memory.u32(work + 0xC8), c.reversed ? 0u : 1u) << c.name;
        EXPECT_EQ(g.f.count(0x580F40), c.draws) << c.name;
        EXPECT_EQ(g.f.count(0x44DDC0), c.windows) << c.name;
        // The road runs along x in its geometry record: the ring moves along
        // -x, or +x reversed, climbing 0.5 - 0.001 x 100 for each unit, and
        // starts 200 units behind.
        const float vx = g.f.memory.f32(work + 0xB0), vy = g.f.memory.f32(work + 0xB4);
        EXPECT_EQ(vx < 0.0f, !c.reversed) << c.name;
        EXPECT_FLOAT_EQ(vy / std::fabs(vx), 0.4f) << c.name;
        // The climb does not add to the speed, as the whole vector has length 1.75: with slope
        // 0.4, |vx| is 1.75 / sqrt(1.16), about 1.625, and vy about 0.65.
        EXPECT_FLOAT_EQ(vx * vx + vy * vy, 1.75f * 1.75f) << c.name;
        // The record's x is -6, so adding 6 gives the offset from the record. A ring moving along
        // -x has to start on the + side of it, a reversed one on the - side.
        EXPECT_EQ(g.f.memory.f32(work + 0x40) + 6.0f > 0.0f, !c.reversed) << c.name;
        EXPECT_EQ(g.f.stack.depth, 0);
        EXPECT_EQ(g.f.t.scratch, 0x7FFC4000u);
    }
}

TEST(RingPlace, LaneStripOrFourAndTheTwoFinishes) {
    // The lanes fit strips 4 wide counted from x = -12: -10 gives 2 / 4, strip 0, and 11 gives 23
    // / 4, strip 5. 13 lies beyond the last strip, and the ring then takes lane 4.
    struct Case {
        float x;
        u32 hoop;
        std::uint16_t lane;
    } cases[] = {{-10.0f, 0, 0}, {11.0f, 0, 5}, {13.0f, 0, 4}, {-10.0f, 1, 0}};
    for (const Case& c : cases) {
        Ring g(c.x);
        g.f.t.ring_place(c.hoop != 0 ? 0x6281B8 : 0x5C1D40, c.hoop, c.hoop != 0 ? 6.0f : 1.75f);
        const u32 work = g.f.memory.u32(0x799B38 + 60 * 100);
        EXPECT_EQ(g.f.memory.u16(work + 0xCE), c.lane) << c.x;
        EXPECT_EQ(g.f.memory.u16(work + 0xCC), 0u);
        if (c.hoop != 0) {
            // The size argument of 6.0 does not end up here, whereas the ring's 1.75 does below.
            EXPECT_EQ(g.f.memory.f32(work + 0x90), 1.25f);  // the hoop's half size
            EXPECT_EQ(g.f.memory.u32(work + 0xC0), 0u);     // no arrow
            EXPECT_EQ(g.f.memory.f32(work + 0x50), 1.0f);
        } else {
            EXPECT_EQ(g.f.memory.f32(work + 0x90), 1.75f);
            EXPECT_EQ(g.f.memory.f32(work + 0x50), 0.5f);
            EXPECT_EQ(g.f.memory.u32(work + 0x98), 10u);
            EXPECT_EQ(g.f.memory.u32(work + 0xA0), 20u);
            EXPECT_EQ(g.f.memory.u32(work + 0xBC), 1u);
            EXPECT_EQ(g.f.memory.f32(work + 0x34), 2.0f);  // lifted by 2, then scaled
        }
    }
}

TEST(LaneStrip, StripCountsZeroSixSevenAndOutOfRange) {
    // A null error means the call returns lane; otherwise it must throw with that text. NaN and
    // 1e10 have no 32-bit integer value, so they must give "no strip" and not the error for too
    // many strips. On a road 24 wide, x = 1 gives (1 + 12) / 4 = 3.25, strip 3.
    struct Case {
        const char* name;
        float width, x;
        u32 lane;
        const char* error;
    } cases[] = {
        {"m = 0", 0.0f, 0.0f, 0xFFFFFFFF, nullptr},
        {"m = -1", -8.0f, 0.0f, 0xFFFFFFFF, nullptr},
        {"NaN width", std::numeric_limits<float>::quiet_NaN(), 0.0f, 0xFFFFFFFF, nullptr},
        {"huge width", 1e10f, 0.0f, 0xFFFFFFFF, nullptr},
        {"m = 6, first strip", 24.0f, -10.0f, 0, nullptr},
        {"m = 6, middle", 24.0f, 1.0f, 3, nullptr},
        {"m = 6, last strip", 24.0f, 11.0f, 5, nullptr},
        {"m = 6, beyond the road", 24.0f, 13.0f, 0xFFFFFFFF, nullptr},
        {"m = 7", 28.0f, 0.0f, 0, "43F3D0: more strips than its frame holds"},
    };
    for (const Case& c : cases) {
        ObjectWorld g;
        g.road_width = c.width;
        const u32 p = ObjectWorld::kAnimTable;
        // The height 4.0 differs from the ground's 7.5, so the write-back can be seen.
        g.f.putv(p, c.x, 4.0f, -5.0f);
        if (c.error != nullptr) {
            EXPECT_EQ(velora::test_support::thrown<std::logic_error>([&] { g.f.t.lane_43f3d0(p); }), c.error)
                << c.name;
        } else {
            const GuestDiff diff = GuestDiff::writable_but(g.f.memory, velora::platform::traffic_module::kScratchFloor,
                velora::platform::traffic_module::kScratchTop - velora::platform::traffic_module::kScratchFloor);
            EXPECT_EQ(g.f.t.lane_43f3d0(p), c.lane) << c.name;
            // Written back with the ground height, and nothing else.
            EXPECT_TRUE(diff.wrote(GuestWrites().f32(p + 4, 7.5f))) << c.name;
        }
        // Checked after the throwing case too: the scratch frame has to be given back when the
        // call leaves by an exception.
        EXPECT_EQ(g.f.t.scratch, 0x7FFC4000u) << c.name;
    }
}

}  // namespace
