// NAVI_PUB init and control over a synthetic race block set: the reset
// words, the support check, the quest route count against the copied
// tables, the participant blocks, and per-tick stage, timer, beep, mission
// label and LAN words.
#include <gtest/gtest.h>

#include <string>

#include "navi_race_fixture.h"
#include "support/guest_ranges.h"
#include "support/synthetic_image.h"

namespace {

using namespace navi_test;

// Quest route records: quest 1 ends at once; quest 2 counts one of three
// entries; quest 3 has 32 entries and no end; quest 4 counts one entry before
// a head of 0 that ends it; quest 41 runs past the table.
// Quest 2 of the other presets' table counts two.
void place_routes(velora::test_support::SyntheticImage& image) {
    const auto entry = [&](u32 table, u32 quest, u32 i, std::int16_t a, std::int16_t b, std::uint16_t c) {
        const u32 at = table + 320 * quest + 10 * i;
        image.put16(at, static_cast<std::uint16_t>(a));
        image.put16(at + 2, static_cast<std::uint16_t>(b));
        image.put16(at + 4, c);
    };
    entry(0x5A94D8, 2, 0, 1, 1, 26);
    entry(0x5A94D8, 2, 1, 1, 1, 25);
    entry(0x5A94D8, 2, 2, 3, 0, 3);
    for (u32 i = 0; i < 32; ++i) entry(0x5A94D8, 3, i, 1, 1, 0);
    entry(0x5A94D8, 4, 0, 1, 1, 0);
    entry(0x5A94D8, 4, 1, 0, 1, 0);
    for (u32 i = 0; i < 19; ++i) entry(0x5A94D8, 41, i, 1, 1, 0);
    image.put16(0x5A94D8 + 320 * 41 + 190, 1);  // the last head inside the table
    entry(0x5AC818, 2, 0, 4, 2, 0);
    entry(0x5AC818, 2, 1, 4, 2, 25);
    // The support check's kind table: every kind served but kind 7.
    for (u32 i = 0; i < 18; ++i) image.put8(0x45DCCC + i, i == 2 ? 1 : 2);
    // Label pairs {key, value}: a negative key never matches.
    image.put8(0x5B3C34, 0x83);
    image.put8(0x5B3C35, 0x11);
    image.put8(0x5B3C36, 3);
    image.put8(0x5B3C37, 0x44);
}

class NaviControl : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        velora::test_support::SyntheticImage image;
        place_routes(image);
        std::string error;
        ASSERT_TRUE(velora::test_support::install_synthetic_image(
            image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
            << error;
    }
    // The player's stage 6 at level 5 with course value `value`: quest
    // number `value` (below 15) or `value` - 15.
    static void course(Race& r, u32 value) {
        r.stage(6, 5, value);
        r.on_stage(6);
    }
};

// The init's writes, step by step, over navigation blocks filled 0xA5 (but
// the executable's block at 0x688B00), so that its zeroes show.
namespace init {

using velora::test_support::GuestWrites;

void fill_blocks(Race& r) {
    for (const NaviPubGlobals::Block& b : NaviPubGlobals::kBlocks)
        if (b.guest != 0x688B00)
            for (u32 i = 0; i < b.length; ++i) r.memory.put8(b.guest + i, 0xA5);
}
void words(GuestWrites& w, std::initializer_list<u32> at, u32 v) {
    for (u32 a : at) w.u32(a, v);
}
void run(GuestWrites& w, u32 from, u32 count, u32 v) {
    for (u32 i = 0; i < count; ++i) w.u32(from + 4 * i, v);
}

// The work area and the Thrill Chase words, before the support check.
void reset_words(GuestWrites& w, bool kmh, u32 traffic) {
    w.u32(0x84477C, 0);
    w.u32(0x844778, kmh ? 0x2C00AF : 0x2C00B1).u32(0x842C0C, kmh ? 0x2C00AE : 0x2C00B0);
    w.f32(0x688B30, kmh ? 1.0f : 0.6215f);
    words(w, {0x8447F8, 0x8446EC, 0x8446D0}, 1);
    run(w, 0x8447AC, 14, kNone);
    words(w, {0x8446C8, 0x8446E4}, 0);
    w.u16(0x8446E8, 0).u16(0x8447F4, 0).u32(0x842BF0, kNone).u16(0x8447A4, 0);
    words(w, {0x8447E4, 0x844844, 0x84488C}, kNone);
    run(w, 0x8447FC, traffic, 0);
    run(w, 0x844630, 32, kNone);
    w.u16(0x844708, 0).u16(0x844900, 0);
    words(w, {0x8447F0, 0x844904, 0x842C10}, 0);
    words(w, {0x7F1C94, 0x7F23DC, 0x7F1CAC, 0x7F23C4, 0x7F1C80}, 0);
    for (u32 k = 0; k < 16; ++k) w.u32(0x7F2038 + 56 * k, 0).u32(0x7F2038 + 56 * k + 0x24, kNone);
    words(w, {0x7F8B20, 0x7F8B24, 0x7F1C64, 0x7F1994, 0x7F8B28}, 0);
    w.u16(0x7F8B2C, 0);
    words(w, {0x7F8B30, 0x7F2988}, 0);
    w.f32(0x7F1C38, 0.0f).f32(0x7F1C40, 0.0f);
    words(w, {0x7F8B4C, 0x7F8B50}, 0);
    words(w, {0x7F8B54, 0x7F8B58}, kNone);
    w.u16(0x7F8B5C, 0);
    words(w, {0x7F8B60, 0x7F8B64}, 0);
    w.f32(0x7F8B6C, 0.0f).f32(0x7F8B70, 0.0f).u16(0x7F8BB4, 0).u16(0x7F8BB6, 0);
    words(w, {0x7F8B68, 0x7F2434, 0x7F246C, 0x7F2474}, kNone);
    run(w, 0x7F24EC, 7, 0);
    w.u32(0x7F2428, 3);
    words(w, {0x7F2430, 0x7F2470, 0x7F24C8, 0x7F24D0, 0x7F24D4, 0x7F24E8, 0x7F24E4, 0x7F2478, 0x7F2508}, 0);
    run(w, 0x7F2438, 5, 0);
    run(w, 0x7F244C, 5, 0);
    words(w, {0x7F247C, 0x7F2460, 0x7F2464, 0x7F2468, 0x7F2524, 0x7F2528, 0x7F1978, 0x7F8AFC, 0x7F19F8}, 0);
    for (u32 k = 0; k < 20; ++k) {
        const u32 rec = 0x7F1A08 + 28 * k;
        w.u32(rec, 0).u32(rec + 0x14, kNone).u16(rec + 0x18, 0xFFFF);
    }
    words(w, {0x7F1C54, 0x7F1C58, 0x7F1C5C, 0x7F1C3C}, 0);
    w.u16(0x7F1CA8, 0).u32(0x7F1C60, 0).u16(0x7F1C5A, 0xFFFF);
}

// The route count, the quest records and the words after them.
void quests(GuestWrites& w, u32 routes) {
    w.u32(0x7F24CC, routes);
    w.u32(0x7F24B8, 0).u32(0x7F24BC, 0);
    for (u32 n = 0; n < 15; ++n) {
        const u32 q = 0x7F2548 + 68 * n;
        run(w, q, 17, 0);
        w.u8(q, 0xFF).u32(q + 4, 41);
        run(w, q + 8, 5, kNone);
        w.u8(q + 0x40, 0);
    }
    w.u32(0x7F8B34, 0).u32(0x688B34, kNone);
    run(w, 0x8446B0, 4, 0);
    run(w, 0x8446D4, 4, 0);
    run(w, 0x844894, 4, 0);
    w.u32(0x8448A4, 0);
    run(w, 0x844780, 8, 0);
    run(w, 0x84481C, 8, 0);
    run(w, 0x844710, 8, 0);
    run(w, 0x844848, 16, 0);
    w.u16(0x844840, 0).f32(0x8448AC, 0.0f);
}

// An active participant's block with its rank.
void participant(GuestWrites& w, u32 k, u32 rank) {
    const u32 b = 0x842C18 + 632 * k;
    run(w, b, 3, 0);
    w.f32(b + 0x0C, 0.0f).u32(b + 0x10, 0).u32(b + 0x14, rank).u32(b + 0x18, rank).u32(b + 0x1C, 0);
    run(w, b + 0x20, 15, 0);
    run(w, b + 0x5C, 15, kNone);
    w.u32(b + 0x98, 0).u32(b + 0x9C, 0).u32(b + 0xA0, kNone);
    run(w, b + 0xA4, 3, 0);
    w.u32(b + 0xB0, kNone).u32(b + 0xB4, 0);
    words(w, {b + 0xC0, b + 0xC8, b + 0xD0, b + 0xD8}, 0);
    for (u32 i = 0; i < 6; ++i) w.f32(b + 0x25C + 4 * i, 0.0f);
    w.f32(b + 0x274, -45.0f);
}
void after_blocks(GuestWrites& w) {
    w.u32(0x844890, 0).u32(0x8447A8, kNone).u32(0x8446CC, kNone).f32(0x84470C, 200.0f);
    w.u32(0x844704, kNone).u32(0x842A9C, kNone);
}

// The bytes, the rival labels, the bonus rows' timers and the last words.
void labels(GuestWrites& w) {
    w.u8(0x8447A0, 0xFF).u8(0x8447EC, 0xFF).u8(0x844888, 0xFF);
    for (u32 i = 0; i < 6; ++i) {
        const u32 l = 0x842AA0 + 56 * i;
        w.u8(l, 0).u8(l + 1, 0).u32(l + 8, 0).u8(l + 0x0C, static_cast<std::uint8_t>(i));
        w.u8(l + 0x0D, static_cast<std::uint8_t>(i)).u8(l + 0x0E, 0xFF).u8(l + 0x0F, 0).u8(l + 0x10, 1);
        w.u32(l + 0x14, 0).u32(l + 0x18, 0);
        for (u32 f = 0x1C; f <= 0x28; f += 4) w.f32(l + f, 0.0f);
        w.u32(l + 0x2C, 0).u32(l + 0x30, 0).u32(l + 0x34, kNone);
    }
    run(w, 0x8428B8, 120, 0);
    for (u32 k = 0; k < 10; ++k) w.u32(0x8444C8 + 36 * k + 0x0C, kNone);
    words(w, {0x8448A8, 0x842A98, 0x844700}, kNone);
    w.u32(0x8446FC, 0).u32(0x8446C0, 0);
    for (u32 i = 0; i < 20; ++i) w.f32(0x8448B0 + 4 * i, 0.0f);
    w.f32(0x8446C4, 0.0f);
}

// A whole init that succeeds with the player alone active.
GuestWrites whole(bool kmh, u32 traffic, u32 routes, u32 player_rank) {
    GuestWrites w;
    reset_words(w, kmh, traffic);
    quests(w, routes);
    participant(w, 0, player_rank);
    after_blocks(w);
    labels(w);
    return w;
}

}  // namespace init

TEST_F(NaviControl, InitSpeedUnitsAndTrafficWords) {
    struct Case {
        u32 units, traffic;
        u32 label, highlight;
        float factor;
        int zeroed;
    };
    const Case cases[] = {{0, 0, 0x2C00AF, 0x2C00AE, 1.0f, 0}, {1, 3, 0x2C00B1, 0x2C00B0, 0.6215f, 3}};
    for (const Case& c : cases) {
        Race r;
        init::fill_blocks(r);
        course(r, 1);
        r.memory.put32(0x7C24BC, c.units);
        r.memory.put32(0x680AD4, c.traffic);
        for (u32 i = 0; i < 4; ++i) r.memory.put32(0x8447FC + 4 * i, 0x55);
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        ASSERT_TRUE(navi_pub_init_4bc9e0(r.s));
        // The whole init: the player alone, ranked 0 in the race state,
        // quest 1 counting no route; the level lookup's cache takes stage 6
        // and its level 5.
        auto want = init::whole(c.units == 0, c.traffic, 0, 0);
        EXPECT_TRUE(diff.wrote(want.u32(0x635F2C, 6).u32(0x635F30, 5)));
        EXPECT_EQ(r.memory.u32(0x844778), c.label);
        EXPECT_EQ(r.memory.u32(0x842C0C), c.highlight);
        EXPECT_EQ(r.memory.u32(0x688B30), bits(c.factor));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(r.memory.u32(0x8447FC + 4 * i), i < c.zeroed ? 0u : 0x55u) << "traffic word " << i;
    }
    EXPECT_EQ(bits(0.6215f), 0x3F1F1AA0u);
}

TEST_F(NaviControl, InitRouteCountAndItsTableBounds) {
    struct Case {
        const char* what;
        u32 value, preset;
        bool ok;
        u32 count, missing;
    };
    const Case cases[] = {
        {"first entry not positive", 1, 0, true, 0, 0},
        {"u16 +4 of 26 not counted, 25 counted, s16 +2 of 0 not", 2, 0, true, 1, 0},
        {"32 entries without an end", 3, 0, true, 32, 0},
        {"a head of 0 ends the entries", 4, 0, true, 1, 0},
        {"the other presets' table", 2, 1, true, 2, 0},
        {"quest 41 runs past the copied bytes", 56, 0, false, 19, 0x45E0C5},
        {"quest 42 starts past them", 57, 0, false, 0, 0x45E0C5},
    };
    for (const Case& c : cases) {
        Race r;
        init::fill_blocks(r);
        course(r, c.value);
        r.memory.put32(0x78024C, c.preset);
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        EXPECT_EQ(navi_pub_init_4bc9e0(r.s), c.ok) << c.what;
        EXPECT_EQ(r.memory.u32(0x7F24CC), c.count) << c.what;
        EXPECT_EQ(r.s.missing, c.missing) << c.what;
        // A count that reads past the table stops the init with the count
        // it had; the level cache holds stage 6 at level 5 either way.
        velora::test_support::GuestWrites want;
        if (c.ok) {
            want = init::whole(true, 0, c.count, 0);
        } else {
            // The quest number stays stored in the record of the stage's
            // level 5, which the quest records' reset would have cleared.
            init::reset_words(want, true, 0);
            want.u32(0x7F2548 + 68 * 5 + 4, c.value - 15).u32(0x7F24CC, c.count);
        }
        EXPECT_TRUE(diff.wrote(want.u32(0x635F2C, 6).u32(0x635F30, 5))) << c.what;
    }
}

TEST_F(NaviControl, InitSupportCheckOfActiveObjects) {
    struct Case {
        const char* what;
        u32 preset, kind;
        std::uint8_t state;
        u32 missing;
    };
    const Case cases[] = {
        {"kind 10", 0, 10, 2, 0x43F2F0},       {"kind 34", 0, 34, 6, 0x43F2F0},
        {"kind 57", 0, 57, 2, 0x43F2F0},       {"kind 7, table byte 1", 0, 7, 2, 0x45D950},
        {"kind 8, table byte 2", 0, 8, 2, 0},  {"kind 23, outside the table", 0, 23, 2, 0},
        {"inactive slot", 0, 10, 1, 0},        {"another preset", 1, 10, 2, 0},
    };
    for (const Case& c : cases) {
        Race r;
        init::fill_blocks(r);
        course(r, 2);
        r.memory.put32(0x7F24CC, 0x55);
        r.memory.put32(0x78024C, c.preset);
        r.memory.put8(0x79FB48 + 307, c.state);
        r.memory.put32(0x799B38 + 60 * 307, kWorks);
        r.memory.put32(kWorks + 0x5C, c.kind);
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        EXPECT_EQ(navi_pub_init_4bc9e0(r.s), c.missing == 0) << c.what;
        // A refusal keeps the reset words alone; a pass runs the whole init
        // (whose level lookup caches stage 6 at level 5).
        velora::test_support::GuestWrites want;
        if (c.missing != 0) {
            init::reset_words(want, true, 0);
        } else {
            want = init::whole(true, 0, c.preset == 0 ? 1 : 2, 0);
            want.u32(0x635F2C, 6).u32(0x635F30, 5);
        }
        EXPECT_TRUE(diff.wrote(want)) << c.what;
        EXPECT_EQ(r.s.missing, c.missing) << c.what;
        // The reset words before the check stay written.
        EXPECT_EQ(r.memory.u32(0x8447F8), 1u) << c.what;
        // A refusal stops before the routes are counted (two in the other
        // presets' table).
        EXPECT_EQ(r.memory.u32(0x7F24CC), c.missing != 0 ? 0x55u : c.preset == 0 ? 1u : 2u) << c.what;
    }
}

TEST_F(NaviControl, InitResetsTheNavigationWordsAndParticipantBlocks) {
    Race r;
    course(r, 1);
    r.memory.put32(0x78026C, 13);  // ranks from the rank table
    r.activate(1, 1);
    r.activate(2, 0);  // active slot, but its count byte is 0
    r.memory.put8(0x79FB48 + 8 + 3, 1);
    r.memory.put8(Race::car(3) + 0x12, 1);  // count byte, slot not active
    init::fill_blocks(r);
    for (u32 k = 0; k < 10; ++k) r.memory.put32(0x842C18 + 632 * k, 0x77);
    const auto diff = velora::test_support::GuestDiff::writable(r.memory);
    ASSERT_TRUE(navi_pub_init_4bc9e0(r.s)) << std::hex << r.s.missing;
    {
        // The whole init: blocks 0 and 1 with the ranks of car numbers 0
        // and 1 from the rank table; the level cache takes stage 6.
        auto want = init::whole(true, 0, 0, 5);
        init::participant(want, 1, 4);
        EXPECT_TRUE(diff.wrote(want.u32(0x635F2C, 6).u32(0x635F30, 5)));
    }
    PcRaceMemory& m = r.memory;
    // Participant blocks 0 and 1 only; the rank of car numbers 0 and 1.
    for (u32 k = 0; k < 10; ++k) {
        const u32 b = 0x842C18 + 632 * k;
        if (k > 1) {
            EXPECT_EQ(m.u32(b), 0x77u) << "block " << k;
            continue;
        }
        EXPECT_EQ(m.u32(b), 0u);
        EXPECT_EQ(m.u32(b + 0x14), 5 - k);
        EXPECT_EQ(m.u32(b + 0x18), 5 - k);
        EXPECT_EQ(m.u32(b + 0x5C), kNone);
        EXPECT_EQ(m.u32(b + 0x94), kNone);
        EXPECT_EQ(m.u32(b + 0xA0), kNone);
        EXPECT_EQ(m.u32(b + 0xB0), kNone);
        EXPECT_EQ(m.u32(b + 0x274), bits(-45.0f));
    }
    const struct {
        u32 address, value;
    } words[] = {
        {0x8447F8, 1},          {0x8446EC, 1},          {0x8447AC, kNone},     {0x8447E0, kNone},
        {0x842BF0, kNone},      {0x844844, kNone},      {0x84488C, kNone},     {0x844630, kNone},
        {0x8446AC, kNone},      {0x7F2038 + 0x24, kNone}, {0x7F2428, 3},      {0x7F1A08 + 0x14, kNone},
        {0x7F1C58, 0xFFFF0000}, {0x7F2548 + 4, 41},     {0x7F2548 + 8, kNone}, {0x688B34, kNone},
        {0x844890, 0},          {0x8447A8, kNone},      {0x84470C, bits(200.0f)}, {0x842A9C, kNone},
        {0x842AA0 + 56 * 5 + 0x0C, 0xFF0505}, {0x842AA0 + 0x34, kNone}, {0x8444C8 + 36 * 9 + 0x0C, kNone},
        {0x8448A8, kNone},      {0x844700, kNone},      {0x8448FC, 0},
    };
    for (const auto& w : words) EXPECT_EQ(m.u32(w.address), w.value) << std::hex << w.address;
    EXPECT_EQ(m.u8(0x7F2548 + 68 * 5), 0xFF);  // every quest record cleared again
    EXPECT_EQ(m.u8(0x8447A0), 0xFF);
    EXPECT_EQ(m.u8(0x842AA0 + 56 * 5 + 0x10), 1);
}

TEST_F(NaviControl, InitFailsOnARefusedLanRank) {
    Race r;
    init::fill_blocks(r);
    course(r, 1);
    r.memory.put32(0x780258, 3);
    const auto diff = velora::test_support::GuestDiff::writable(r.memory);
    EXPECT_FALSE(navi_pub_init_4bc9e0(r.s));
    EXPECT_EQ(r.s.missing, 0x45A2D6u);
    // Up to the quest records, then nothing: the first block's rank fails.
    velora::test_support::GuestWrites want;
    init::reset_words(want, true, 0);
    init::quests(want, 0);
    EXPECT_TRUE(diff.wrote(want.u32(0x635F2C, 6).u32(0x635F30, 5)));
    EXPECT_EQ(r.memory.u32(0x842C18 + 0x274), 0xA5A5A5A5u);  // no block written
}

TEST_F(NaviControl, ControlTracksTheStageLevel) {
    Race r;
    course(r, 1);
    ASSERT_TRUE(navi_pub_init_4bc9e0(r.s));
    r.memory.put32(0x780258, 5);
    r.memory.put32(0x7D394C, 1000);  // no blink: the period 999 each tick
    // Stage 6 at level 5: its word, the route position and the stage seen.
    const auto first = velora::test_support::GuestDiff::writable(r.memory);
    ASSERT_TRUE(navi_pub_control_4bcc40(r.s));
    EXPECT_TRUE(first.wrote(velora::test_support::GuestWrites()
                                .u32(0x8447AC + 4 * 5, 6)
                                .u32(0x84488C, 6)
                                .u32(0x844844, 6)
                                .u32(0x688B38, 999)));
    // A race record naming a stage: its word less one, once per change.
    r.memory.put32(kCourse + 0x1E00 + 0x74, 12);
    const auto same = velora::test_support::GuestDiff::writable(r.memory);
    ASSERT_TRUE(navi_pub_control_4bcc40(r.s));
    EXPECT_TRUE(same.wrote(velora::test_support::GuestWrites()));  // the stage unchanged
    r.memory.put32(0x844844, 0);
    const auto changed = velora::test_support::GuestDiff::writable(r.memory);
    ASSERT_TRUE(navi_pub_control_4bcc40(r.s));
    EXPECT_TRUE(changed.wrote(
        velora::test_support::GuestWrites().u32(0x8447AC + 4 * 5, 11).u32(0x84488C, 11).u32(0x844844, 6)));
}

TEST_F(NaviControl, ControlBeepsAndCountdownBlink) {
    struct Case {
        std::int32_t remaining;
        u32 variant;
        std::uint8_t lan_beep;
        u32 period, phase;
        std::vector<u32> sounds;
    };
    const Case cases[] = {
        {600, 5, 0, 12, 8, {}},       {588, 5, 0, 12, 12, {20877}}, {601, 5, 0, 999, 0x99, {}},
        {-5, 5, 0, 2, 0, {}},         {420, 5, 0, 5, 4, {}},        {242, 5, 0, 5, 2, {}},        {421, 5, 0, 12, 5, {}},
        {2, 5, 0, 2, 2, {20877}},     {2, 3, 1, 2, 2, {247}},       {2, 3, 0, 2, 2, {20877}},
        {2, 4, 1, 2, 2, {247}},       {2, 4, 0, 2, 2, {20877}},     {2, 5, 1, 2, 2, {20877}},
    };
    for (const Case& c : cases) {
        Race r;
        course(r, 1);
        r.memory.put32(0x780258, c.variant);
        r.memory.put32(0x7D394C, static_cast<u32>(c.remaining));
        r.memory.put8(0x7DE784, c.lan_beep);
        r.memory.put32(0x844908, 0x99);
        r.memory.put32(0x844844, 6);
        r.s.rank = [](void*, std::uint8_t, unsigned& rank) {
            rank = 0;
            return true;
        };
        // The period and the phase (from 0x99), and in the LAN races of
        // variants 3 and 4 participant block 0's level and f32 +0x0C.
        velora::test_support::GuestWrites tick;
        tick.u32(0x688B38, c.period);
        if (c.phase != 0x99) tick.u32(0x844908, c.phase);
        if (c.variant == 3 || c.variant == 4) {
            tick.u32(0x635F2C, 6).u32(0x635F30, 5).u32(0x842C18 + 0x04, 5);
            tick.f32(0x842C18 + 0x0C, 36.0f * (r.memory.f32(Race::car(0) + 0x102C) + 5.0f));
        }
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        ASSERT_TRUE(navi_pub_control_4bcc40(r.s)) << c.remaining;
        EXPECT_TRUE(diff.wrote(tick)) << c.remaining;
        EXPECT_EQ(r.sounds, c.sounds) << c.remaining;
    }
    Race quiet;
    course(quiet, 1);
    quiet.memory.put32(0x7D394C, 588);
    quiet.memory.put32(0x7D38F0, 1);
    ASSERT_TRUE(navi_pub_control_4bcc40(quiet.s));
    EXPECT_TRUE(quiet.sounds.empty());
    EXPECT_EQ(quiet.memory.u32(0x688B38), 0u);
}

TEST_F(NaviControl, ControlSplitTimer) {
    struct Case {
        const char* what;
        std::int16_t timer;
        std::uint8_t hold;
        u32 events, variant, race_state;
        std::int16_t after;
        std::vector<u32> sounds;
    };
    const Case cases[] = {
        {"counts down", 5, 0, 0, 0, 16, 4, {}},
        {"held at 1", 1, 1, 0, 0, 16, 1, {}},
        {"starts", 0, 0, 2, 0, 16, 240, {}},
        {"starts with sounds", 0, 0, 10, 5, 16, 240, {77, 364}},
        {"starts with variant 6's sounds", -3, 0, 10, 6, 16, 240, {77, 485}},
        {"starts with variant 4's sounds", 0, 0, 10, 4, 16, 240, {77, 485}},
        {"no event bit", 0, 0, 8, 0, 16, 0, {}},
        {"not racing", 5, 0, 2, 0, 13, 5, {}},
    };
    for (const Case& c : cases) {
        Race r;
        course(r, 1);
        r.memory.put32(0x7D394C, 1000);
        r.memory.put32(0x844844, 6);
        r.memory.put16(0x8446E8, static_cast<std::uint16_t>(c.timer));
        r.memory.put8(0x780248, c.hold);
        r.memory.put32(0x7D39F0, c.events);
        r.memory.put32(0x780258, c.variant);
        r.memory.put32(0x78026C, c.race_state);
        r.s.rank = [](void*, std::uint8_t, unsigned& rank) {  // a LAN race ranks its participants
            rank = 0;
            return true;
        };
        // The whole tick: the split timer, the blink period of a race with
        // 1,000 frames left (999: no blink), and in the LAN race of variant
        // 4 participant block 0's level (5, through the level lookup's
        // cache of stage 6) and its f32 +0x0C, 36 times the car's course
        // fraction plus that level.
        velora::test_support::GuestWrites tick;
        if (c.after != c.timer) tick.u16(0x8446E8, static_cast<std::uint16_t>(c.after));
        if (c.race_state == 16) tick.u32(0x688B38, 999);
        if (c.variant == 4) {
            const u32 block = 0x842C18;
            tick.u32(0x635F2C, 6).u32(0x635F30, 5).u32(block + 0x04, 5);
            tick.f32(block + 0x0C, 36.0f * (r.memory.f32(Race::car(0) + 0x102C) + 5.0f));
        }
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        ASSERT_TRUE(navi_pub_control_4bcc40(r.s)) << c.what;
        EXPECT_TRUE(diff.wrote(tick)) << c.what;
        EXPECT_EQ(r.sounds, c.sounds) << c.what;
    }
}

TEST_F(NaviControl, ControlVariantsAndTheThrillChaseCall) {
    Race none;
    course(none, 1);
    none.memory.put32(0x780258, 2);
    none.memory.put32(0x7D394C, 1000);
    // The first tick tracks the stage: stage 6 at level 5 (cached), whose
    // route word and the current one take the stage, the course record
    // naming none of its own.
    const auto stage_tracked = [](velora::test_support::GuestWrites& w) {
        w.u32(0x635F2C, 6).u32(0x635F30, 5).u32(0x8447AC + 4 * 5, 6).u32(0x84488C, 6).u32(0x844844, 6);
    };
    {
        // The refused call ends the tick before the beeps.
        const auto diff = velora::test_support::GuestDiff::writable(none.memory);
        EXPECT_FALSE(navi_pub_control_4bcc40(none.s));
        velora::test_support::GuestWrites w;
        stage_tracked(w);
        EXPECT_TRUE(diff.wrote(w));
    }
    EXPECT_EQ(none.s.missing, 0x464D20u);

    struct Asked {
        std::vector<unsigned> x86;
        bool answer = true;
    } asked;
    Race chase;
    course(chase, 1);
    chase.memory.put32(0x780258, 2);
    chase.memory.put32(0x7D394C, 1000);
    chase.s.call_user = &asked;
    chase.s.call = [](void* user, unsigned x86) {
        static_cast<Asked*>(user)->x86.push_back(x86);
        return static_cast<Asked*>(user)->answer;
    };
    {
        // The answered call: the stage tracked and the beeps' period; the
        // refused one on the same stage, nothing.
        const auto diff = velora::test_support::GuestDiff::writable(chase.memory);
        EXPECT_TRUE(navi_pub_control_4bcc40(chase.s));
        velora::test_support::GuestWrites w;
        stage_tracked(w);
        EXPECT_TRUE(diff.wrote(w.u32(0x688B38, 999)));
    }
    asked.answer = false;
    {
        const auto diff = velora::test_support::GuestDiff::writable(chase.memory);
        EXPECT_FALSE(navi_pub_control_4bcc40(chase.s));
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));
    }
    EXPECT_EQ(asked.x86, (std::vector<unsigned>{0x464D20, 0x464D20}));
    EXPECT_EQ(chase.s.missing, 0x464D20u);

    // Variant 0 at the banner timer's 300: the sector end runs and sound 93
    // follows; variant 6 only with a running mission of type 4.
    for (u32 variant : {0u, 6u}) {
        for (u32 type : {4u, 5u}) {
            Race r;
            course(r, 1);
            r.memory.put32(0x780258, variant);
            r.memory.put32(0x7D394C, 1000);
            r.memory.put32(0x7D3934, 300);
            r.memory.put8(0x836374, 1);
            r.memory.put32(0x83637C, 0x836200);
            r.memory.put32(0x836220, type);
            r.memory.put32(0x844844, 6);
            ASSERT_TRUE(navi_pub_control_4bcc40(r.s));
            const bool ran = variant == 0 || type == 4;
            EXPECT_EQ(r.sounds, ran ? std::vector<u32>{93} : std::vector<u32>{}) << variant << " " << type;
            EXPECT_EQ(r.memory.u16(0x844894), ran ? 3u : 0u) << variant << " " << type;
        }
    }
}

