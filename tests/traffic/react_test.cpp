// The reactions of two touching cars on the traffic course: thresholds by
// course set, impact sounds and their hold, the velocity exchanges, the
// boost, the crash kinds and the calls of a side hit in order.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "support/traffic_contact.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::test_support::ContactCourse;
using velora::driving::X87;
using u32 = std::uint32_t;

constexpr u32 kVel = 0x20, kSpeed = 0x1C4, kFlags = 4, kHold = 0xD22, kHitWord = 0x2F0, kType = 0x324;

struct React : ::testing::Test {
    ContactCourse c;
    const u32 p = ContactCourse::kPlayer, a = ContactCourse::car(0), b = ContactCourse::car(1);
    React() {
        c.memory.putf(0x5B43A4, 0.5f);  // the speed unit of the counts
        for (u32 w : {p, a, b}) c.clear_sides(w);
    }
    std::vector<u32> sounds() const {
        std::vector<u32> out;
        for (const auto& call : c.calls)
            if (call.address == 0x424940) out.push_back(call.args[0]);
        return out;
    }
    float v(u32 w, u32 i) const { return c.memory.f32(w + kVel + 4 * i); }
};

TEST_F(React, ThresholdsTakeTheColumnOfTheCourseSetAndConvertCountsAsUnsigned) {
    struct Row {
        u32 set, heavy, medium;
        double heavy_value, medium_value;
    } rows[] = {
        {2, 20, 8, 10.0, 4.0},                   // first column
        {3, 20, 8, 6.0, 2.0},                    // second column (12 and 4)
        {0, 0xFFFFFFFFu, 0x7FFFFFFFu, 2147483648.0, 1073741824.0},  // 2^32 x 0.5; the product rounded
    };
    for (const Row& r : rows) {
        c.memory.put32(0x78024C, r.set);
        if (r.set == 0) {
            c.memory.put32(0x6AC89C, r.heavy);
            c.memory.put32(0x6AC898, r.medium);
        }
        EXPECT_EQ(c.t.thr_6ac89c().value, r.heavy_value) << r.set;
        EXPECT_EQ(c.t.thr_6ac898().value, r.medium_value) << r.set;
    }
    EXPECT_EQ(c.t.base_4f65b0(), 0x7FFFFFFFu);
}

