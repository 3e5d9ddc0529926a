// Culling, detail levels and the course order of the cars on the traffic
// course: the camera looks down -z from the origin; every car but those a
// test places stands behind it.
#include <gtest/gtest.h>

#include "render/pc_scene_renderer.h"
#include "support/traffic_contact.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::test_support::ContactCourse;
using u32 = std::uint32_t;

constexpr u32 kCamera = 0x7F9800;
constexpr u32 kFlagsA = 4, kDepth = 768, kNext = 788, kPrevious = 792, kLevel = 808, kRank = 809;

struct Lod : ::testing::Test {
    ContactCourse c;
    const float saved_half = velora::platform::g_pc_view_half_width;

    Lod() {
        c.memory.put32(0x79F574, kCamera);
        c.matrix(kCamera + 320, 0.0f, 0.0f, 0.0f);
        c.memory.putf(kCamera + 180, 100.0f);
        c.memory.putf(kCamera + 188, 1.0f);
        c.memory.putf(kCamera + 192, 1000.0f);
        const struct {
            u32 at;
            float v;
        } constants[] = {{0x5DA2D4, -100.0f}, {0x6281C8, 100.0f}, {0x5C6FC8, -240.0f}, {0x6281CC, 240.0f},
                         {0x5B4350, 1e6f},    {0x628138, 100.0f}, {0x5B4354, 1000.0f}, {0x5B4358, 2000.0f},
                         {0x5B435C, 3000.0f}, {0x5B4360, 4000.0f}, {0x628100, 0.5f}};
        for (const auto& k : constants) c.memory.putf(k.at, k.v);
        c.memory.putf(0x650518, 0.1f);  // model 0's radius
        // Model 0's costs: 500, 400, 300, 200, 100 at levels 0..4.
        for (u32 level = 0; level < 5; ++level)
            c.memory.put16(0x650530 + 4 * level, static_cast<std::uint16_t>(500 - 100 * level));
        c.answer(0x44C520, 0);
        for (u32 k = 0; k < 24; ++k) {
            const u32 w = work(k);
            c.putv(w + 20, 0.0f, 0.0f, 5000.0f);
            c.memory.put32(w + kFlagsA, 0);
            c.memory.put8(w + kLevel, 9);
        }
    }
    ~Lod() override { velora::platform::g_pc_view_half_width = saved_half; }
    static u32 work(u32 k) { return k == 0 ? ContactCourse::kPlayer : ContactCourse::car(k - 1); }
    bool drawn(u32 k) const { return (c.bits(work(k) + kFlagsA) & 0x80u) != 0; }
};

TEST_F(Lod, CarAtTheCameraProjectsToTheCentreAndPassesOnlyTheBounds) {
    c.putv(work(3) + 20, 7.0f, 3.0f, 0.1f);
    struct Row {
        float near;
        bool drawn;
    } rows[] = {{1.0f, false}, {0.05f, true}};
    for (const Row& r : rows) {
        c.memory.putf(kCamera + 188, r.near);
        c.t.lod_479500();
        EXPECT_EQ(drawn(3), r.drawn) << r.near;
        EXPECT_EQ(c.memory.f32(work(3) + kDepth), 0.1f);
    }
}

TEST_F(Lod, HorizontalBoundsFollowTheHostHalfWidthUnlessExactly320) {
    // 20 ahead the projection factor is 5: x 10 lands at 50, 30 at 150 and
    // 86 at 430 (radius 0.5 on screen).
    struct Row {
        float half, x;
        bool drawn;
    } rows[] = {{320.0f, 10.0f, true},      {320.0f, 30.0f, false}, {426.66665f, 30.0f, true},
                {426.66665f, -86.0f, false}, {426.66665f, 80.0f, true}};
    for (const Row& r : rows) {
        velora::platform::g_pc_view_half_width = r.half;
        c.putv(work(2) + 20, r.x, 0.0f, -20.0f);
        c.t.lod_479500();
        EXPECT_EQ(drawn(2), r.drawn) << r.half << " " << r.x;
    }
}

TEST_F(Lod, OverBudgetLowersTheFarthestFirstForPasses1And2Only) {
    // Three drawn cars at level 0 cost 1,500 against a budget of 1,000.
    c.answer(0x44C520, static_cast<u32>(-16000));
    const u32 far = 5, middle = 6, near = 7;
    c.putv(work(far) + 20, 0.0f, 0.0f, -90.0f);
    c.putv(work(middle) + 20, 0.0f, 0.0f, -60.0f);
    c.putv(work(near) + 20, 0.0f, 0.0f, -30.0f);
    c.t.lod_479500();
    EXPECT_EQ(c.memory.u8(work(far) + kLevel), 2);
    EXPECT_EQ(c.memory.u8(work(middle) + kLevel), 1);
    EXPECT_EQ(c.memory.u8(work(near) + kLevel), 0) << "the nearest is never lowered with three cars";
    EXPECT_EQ(c.memory.u8(work(far) + kRank), 2);
    EXPECT_EQ(c.memory.u8(work(middle) + kRank), 1);
    EXPECT_EQ(c.memory.u8(work(near) + kRank), 0);
    EXPECT_EQ(c.memory.u8(work(9) + kRank), 127) << "out of view";
    EXPECT_EQ(c.memory.u8(work(9) + kLevel), 9) << "out of view keeps its level";
}

