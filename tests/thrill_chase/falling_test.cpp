// The falling-objects request over planted object and debris works: the
// release ahead of the player, the fall, the burst into five pieces and the
// debris offset, rising objects and the hits.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/guest_ranges.h"
#include "thrill_fixture.h"

namespace {

using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::ThrillScene;
using u32 = std::uint32_t;
using s32 = std::int32_t;

constexpr u32 kInStretch = 0x7F8ADC, kRequired = 0x7F8ADE, kHits = 0x7F8AE2, kDebrisHits = 0x7F8AE4,
              kNext = 0x7F8AE8, kReleased = 0x7F8AF0, kPenalty = 0x7F24E8, kScore = 0x7F8AFC;
constexpr u32 kPattern = 0x7F8E00;  // five pieces of 28 bytes

// Falls as y = rest + 10 - v^2 with v growing by 1 a frame: from 10 (v 0) to
// 10, 9, 6, 1, then lands.
struct FallingScene {
    ThrillScene s;
    std::vector<std::vector<u32>> controls;  // (slot, routine) of each change
    u32 grounded = 0;
    FallingScene() {
        auto& m = s.f.memory;
        s.f.block(ThrillScene::work(310), ThrillScene::kWorkBytes * 42);  // debris slots up to 351
        s.f.block(0x64AAA0, 0x20);
        m.putf(0x5AFD24, 1000.0f);
        m.putf(0x6282D4, 0.0f);
        m.putf(0x628128, 10.0f);
        m.putf(0x5B02C0, 1.0f);
        m.putf(0x5AFC4C, 1.0f);
        m.put32(0x64AAA8 + 4 * 3, kPattern);
        for (u32 k = 0; k < 5; ++k) {
            const float e[7] = {static_cast<float>(k), 0, 0, 0.25f, 0.5f, 0.75f, 2.0f};
            for (u32 i = 0; i < 7; ++i) m.putf(kPattern + 28 * k + 4 * i, e[i]);
        }
        s.f.answers[0x440BB0] = [this](const velora::platform::PcRaceCall& c) {
            controls.push_back({c.args[0], c.args[1]});
            return 0u;
        };
        s.f.answers[0x43EB60] = [this](const velora::platform::PcRaceCall& c) {
            EXPECT_EQ(c.args[0], 256u);
            ++grounded;
            return 0u;
        };
        m.put16(kRequired, 4);
        m.put16(kInStretch, 3);
        m.put16(s.player() + 0x64, 100);
    }
    // A released type-18 object resting at y 0, now at `y` with fall time v.
    u32 object(u32 slot, float y, float v) {
        auto& m = s.f.memory;
        const u32 w = s.car(slot);
        m.put32(w + 0x5C, 18);
        m.put32(w + 0xC0, 1);
        m.putf(w + 0x40, 50.0f);
        m.putf(w + 0x44, y);
        m.putf(w + 0x48, 20.0f);
        m.putf(w + 0x74, v);
        m.putf(w + 0xA8, 0.0f);
        m.put16(w + 0xCE, 3);
        return w;
    }
    void debris_slots(u32 first, u32 end) {
        for (u32 slot = first; slot < end; ++slot) {
            s.car(slot);
            s.f.memory.put32(ThrillScene::work(slot) + 0x7C, 2);  // resting until a burst
        }
    }
    void run() { s.run(0x461940); }
};

struct Falling : ::testing::Test, FallingScene {};

TEST_F(Falling, ReleaseAheadOfThePlayer) {
    struct Case {
        const char* name;
        s32 released;
        std::int16_t release_at;
        bool releases, animation;
    };
    const Case cases[] = {
        {"the first release", 0, 140, true, true},
        {"a later release", 1, 140, true, false},
        {"beyond 40 positions ahead", 0, 141, false, false},
        {"all of the stretch released", 3, 100, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FallingScene f;
        auto& m = f.s.f.memory;
        const u32 w = f.object(40, 10.0f, 0.0f);
        m.put32(w + 0xC0, 0);
        m.put16(w + 0xCC, static_cast<std::uint16_t>(c.release_at));
        m.put32(kReleased, static_cast<u32>(c.released));
        const auto diff = GuestDiff::writable(m);
        f.run();
        // The penalty events count the four wheels (the scene's wheel words
        // have none of the exempt bits); a release marks the object and
        // counts it, the first with the passenger's animation. It starts
        // falling in the next frame: nothing else moves.
        GuestWrites want;
        want.u32(0x7F2500, 4);
        if (c.releases) want.u32(w + 0xC0, 1).u32(kReleased, static_cast<u32>(c.released + 1));
        if (c.animation) want.u32(ThrillScene::kRobotWork + 0x68, 0x220011).u32(ThrillScene::kRobotWork + 0x78, 2);
        EXPECT_TRUE(diff.wrote(want));
    }
}

TEST_F(Falling, FallsThenBurstsIntoFivePieces) {
    auto& m = s.f.memory;
    debris_slots(308, 352);
    const u32 w = object(40, 10.0f, 0.0f);
    const float heights[] = {10, 10, 9, 6};
    for (float h : heights) {
        EXPECT_EQ(m.f32(w + 0x44), h);
        run();
        EXPECT_TRUE(controls.empty());
    }
    EXPECT_EQ(m.f32(w + 0x44), 1.0f);
    run();  // 10 - 16 is below the rest: lands and bursts
    EXPECT_EQ(m.f32(w + 0x44), 0.0f);
    EXPECT_EQ(m.f32(w + 0x74), 0.0f);
    ASSERT_EQ(controls.size(), 5u);
    EXPECT_EQ(grounded, 5u);
    EXPECT_EQ(m.u32(kNext), 5u);
    for (u32 k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(controls[k], (std::vector<u32>{308 + k, 0x4AC440}));
        const u32 p = ThrillScene::work(308 + k);
        EXPECT_EQ(m.f32(p + 48), 50.0f + static_cast<float>(k));  // the matrix's translation row
        EXPECT_EQ(m.f32(p + 0x40), 50.0f + static_cast<float>(k));
        EXPECT_EQ(m.f32(p + 0x44), 10.0f);  // the ground, raised
        EXPECT_EQ(m.f32(p + 0x48), 20.0f);
        EXPECT_EQ(m.f32(p + 0xA4), 50.0f + static_cast<float>(k));
        EXPECT_EQ(m.f32(p + 0xA8), 0.0f);
        EXPECT_EQ(m.f32(p + 0x68), 0.25f);
        EXPECT_EQ(m.f32(p + 0x6C), 0.5f);
        EXPECT_EQ(m.f32(p + 0x70), 0.75f);
        EXPECT_EQ(m.f32(p + 0x50), 2.0f);
        EXPECT_EQ(m.u32(p + 0x7C), 0u);
        EXPECT_EQ(m.u32(p + 0x80), 0xFFFFFFFFu);
        EXPECT_EQ(m.u32(p + 0x94), 1u);
        EXPECT_EQ(m.u32(p + 0xC0), 1u);
    }
    // The pieces fell once in the frame of the burst (the debris scan runs
    // after the objects), again in the next; the sixth debris slot was not touched.
    run();
    EXPECT_EQ(m.f32(ThrillScene::work(308) + 0x44), 9.0f);
    EXPECT_EQ(m.u32(ThrillScene::work(313) + 0x7C), 2u);
}

TEST_F(Falling, DebrisOffsetWrapsAfterEightBurstsAndFallsBehindDeadSlots) {
    auto& m = s.f.memory;
    debris_slots(308, 352);
    const u32 w = object(40, 10.0f, 0.0f);
    for (u32 burst = 0; burst < 8; ++burst) {
        m.putf(w + 0x44, 10.0f);
        m.putf(w + 0x74, 4.0f);
        run();
        EXPECT_EQ(m.u32(kNext), 5 * (burst + 1));
    }
    EXPECT_EQ(controls.back(), (std::vector<u32>{347, 0x4AC440}));
    m.putf(w + 0x44, 10.0f);
    m.putf(w + 0x74, 4.0f);
    run();
    EXPECT_EQ(m.u32(kNext), 5u);
    EXPECT_EQ(controls.back(), (std::vector<u32>{312, 0x4AC440}));

    // A burst from 36 reaches slot 351; one with two dead slots advances by three.
    FallingScene g;
    g.debris_slots(308, 352);
    const u32 o = g.object(40, 10.0f, 4.0f);
    g.s.f.memory.put32(kNext, 36);
    g.run();
    EXPECT_EQ(g.controls.back(), (std::vector<u32>{348, 0x4AC440}));
    EXPECT_EQ(g.s.f.memory.u32(kNext), 41u);
    g.s.f.memory.put8(0x79FB48 + 310, 0);
    g.s.f.memory.put8(0x79FB48 + 311, 0);
    g.s.f.memory.putf(o + 0x44, 10.0f);
    g.s.f.memory.putf(o + 0x74, 4.0f);
    g.controls.clear();
    g.run();
    EXPECT_EQ(g.s.f.memory.u32(kNext), 3u);
    ASSERT_EQ(g.controls.size(), 3u);
    EXPECT_EQ(g.controls[2], (std::vector<u32>{312, 0x4AC440}));
}

TEST_F(Falling, RisingObjectsReturnToRest) {
    auto& m = s.f.memory;
    const u32 w = object(40, 5.0f, 3.0f);
    m.put32(w + 0xBC, 1);
    m.putf(w + 0xA4, 7.0f);
    m.putf(w + 0xAC, 8.0f);
    m.putf(w + 0xB4, -3.0f);  // rise step y
    run();
    EXPECT_EQ(m.f32(w + 0x44), 2.0f);
    EXPECT_EQ(m.u32(w + 0xBC), 1u);
    run();
    EXPECT_EQ(m.f32(w + 0x40), 7.0f);
    EXPECT_EQ(m.f32(w + 0x44), 10.0f);
    EXPECT_EQ(m.f32(w + 0x48), 8.0f);
    EXPECT_EQ(m.u32(w + 0xBC), 0u);
    EXPECT_EQ(m.f32(w + 0x74), 0.0f);
    EXPECT_TRUE(controls.empty());
}

TEST_F(Falling, HitsScoreAndDebrisHitsAreCounted) {
    auto& m = s.f.memory;
    const u32 hit = object(40, 0.0f, 0.0f), other = object(41, 0.0f, 0.0f);
    m.put32(hit + 0x7C, 1);
    m.put32(hit + 0x80, 8);
    m.put32(other + 0x7C, 1);
    m.put32(other + 0x80, 9);
    const u32 piece = s.car(320);
    m.put32(piece + 0x5C, 18);
    m.put32(piece + 0x7C, 1);
    m.put32(piece + 0x80, 8);
    m.putf(piece + 0x44, 10.0f);
    m.putf(piece + 0x74, 4.0f);
    // Pieces that do not count: of type 17, in state 3, or hit by another car.
    struct Other {
        u32 slot, type, state, by;
    };
    for (const Other& o : {Other{321, 17, 1, 8}, Other{322, 18, 3, 8}, Other{323, 18, 1, 9}}) {
        const u32 w = s.car(o.slot);
        m.put32(w + 0x5C, o.type);
        m.put32(w + 0x7C, o.state);
        m.put32(w + 0x80, o.by);
        m.putf(w + 0x44, 10.0f);
        m.putf(w + 0x74, 4.0f);
    }
    m.put32(kPenalty, 5);
    run();
    EXPECT_EQ(m.i16(kHits), 1);
    EXPECT_EQ(m.u8(kDebrisHits), 1u);
    EXPECT_EQ(m.u32(ThrillScene::kRobotWork + 0x68), 0x260009u);
    EXPECT_EQ(m.i32(kScore), 245);
    EXPECT_EQ(m.f32(piece + 0x44), 0.0f);  // landed without a burst
    EXPECT_TRUE(controls.empty());
    run();  // counted again while the state stays
    EXPECT_EQ(m.i16(kHits), 2);
    EXPECT_EQ(m.i32(kScore), 495);
}

}  // namespace