struct Entrants {
    Race r;
    static constexpr u32 kIndex = 0x80FE00;
    explicit Entrants(std::int32_t count, u32 variant = 6) {
        r.stage(6, 5, 1);
        r.on_stage(6);
        r.memory.put32(0x780258, variant);
        r.memory.put32(0x7D394C, 1000);
        r.memory.put32(0x844844, 6);
        r.memory.put8(0x836374, 1);
        r.memory.put32(0x83637C, 0x836200);
        r.memory.put32(0x836220, 6);
        r.memory.put32(0x836388, 0xABCD);
        r.memory.put32(0x80FB2C, static_cast<u32>(count));
        r.memory.put32(0x80FB1C, kIndex);
        for (std::int32_t i = 0; i < 150 && kIndex + 20 * i + 0x14 <= 0x810B00; ++i)
            r.memory.put32(kIndex + 20 * i + 0x10, i == 1 ? kNone : static_cast<u32>(i % 4));
        for (u32 h = 0; h < 4; ++h) {
            const u32 e = 0x80FB00 + 160 * h;
            r.memory.put32(e + 0x98, 0x1000 + h);
            r.memory.put8(e + 0x72, static_cast<std::uint8_t>(0x20 + h));
            r.memory.put8(e + 0x73, static_cast<std::uint8_t>(0x30 + h));
            r.memory.put8(e + 0x74, static_cast<std::uint8_t>(h));
        }
        r.memory.put8(Race::car(0) + 0x11, 3);
        r.memory.put8(Race::car(0) + 0x12, 9);
        r.memory.put8(Race::car(0) + 0xC36, 1);
    }
};