// The budget the cost is held to: 17,000 less the player's detail class
// cost (none for class 3), plus the addend; the cost counts each car's fixed
// costs of its level in the detail row that 0x456D60's low byte picks, and
// its model's extra cost where flag bit 8 asks for it. The farthest car
// stands past 1,000 (level 1), the two others at level 0. Each row sets the
// addend so that the budget meets the cost exactly (nothing lowered) or
// falls one short (pass 1 lowers the middle car, the first at level 0).
TEST_F(Lod, TheBudgetCountsThePlayersClassTheDetailRowsFixedCostsAndTheExtraCost) {
    c.memory.putf(kCamera + 192, 1e6f);
    const u32 class_cost[4] = {0x111, 0x222, 0x333, 0x444};  // the fourth is no class's
    for (u32 k = 0; k < 4; ++k) c.memory.put32(0x5B40A0 + 4 * k, class_cost[k]);
    // Fixed costs that differ at every row and level, and between the tables.
    u32 fixed_a[20], fixed_b[20];
    for (u32 i = 0; i < 20; ++i) {
        fixed_a[i] = 16 + 8 * i;
        fixed_b[i] = 3 + 2 * i * i;
        c.memory.put32(0x5B4028 + 4 * i, fixed_a[i]);
        c.memory.put32(0x5B3FB0 + 4 * i, fixed_b[i]);
    }
    const u32 extra[2] = {7, 9};  // model 0's extra cost at levels 0 and 1
    c.memory.put16(0x650530 + 2, static_cast<std::uint16_t>(extra[0]));
    c.memory.put16(0x650530 + 4 + 2, static_cast<std::uint16_t>(extra[1]));
    struct Row {
        const char* why;
        u32 player_class, answer, detail_row;
        bool extra;
        bool short_by_one;
    } rows[] = {
        {"class 0 met", 0, 0, 0, false, false},
        {"class 0 one short", 0, 0, 0, false, true},
        {"class 1 met", 1, 0, 0, false, false},
        {"class 1 one short", 1, 0, 0, false, true},
        {"class 2 met", 2, 0, 0, false, false},
        {"class 2 one short", 2, 0, 0, false, true},
        {"class 3 costs nothing", 3, 0, 0, false, false},
        {"class 3 one short", 3, 0, 0, false, true},
        {"answer 1: row 0", 3, 1, 0, false, false},
        {"answer 1: row 0, short", 3, 1, 0, false, true},
        {"answer 2: row 5", 3, 2, 5, false, false},
        {"answer 2: row 5, short", 3, 2, 5, false, true},
        {"answer 3: row 10", 3, 3, 10, false, false},
        {"answer 3: row 10, short", 3, 3, 10, false, true},
        {"answer 4: row 15", 3, 4, 15, false, false},
        {"answer 4: row 15, short", 3, 4, 15, false, true},
        {"answer 5: row 15", 3, 5, 15, false, false},
        {"answer 5: row 15, short", 3, 5, 15, false, true},
        {"only the low byte: 0x102 is row 5", 3, 0x102, 5, false, false},
        {"only the low byte: 0x102 is row 5, short", 3, 0x102, 5, false, true},
        {"the extra cost met", 3, 0, 0, true, false},
        {"the extra cost one short", 3, 0, 0, true, true},
    };
    const u32 far = 5, middle = 6, near = 7;
    for (const Row& r : rows) {
        c.memory.put32(work(0) + kFlagsA, r.player_class << 14);
        c.answer(0x456D60, r.answer);
        const auto cost = [&](u32 level) {
            return 500 - 100 * level + fixed_a[r.detail_row + level] + fixed_b[r.detail_row + level] +
                   (r.extra ? extra[level] : 0);
        };
        const std::int32_t budget =
            static_cast<std::int32_t>(cost(1) + 2 * cost(0)) - (r.short_by_one ? 1 : 0);
        const std::int32_t class_part = r.player_class == 3 ? 0 : static_cast<std::int32_t>(class_cost[r.player_class]);
        c.answer(0x44C520, static_cast<u32>(budget - 17000 + class_part));
        for (u32 k : {far, middle, near}) {
            c.memory.put32(work(k) + kFlagsA, r.extra ? 0x100u : 0u);
            c.memory.put8(work(k) + kLevel, 9);
        }
        c.putv(work(far) + 20, 0.0f, 0.0f, -1500.0f);
        c.putv(work(middle) + 20, 0.0f, 0.0f, -60.0f);
        c.putv(work(near) + 20, 0.0f, 0.0f, -30.0f);
        c.t.lod_479500();
        EXPECT_EQ(c.memory.u8(work(far) + kLevel), 1) << r.why;
        EXPECT_EQ(c.memory.u8(work(middle) + kLevel), r.short_by_one ? 1 : 0) << r.why;
        EXPECT_EQ(c.memory.u8(work(near) + kLevel), 0) << r.why;
    }
}

