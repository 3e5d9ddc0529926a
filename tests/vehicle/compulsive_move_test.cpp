#include "tests/vehicle/block_writes.h"
#include "tests/support/thrown.h"
#include "tests/vehicle/body_pass_rig.h"
#include "tests/vehicle/fpu_kinds.h"
#include "tests/vehicle/vector_formulas.h"
#include "vehicle/body_vectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

namespace velora::test_vehicle {
namespace {

using test_support::thrown;

// The car on the straight course, facing along it, its trial body moving
// at (vx, 0, -10); the road edges 6 units either side.
struct MoveRig : PassRig {
    explicit MoveRig(std::int16_t direction = 0, float vx = 2.0f) : PassRig(direction) {
        write_vec(phys(), 332, {vx, 0, -10});
        car().putf(612, -6.0f);
        car().putf(616, 6.0f);
    }
    std::int16_t run() { return ass_compulsive_move_5184b0(car(), phys(), params(), compulsive); }
    // The trial velocity after one tick of the extra acceleration.
    CourseProbe next_velocity() {
        const CourseProbe e = read_vec(phys(), 192);
        const CourseProbe v = read_vec(phys(), 332);
        return {v.x + e.x / 60.2f, v.y + e.y / 60.2f, v.z + e.z / 60.2f};
    }
};

// The car's blocks before a compulsive move. The move writes the steering
// value (+3402), the road and target headings (+3404, +3406), the edge
// blend (+3416), the target point (+3420) and the body's extra
// acceleration (+192); each row checks the ones it is about, and nothing
// else of the blocks may change.
struct MoveDiff {
    BlockWrites car, body;
    CarBlocksDiff diff;
    explicit MoveDiff(const MoveRig& r) : car(r.c.car), body(r.c.phys), diff(r.c) {}
    ::testing::AssertionResult only_move_fields(MoveRig& r) const {
        BlockWrites c = car, b = body;
        for (const std::uint32_t at : {3402u, 3404u, 3406u}) c.u16(at, r.car().u16(at));
        for (const std::uint32_t at : {3416u, 3420u, 3424u, 3428u}) c.u32(at, r.car().u32(at));
        for (const std::uint32_t at : {192u, 196u, 200u}) b.u32(at, r.phys().u32(at));
        return diff.wrote(c.w, b.w);
    }
};

// The main course turned a quarter turn: the road runs toward -x.
void turn_course(PassRig& r) { r.f.set_transform(0, {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}); }

TEST(CompulsiveMove, LookAheadFollowsTheGates) {
    struct Case {
        const char* what;
        std::uint8_t main_gate, branch_gate;
        int target;          // +3406
        float target_point;  // x of +3420 with ratio 1
    };
    // The road's own direction words stay 0, so the road heading is 0; the
    // course itself is turned, so the path ahead heads a quarter turn left.
    const Case cases[] = {
        {"both open", 1, 1, 0x4000, -4.0f},
        {"main open", 0xFF, 0, 0x4000, -4.0f},
        {"main closed: every look-ahead is the car's own road", 0, 1, 0, 0.0f},
        {"only other bits", 0xFE, 0xFF, 0, 0.0f},
    };
    for (const Case& k : cases) {
        MoveRig r;
        turn_course(r);
        r.compulsive.main_gate = k.main_gate;
        r.compulsive.branch_gate = k.branch_gate;
        r.car().putf(628, 1.0f);  // ratio 1: the target point is R1's centre
        const MoveDiff diff(r);
        const std::int16_t returned = r.run();
        EXPECT_TRUE(diff.only_move_fields(r)) << k.what;
        EXPECT_NEAR(r.car().i16(3406), k.target, 1) << k.what;
        EXPECT_EQ(returned, r.car().i16(3406)) << k.what;
        EXPECT_EQ(r.car().i16(3404), 0) << k.what;
        // Key 2 lies 8 to 12 units along the road, so at x = -10 turned;
        // R1 one key further.
        EXPECT_NEAR(r.car().f32(3420), -10.0f + k.target_point, 1e-4f) << k.what;
    }
}

// The road heading from the headings of the car's road R0 (key 2), the next
// R1 and the one after, R2 (the runs' direction words), at the ratio 0.5:
// when R2 turns back nearer to R0 than R1, R0's heading turned by half of
// R0 to R2; when R1 to R2 turns by at least half of R0 to R1, by half of R0
// to R1; else (R2 runs on nearly as R1) R1's own.
TEST(CompulsiveMove, RoadHeadingFromTheNextTwoRoads) {
    struct Case {
        const char* what;
        std::int16_t r1, r2;
        int heading;  // +3404
    };
    const Case cases[] = {
        {"R2 turns back nearer R0", 1000, 200, 100},
        {"R2 runs on nearly as R1", 1000, 1100, 1000},
        {"R2 turns on by half as much again", 1000, 1500, 500},
        {"R2 turns on by as much again", 1000, 2000, 500},
    };
    for (const Case& k : cases) {
        MoveRig r;
        test_support::CourseLanePlan lane = straight_lane(24, 0);
        lane.runs[3].direction = k.r1;
        lane.runs[4].direction = k.r2;
        r.admit(lane, 200);
        r.compulsive.main_gate = 1;
        r.car().putf(624, -1.0f);  // ratio 1 / (1 - -1)
        r.car().putf(628, 1.0f);
        const MoveDiff diff(r);
        r.run();
        EXPECT_NEAR(r.car().i16(3404), k.heading, 1) << k.what;
        EXPECT_TRUE(diff.only_move_fields(r)) << k.what;
    }
}

TEST(CompulsiveMove, RatioBlendsTheTargetPoint) {
    struct Case {
        float near_offset, far_offset;  // +624, +628
        float z;                        // of +3420: R0's centre at -10, R1's at -14
    };
    const Case cases[] = {{0, 0, -10}, {3, 3, -10}, {0, 1, -14}, {-1, 1, -12}, {0, 0.00005f, -10}};
    for (const Case& k : cases) {
        MoveRig r;
        r.car().putf(624, k.near_offset);
        r.car().putf(628, k.far_offset);
        const CarBlocksDiff diff(r.c);
        r.run();
        // The target point's z alone: its x and y stay 0, and so do the
        // headings on the straight course, the steering and the blend.
        test_support::GuestWrites w;
        if (k.z != 0.0f) w.f32(3428, k.z);
        EXPECT_TRUE(diff.wrote(w)) << k.near_offset << " " << k.far_offset;
    }
}

TEST(CompulsiveMove, SteeringValueApproachesTheHeadingErrorAtALimitedRate) {
    struct Case {
        std::int16_t direction;  // the road's heading; the target heading is 0
        std::int16_t before, after;
    };
    // err = -direction; target -16383 past 3276, else min(-5 err, 16383);
    // steps of (target - value) / 10, at most 256 and at least -256 below
    // -2569.
    const Case cases[] = {
        {0, 0, 0},         {0, 1000, 900},    {0, 2000, 1800},     {0, 3000, 2744},  {0, -3000, -2744},
        {0, -9, -9},       {0, 25, 23},       {-4000, 0, -256},    {-4000, -16300, -16308},
        {500, 0, 250},     {500, 2400, 2410}, {4000, 0, 256},      {4000, 16383, 16383},
    };
    for (const Case& k : cases) {
        MoveRig r(k.direction);
        r.compulsive.main_gate = 0;
        put_angle(r.car(), 3402, k.before);
        const MoveDiff diff(r);
        r.run();
        EXPECT_NEAR(r.car().i16(3402), k.after, 1) << k.direction << " " << k.before;
        EXPECT_TRUE(diff.only_move_fields(r)) << k.direction << " " << k.before;
    }
}

TEST(CompulsiveMove, CorrectionsSkippedAcrossTheRoadOrWithoutEdges) {
    struct Case {
        const char* what;
        std::int16_t heading;  // +352
        float left, right;     // +612, +616
        bool corrected;
    };
    const Case cases[] = {
        {"along the road", 0, -6, 6, true},
        {"0x3FFF off", 0x3FFF, -6, 6, true},
        {"0x4000 off", 0x4000, -6, 6, false},
        {"-0x4000 off", -0x4000, -6, 6, false},
        {"half a turn off", -32768, -6, 6, false},
        {"edges at one offset", 0, 2, 2, false},
    };
    for (const Case& k : cases) {
        MoveRig r;
        r.compulsive.main_gate = 0;
        put_angle(r.car(), 352, k.heading);
        r.car().putf(612, k.left);
        r.car().putf(616, k.right);
        write_vec(r.phys(), 192, {7, 7, 7});
        r.car().putf(3416, 7.0f);
        put_angle(r.car(), 3402, 1000);
        const MoveDiff diff(r);
        r.run();
        EXPECT_TRUE(diff.only_move_fields(r)) << k.what;
        EXPECT_EQ(read_vec(r.phys(), 192).y != 7.0f, k.corrected) << k.what;
        EXPECT_EQ(r.car().f32(3416) != 7.0f, k.corrected) << k.what;
        EXPECT_EQ(r.car().i16(3402), 900) << k.what;
    }
}

TEST(CompulsiveMove, FirstCorrectionTurnsTheVelocityAlongTheRoad) {
    struct Case {
        const char* what;
        float vx;
        std::int16_t kept;     // +3398
        std::int8_t timer;     // +3382
        float p112, p113;
        int heading;           // of the next velocity
    };
    const int own = heading_of({2, 0, -10});
    const Case cases[] = {
        {"kept angle a quarter turn: all the way", 2, 16384, 0, 0, 0, 0},
        {"kept angle 0: none", 2, 0, 0, 0, 0, own},
        {"timer running, turning against the slide", 2, 16384, 1, 1, 0, 0},
        {"timer running, turning with the slide", -2, 16384, 1, 1, 0, -own},
        {"timer running, the other factor", -2, 16384, 1, 0, 1, 0},
    };
    for (const Case& k : cases) {
        MoveRig r(0, k.vx);
        r.compulsive.main_gate = 0;
        r.c.row(111, 1.0f);
        r.c.row(112, k.p112);
        r.c.row(113, k.p113);
        put_angle(r.car(), 3398, k.kept);
        put_u8(r.car(), 3382, static_cast<std::uint8_t>(k.timer));
        r.run();
        const CourseProbe v = r.next_velocity();
        EXPECT_NEAR(heading_of(v), k.heading, 2) << k.what;
        EXPECT_NEAR(std::hypot(v.x, v.z), std::hypot(k.vx, 10.0f), 1e-3f) << k.what;
        EXPECT_NEAR(v.y, 0.0f, 1e-5f) << k.what;
    }
}

TEST(CompulsiveMove, SecondCorrectionBlendsByTheEdgeRatio) {
    struct Case {
        const char* what;
        std::int16_t direction, steer, kept;
        float lateral, p114, previous;
        float blend;             // +3416 afterwards
        std::int8_t grip = 12;   // +3382
    };
    // Velocity (-2, 0, -10): the car drifts left; with the car left of the
    // line (lateral -1, edge at +1) the edge ratio is 0.5.
    const Case cases[] = {
        {"half", 0, 8192, 16384, -1, 1, 0, 0.5f},
        {"edge share above 1: rises at once", 0, 8192, 16384, -1, 4, 0.5f, 1.0f},
        {"edge share above 1: falls by 0.01", 0, 0, 0, -1, 4, 0.5f, 0.49f},
        {"edge share above 1 with no grip time: no share, no smoothing", 0, 8192, 16384, -1, 4, 0.5f, 0.0f, 0},
        {"edge share above 1 with one grip frame: falls by 0.01", 0, 8192, 16384, -1, 4, 0.5f, 0.49f, 1},
        {"edge share 0.5: no smoothing", 0, 8192, 16384, -1, 1, 0.9f, 0.5f},
        {"car right of the line: no ratio", 0, 8192, 16384, 1, 1, 0.9f, 0.0f},
        {"car right of the line, past the +612 edge: no ratio", 0, 8192, 16384, 2, 1, 0.9f, 0.0f},
        {"target 300 right of the road, steering right: skipped", 300, -8192, 16384, -1, 1, 0.7f, 0.7f},
        {"target 300 right of the road, steering left: blended", 300, 8192, 16384, -1, 1, 0.7f, 0.5f},
    };
    for (const Case& k : cases) {
        MoveRig r(k.direction, -2.0f);
        r.compulsive.main_gate = 0;
        put_angle(r.car(), 352, k.direction);
        put_angle(r.car(), 78, k.steer);
        put_angle(r.car(), 3398, k.kept);
        put_u8(r.car(), 3382, static_cast<std::uint8_t>(k.grip));
        r.car().putf(620, k.lateral);
        r.car().putf(612, 1.0f);
        r.car().putf(616, 1.0f + 0x1p-20f);
        r.c.row(114, k.p114);
        r.c.row(115, 1.0f);
        r.c.row(116, 1.0f);
        r.car().putf(3416, k.previous);
        const MoveDiff diff(r);
        r.run();
        EXPECT_NEAR(r.car().f32(3416), k.blend, 1e-5f) << k.what;
        EXPECT_TRUE(diff.only_move_fields(r)) << k.what;
    }
}

// The course turned so that its path heads `heading` (16-bit units) while
// the road's direction words say otherwise.
void turn_course_to(PassRig& r, std::int16_t heading) {
    const double t = heading * (2.0 * 3.14159265358979323846 / 65536.0);
    const float c = static_cast<float>(std::cos(t));
    const float s = static_cast<float>(std::sin(t));
    r.f.set_transform(0, {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1});
}

TEST(CompulsiveMove, SecondCorrectionGateKeepsTheHeadingDifferenceSigned) {
    // Road heading and target heading on either side of the half-turn seam:
    // the difference is about +-64000, not the 16-bit +-1536 it wraps to, so
    // the skip rule sees the sign the car work gives it. Side +1: the car
    // drifts as in the blend cases above (the cross product positive); side
    // -1 the mirror of it, drifting right of the line (the cross product
    // negative), where a target left of the road skips while steering left.
    struct Case {
        std::int16_t road, target;
        int side;
        std::int16_t steer;
        float blend;  // +3416 afterwards: 0.5 blended, 0.7 (before) skipped
    };
    const Case cases[] = {
        {-32000, 32000, 1, -8192, 0.5f}, {32000, -32000, 1, -8192, 0.7f}, {-300, 0, 1, -8192, 0.5f},
        {300, 0, 1, -8192, 0.7f},        {300, 0, 1, 8192, 0.5f},         {-32000, 32000, -1, 8192, 0.7f},
        {32000, -32000, -1, 8192, 0.5f}, {-300, 0, -1, 8192, 0.7f},       {300, 0, -1, 8192, 0.5f},
        {-300, 0, -1, -8192, 0.5f},     {-300, 0, 1, 8192, 0.5f},
    };
    for (const Case& k : cases) {
        MoveRig r(k.road);
        turn_course_to(r, k.target);
        const double h = k.road * (2.0 * 3.14159265358979323846 / 65536.0);
        const float ch = static_cast<float>(std::cos(h)), sh = static_cast<float>(std::sin(h));
        const float vx = -2.0f * static_cast<float>(k.side);
        write_vec(r.phys(), 332, {vx * ch - 10 * sh, 0, -vx * sh - 10 * ch});
        put_angle(r.car(), 352, k.road);
        put_angle(r.car(), 78, k.steer);
        put_angle(r.car(), 3398, 16384);
        put_u8(r.car(), 3382, 12);
        r.car().putf(620, -1.0f * static_cast<float>(k.side));
        r.car().putf(612, 1.0f * static_cast<float>(k.side));
        r.car().putf(616, (1.0f + 0x1p-20f) * static_cast<float>(k.side));
        r.c.row(114, 1.0f);
        r.c.row(115, 1.0f);
        r.c.row(116, 1.0f);
        r.car().putf(3416, 0.7f);
        r.run();
        ASSERT_NEAR(r.car().i16(3404), k.road, 1) << k.road;
        ASSERT_NEAR(r.car().i16(3406), k.target, 2) << k.road;
        EXPECT_NEAR(r.car().f32(3416), k.blend, 1e-5f)
            << k.road << " -> " << k.target << ", side " << k.side << ", steer " << k.steer;
    }
}

// The skip rule's bound: a target at least 257 units from the road heading
// skips the second correction, one 256 away still blends. The road words
// are stepped across the bound; the rows read the headings the move wrote.
TEST(CompulsiveMove, SecondCorrectionGateAtItsBound) {
    bool at_bound = false, inside = false;
    for (std::int16_t road = 250; road <= 264; ++road) {
        MoveRig r(road);
        turn_course_to(r, 0);
        const double h = road * (2.0 * 3.14159265358979323846 / 65536.0);
        const float ch = static_cast<float>(std::cos(h)), sh = static_cast<float>(std::sin(h));
        write_vec(r.phys(), 332, {-2 * ch - 10 * sh, 0, 2 * sh - 10 * ch});
        put_angle(r.car(), 352, road);
        put_angle(r.car(), 78, -8192);
        put_angle(r.car(), 3398, 16384);
        put_u8(r.car(), 3382, 12);
        r.car().putf(620, -1.0f);
        r.car().putf(612, 1.0f);
        r.car().putf(616, 1.0f + 0x1p-20f);
        r.c.row(114, 1.0f);
        r.c.row(115, 1.0f);
        r.c.row(116, 1.0f);
        r.car().putf(3416, 0.7f);
        r.run();
        const std::int32_t an = std::int32_t{r.car().i16(3406)} - r.car().i16(3404);
        at_bound |= an == -257;
        inside |= an == -256;
        EXPECT_NEAR(r.car().f32(3416), an <= -257 ? 0.7f : 0.5f, 1e-5f) << road << ": " << an;
    }
    EXPECT_TRUE(at_bound);
    EXPECT_TRUE(inside);
}

// Steps 10 to 13 written out once more in the written order, every x87 step
// on the host unit, every unmarked product in single precision.
struct CorrectionOracle {
    CourseProbe hv, velocity, normal;
    float speed;