// The labels of Entrants(2): every record out of use, then the two
// entrants' records (the first entrant's, then the player's), each keeping
// its previous number (the first's `previous`) and index.
void two_labels(velora::test_support::StatedWrites& w, std::uint8_t previous) {
    const u32 a = 0x842AA0, b = a + 56;
    for (u32 i = 0; i < 6; ++i) w.u32(a + 56 * i + 0x14, i < 2 ? 1 : 0);
    w.writes().u8(a + 1, previous).u8(a, 1).u8(b, 2).u8(b + 0x0C, 1);
    w.u32(a + 0x08, 0x1000);
    w.writes().u8(a + 0x0F, 0x20).u8(a + 0x10, 0x30);
    w.u32(a + 0x18, 0);
    w.u32(a + 0x04, 0);
    w.u32(b + 0x08, 0xABCD);
    w.writes().u8(b + 0x0F, 0x44).u8(b + 0x10, 9);
    w.u32(b + 0x18, 1);
    w.u32(b + 0x04, 1);
}

TEST_F(NaviControl, ControlMissionEntrantLabels) {
    Entrants two(2);
    PcRaceMemory& m = two.r.memory;
    m.put8(0x842AA0, 7);
    m.put32(0x842AA0 + 56 * 4 + 0x14, 1);
    for (u32 i = 0; i < 6; ++i) m.put8(0x842AA0 + 56 * i + 0x0E, 0xFF);  // as the init leaves it
    const auto diff = velora::test_support::GuestDiff::writable(m);
    ASSERT_TRUE(navi_pub_control_4bcc40(two.r.s)) << std::hex << two.r.s.missing;
    const u32 a = 0x842AA0, b = a + 56;
    {
        // The tick's whole difference: the two entrants' labels (the first
        // record keeps its previous number 7) and the beeps' period.
        velora::test_support::StatedWrites w(m, diff);
        two_labels(w, 7);
        w.u32(0x688B38, 999);
        EXPECT_TRUE(diff.wrote(w.writes()));
    }
    EXPECT_EQ(m.u8(a + 1), 7);
    EXPECT_EQ(m.u8(a), 1);
    EXPECT_EQ(m.u32(a + 0x08), 0x1000u);
    EXPECT_EQ(m.u8(a + 0x0F), 0x20);
    EXPECT_EQ(m.u8(a + 0x10), 0x30);
    EXPECT_EQ(m.u32(a + 0x18), 0u);
    EXPECT_EQ(m.u32(a + 0x04), 0u);  // rank 0 of two
    EXPECT_EQ(m.u8(b), 2);
    EXPECT_EQ(m.u8(b + 0x0C), 1);
    EXPECT_EQ(m.u32(b + 0x08), 0xABCDu);
    EXPECT_EQ(m.u8(b + 0x0F), 0x44);  // the first pair with a non-negative key 3
    EXPECT_EQ(m.u8(b + 0x10), 9);
    EXPECT_EQ(m.u32(b + 0x18), 1u);
    EXPECT_EQ(m.u32(b + 0x04), 1u);  // the player's rank 1 is last of two
    EXPECT_EQ(m.u32(b + 0x14), 1u);
    EXPECT_EQ(m.u32(a + 56 * 4 + 0x14), 0u);

    Entrants lan(2, 4);
    EXPECT_FALSE(navi_pub_control_4bcc40(lan.r.s));
    EXPECT_EQ(lan.r.s.missing, 0x456E30u);

    Entrants unpaired(2);
    unpaired.r.memory.put8(Race::car(0) + 0x11, 0x83);  // the pair's key is negative
    EXPECT_FALSE(navi_pub_control_4bcc40(unpaired.r.s));
    EXPECT_EQ(unpaired.r.s.missing, 0x46C850u);
    EXPECT_EQ(unpaired.r.memory.u8(0x842AA0 + 56), 2);  // written before the fault
}