// Past the far plane or the screen's upper and lower bounds a car is not
// drawn; a drawn car's level falls by its depth past 1,000, 2,000, 3,000
// and 4,000, moved by its model's bias.
TEST_F(Lod, CullingByFarPlaneAndHeightAndLevelsByDepth) {
    c.memory.putf(0x5B4364, 500.0f);   // models 31 and 39
    c.memory.putf(0x6282D0, 1500.0f);  // model 40
    struct Row {
        const char* why;
        float y, z, far;
        std::int8_t model;
        bool drawn;
        std::uint8_t level;
    } rows[] = {
        {"past the far plane", 0, -1100, 1000, 0, false, 9},
        {"above the screen", 50, -20, 1000, 0, false, 9},
        {"below the screen", -50, -20, 1000, 0, false, 9},
        {"just inside the top", 47, -20, 1000, 0, true, 0},
        {"1,000 deep", 0, -1000, 1e6f, 0, true, 0},
        {"past 1,000", 0, -1001, 1e6f, 0, true, 1},
        {"past 2,000", 0, -2001, 1e6f, 0, true, 2},
        {"past 3,000", 0, -3001, 1e6f, 0, true, 3},
        {"past 4,000", 0, -4001, 1e6f, 0, true, 4},
        {"model 31 moves the levels nearer", 0, -600, 1e6f, 31, true, 1},
        {"model 39 alike", 0, -600, 1e6f, 39, true, 1},
        {"model 40 by its own bias", 0, -600, 1e6f, 40, true, 2},
        {"model 41 without one", 0, -600, 1e6f, 41, true, 0},
    };
    for (const Row& r : rows) {
        c.memory.putf(kCamera + 192, r.far);
        c.memory.put8(work(3) + 17, static_cast<std::uint8_t>(r.model));
        c.memory.put8(work(3) + kLevel, 9);
        c.putv(work(3) + 20, 0.0f, r.y, r.z);
        c.t.lod_479500();
        EXPECT_EQ(drawn(3), r.drawn) << r.why;
        EXPECT_EQ(c.memory.u8(work(3) + kLevel), r.level) << r.why;
    }
}

TEST_F(Lod, FlagsBits1KeepLevelAndRank) {
    c.memory.put32(work(4) + kFlagsA, 1);
    c.putv(work(4) + 20, 0.0f, 0.0f, -30.0f);
    c.memory.put8(work(4) + kRank, 9);
    c.t.lod_479500();
    EXPECT_TRUE(drawn(4));
    EXPECT_EQ(c.memory.u8(work(4) + kLevel), 9);
    EXPECT_EQ(c.memory.u8(work(4) + kRank), 9);
}

TEST_F(Lod, CourseOrderLinksTheLeaderFirstAndALoneCarToNothing) {
    for (u32 k = 0; k < 24; ++k) c.memory.put8(0x79FB50 + k, 0);
    c.memory.put8(0x79FB50 + 5, 2);
    c.memory.put32(work(5) + kNext, 0x1234);
    c.memory.put32(work(5) + kPrevious, 0x5678);
    c.t.lod_479500();
    EXPECT_EQ(c.bits(work(5) + kNext), 0u);
    EXPECT_EQ(c.bits(work(5) + kPrevious), 0u);

    // Three cars at course positions 30, 50 and 40.
    const u32 at[3][2] = {{2, 30}, {3, 50}, {4, 40}};
    for (const auto& a : at) {
        c.memory.put8(0x79FB50 + a[0], 2);
        c.memory.put16(work(a[0]) + 100, static_cast<std::uint16_t>(a[1]));
    }
    c.memory.put8(0x79FB50 + 5, 0);
    c.t.lod_479500();
    EXPECT_EQ(c.bits(work(3) + kNext), 0u);
    EXPECT_EQ(c.bits(work(3) + kPrevious), work(4));
    EXPECT_EQ(c.bits(work(4) + kNext), work(3));
    EXPECT_EQ(c.bits(work(4) + kPrevious), work(2));
    EXPECT_EQ(c.bits(work(2) + kNext), work(4));
    EXPECT_EQ(c.bits(work(2) + kPrevious), 0u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