    CourseProbe probe(CourseProbe extra) const {
        CourseProbe p = f_add<HostFpu>(f_scale<HostFpu>(extra, 0.016611295f), velocity);
        f_unit<HostFpu>(p);
        return p;
    }
    CourseProbe correct(CourseProbe b, float w) const {
        CourseProbe blend = f_add<HostFpu>(b, f_scale<HostFpu>(f_sub<HostFpu>(hv, b), w));
        f_unit<HostFpu>(blend);
        const CourseProbe desired = f_scale<HostFpu>(blend, speed);
        return f_scale<HostFpu>(f_projective<HostFpu>(f_sub<HostFpu>(desired, velocity), normal),
                                std::bit_cast<float>(0x4270CCCDu));
    }
};

float sine_of(std::int32_t angle) {
    return static_cast<float>(driving::x87_sin(X87(driving::body_detail::radians(angle))));
}

void expect_bits(CourseProbe got, CourseProbe want, const char* what) {
    EXPECT_EQ(fbits(got.x), fbits(want.x)) << what;
    EXPECT_EQ(fbits(got.y), fbits(want.y)) << what;
    EXPECT_EQ(fbits(got.z), fbits(want.z)) << what;
}

float moderate(test_x87::Rng& rng, int lo, int hi) {
    const float f = std::ldexp(static_cast<float>(0x800000u | (rng.next() & 0x7FFFFFu)), rng.range(lo, hi) - 23);
    return rng.chance(50) ? -f : f;
}

TEST(CompulsiveMove, CorrectionsBitForBitInTheWrittenOrder) {
    // A road heading off the axes, a tilted ground normal and a drifting
    // body, so that no product or sum of the corrections is trivial; the
    // body's velocity, extra acceleration and the normal's tilt drawn at
    // random, the steering on either side.
    constexpr std::int16_t kRoad = 1234;
    constexpr std::int16_t kKept = 9000;
    const float p111 = 0.3f, p112 = 0.45f, p113 = 0.6f, p114 = 1.7f, p115 = 0.7f, p116 = 1.3f;
    test_x87::Rng rng(0xC0A1E5Cu);
    int second = 0, skipped = 0;
    for (int n = 0; n < 400; ++n) {
        SCOPED_TRACE(n);
        const std::int16_t steer = rng.chance(50) ? 3000 : -3000;
        const double h = kRoad * (2.0 * 3.14159265358979323846 / 65536.0);
        const float ch = static_cast<float>(std::cos(h)), sh = static_cast<float>(std::sin(h));
        const float drift = moderate(rng, 0, 2), along = -std::fabs(moderate(rng, 3, 4));
        const CourseProbe velocity{drift * ch + along * sh, moderate(rng, -3, -1), -drift * sh + along * ch};
        const CourseProbe extra{moderate(rng, -2, 1), moderate(rng, -2, 1), moderate(rng, -2, 1)};
        const CourseProbe normal{moderate(rng, -5, -3), 0.9948f, moderate(rng, -5, -3)};

        MoveRig r(kRoad);
        r.compulsive.main_gate = 0;
        write_vec(r.phys(), 332, velocity);
        write_vec(r.phys(), 192, extra);
        write_vec(r.phys(), 1576, normal);
        put_angle(r.car(), 352, kRoad);
        put_angle(r.car(), 78, steer);
        put_angle(r.car(), 3398, kKept);
        put_u8(r.car(), 3382, 5);
        r.car().putf(620, -1.0f);
        r.car().putf(612, -3.0f);
        r.car().putf(616, 1.37f);
        r.car().putf(3416, 0.25f);
        r.c.row(111, p111);
        r.c.row(112, p112);
        r.c.row(113, p113);
        r.c.row(114, p114);
        r.c.row(115, p115);
        r.c.row(116, p116);
        r.run();

        host_band() = false;
        const std::int16_t road = r.car().i16(3404);
        CorrectionOracle o{driving::body_detail::r033_heading(road), velocity, normal,
                           narrow(f_length<HostFpu>(velocity))};
        o.hv = f_projective<HostFpu>(o.hv, normal);
        f_unit<HostFpu>(o.hv);
        const CourseProbe p1 = o.probe(extra);
        const float cr = f_cross<HostFpu>(o.hv, p1).y;
        const float s = sine_of(kKept);
        const float w1 = std::fabs(s) * (wide(HostFpu(cr) * HostFpu(s)) < 0.0 ? p112 : p113);
        const CourseProbe first = o.correct(p1, w1);
        const CourseProbe p2 = o.probe(first);
        const float cr2 = f_cross<HostFpu>(o.hv, p2).y;
        const std::int32_t an = std::int32_t{r.car().i16(3406)} - road;
        const bool skip =
            std::abs(an) >= 257 && ((cr2 > 0.0f && an < 0 && steer < 0) || (cr2 < 0.0f && an >= 1 && steer > 0));
        float aq = 0.0f;
        if (cr2 > 0.0f) aq = -1.0f / (-1.0f - 1.37f);
        const float a = std::fabs(sine_of(steer > 0 ? std::min(2 * steer, int{kKept}) : std::max(2 * steer, int{kKept})));
        const float sq = narrow(HostFpu(a) * HostFpu(a));
        const float av = 5.0f * 0.083333336f;
        const float edge = aq * p114;
        const float res = edge * ((sq * p115) * (av * p116));
        const float aw = res > 0.0f ? (res > 1.0f ? 1.0f : res) : 0.0f;
        const CourseProbe want = skip ? first : o.correct(p2, aw);
        if (host_band()) continue;
        expect_bits(read_vec(r.phys(), 192), want, skip ? "skipped" : "both");
        EXPECT_EQ(fbits(r.car().f32(3416)), fbits(skip ? 0.25f : aw));
        if (skip) ++skipped;
        else if (aw > 0.0f && fbits(res) != fbits((edge * (sq * p115)) * (av * p116))) ++second;
    }
    // Both branches seen, and blends whose regrouped product differs.
    EXPECT_GT(skipped, 50);
    EXPECT_GT(second, 10);
}

TEST(CompulsiveMove, HeadingsOutOfTheIntegerRangeBecomeZero) {
    // A road turning 1000 units a key, and road offsets one unit in the last
    // place apart near the float maximum: the ratio is about 1.5e7, the
    // blended heading far beyond 2^31 units, and its truncation gives the
    // integer indefinite, whose low 16 bits are 0.
    struct Case {
        float far_offset, near_offset;
        int heading;
    };
    const float top = 3e38f;
    const Case cases[] = {{top, std::nextafter(top, 0.0f), 0}, {1.0f, 0.0f, 3000}};
    for (const Case& k : cases) {
        test_support::CourseLanePlan layout = straight_lane(24, 0);
        for (std::size_t i = 0; i < layout.runs.size(); ++i)
            layout.runs[i].direction = static_cast<std::int16_t>(1000 * i);
        MoveRig r;
        r.f.admit(0, layout);
        r.tables = r.f.tables();
        r.car().putf(628, k.far_offset);
        r.car().putf(624, k.near_offset);
        r.run();
        EXPECT_NEAR(r.car().i16(3404), k.heading, 1) << k.far_offset;
    }
}

TEST(CompulsiveMove, CourseGate) {
    struct Case {
        std::uint32_t type;
        std::uint8_t main_gate, branch_gate;
        bool open;
    };
    const Case cases[] = {{0, 1, 0, true},  {0, 0, 1, false}, {0, 2, 1, false}, {1, 0, 1, true},
                          {3, 0, 3, true},  {2, 1, 0, false}, {7, 0, 1, true}};
    for (const Case& k : cases) {
        PcAssCompulsiveMoveContext c{nullptr, nullptr, k.main_gate, k.branch_gate};
        EXPECT_EQ(r034_course_gate(k.type, c), k.open) << k.type << " " << int(k.main_gate) << int(k.branch_gate);
    }
}

TEST(CompulsiveMove, RefusedContextsAndViews) {
    struct Case {
        const char* what;
        std::function<void(MoveRig&)> spoil;
        std::string text;
    };
    const Case cases[] = {
        {"no advance", [](MoveRig& r) { r.compulsive.advance = nullptr; }, "PcAssCompulsiveMoveContext.advance is null"},
        {"no road", [](MoveRig& r) { r.compulsive.road = nullptr; }, "PcAssCompulsiveMoveContext.road is null"},
        {"no stack", [](MoveRig& r) { r.road.stack = nullptr; }, "PcRoadInfoContext.stack is null"},
    };
    for (const Case& k : cases) {
        MoveRig r;
        k.spoil(r);
        write_vec(r.phys(), 192, {7, 7, 7});  // an extra acceleration a move would replace
        const CarBlocksDiff diff(r.c);
        EXPECT_EQ(thrown<std::invalid_argument>([&] { r.run(); }), k.text) << k.what;
        EXPECT_TRUE(diff.wrote({}, {})) << k.what;  // neither the car nor its body
    }
    MoveRig r;
    write_vec(r.phys(), 192, {7, 7, 7});
    const CarBlocksDiff diff(r.c);
    EXPECT_EQ(thrown<std::out_of_range>(
                  [&] { ass_compulsive_move_5184b0(r.car(), r.phys(), r.params().sub(0, 8819), r.compulsive); }),
              "PC field outside view (+0/2274 of 2273)");
    EXPECT_TRUE(diff.wrote({}, {}));
}

}  // namespace
}  // namespace velora::test_vehicle