TEST_F(NaviControl, ControlEntrantLabelsOnlyForARunningMissionOfType6Or1) {
    const struct {
        const char* what;
        u32 type, mission, state;
        bool labelled;
    } cases[] = {
        {"type 6", 6, 0x836200, 16, true},
        {"type 1", 1, 0x836200, 16, true},
        {"type 5", 5, 0x836200, 16, false},
        {"type 6 without a mission record", 6, 0, 16, false},
        {"type 6 outside the race", 6, 0x836200, 15, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Entrants e(2);
        PcRaceMemory& m = e.r.memory;
        m.put32(0x836220, c.type);
        m.put32(0x83637C, c.mission);
        m.put32(0x78026C, c.state);
        for (u32 i = 0; i < 6; ++i) m.put8(0x842AA0 + 56 * i + 0x0E, 0xFF);  // as the init leaves it
        m.put8(0x842AA0, 7);  // a previous number
        const auto diff = velora::test_support::GuestDiff::writable(m);
        ASSERT_TRUE(navi_pub_control_4bcc40(e.r.s)) << std::hex << e.r.s.missing;
        {
            // The labels where they run; in the race the beeps' period.
            velora::test_support::StatedWrites w(m, diff);
            if (c.labelled) two_labels(w, 7);
            if (c.state == 16) w.u32(0x688B38, 999);
            EXPECT_TRUE(diff.wrote(w.writes()));
        }
        EXPECT_EQ(m.u8(0x842AA0), c.labelled ? 1 : 7);
        EXPECT_EQ(m.u8(0x842AA0 + 56), c.labelled ? 2 : 0);
        EXPECT_EQ(m.u32(0x842AA0 + 56 + 0x08), c.labelled ? 0xABCDu : 0u);
    }
}

TEST_F(NaviControl, ControlEntrantCountAboveSixRunsOnUntilTheMapRefuses) {
    Entrants eight(8);
    ASSERT_TRUE(navi_pub_control_4bcc40(eight.r.s));
    // The seventh record lies over the warning sprite word at 0x842BF0.
    EXPECT_EQ(eight.r.memory.u8(0x842AA0 + 56 * 6), 7);
    EXPECT_EQ(eight.r.memory.u8(0x842AA0 + 56 * 7), 8);

    Entrants many(100000);
    EXPECT_FALSE(navi_pub_control_4bcc40(many.r.s));
    EXPECT_EQ(many.r.s.missing, 0xFA000000u);
    // Record 143's word +0x18 is the first past the navigation block's end.
    EXPECT_EQ(many.r.s.unmapped, 0x844A00u);
}

TEST_F(NaviControl, ControlLanParticipants) {
    Race r;
    r.stage(6, 5, 1);
    r.stage(7, 2, 1);
    r.on_stage(6);
    r.memory.put32(Race::car(1) + 0x68, 7);
    r.activate(1, 1);
    r.memory.put32(0x780258, 3);
    r.memory.put32(0x7D394C, 1000);
    r.memory.put32(0x844844, 6);
    r.memory.putf(Race::car(1) + 0x102C, 0.5f);
    r.memory.put32(0x78024C, 2);
    struct Ranks {
        unsigned asked = 0;
    } ranks;
    r.s.rank_user = &ranks;
    r.s.rank = [](void* user, std::uint8_t car, unsigned& rank) {
        ++static_cast<Ranks*>(user)->asked;
        rank = 10u + car;
        return true;
    };
    const u32 b1 = 0x842C18 + 632;
    r.memory.put32(b1 + 0x10, 9);
    {
        const auto diff = velora::test_support::GuestDiff::writable(r.memory);
        ASSERT_TRUE(navi_pub_control_4bcc40(r.s));
        // The tick's whole difference: each participant's block (level,
        // progress, rank; the word the LAN clears), the level lookup's
        // cache left at the last one asked (stage 7 at level 2), the beeps'
        // period.
        velora::test_support::StatedWrites w(r.memory, diff);
        w.u32(0x842C18 + 0x04, 5);
        w.u32(0x842C18 + 0x0C, bits(12.0f * 5.0f));
        w.u32(0x635F2C, 7);
        w.u32(0x635F30, 2);
        w.u32(b1 + 0x10, 0);
        w.u32(b1 + 0x04, 2);
        w.u32(b1 + 0x14, 11);
        w.u32(b1 + 0x0C, bits(12.0f * 2.5f));
        w.u32(0x842C18 + 0x14, 10);
        w.u32(0x688B38, 999);
        EXPECT_TRUE(diff.wrote(w.writes()));
    }
    EXPECT_EQ(r.memory.u32(b1 + 0x10), 0u);
    EXPECT_EQ(r.memory.u32(b1 + 0x04), 2u);
    EXPECT_EQ(r.memory.u32(b1 + 0x14), 11u);
    EXPECT_EQ(r.memory.u32(b1 + 0x0C), bits(12.0f * 2.5f));
    EXPECT_EQ(r.memory.u32(0x842C18 + 0x14), 10u);
    EXPECT_EQ(ranks.asked, 4u);  // both changed, so each asked twice
    ASSERT_TRUE(navi_pub_control_4bcc40(r.s));
    EXPECT_EQ(ranks.asked, 6u);

    r.memory.put32(0x78024C, 5);  // no progress word above preset 4
    r.memory.putf(b1 + 0x0C, 1.0f);
    ASSERT_TRUE(navi_pub_control_4bcc40(r.s));
    EXPECT_EQ(r.memory.f32(b1 + 0x0C), 1.0f);
    // Presets 2 and 3 place at 12 units a stage, 0, 1 and 4 at 36.
    for (const auto& [preset, factor] : {std::pair{1u, 36.0f}, std::pair{2u, 12.0f}, std::pair{3u, 12.0f},
                                         std::pair{4u, 36.0f}}) {
        r.memory.put32(0x78024C, preset);
        ASSERT_TRUE(navi_pub_control_4bcc40(r.s)) << preset;
        EXPECT_EQ(r.memory.u32(b1 + 0x0C), bits(factor * 2.5f)) << preset;
    }

    // Without the LAN's ranks variants 3 and 4 fail; another does not ask.
    r.s.rank = nullptr;
    for (const u32 variant : {5u, 4u, 3u}) {
        r.memory.put32(0x780258, variant);
        r.s.missing = 0;
        EXPECT_EQ(navi_pub_control_4bcc40(r.s), variant == 5) << variant;
        EXPECT_EQ(r.s.missing, variant == 5 ? 0u : 0x45A2D6u) << variant;
    }
}

TEST_F(NaviControl, EntryPointsWithoutAMap) {
    NaviPubServices s;
    EXPECT_FALSE(navi_pub_init_4bc9e0(s));
    EXPECT_FALSE(navi_pub_control_4bcc40(s));
    EXPECT_FALSE(navi_sector_banners_4bea50(s));
    EXPECT_EQ(s.missing, 0u);
}

}  // namespace

