// NAVI_PUB init and control over a synthetic race block set: the reset
// words, the support check, the quest route count against the copied
// tables, the participant blocks, and per-tick stage, timer, beep, mission
// label and LAN words.
#include <gtest/gtest.h>

#include <string>

#include "navi_race_fixture.h"
#include "support/synthetic_image.h"

namespace {

using namespace navi_test;

// Quest route records: quest 1 ends at once; quest 2 counts one of three
// entries; quest 3 has 32 entries and no end; quest 41 runs past the table.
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
        course(r, 1);
        r.memory.put32(0x7C24BC, c.units);
        r.memory.put32(0x680AD4, c.traffic);
        for (u32 i = 0; i < 4; ++i) r.memory.put32(0x8447FC + 4 * i, 0x55);
        ASSERT_TRUE(navi_pub_init_4bc9e0(r.s));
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
        {"the other presets' table", 2, 1, true, 2, 0},
        {"quest 41 runs past the copied bytes", 56, 0, false, 19, 0x45E0C5},
        {"quest 42 starts past them", 57, 0, false, 0, 0x45E0C5},
    };
    for (const Case& c : cases) {
        Race r;
        course(r, c.value);
        r.memory.put32(0x78024C, c.preset);
        EXPECT_EQ(navi_pub_init_4bc9e0(r.s), c.ok) << c.what;
        EXPECT_EQ(r.memory.u32(0x7F24CC), c.count) << c.what;
        EXPECT_EQ(r.s.missing, c.missing) << c.what;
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
        course(r, 1);
        r.memory.put32(0x78024C, c.preset);
        r.memory.put8(0x79FB48 + 307, c.state);
        r.memory.put32(0x799B38 + 60 * 307, kWorks);
        r.memory.put32(kWorks + 0x5C, c.kind);
        EXPECT_EQ(navi_pub_init_4bc9e0(r.s), c.missing == 0) << c.what;
        EXPECT_EQ(r.s.missing, c.missing) << c.what;
        // The reset words before the check stay written.
        EXPECT_EQ(r.memory.u32(0x8447F8), 1u) << c.what;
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
    for (u32 k = 0; k < 10; ++k) r.memory.put32(0x842C18 + 632 * k, 0x77);
    ASSERT_TRUE(navi_pub_init_4bc9e0(r.s)) << std::hex << r.s.missing;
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
    course(r, 1);
    r.memory.put32(0x780258, 3);
    EXPECT_FALSE(navi_pub_init_4bc9e0(r.s));
    EXPECT_EQ(r.s.missing, 0x45A2D6u);
    EXPECT_EQ(r.memory.u32(0x842C18 + 0x274), 0u);  // no block written
}

TEST_F(NaviControl, ControlTracksTheStageLevel) {
    Race r;
    course(r, 1);
    ASSERT_TRUE(navi_pub_init_4bc9e0(r.s));
    r.memory.put32(0x780258, 5);
    ASSERT_TRUE(navi_pub_control_4bcc40(r.s));
    EXPECT_EQ(r.memory.u32(0x8447AC + 4 * 5), 6u);
    EXPECT_EQ(r.memory.u32(0x84488C), 6u);
    EXPECT_EQ(r.memory.u32(0x844844), 6u);
    // A race record naming a stage: its word less one, once per change.
    r.memory.put32(kCourse + 0x1E00 + 0x74, 12);
    ASSERT_TRUE(navi_pub_control_4bcc40(r.s));
    EXPECT_EQ(r.memory.u32(0x8447AC + 4 * 5), 6u);
    r.memory.put32(0x844844, 0);
    ASSERT_TRUE(navi_pub_control_4bcc40(r.s));
    EXPECT_EQ(r.memory.u32(0x8447AC + 4 * 5), 11u);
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
        ASSERT_TRUE(navi_pub_control_4bcc40(r.s)) << c.remaining;
        EXPECT_EQ(r.memory.u32(0x688B38), c.period) << c.remaining;
        EXPECT_EQ(r.memory.u32(0x844908), c.phase) << c.remaining;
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
        ASSERT_TRUE(navi_pub_control_4bcc40(r.s)) << c.what;
        EXPECT_EQ(r.memory.i16(0x8446E8), c.after) << c.what;
        EXPECT_EQ(r.sounds, c.sounds) << c.what;
    }
}

TEST_F(NaviControl, ControlVariantsAndTheThrillChaseCall) {
    Race none;
    course(none, 1);
    none.memory.put32(0x780258, 2);
    none.memory.put32(0x7D394C, 1000);
    EXPECT_FALSE(navi_pub_control_4bcc40(none.s));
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
    EXPECT_TRUE(navi_pub_control_4bcc40(chase.s));
    asked.answer = false;
    EXPECT_FALSE(navi_pub_control_4bcc40(chase.s));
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

TEST_F(NaviControl, ControlMissionEntrantLabels) {
    Entrants two(2);
    PcRaceMemory& m = two.r.memory;
    m.put8(0x842AA0, 7);
    m.put32(0x842AA0 + 56 * 4 + 0x14, 1);
    ASSERT_TRUE(navi_pub_control_4bcc40(two.r.s)) << std::hex << two.r.s.missing;
    const u32 a = 0x842AA0, b = a + 56;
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
    ASSERT_TRUE(navi_pub_control_4bcc40(r.s));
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

    r.s.rank = nullptr;
    EXPECT_FALSE(navi_pub_control_4bcc40(r.s));
    EXPECT_EQ(r.s.missing, 0x45A2D6u);
}

TEST_F(NaviControl, EntryPointsWithoutAMap) {
    NaviPubServices s;
    EXPECT_FALSE(navi_pub_init_4bc9e0(s));
    EXPECT_FALSE(navi_pub_control_4bcc40(s));
    EXPECT_FALSE(navi_sector_banners_4bea50(s));
    EXPECT_EQ(s.missing, 0u);
}

}  // namespace
