// The LAN rank panel, the race position with its suffix, colour pulse and
// racer count, and the goal-ahead and final-stretch hints.
#include "navi_display_fixture.h"
#include "support/guest_ranges.h"

namespace {

using namespace navi_test;

// The tables get made-up handles: large digits are 0x2B001d, small digits 0x2B002d and suffixes
// 0x2B003k, so the low digit of an expected sprite tells which entry the code picked.
struct PositionRace : DisplayRace {
    PositionRace() {
        for (u32 d = 0; d < 10; ++d) {
            memory.put32(0x5C6CC0 + 4 * d, 0x2B0010 + d);  // rank digits
            memory.put32(0x5C6C98 + 4 * d, 0x2B0020 + d);  // small digits
            // The index repeats 0, 1, 2 over the digits, so a rank ending in 7 takes suffix 1 and
            // one ending in 0 takes suffix 0.
            memory.put32(0x688D68 + 4 * d, d % 3);         // suffix index by last digit
            // The tens offsets are twice the units offsets, so reading the wrong table shows up in
            // the expected x.
            memory.put8(0x6891E8 + d, static_cast<std::uint8_t>(d));       // units offsets
            memory.put8(0x6891F4 + d, static_cast<std::uint8_t>(2 * d));   // tens offsets
        }
        for (u32 k = 0; k < 4; ++k) memory.put32(0x5C6CE8 + 4 * k, 0x2B0030 + k);  // suffixes
    }
    struct Image {
        u32 sprite;
        s32 x, y;
        u32 colour;
        bool operator==(const Image&) const = default;
    };
    // Keeps the draws of kind 0x42D280, in order, as sprite, position and colour. The coordinates
    // are stored as unsigned words and go back to signed to compare with the plain integers of the
    // cases.
    std::vector<Image> images() const {
        std::vector<Image> out;
        for (const RaceHudDraw& d : draws)
            if (d.kind == 0x42D280)
                out.push_back({d.params[0], static_cast<s32>(d.params[1]), static_cast<s32>(d.params[2]), d.params[5]});
        return out;
    }
};

using Images = std::vector<PositionRace::Image>;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
// The position's only store: its sound latch.
GuestWrites sound_latched() { return GuestWrites().u32(0x689200, 1); }
constexpr u32 W = 0xFFFFFFFFu;

// The rank byte counts from zero: 11 shows as 12. The tens digit stands at 446 plus its tens
// offset plus the units digit's offset, 446 + 2 + 2 = 450, and the units digit at 486 + 2 = 488.
// The suffix, the small count digits and the fixed image 0x3000F follow. Whole vectors are
// compared, so an extra or reordered image fails too.
TEST(NaviPosition, RankSuffixAndRacerCount) {
    const struct {
        const char* name;
        std::uint8_t rank;
        // Goes to 0x7D2698, where 2 and up change the suffix choice, and 3 and 4 also move its y
        // from 86 to 56.
        u32 count, w;
        Images want;
    } cases[] = {
        {"rank byte 11 of 20", 11, 20, 0,
         {{0x2B0011, 446 + 2 + 2, 66, W}, {0x2B0012, 486 + 2, 66, W}, {0x2B0033, 522, 86, W},
          {0x2B0022, 556, 70, W}, {0x2B0020, 572, 70, W}, {0x3000F, 540, 68, W}}},
        {"rank byte 0 of 8: the table's suffix", 0, 8, 0,
         {{0x2B0011, 486 + 1, 66, W}, {0x2B0031, 522, 86, W}, {0x2B0028, 556, 70, W}, {0x3000F, 540, 68, W}}},
        {"a rank above the count shows the count", 9, 7, 0,
         {{0x2B0017, 486 + 7, 66, W}, {0x2B0031, 522, 86, W}, {0x2B0027, 556, 70, W}, {0x3000F, 540, 68, W}}},
        {"w 2: rank 1 takes suffix 0", 0, 8, 2,
         {{0x2B0011, 487, 66, W}, {0x2B0030, 522, 86, W}, {0x2B0028, 556, 70, W}, {0x3000F, 540, 68, W}}},
        {"w 2: rank 2 takes suffix 3", 1, 8, 2,
         {{0x2B0012, 488, 66, W}, {0x2B0033, 522, 86, W}, {0x2B0028, 556, 70, W}, {0x3000F, 540, 68, W}}},
        {"w 3 raises the suffix", 1, 8, 3,
         {{0x2B0012, 488, 66, W}, {0x2B0033, 522, 56, W}, {0x2B0028, 556, 70, W}, {0x3000F, 540, 68, W}}},
        {"w 4 raises the suffix too", 1, 8, 4,
         {{0x2B0012, 488, 66, W}, {0x2B0033, 522, 56, W}, {0x2B0028, 556, 70, W}, {0x3000F, 540, 68, W}}},
        {"rank 19, the teens' last, takes suffix 3", 18, 20, 0,
         {{0x2B0011, 446 + 2 + 9, 66, W}, {0x2B0019, 486 + 9, 66, W}, {0x2B0033, 522, 86, W},
          {0x2B0022, 556, 70, W}, {0x2B0020, 572, 70, W}, {0x3000F, 540, 68, W}}},
        {"rank 20 takes the table's suffix again", 19, 20, 0,
         {{0x2B0012, 446 + 4 + 0, 66, W}, {0x2B0010, 486 + 0, 66, W}, {0x2B0030, 522, 86, W},
          {0x2B0022, 556, 70, W}, {0x2B0020, 572, 70, W}, {0x3000F, 540, 68, W}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PositionRace r;
        r.memory.put8(Race::car(0) + 0xC36, c.rank);
        r.memory.put32(0x80FB2C, c.count);
        r.memory.put32(0x7D2698, c.w);
        r.memory.putf(0x844924, 0.5f);  // a pulse level no mission runs: it stays
        N n = r.n();
        // Taken after the set-up, so the difference holds just what the call stores; a pulse level
        // that moved would show here.
        const auto diff = GuestDiff::writable(r.memory);
        EXPECT_TRUE(position_4b9d80(n, Race::car(0)));
        EXPECT_EQ(r.images(), c.want);
        // The panel's first draw is of another kind, so images() leaves it out.
        EXPECT_EQ(r.draws[0].params[0], 0x2B005Fu);
        EXPECT_TRUE(diff.wrote(sound_latched()));
    }
}

// The first three blocks show how far the call gets before it stops: hidden returns true with no
// draw, variant 4 returns false after one draw, and no rank returns true after one draw. None of
// them reaches the sound latch.
TEST(NaviPosition, GatesSoundAndTheSuffixTablesEnd) {
    {
        PositionRace r;  // hidden
        r.memory.put32(0x688B3C, 1);
        N n = r.n();
        const auto diff = GuestDiff::writable(r.memory);
        EXPECT_TRUE(position_4b9d80(n, Race::car(0)));
        EXPECT_TRUE(r.draws.empty());
        EXPECT_TRUE(diff.wrote(GuestWrites()));
    }
    {
        PositionRace r;  // variant 4
        r.memory.put32(0x780258, 4);
        N n = r.n();
        const auto diff = GuestDiff::writable(r.memory);
        EXPECT_FALSE(position_4b9d80(n, Race::car(0)));
        EXPECT_TRUE(diff.wrote(GuestWrites()));
        EXPECT_EQ(r.s.missing, 0x456E30u);
        EXPECT_EQ(r.draws.size(), 1u);
    }
    {
        PositionRace r;  // no rank
        r.memory.put8(Race::car(0) + 0xC36, 255);
        N n = r.n();
        const auto diff = GuestDiff::writable(r.memory);
        EXPECT_TRUE(position_4b9d80(n, Race::car(0)));
        EXPECT_TRUE(diff.wrote(GuestWrites()));  // before the sound latch
        EXPECT_EQ(r.draws.size(), 1u);
    }
    {
        PositionRace r;  // the sound once, while the car word +0x5C is 1 past 100
        r.memory.put32(0x80FB2C, 8);
        r.memory.put32(Race::car(0) + 0x5C, 1);
        r.memory.put16(Race::car(0) + 0x64, 101);
        N n = r.n();
        // One snapshot before each call: the first call stores the latch, the second finds it set
        // and writes nothing, so one sound is queued in total.
        const auto first = GuestDiff::writable(r.memory);
        EXPECT_TRUE(position_4b9d80(n, Race::car(0)));
        EXPECT_TRUE(first.wrote(sound_latched()));
        const auto second = GuestDiff::writable(r.memory);
        EXPECT_TRUE(position_4b9d80(n, Race::car(0)));
        EXPECT_TRUE(second.wrote(GuestWrites()));
        EXPECT_EQ(r.sounds, (std::vector<u32>{0x518D}));
    }
    // The word is compared as signed: -32768 has the bits 0x8000, which as unsigned would be 32768
    // and count as past 100. The latch is stored even without a sound, so it marks the first call
    // and not a sound played.
    for (const std::int16_t word : {std::int16_t{100}, std::int16_t{-32768}}) {
        PositionRace r;  // no sound at 100 or below, the first call or not
        r.memory.put32(0x80FB2C, 8);
        r.memory.put32(Race::car(0) + 0x5C, 1);
        r.memory.put16(Race::car(0) + 0x64, static_cast<std::uint16_t>(word));
        N n = r.n();
        const auto diff = GuestDiff::writable(r.memory);
        EXPECT_TRUE(position_4b9d80(n, Race::car(0)));
        EXPECT_TRUE(r.sounds.empty()) << word;
        EXPECT_TRUE(diff.wrote(sound_latched())) << word;
    }
    {
        PositionRace r;  // a suffix index past the table names the entry
        r.memory.put32(0x80FB2C, 8);
        // Rank byte 0 shows as 1, so the entry for last digit 1 is read. Its index 400 leads to
        // 0x5C6CE8 + 4 * 400, and that address is the fault.
        r.memory.put32(0x688D68 + 4, 400);
        N n = r.n();
        EXPECT_FALSE(position_4b9d80(n, Race::car(0)));
        EXPECT_EQ(r.s.missing, 0x5C6CE8u + 1600);
    }
}

// The level rises 0.03 a call from 0: after 33 calls it is near 0.99 and the direction byte still
// holds 1, after 34 it is near 1.02 and the byte changes. Rank byte 1 shows as 2, which matches
// the last digit of the count.
TEST(NaviPosition, ThePulseTakes34CallsToTurn) {
    PositionRace r;
    r.block(0x7E0000, 0x100);
    r.memory.put8(0x836374, 1);
    r.memory.put32(0x83637C, 0x7E0000);
    r.memory.put32(0x7E0000 + 0x20, 1);  // a mission of kind 1
    r.memory.put32(0x80FB2C, 12);        // count mod 10 is 2
    r.memory.put8(Race::car(0) + 0xC36, 1);
    r.memory.put8(0x6891FE, 1);
    N n = r.n();
    int calls = 0;
    while (r.memory.u8(0x6891FE) == 1 && calls < 100) {
        // Without this, the images read after the loop would include those of earlier calls.
        r.draws.clear();
        position_4b9d80(n, Race::car(0));
        ++calls;
    }
    EXPECT_EQ(calls, 34);
    const float level = r.memory.f32(0x844924);
    EXPECT_GE(level, 1.0f);
    // The pulsing colour of the rank digit, suffix and nothing else.
    const u32 red = static_cast<u32>(static_cast<std::int32_t>((1.0f - level) * 255.0f));
    const Images got = r.images();
    ASSERT_GE(got.size(), 2u);
    // The level has passed 1, so red is negative: (1 - 1.02) * 255 truncates to -5, whose low byte
    // 0xFB lands in bits 16 to 23, while the higher bits fall on an alpha that is already 0xFF.
    // The colour is 0xFFFB3030.
    EXPECT_EQ(got[0].colour, 0xFF003030u | red << 16);
    EXPECT_EQ(got[1].colour, got[0].colour);
    EXPECT_EQ(got.back().colour, W);
    // Then it falls back towards 0.
    position_4b9d80(n, Race::car(0));
    EXPECT_LT(r.memory.f32(0x844924), level);
}

// The bar comes first, then the marks, picked from 0x5C6DDC by the car's word +0x1054. Car 2 lacks
// the byte at +18, so 0x2D0012 is absent from the expected list, while car 0 is drawn without that
// byte.
TEST(NaviPosition, RankPanelOfTheLanRace) {
    PositionRace r;
    r.memory.put8(0x7DE418, 3);
    // Slots 9 and 11 active with their mark byte; slot 10 active without it.
    for (u32 k : {0u, 1u, 2u}) r.memory.put8(0x79FB51 + k, 2);
    r.memory.put8(Race::car(1) + 18, 1);
    r.memory.put8(Race::car(3) + 18, 1);
    for (u32 k = 0; k < 4; ++k) {
        r.memory.put32(Race::car(k) + 0x1054, k);
        r.memory.put32(0x5C6DDC + 4 * k, 0x2D0010 + k);
        r.memory.put8(0x7DE47C + 108 * k, static_cast<std::uint8_t>(7 + k));
    }
    N n = r.n();
    ranks_4b99e0(n, Race::car(0));
    EXPECT_EQ(others(r.draws), (std::vector<std::string>{"429530:2d0001", "429530:2d0010", "429530:2d0011",
                                                          "429530:2d0013"}));
    // The fourth draw is car 3's mark; 10 is 7 + 3, the byte stored at 0x7DE47C + 108 * 3.
    EXPECT_EQ(r.draws[3].params[4], 10u);
    r.draws.clear();
    r.memory.put8(0x7DE418, 1);  // one LAN player: nothing
    ranks_4b99e0(n, Race::car(0));
    EXPECT_TRUE(r.draws.empty());
}

// The panel's bar by the race preset: 0x2D0002 for kinds 2 and 3, 0x2D0001
// for the other kinds up to 4, none from kind 5 on; the marks follow.
TEST(NaviPosition, RankPanelBarByPreset) {
    const struct {
        u32 preset;
        const char* bar;
    } cases[] = {{0, "429530:2d0001"}, {1, "429530:2d0001"}, {2, "429530:2d0002"},
                 {3, "429530:2d0002"}, {4, "429530:2d0001"}, {5, nullptr}, {9, nullptr}};
    for (const auto& c : cases) {
        PositionRace r;
        // With one player the panel draws nothing at all, so a missing bar could not be told from
        // an empty panel.
        r.memory.put8(0x7DE418, 2);
        r.memory.put32(0x78024C, c.preset);
        r.memory.put32(Race::car(0) + 0x1054, 0);
        r.memory.put32(0x5C6DDC, 0x2D0010);
        N n = r.n();
        ranks_4b99e0(n, Race::car(0));
        std::vector<std::string> want;
        if (c.bar != nullptr) want.push_back(c.bar);
        want.push_back("429530:2d0010");
        EXPECT_EQ(others(r.draws), want) << c.preset;
    }
}

TEST(NaviPosition, NoPulseForARankOtherThanTheCountsLastDigit) {
    // As the pulsing race but for the rank: 2 pulses, 3 and 12 keep white
    // and leave the level and its direction alone.
    for (const std::uint8_t rank : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{11}}) {
        // The whole rank is compared with the count's last digit. Byte 11 shows as 12, which
        // equals the count and ends in 2, yet it is not 2, so nothing pulses.
        PositionRace r;
        r.block(0x7E0000, 0x100);
        r.memory.put8(0x836374, 1);
        r.memory.put32(0x83637C, 0x7E0000);
        r.memory.put32(0x7E0000 + 0x20, 1);
        r.memory.put32(0x80FB2C, 12);
        r.memory.put8(Race::car(0) + 0xC36, rank);
        r.memory.put8(0x6891FE, 1);
        r.memory.putf(0x844924, 0.5f);
        N n = r.n();
        ASSERT_TRUE(position_4b9d80(n, Race::car(0)));
        const bool pulse = rank == 1;
        EXPECT_EQ(r.memory.f32(0x844924), pulse ? 0.5f + 0.03f : 0.5f) << int(rank);
        EXPECT_EQ(r.images()[0].colour == W, !pulse) << int(rank);
    }
}

TEST(NaviPosition, FinalStretchLivesOnlyInsideItsWindow) {
    FrontendSprites sprites;
    ASSERT_TRUE(sprites.bind_timing(0x2B, {FrontendSpriteTiming{30, 0, 64, 32, 0}}));
    const struct {
        u32 stage;
        float q;
        bool live;
    } cases[] = {{0, 0.64f, false}, {0, 0.65f, true}, {0, 0.71f, true}, {0, 0.72f, false},
                 {1, 0.69f, false}, {1, 0.7f, true},  {1, 0.75f, false}, {2, 0.7f, false}};
    PositionRace r;
    r.s.sprites = &sprites;
    // The slot holds a sprite handle, and a negative value means none. Zero would read as a live
    // handle, so the slot must start as kNone.
    r.memory.put32(0x8448A8, kNone);
    N n = r.n();
    // One race and one slot run through the cases, so a row also tests the change from the row
    // before: 0.72 after 0.71 must clear a live handle.
    for (const auto& c : cases) {
        r.memory.put32(Race::car(0) + 0x68, c.stage);
        r.memory.putf(Race::car(0) + 0x102C, c.q);
        final_stretch_4bb890(n, Race::car(0));
        EXPECT_EQ(static_cast<std::int32_t>(r.memory.u32(0x8448A8)) >= 0, c.live) << c.stage << " " << c.q;
    }
    // Presets 1 and 4 have it as 0 does; 2 and 3 have none.
    for (const u32 preset : {1u, 4u, 3u}) {
        r.memory.put32(0x8448A8, kNone);
        r.memory.put32(0x78024C, preset);
        r.memory.put32(Race::car(0) + 0x68, 0);
        r.memory.putf(Race::car(0) + 0x102C, 0.66f);
        final_stretch_4bb890(n, Race::car(0));
        EXPECT_EQ(static_cast<std::int32_t>(r.memory.u32(0x8448A8)) >= 0, preset != 3) << preset;
        // The next round overwrites the slot with kNone, which would lose the handle of a sprite
        // still in use.
        if (r.memory.u32(0x8448A8) != kNone) sprites.release(r.memory.u32(0x8448A8));
    }
    r.memory.put32(0x8448A8, kNone);
    // Presets 2 and 3 have no final stretch; without sprites the attempt faults.
    r.memory.put32(0x78024C, 2);
    r.memory.put32(Race::car(0) + 0x68, 0);
    r.memory.putf(Race::car(0) + 0x102C, 0.66f);
    final_stretch_4bb890(n, Race::car(0));
    EXPECT_EQ(r.memory.u32(0x8448A8), kNone);
    r.memory.put32(0x78024C, 0);
    r.s.sprites = nullptr;
    final_stretch_4bb890(n, Race::car(0));
    EXPECT_EQ(r.s.missing, 0x428320u);
    EXPECT_EQ(r.memory.u32(0x8448A8), kNone);
}

// The hint is made once the car's word +0x64 exceeds the object's word less 35, provided the car
// word +0x5C is 0. Later calls keep the same handle, and setting +0x5C to 1 releases it.
TEST(NaviPosition, GoalAheadOnceThePlayerNearsTheObject) {
    FrontendSprites sprites;
    ASSERT_TRUE(sprites.bind_timing(0x2B, std::vector<FrontendSpriteTiming>(0x5B, FrontendSpriteTiming{30, 0, 64, 32, 0})));
    PositionRace r;
    r.s.sprites = &sprites;
    r.stage(20, 0, 3);  // course value 3
    r.on_stage(20);
    r.block(0xAB0000, 0x100);
    r.memory.put32(0x6A54E0 + 4 * 3, 0xAB0000);
    r.memory.put16(0xAB0000 + 0x7E, 200);
    r.memory.put32(0x842A98, kNone);
    N n = r.n();
    // 200 - 35 must lie below the car's word +0x64.
    r.memory.put16(Race::car(0) + 0x64, 165);
    goal_ahead_4bb970(n, Race::car(0));
    EXPECT_EQ(r.memory.u32(0x842A98), kNone);
    r.memory.put16(Race::car(0) + 0x64, 166);
    r.memory.put32(Race::car(0) + 0x5C, 1);  // running: none made, none to release
    goal_ahead_4bb970(n, Race::car(0));
    EXPECT_EQ(r.memory.u32(0x842A98), kNone);
    r.memory.put32(Race::car(0) + 0x5C, 0);
    goal_ahead_4bb970(n, Race::car(0));
    const u32 handle = r.memory.u32(0x842A98);
    ASSERT_NE(handle, kNone);
    goal_ahead_4bb970(n, Race::car(0));
    EXPECT_EQ(r.memory.u32(0x842A98), handle);  // made once
    r.memory.put32(Race::car(0) + 0x5C, 1);
    goal_ahead_4bb970(n, Race::car(0));
    EXPECT_EQ(r.memory.u32(0x842A98), kNone);
    // The saved handle shows that the sprite itself was released and not just the slot cleared.
    EXPECT_EQ(sprites.get(handle)->in_use, 0);
}

}  // namespace