namespace {

// The navigation blocks' expected bytes, written as the init and control
// tables list them over the same pattern the run starts from.
struct Image {
    std::unique_ptr<NaviPubGlobals> globals = std::make_unique<NaviPubGlobals>();
    PcRaceMemory m;
    explicit Image(std::uint8_t pattern) {
        std::memset(globals->bytes(), pattern, NaviPubGlobals::kBytes);
        globals->map(m);
    }
    void words(u32 first, u32 count, u32 value, u32 step = 4) {
        for (u32 i = 0; i < count; ++i) m.put32(first + step * i, value);
    }
    void floats(u32 first, u32 count, float value) { words(first, count, bits(value)); }

    // Init with the speed units option 0, two traffic cars and the player
    // alone in participant block 0 with rank `rank`.
    void init(u32 rank) {
        m.put32(0x84477C, 0);
        m.put32(0x844778, 0x2C00AF);
        m.put32(0x842C0C, 0x2C00AE);
        m.putf(0x688B30, 1.0f);
        words(0x8447F8, 1, 1);
        words(0x8446EC, 1, 1);
        words(0x8446D0, 1, 1);
        words(0x8447AC, 14, kNone);
        words(0x8446C8, 1, 0);
        words(0x8446E4, 1, 0);
        m.put16(0x8446E8, 0);
        m.put16(0x8447F4, 0);
        words(0x842BF0, 1, kNone);
        m.put16(0x8447A4, 0);
        for (u32 w : {0x8447E4u, 0x844844u, 0x84488Cu}) words(w, 1, kNone);
        words(0x8447FC, 2, 0);
        words(0x844630, 32, kNone);
        m.put16(0x844708, 0);
        m.put16(0x844900, 0);
        for (u32 w : {0x8447F0u, 0x844904u, 0x842C10u}) words(w, 1, 0);
        // The Thrill Chase words.
        for (u32 w : {0x7F1C94u, 0x7F23DCu, 0x7F1CACu, 0x7F23C4u, 0x7F1C80u}) words(w, 1, 0);
        words(0x7F2038, 16, 0, 56);
        words(0x7F2038 + 0x24, 16, kNone, 56);
        for (u32 w : {0x7F8B20u, 0x7F8B24u, 0x7F1C64u, 0x7F1994u, 0x7F8B28u}) words(w, 1, 0);
        m.put16(0x7F8B2C, 0);
        for (u32 w : {0x7F8B30u, 0x7F2988u}) words(w, 1, 0);
        floats(0x7F1C38, 1, 0.0f);
        floats(0x7F1C40, 1, 0.0f);
        words(0x7F8B4C, 2, 0);
        words(0x7F8B54, 2, kNone);
        m.put16(0x7F8B5C, 0);
        words(0x7F8B60, 2, 0);
        floats(0x7F8B6C, 2, 0.0f);
        m.put16(0x7F8BB4, 0);
        m.put16(0x7F8BB6, 0);
        for (u32 w : {0x7F8B68u, 0x7F2434u, 0x7F246Cu, 0x7F2474u}) words(w, 1, kNone);
        words(0x7F24EC, 7, 0);
        words(0x7F2428, 1, 3);
        for (u32 w : {0x7F2430u, 0x7F2470u, 0x7F24C8u, 0x7F24D0u, 0x7F24D4u, 0x7F24E8u, 0x7F24E4u, 0x7F2478u,
                      0x7F2508u})
            words(w, 1, 0);
        words(0x7F2438, 5, 0);
        words(0x7F244C, 5, 0);
        for (u32 w : {0x7F247Cu, 0x7F2460u, 0x7F2464u, 0x7F2468u, 0x7F2524u, 0x7F2528u, 0x7F1978u, 0x7F8AFCu,
                      0x7F19F8u})
            words(w, 1, 0);
        for (u32 k = 0; k < 20; ++k) {
            words(0x7F1A08 + 28 * k, 1, 0);
            words(0x7F1A08 + 28 * k + 0x14, 1, kNone);
            m.put16(0x7F1A08 + 28 * k + 0x18, 0xFFFF);
        }
        for (u32 w : {0x7F1C54u, 0x7F1C58u, 0x7F1C5Cu, 0x7F1C3Cu, 0x7F1C60u}) words(w, 1, 0);
        m.put16(0x7F1CA8, 0);
        m.put16(0x7F1C5A, 0xFFFF);
        // The route count, then the quest records.
        words(0x7F24CC, 1, 0);
        words(0x7F24B8, 2, 0);
        for (u32 q = 0; q < 15; ++q) {
            const u32 r = 0x7F2548 + 68 * q;
            words(r, 17, 0);
            m.put8(r, 0xFF);
            words(r + 4, 1, 41);
            words(r + 8, 5, kNone);
        }
        words(0x7F8B34, 1, 0);
        words(0x688B34, 1, kNone);
        for (u32 w : {0x8446B0u, 0x8446D4u, 0x844894u}) words(w, 4, 0);
        words(0x8448A4, 1, 0);
        for (u32 w : {0x844780u, 0x84481Cu, 0x844710u}) words(w, 8, 0);
        words(0x844848, 16, 0);
        m.put16(0x844840, 0);
        floats(0x8448AC, 1, 0.0f);
        // Participant block 0.
        const u32 b = 0x842C18;
        words(b, 8, 0);
        words(b + 0x14, 2, rank);
        words(b + 0x20, 15, 0);
        words(b + 0x5C, 15, kNone);
        words(b + 0x98, 2, 0);
        words(b + 0xA0, 1, kNone);
        words(b + 0xA4, 3, 0);
        words(b + 0xB0, 1, kNone);
        words(b + 0xB4, 1, 0);
        words(b + 0xC0, 4, 0, 8);
        floats(b + 0x25C, 6, 0.0f);
        floats(b + 0x274, 1, -45.0f);
        words(0x844890, 1, 0);
        for (u32 w : {0x8447A8u, 0x8446CCu, 0x844704u, 0x842A9Cu}) words(w, 1, kNone);
        floats(0x84470C, 1, 200.0f);
        // The labels and the rest.
        for (u32 w : {0x8447A0u, 0x8447ECu, 0x844888u}) m.put8(w, 0xFF);
        for (u32 i = 0; i < 6; ++i) {
            const u32 r = 0x842AA0 + 56 * i;
            m.put16(r, 0);
            words(r + 0x08, 1, 0);
            const std::uint8_t fields[] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 0xFF, 0, 1};
            for (u32 f = 0; f < 5; ++f) m.put8(r + 0x0C + f, fields[f]);
            words(r + 0x14, 2, 0);
            floats(r + 0x1C, 4, 0.0f);
            words(r + 0x2C, 2, 0);
            words(r + 0x34, 1, kNone);
        }
        words(0x8428B8, 120, 0);
        words(0x8444C8 + 0x0C, 10, kNone, 36);
        for (u32 w : {0x8448A8u, 0x842A98u, 0x844700u}) words(w, 1, kNone);
        words(0x8446FC, 1, 0);
        words(0x8446C0, 1, 0);
        floats(0x8448B0, 20, 0.0f);
        floats(0x8446C4, 1, 0.0f);
    }
    // A control tick's stage tracking (stage 6 at level 5) and the blink
    // words of 588 remaining frames.
    void tick() {
        words(0x8447AC + 4 * 5, 1, 6);
        words(0x84488C, 1, 6);
        words(0x844844, 1, 6);
        words(0x688B38, 1, 12);
        words(0x844908, 1, 12);
    }
};