TEST_F(React, ImpactSoundWaitsForTheHoldAndPicksTheColumn) {
    struct Row {
        u32 cls;
        u32 sound;
    } rows[] = {{1, 108}, {2, 104}, {0, 100}};
    for (const Row& r : rows) {
        c.calls.clear();
        c.memory.put8(a + kHold, 0);
        c.memory.put32(a + 0x31C, r.cls);
        c.t.impact_se_4f67a0(a, 1);
        c.t.impact_se_4f67a0(a, 1);
        EXPECT_EQ(sounds(), std::vector<u32>{r.sound}) << "one sound, then the hold";
        EXPECT_EQ(c.memory.u8(a + kHold), 60);
    }
    // The model's column for the other car's sound; a quiet car plays none.
    struct Model {
        std::uint8_t model;
        u32 sound;
    } models[] = {{31, 308}, {39, 304}, {43, 304}, {44, 300}};
    for (const Model& m : models) {
        c.calls.clear();
        c.memory.put8(a + kHold, 0);
        c.memory.put8(b + 0x11, m.model);
        c.t.impact_se_4f65d0(b, a, 3);
        EXPECT_EQ(sounds(), std::vector<u32>{m.sound}) << int(m.model);
    }
    c.calls.clear();
    c.memory.put8(a + kHold, 0);
    c.memory.putf(0x628324, 2.0f);
    c.t.impact_se_4f67a0(a, 0);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(React, ExchangeWithTheHeldCarDoesNothing) {
    c.putv(a + 0x14, 0.0f, 0.0f, 0.0f);
    c.putv(b + 0x14, 2.0f, 0.0f, 0.0f);
    c.velocity(a, 3.0f, 0.0f, 0.0f);
    c.velocity(b, -3.0f, 0.0f, 0.0f);
    c.memory.put32(b + kFlags, 0x400000);
    c.memory.put32(a + 0xDA0, c.memory.u32(b));
    c.t.exchange_4f8210(a, b);
    EXPECT_EQ(v(a, 0), 3.0f);
    EXPECT_EQ(v(b, 0), -3.0f);
    EXPECT_EQ(c.bits(a + kFlags) & 0x4000000u, 0u);
    // Held with another car: the exchange runs (closing 6: medium factor 0.5).
    c.memory.put32(a + 0xDA0, 410);
    c.t.exchange_4f8210(a, b);
    EXPECT_EQ(v(a, 0), 3.0f - 0.5f * (0.5f * 6.0f));
    EXPECT_EQ(v(b, 0), 0.5f * (0.5f * 6.0f) + -3.0f);
    EXPECT_EQ(c.memory.f32(a + kSpeed), std::fabs(v(a, 0)));
}

TEST_F(React, RestitutionUsesBothVelocitiesAsTheyWereBeforeEitherChange) {
    c.putv(a + 0x14, 0.0f, 0.0f, 0.0f);
    c.putv(b + 0x14, 2.0f, 0.0f, 0.0f);
    struct Row {
        u32 set;
        float r;
    } rows[] = {{2, 0.2f}, {3, 0.5f}};
    for (const Row& row : rows) {
        c.memory.put32(0x78024C, row.set);
        c.memory.put32(a + kFlags, 0);
        c.memory.put32(b + kFlags, 0);
        c.velocity(a, 3.0f, 0.0f, 0.0f);
        c.velocity(b, -3.0f, 0.0f, 0.0f);
        c.t.exchange_4f7bf0(a, b);
        // Closing 6 lies between the medium and heavy thresholds of either
        // column: each change is m (Vo - Vs) R with m 0.5.
        EXPECT_EQ(v(a, 0), (0.5f * (-3.0f - 3.0f)) * row.r + 3.0f) << row.set;
        EXPECT_EQ(v(b, 0), (0.5f * (3.0f - -3.0f)) * row.r + -3.0f) << row.set;
        EXPECT_EQ(c.bits(b + kFlags) & 0x4000000u, 0x4000000u);
    }
}

TEST_F(React, BoostOnlyAboveItsLimitToTheFixedLength) {
    c.memory.put32(a + kFlags, 1);
    c.memory.put32(a + kHitWord, 0x1D);
    // The limit is compared as the game's x87 compare makes it: a NaN speed
    // is not at or below it, so that car is boosted too.
    struct Row {
        float x, z;
        bool nan_speed, boosted;
    } rows[] = {{6.0f, 8.0f, false, false}, {18.0f, 24.0f, false, true}, {8.0f, 6.0f, true, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.x);
        c.velocity(a, r.x, 0.0f, r.z);
        c.t.speed_1c4(a);
        if (r.nan_speed) c.memory.putf(a + kSpeed, std::nanf(""));
        c.t.boost_4f6820(a);
        if (!r.boosted) {
            EXPECT_EQ(v(a, 0), r.x);
            EXPECT_EQ(c.memory.f32(a + kSpeed), 10.0f);
            continue;
        }
        const float k = std::bit_cast<float>(0x3FB12FE9u), length = std::hypot(r.x, r.z);
        EXPECT_FLOAT_EQ(v(a, 0), r.x / length * k);
        EXPECT_FLOAT_EQ(v(a, 2), r.z / length * k);
        EXPECT_NEAR(c.memory.f32(a + kSpeed), k, 1e-6f);
    }
    // Hit code 7 without bit 0 is not boosted.
    c.memory.put32(a + kHitWord, 0x1C);
    c.velocity(a, 18.0f, 0.0f, 24.0f);
    c.t.speed_1c4(a);
    c.t.boost_4f6820(a);
    EXPECT_EQ(v(a, 0), 18.0f);
}

struct Rival : React {
    // e = a hit by b (two traffic cars): b runs into e from behind at 12.
    Rival() {
        c.putv(a + 0x14, 0.0f, 0.0f, 10.0f);
        c.putv(b + 0x14, 0.0f, 0.0f, 5.0f);
        c.velocity(a, 0.0f, 0.0f, 0.0f);
        c.velocity(b, 0.0f, 0.0f, 12.0f);
        c.memory.put32(a + kFlags, 1);
        c.memory.put32(b + kFlags, 1);
        c.memory.put32(b + 0x5C, 2);  // neither branch word 0 nor 1: the closing speed counts
        c.memory.put32(a + 0xB4C, 0);
        c.memory.put32(a + kType, 0);
    }
};

TEST_F(Rival, FlagBit0ClearPlaysOnlyTheLightSound) {
    c.memory.put32(a + kFlags, 0);
    c.memory.put32(a + 0x31C, 2);
    c.t.react_4f76e0(a, b);
    EXPECT_EQ(c.count(0x4A6EA0), 0u);
    EXPECT_EQ(sounds(), std::vector<u32>{4});
}

TEST_F(Rival, HeavyHitStartsTheHeavyKindUnlessItIsKind14) {
    struct Row {
        u32 kind;
        std::size_t crashes;
    } rows[] = {{6, 1}, {14, 0}};
    for (const Row& r : rows) {
        c.calls.clear();
        c.memory.put8(a + kHold, 0);
        c.memory.put8(a + 0x282, 0);
        c.memory.put32(0x6AC8D4, r.kind);
        c.t.react_4f76e0(a, b);
        EXPECT_EQ(c.count(0x4A6EA0), r.crashes) << r.kind;
        EXPECT_EQ(sounds(), std::vector<u32>{300}) << "the heavy row";
        EXPECT_EQ(c.memory.u8(a + 0x282), r.crashes ? 64 : 0);
        if (r.crashes) { EXPECT_EQ(c.calls[c.calls.size() - 3].args[1], r.kind); }
    }
}

TEST_F(React, PlayersSideHitCallsInOrder) {
    // The player's car at 10 runs into a traffic car standing 3 ahead.
    c.memory.put32(p + kFlags, 1);
    c.putv(p + 0x14, 0.0f, 0.0f, 0.0f);
    c.putv(a + 0x14, 0.0f, 0.0f, 3.0f);
    c.velocity(p, 0.0f, 0.0f, 10.0f);
    c.velocity(a, 0.0f, 0.0f, 0.0f);
    c.memory.put32(p + 0x5C, 0);
    c.t.react_4f6fe0(p, a);
    const std::vector<u32> order = {0x55A930, 0x55A930, 0x4A6EA0, 0x55A930, 0x45C440, 0x4A6EA0,
                                    0x424940, 0x55A930, 0x424940, 0x43D470};
    EXPECT_EQ(c.since(0), order);
    EXPECT_EQ(c.calls[2].args[0], p);
    EXPECT_EQ(c.calls[2].args[1], 7u);
    EXPECT_EQ(c.calls[2].args[2], 1u);
    EXPECT_EQ(c.calls[5].args[0], a);
    EXPECT_EQ(c.calls[5].args[1], 19u) << "hard hit of a car of type 0";
    EXPECT_EQ(sounds(), (std::vector<u32>{101, 300}));
    EXPECT_EQ(c.bits(p + 0xDA0), 410u);
    EXPECT_EQ(c.bits(p + 0xDA8), c.bits(a));
    EXPECT_EQ(c.bits(p + 0xDAC), 19u);
    EXPECT_EQ(c.bits(p + kFlags) & 0x480000u, 0x80000u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
