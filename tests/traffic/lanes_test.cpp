// The course-lane helpers on a small course: lane-table points, the
// preloaded tables, the lane line distance, the sideways shift, the bend,
// course stepping across road pieces, the sampler and the pose of a car.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/guest_ranges.h"
#include "support/traffic_course.h"

namespace {

using velora::platform::PcRaceUnmapped;
using velora::test_support::GuestDiff;
using velora::test_support::GuestRanges;
using velora::test_support::GuestWrites;
using velora::test_support::LaneCourse;
using u32 = std::uint32_t;

// Every writable guest byte but the scratch stack's, whose words a call
// leaves behind as its temporaries.
GuestDiff lanes_diff(const LaneCourse& c) {
    return GuestDiff::writable_but(c.memory, velora::platform::traffic_module::kScratchFloor,
                               velora::platform::traffic_module::kScratchTop -
                                   velora::platform::traffic_module::kScratchFloor);
}

constexpr u32 kPos = LaneCourse::kOut, kPt = LaneCourse::kOut + 0x40, kRes = LaneCourse::kOut + 0x80;

struct LanesTest : ::testing::Test {
    LaneCourse c;
    void fill(u32 at, u32 n, u32 word) {
        for (u32 i = 0; i < n; i += 4) c.memory.put32(at + i, word);
    }
};

TEST_F(LanesTest, DecodeScalesAndSignExtendsTheFifteenBitHeight) {
    // y = 0x7FF8 is -8 as 15 bits; bit 15 picks the fast lane speed.
    c.point(LaneCourse::main_table(0), 0, -16, 24, 0x8000u | 0x7FF8u);
    fill(kRes, 24, 0xDEADBEEF);  // the sample and the word after it
    const GuestDiff diff = lanes_diff(c);
    c.t.decode_46ffc0(LaneCourse::main_table(0) + 4, kRes);
    EXPECT_TRUE(diff.wrote(GuestWrites().f32(kRes, -2.0f).f32(kRes + 4, -1.0f).f32(kRes + 8, 3.0f).f32(kRes + 12, LaneCourse::kFast).u32(kRes + 16, 0)));
}

TEST_F(LanesTest, PreloadedTableAnswersTheThreeBitValueOr255) {
    const u32 t0 = LaneCourse::kPreload, t1 = LaneCourse::kPreload + 4144;
    c.table(t0, 4, 8);
    c.table(t1, 4, 16);
    c.point(t0, 1, 8, 16, 0xA000u | 0x0FF8u);  // value 5, y -8 (12 bits)
    c.point(t0, 2, 8, 16, 0x1000u);            // a point to skip
    struct Case {
        u32 skip, k, index;
        const char* why;
    } refused[] = {{1, 0, 1, "skip flag"}, {0, 2, 1, "table above 1"}, {0, 0, 4, "index at the count"},
                   {0, 0, 2, "skip bit"}};
    for (const Case& r : refused) {
        fill(kRes, 20, 0xDEADBEEF);
        const GuestDiff diff = lanes_diff(c);
        EXPECT_EQ(c.t.preload_lane_476280(r.skip, r.k, r.index, kRes), 255u) << r.why;
        EXPECT_TRUE(diff.wrote(GuestWrites())) << r.why;
    }
    c.memory.put16(t1, 0);
    EXPECT_EQ(c.t.preload_lane_476280(0, 1, 0, kRes), 255u) << "no magic";

    fill(kRes, 24, 0xDEADBEEF);
    {
        const GuestDiff diff = lanes_diff(c);
        EXPECT_EQ(c.t.preload_lane_476280(0, 0, 1, 0), 5u);  // no output: the value only
        EXPECT_TRUE(diff.wrote(GuestWrites()));
    }
    const GuestDiff diff = lanes_diff(c);
    EXPECT_EQ(c.t.preload_lane_476280(0, 0, 1, kRes), 5u);
    // The whole 20-byte sample: the point, the slow speed, a zero word.
    EXPECT_TRUE(diff.wrote(GuestWrites().f32(kRes, 1.0f).f32(kRes + 4, -1.0f).f32(kRes + 8, 2.0f).f32(kRes + 12, LaneCourse::kSlow).u32(kRes + 16, 0)));
    EXPECT_EQ(c.fx(kRes + 12), LaneCourse::kSlow);
    EXPECT_EQ(c.bits(kRes + 16), 0u);
}

TEST_F(LanesTest, SamePointIgnoresOnlyTheValidityBit) {
    const u32 a = LaneCourse::main_table(0), b = LaneCourse::main_table(1);
    c.point(a, 3, 5, 6, 0x0123);
    c.point(b, 3, 5, 6, 0x8123);
    EXPECT_EQ(c.t.same_point(a, b, 3), 1u);
    c.point(b, 3, 5, 6, 0x4123);
    EXPECT_EQ(c.t.same_point(a, b, 3), 0u);
    c.point(b, 3, 5, 7, 0x0123);
    EXPECT_EQ(c.t.same_point(a, b, 3), 0u);
}

TEST_F(LanesTest, LaneOffsetIsTheSignedDistanceFromTheTransformedLine) {
    // Main lane 2 runs along x = 2; branch lane 2 along x = 1002 after the
    // branch matrix. Lane 6 of the main road has no table at all.
    const std::int32_t depth = c.stack.depth;
    c.position(kPos, 0, 0, 4, 0, 0);
    c.putv(kPt, 5.0f, 0.0f, 0.0f);
    EXPECT_EQ(c.t.lane_offset_479ba0(kPos, kPt, 0, 2), -3.0f);
    c.putv(kPt, 0.5f, 0.0f, 0.0f);
    EXPECT_EQ(c.t.lane_offset_479ba0(kPos, kPt, 0, 2), 1.5f);
    EXPECT_EQ(c.t.lane_offset_479ba0(kPos, kPt, 0, 6), LaneCourse::kNoLine);
    c.position(kPos, 1, 100, 4, 0, 0);
    c.putv(kPt, 1005.0f, 0.0f, 0.0f);
    EXPECT_EQ(c.t.lane_offset_479ba0(kPos, kPt, 0, 2), -3.0f);
    EXPECT_EQ(c.stack.depth, depth);

    // No magic, a point below the threshold, and a line of length 0.
    c.position(kPos, 0, 0, 4, 0, 0);
    c.memory.put16(LaneCourse::main_table(3), 0);
    EXPECT_EQ(c.t.lane_offset_479ba0(kPos, kPt, 0, 3), LaneCourse::kNoLine);
    c.memory.putf(0x5B4378, LaneCourse::kThreshold);  // not above the threshold
    EXPECT_EQ(c.t.lane_offset_479ba0(kPos, kPt, 0, 2), LaneCourse::kNoLine);
    c.memory.putf(0x5B4378, LaneCourse::kSlow);
    c.point(LaneCourse::main_table(2), 5, 16, 32, 0);  // same x, z as point 4
    EXPECT_EQ(c.t.lane_offset_479ba0(kPos, kPt, 0, 2), LaneCourse::kNoLine);
    EXPECT_EQ(c.stack.depth, depth);
    EXPECT_EQ(c.t.scratch, velora::platform::traffic_module::kScratchTop);
}

TEST_F(LanesTest, ShiftMovesAcrossTheRoadAndKeepsTheHeight) {
    // The car samples lane 1 at index 10: (1, 0, 10). A point at (1, 7, 4)
    // moves along (10 - 4, 0, 1 - 1) normalised, times x.
    c.position(LaneCourse::kCarA + 92, 0, 0, 10, 1, 0);
    c.memory.put8(LaneCourse::kCarA + 3360, 0);
    c.position(kPos, 0, 0, 10, 1, 0);
    c.putv(kPt, 1.0f, 7.0f, 4.0f);
    c.t.shift_474e70(kPt, LaneCourse::kCarA, kPos, 2.0f);
    EXPECT_EQ(c.fx(kPt), 3.0f);
    EXPECT_EQ(c.fx(kPt + 4), 7.0f);
    EXPECT_EQ(c.fx(kPt + 8), 4.0f);

    // Below the threshold: nothing, not even a sample or a call.
    c.calls.clear();
    {
        const GuestDiff diff = lanes_diff(c);
        c.t.shift_474e70(kPt, LaneCourse::kCarA, kPos, -0.25f);
        EXPECT_TRUE(diff.wrote(GuestWrites()));
    }
    EXPECT_TRUE(c.calls.empty());

    // A point on the sample itself has no direction: x goes to n.x alone.
    c.putv(kPt, 1.0f, 7.0f, 10.0f);
    c.t.shift_474e70(kPt, LaneCourse::kCarA, kPos, -2.0f);
    EXPECT_EQ(c.fx(kPt), -1.0f);
    EXPECT_EQ(c.fx(kPt + 8), 10.0f);

    // A lane without a table: the point stays.
    c.memory.put16(LaneCourse::main_table(1), 0);
    const GuestDiff diff = lanes_diff(c);
    c.t.shift_474e70(kPt, LaneCourse::kCarA, kPos, 2.0f);
    EXPECT_TRUE(diff.wrote(GuestWrites()));
}

TEST_F(LanesTest, BendIsZeroBeyondTheLimitAndSignedByTheUnits) {
    struct Case {
        float x, want;
    } cases[] = {{1.0f, 1.5f}, {-1.0f, -1.5f}, {4.0f, 0.0f}, {4.5f, 0.0f}, {-5.0f, 0.0f}, {0.0f, 2.0f}};
    for (const Case& k : cases) EXPECT_EQ(c.t.bend_46f2f0(k.x), k.want) << k.x;
    // The units are read, not assumed.
    c.memory.putf(0x6280C4, -3.0f);
    EXPECT_EQ(c.t.bend_46f2f0(-1.0f), -4.5f);
    EXPECT_EQ(c.t.bend_46f2f0(1.0f), 1.5f);
}

TEST_F(LanesTest, AdvanceStaysOnThePieceOrCarriesIntoTheNext) {
    c.position(kPos, 0, 0, 90, 7, c.piece);
    EXPECT_EQ(c.t.advance_46fe70(kPos, 9), 1u);
    EXPECT_EQ(c.memory.i16(kPos + 8), 99);
    EXPECT_EQ(c.t.advance_46fe70(kPos, -200), 1u);  // a negative index becomes 0
    EXPECT_EQ(c.memory.i16(kPos + 8), 0);

    // Main road to branch road: the lane loses 6, the index is carried, and
    // the answer is limit >= stage as signed bytes.
    c.position(kPos, 0, 0, 98, 7, c.piece);
    EXPECT_EQ(c.t.advance_46fe70(kPos, 5), 1u);
    EXPECT_EQ(c.memory.u32(kPos), 1u);
    EXPECT_EQ(c.memory.u8(kPos + 10), 1u);
    EXPECT_EQ(c.memory.i16(kPos + 8), 3);
    c.position(kPos, 0, 0, 98, 1, c.piece);
    c.limit = 0xFF;  // -1 as a byte
    EXPECT_EQ(c.t.advance_46fe70(kPos, 5), 0u);
    c.limit = 3;

    // Branch road to main road, by the route taken at the fork.
    struct Case {
        std::uint8_t lane;
        u32 route;
        u32 want;
        std::uint8_t lane_after;
    } cases[] = {{1, 0, 1, 4}, {4, 1, 1, 1}, {7, 0, 1, 1}, {10, 1, 1, 4},
                 {7, 1, 0, 7}, {1, 1, 0, 1}, {4, 0, 0, 4}, {10, 0, 0, 10}};
    for (const Case& k : cases) {
        c.route = k.route;
        c.position(kPos, 1, 100, 48, k.lane, 0x111);
        EXPECT_EQ(c.t.advance_46fe70(kPos, 4), k.want) << int(k.lane) << " " << k.route;
        EXPECT_EQ(c.memory.u32(kPos), 0u);
        EXPECT_EQ(c.memory.u8(kPos + 10), k.lane_after);
        EXPECT_EQ(c.memory.i16(kPos + 8), 2) << "carried even when dropped";
        EXPECT_EQ(c.memory.u32(kPos + 12), c.piece);
    }
    c.route = 0;
    c.far_stage = 0;
    c.position(kPos, 1, 100, 48, 1, 0x111);
    EXPECT_EQ(c.t.advance_46fe70(kPos, 4), 0u) << "the far-stage answer is the result";
}

TEST_F(LanesTest, SamplerReadsNoTableForMainLaneSixAndFlagsTheFastSpeed) {
    velora::test_support::FrameFixture bare;
    bare.block(0x100000, 0x100);
    EXPECT_EQ(bare.t.sample_470120(0, 0, 6, 0, 0x100000), 0u);  // nothing mapped, nothing read
    EXPECT_THROW(bare.t.sample_470120(0, 0, 5, 0, 0x100000), PcRaceUnmapped);
    // The branch road's tables up to lane 10 mapped: lane 11's is read (and
    // is not there); a lane past the twelve, as a refused lane choice
    // leaves 255, names no table and reads nothing.
    bare.block(0x80A670, 11 * 1804);
    EXPECT_EQ(bare.t.sample_470120(1, 0, 10, 0, 0x100000), 0u);  // untagged
    EXPECT_THROW(bare.t.sample_470120(1, 0, 11, 0, 0x100000), PcRaceUnmapped);
    for (u32 lane : {12u, 13u, 255u, 0xFFFFFFFFu}) EXPECT_EQ(bare.t.sample_470120(1, 0, lane, 0, 0x100000), 0u) << lane;

    c.memory.putf(0x5B4378, LaneCourse::kThreshold);
    EXPECT_EQ(c.t.sample_470120(0, 0, 3, 5, kRes), 0u) << "a speed not above the threshold";
    c.memory.putf(0x5B4378, LaneCourse::kSlow);
    EXPECT_EQ(c.t.sample_470120(0, 0, 3, 5, kRes), 1u);
    EXPECT_EQ(c.fx(kRes), 3.0f);
    EXPECT_EQ(c.fx(kRes + 8), 5.0f);
    c.point(LaneCourse::branch_table(9), 2, 8, 8, 0x8000);
    c.memory.putf(0x5B4378, LaneCourse::kSlow);
    EXPECT_EQ(c.t.sample_470120(1, 0, 9, 2, kRes), 1u);
    EXPECT_EQ(c.fx(kRes + 12), LaneCourse::kFast);
    c.memory.put16(LaneCourse::branch_table(9), 0);
    EXPECT_EQ(c.t.sample_470120(1, 0, 9, 2, kRes), 0u);
}

TEST_F(LanesTest, PoseAtAPieceEndTakesTheNextPiecePointAndMatrix) {
    const std::int32_t depth = c.stack.depth;
    // Main lane 1 index 99 is (1, 0, 99); the next point is branch lane 1
    // index 0, (1, 0, 0) moved by the branch matrix to (1001, 0, 0).
    c.position(kPos, 0, 0, 99, 1, c.piece);
    const u32 at = kRes, angles = kRes + 0x20, speed = kRes + 0x40, want = kRes + 0x60, ref = kRes + 0x70;
    fill(kRes, 0x48, 0xDEADBEEF);  // the three outputs and their neighbours
    c.putv(want, 1.0f - 1001.0f, 0.0f, 99.0f);
    c.t.angles_449800(ref, want);
    const GuestDiff diff = lanes_diff(c);
    EXPECT_EQ(c.t.place_pose_470240(kPos, at, angles, speed), 1u);
    // The point, the angles toward the next piece's point and the lane speed;
    // the caller's position is not stepped.
    GuestWrites w;
    w.f32(at, 1.0f).f32(at + 4, 0.0f).f32(at + 8, 99.0f).f32(speed, LaneCourse::kSlow);
    for (u32 k = 0; k < 12; k += 4) w.u32(angles + k, c.bits(ref + k));
    EXPECT_TRUE(diff.wrote(w));
    u32 branch_matrices = 0;
    for (const auto& call : c.calls) branch_matrices += call.address == 0x44BED0 && call.args[0] == 1;
    EXPECT_EQ(branch_matrices, 1u);
    EXPECT_EQ(c.memory.u32(kPos), 0u) << "the caller's position is not stepped";

    // Mid-piece: both points on the main road.
    c.position(kPos, 0, 0, 10, 2, c.piece);
    EXPECT_EQ(c.t.place_pose_470240(kPos, at, angles, speed), 1u);
    c.putv(want, 0.0f, 0.0f, -1.0f);
    c.t.angles_449800(ref, want);
    for (u32 k = 0; k < 12; k += 4) EXPECT_EQ(c.bits(angles + k), c.bits(ref + k)) << k;

    // A missing lane: 0, and the stack and scratch are given back.
    c.memory.put16(LaneCourse::main_table(2), 0);
    EXPECT_EQ(c.t.place_pose_470240(kPos, at, angles, speed), 0u);
    EXPECT_EQ(c.stack.depth, depth);
    EXPECT_EQ(c.t.scratch, velora::platform::traffic_module::kScratchTop);
}

TEST_F(LanesTest, ThreePointsStepsItsOwnCopyOfTheCarPosition) {
    u32 served = 0;
    c.answers[0x43E570] = [&](const velora::platform::PcRaceCall& call) {
        const std::int16_t index = c.memory.i16(call.args[1] + 8);
        c.putv(call.args[0] + 8, 0.0f, 0.0f, static_cast<float>(index));
        return ++served < 3 || call.args[2] != 7 ? 1u : 0u;
    };
    c.position(LaneCourse::kCarA + 92, 0, 0, 10, 2, c.piece);
    const u32 p1 = kRes, p2 = kRes + 16, p3 = kRes + 32, sample = kRes + 64;
    EXPECT_EQ(c.t.three_points(LaneCourse::kCarA, 5, 3, kPos, sample, p1, p2, p3), 1u);
    EXPECT_EQ(c.fx(p1 + 8), 10.0f);
    EXPECT_EQ(c.fx(p2 + 8), 13.0f);
    EXPECT_EQ(c.fx(p3 + 8), 16.0f);
    EXPECT_EQ(c.memory.i16(LaneCourse::kCarA + 100), 10);
    served = 0;
    c.putv(p3, 0.0f, 0.0f, -5.0f);
    EXPECT_EQ(c.t.three_points(LaneCourse::kCarA, 7, 3, kPos, sample, p1, p2, p3), 0u);
    EXPECT_EQ(c.fx(p3 + 8), -5.0f) << "the failed third sample is not copied";
}

TEST_F(LanesTest, PairTestAlwaysAsksForTheEndOfTheSecondCarsRoad) {
    c.memory.put32(0x80FB14, 1);    // a rival race: the difference is the index difference
    c.memory.put16(0x804388, 1000);
    struct Case {
        std::int16_t a_index, b_index;
        u32 b_branch, a_route, b_route, b_piece;
        u32 want;
    } cases[] = {
        {100, 200, 1, 100, 100, 0x200, 0},  // q = -100
        {200, 100, 1, 100, 100, 0x200, 0},  // q = 100
        {92, 90, 1, 100, 100, 0x200, 1},    // q = 2
        {100, 102, 0, 100, 100, 0x200, 2},  // main road
        {62, 60, 1, 100, 100, 0x200, 2},    // b at 60
        {160, 99, 1, 100, 100, 0x200, 0},   // q = 61
        {100, 98, 1, 100, 100, 0x200, 2},   // b at E - 50 (E 148)
        {100, 97, 1, 101, 101, 0x200, 1},
        {100, 97, 1, 100, 101, 0x200, 0},
        {100, 97, 1, 102, 102, 0x200, 0},
        {100, 97, 1, 100, 100, 0x201, 0},
    };
    c.branch_end = 148;
    for (const Case& k : cases) {
        c.position(LaneCourse::kCarA + 92, k.b_branch, k.a_route, k.a_index, 0, 0x200);
        c.position(LaneCourse::kCarB + 92, k.b_branch, k.b_route, k.b_index, 0, k.b_piece);
        c.calls.clear();
        EXPECT_EQ(c.t.lan_pair_4780d0(LaneCourse::kCarA, LaneCourse::kCarB, kRes), k.want) << k.a_index << " " << k.b_index;
        EXPECT_EQ(c.memory.i32(kRes), k.a_index - k.b_index);
        EXPECT_EQ(c.count(0x43D470), 1u);
    }
}

TEST_F(LanesTest, VelocityTurnsTheForwardUnitAndScalesBySpeed) {
    const std::int32_t depth = c.stack.depth;
    c.putv(kPt, 0.0f, 0.0f, 0.0f);
    fill(kRes, 16, 0xDEADBEEF);
    const GuestDiff diff = lanes_diff(c);
    c.t.velocity_46d060(kPt, kRes, 2.5f);
    EXPECT_TRUE(diff.wrote(GuestWrites().f32(kRes, 0.0f).f32(kRes + 4, 0.0f).f32(kRes + 8, -2.5f)));
    // A half turn about y reverses z; the stack ends where it began.
    c.putv(kPt, 0.0f, std::numbers::pi_v<float>, 0.0f);
    c.t.velocity_46d060(kPt, kRes, 2.0f);
    EXPECT_NEAR(c.fx(kRes + 8), 2.0f, 1e-6);
    EXPECT_NEAR(c.fx(kRes), 0.0f, 1e-6);
    EXPECT_EQ(c.stack.depth, depth);
}

}  // namespace