TEST_F(NaviControl, InitThenControlTicksOfFourVariantsAsTheNavigationBlocksBytes) {
    constexpr std::uint8_t kPattern = 0xA5;
    constexpr u32 kTicks = 2;
    for (u32 variant : {0u, 2u, 3u, 6u}) {
        SCOPED_TRACE(testing::Message() << "variant " << variant);
        Race r;
        course(r, 1);
        std::memset(r.globals->bytes(), kPattern, NaviPubGlobals::kBytes);
        r.memory.put32(0x780258, variant);
        r.memory.put32(0x680AD4, 2);
        r.memory.put32(0x7D394C, 588);
        struct Calls {
            std::vector<unsigned> x86;
            unsigned ranks = 0;
        } calls;
        r.s.call_user = &calls;
        r.s.call = [](void* user, unsigned x86) {
            static_cast<Calls*>(user)->x86.push_back(x86);
            return true;
        };
        // The LAN rank is 3 at init (both block passes ask) and 4 from then on.
        r.s.rank_user = &calls;
        r.s.rank = [](void* user, std::uint8_t, unsigned& rank) {
            rank = static_cast<Calls*>(user)->ranks++ < 2 ? 3 : 4;
            return true;
        };
        if (variant == 6) {
            // A running mission of type 6 with two entrants, the player second.
            r.memory.put8(0x836374, 1);
            r.memory.put32(0x83637C, 0x836200);
            r.memory.put32(0x836220, 6);
            r.memory.put32(0x836388, 0xABCD);
            r.memory.put32(0x80FB2C, 2);
            r.memory.put32(0x80FB1C, 0x80FE00);
            r.memory.put32(0x80FE00 + 0x10, 0);
            r.memory.put32(0x80FE00 + 20 + 0x10, kNone);
            r.memory.put32(0x80FB00 + 0x98, 0x1000);
            r.memory.put8(0x80FB00 + 0x72, 0x20);
            r.memory.put8(0x80FB00 + 0x73, 0x30);
            r.memory.put8(Race::car(0) + 0x11, 3);
            r.memory.put8(Race::car(0) + 0x12, 9);
            r.memory.put8(Race::car(0) + 0xC36, 1);
        }
        ASSERT_TRUE(navi_pub_init_4bc9e0(r.s)) << std::hex << r.s.missing;
        for (u32 t = 0; t < kTicks; ++t) ASSERT_TRUE(navi_pub_control_4bcc40(r.s)) << std::hex << r.s.missing;

        Image want(kPattern);
        want.init(variant == 3 ? 3 : 0);  // ranks are 0 in a running race outside LAN play
        want.tick();
        if (variant == 3) {
            const u32 b = 0x842C18;
            want.words(b + 0x10, 1, 0);
            want.words(b + 0x04, 1, 5);
            want.words(b + 0x14, 1, 4);
            want.floats(b + 0x0C, 1, 36.0f * 5.0f);
        }
        if (variant == 6) {
            // Two ticks: the previous-value bytes hold the first tick's.
            const u32 e = 0x842AA0, p = 0x842AA0 + 56;
            const std::uint8_t entrant[] = {1, 1}, player[] = {2, 2};
            want.m.put8(e, entrant[0]);
            want.m.put8(e + 1, entrant[1]);
            want.m.put8(e + 0x0C, 0);
            want.m.put8(e + 0x0D, 0);
            want.words(e + 0x04, 1, 0);
            want.words(e + 0x08, 1, 0x1000);
            want.m.put8(e + 0x0F, 0x20);
            want.m.put8(e + 0x10, 0x30);
            want.words(e + 0x14, 1, 1);
            want.words(e + 0x18, 1, 0);
            want.m.put8(p, player[0]);
            want.m.put8(p + 1, player[1]);
            want.m.put8(p + 0x0C, 1);
            want.m.put8(p + 0x0D, 1);
            want.words(p + 0x04, 1, 1);  // rank 1 is the last of two
            want.words(p + 0x08, 1, 0xABCD);
            want.m.put8(p + 0x0F, 0x44);
            want.m.put8(p + 0x10, 9);
            want.words(p + 0x14, 1, 1);
            want.words(p + 0x18, 1, 1);
        }
        const std::uint8_t* got = r.globals->bytes();
        const std::uint8_t* expected = want.globals->bytes();
        int shown = 0;
        for (const NaviPubGlobals::Block& b : NaviPubGlobals::kBlocks)
            for (u32 i = 0; i < b.length && shown < 8; ++i)
                if (got[b.offset + i] != expected[b.offset + i]) {
                    ADD_FAILURE() << std::hex << "byte 0x" << b.guest + i << ": 0x" << int(got[b.offset + i])
                                  << ", want 0x" << int(expected[b.offset + i]);
                    ++shown;
                }
        EXPECT_EQ(calls.x86, variant == 2 ? std::vector<unsigned>(kTicks, 0x464D20) : std::vector<unsigned>{});
        EXPECT_EQ(r.sounds, std::vector<u32>(kTicks, 20877));
    }
}

}  // namespace
