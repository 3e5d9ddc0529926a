// The arcade screens' dispatch, sound rule, sequence script, banner, layer-8
// flag, panel, hints, arrows, entry markers, stick and the display
// callbacks, over a recording call service.
#include <cstring>

#include "arcade_rig.h"
#include "bridge/bytes.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using velora::test_support::ArcadeRig;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using u32 = std::uint32_t;
using Calls = ArcadeRig::Calls;
using Draw = ArcadeRig::Draw;

constexpr u32 kCallbacks[] = {
    0x49A650, 0x4BEE80, 0x4BF3F0, 0x4BF4D0, 0x4BF500, 0x4BF510, 0x4BFB90, 0x4BFDB0, 0x4BFE00,
    0x4BFF80, 0x4C0060, 0x4C0090, 0x4C01E0, 0x4C02B0, 0x4C02E0, 0x4C04D0, 0x4C05F0, 0x4C18C0,
    0x4C1E80, 0x4C1F10, 0x4C1FA0, 0x4C2240, 0x4C22C0, 0x4C22E0, 0x4C2330, 0x4C2420, 0x4C26D0,
    0x4C2B70, 0x4C2D20, 0x4C30B0, 0x4C3510, 0x4C3530, 0x4C3960, 0x4C3DC0, 0x4C4880};
static_assert(std::size(kCallbacks) == 35);

using Arcade = ArcadeRig;

// ---- Dispatch and the small callbacks ----------------------------------------------------

TEST_F(Arcade, TheDispatchTakesItsThirtyFiveCallbacksAndNothingElse) {
    // Tables the callbacks read, so that every one runs through.
    m.put32(E, kArcadeScript);
    m.put32(0x5C91DC, 0x5C95C0);  // course record of row 0
    m.put32(0x5C9204, 0x5C95C0);
    m.put32(0x84A240, 0x5C95C0);  // fn3's course entry
    m.put32(0x6898D8, 0x5C8E00);  // the voice table
    m.put32(0x5C8D00, 0x5C95C0);  // the music entries
    for (u32 callback : kCallbacks) {
        std::memset(m.at(E, 112, true), 0, 112);
        m.put32(E, kArcadeScript);
        testing::internal::CaptureStderr();
        bool taken = false;
        try {
            taken = arcade_event4_invoke(rig.race, callback, E);
        } catch (const std::exception& e) {
            ADD_FAILURE() << std::hex << callback << ": " << e.what();
        }
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(taken) << std::hex << callback;
    }
    // Any other address is refused before anything is written, in the
    // record or elsewhere.
    for (u32 other : {0x4C0000u, 0x4BEE81u, 0x4C4890u, 0x4AEF60u, 0x498010u, 0x4B4550u, 0u}) {
        fresh();
        const auto diff = GuestDiff::writable(m);
        EXPECT_FALSE(arcade_event4_invoke(rig.race, other, E)) << std::hex << other;
        EXPECT_TRUE(rig.calls.empty()) << std::hex << other;
        EXPECT_TRUE(diff.wrote(GuestWrites())) << std::hex << other;
    }
}

TEST_F(Arcade, TheSmallCallbacksDoWhatTheTableSays) {
    const struct {
        u32 callback, entry_flag;
        Calls calls;
    } cases[] = {
        {0x4BEE80, 0, {{0x4B8C00, {}}}},
        {0x4BEE80, 1, {}},
        {0x4BF3F0, 0, {{0x40EC60, {0}}}},
        {0x4BF4D0, 0, {{0x446D90, {4, 0x295, 8, 0x296, kNone, kNone, kNone, kNone}, 0x84A320}}},
        {0x49A650, 0, {}},
    };
    for (const auto& c : cases) {
        fresh();
        m.put32(0x84A210, c.entry_flag);
        const auto diff = GuestDiff::writable(m);
        EXPECT_TRUE(arcade_event4_invoke(rig.race, c.callback, E));
        EXPECT_TRUE(diff.wrote(GuestWrites())) << std::hex << c.callback;
        EXPECT_EQ(rig.calls, c.calls) << std::hex << c.callback;
    }
    m.put8(E + 10, 0x81);
    {
    const auto diff = GuestDiff::writable(m);
    arcade_event4_invoke(rig.race, 0x4BF500, E);
    EXPECT_TRUE(diff.wrote(GuestWrites().u8(E + 10, 0x83)));
    }
    // The common timed init of fn4 and fn8.
    for (const auto& [callback, countdown] : {std::pair{0x4C0060u, 1800u}, {0x4C02B0u, 600u}}) {
        m.put16(E + 8, 0xFFFF);
        m.put8(E + 10, 0xFF);
        m.put32(0x844950, 0xA5A5A507);
        m.put32(E + 16, 0xA5A5A5A5);
        const auto diff = GuestDiff::writable(m);
        arcade_event4_invoke(rig.race, callback, E);
        EXPECT_TRUE(diff.wrote(GuestWrites()
                                   .u16(E + 8, 0xFFFC)
                                   .u8(E + 10, 0xFC)
                                   .u32(0x844950, 0)
                                   .u16(E + 16, static_cast<std::uint16_t>(countdown))
                                   .u16(E + 18, 60)))
            << std::hex << callback;
    }
}

TEST_F(Arcade, TheSoundRuleKeepsSoundsSixToSixtyThreeToLanguageZero) {
    const struct {
        u32 sound, language;
        bool plays;
    } cases[] = {{64, 0, true}, {64, 3, true}, {63, 0, true}, {63, 1, false}, {6, 2, false},
                 {6, 0, true},  {5, 4, true},  {356, 5, true}, {0, 1, true}};
    for (const auto& c : cases) {
        fresh();
        rig.answer_with(0x4493C0, c.language);
        arcade_sound_4bee60(rig.race, c.sound);
        EXPECT_EQ(sounds(), c.plays ? std::vector<u32>{c.sound} : std::vector<u32>{}) << c.sound << " " << c.language;
    }
}

// ---- The sequence script -----------------------------------------------------------------

struct Script : Arcade {
    void script(std::initializer_list<u32> codes) {
        u32 at = kArcadeScript;
        for (u32 c : codes) {
            m.put32(at, c);
            at += 4;
        }
        m.put32(E, kArcadeScript);
    }
};

TEST_F(Script, AnEntryZeroOrAboveElevenRunsNothing) {
    for (u32 code : {0u, 12u, 0x80000001u}) {
        fresh();
        script({code, 6});
        m.put8(E + 21, 0);
        const auto diff = GuestDiff::writable(m);
        arcade_sequence_4c2ac0(rig.race, kArcadeScript, 0x100);  // only the low byte counts
        EXPECT_TRUE(rig.calls.empty()) << code;
        EXPECT_TRUE(diff.wrote(GuestWrites())) << code;
    }
}

TEST_F(Script, ARunOfOnesIsPassedOverUpToTheNextPreStep) {
    script({1, 1, 1, 6, 9});
    const auto diff = GuestDiff::writable(m);
    arcade_sequence_4c2ac0(rig.race, kArcadeScript, 0);
    // Step 6 only: its sprite, sound 0 and the shown word; not step 9's
    // sprite (0x8449A8) nor its words.
    EXPECT_EQ(rig.of(0x428460), (Calls{{0x428460, {0x2E004F, 8, 1, 0, 14}}}));
    EXPECT_EQ(sounds(), std::vector<u32>{0});
    EXPECT_TRUE(diff.wrote(GuestWrites().u8(E + 10, 1).u8(E + 21, 3).u32(0x844958, 1).u32(0x844990, 100)));
}

TEST_F(Script, StepTwoPassesTheChoiceOverOnceTheOptionListHasChosen) {
    script({2, 9});
    m.put8(E + 31, 1);
    const auto diff = GuestDiff::writable(m);
    arcade_sequence_4c2ac0(rig.race, kArcadeScript, 0);
    EXPECT_EQ(rig.of(0x428460), (Calls{{0x428460, {0x2E0050, 9, 1, 0, 13}}}));  // step 9 in the same call
    // Passed over to step 9, whose sprite and cleared handles are all it
    // leaves: no course entry.
    EXPECT_TRUE(diff.wrote(
        GuestWrites().u8(E + 10, 1).u8(E + 21, 1).u32(0x8449A8, 100).u32(0x8449BC, kNone).u32(0x8449C0, kNone)));
}

TEST_F(Script, StepTwoTakesTheCourseEntryOfItsTable) {
    const struct {
        u32 profile_word;
        std::uint8_t row;
        u32 entry;
    } cases[] = {{0, 2, 0x689B28 + 64}, {1, 2, 0x689C68 + 64}, {0, 0xFF, 0x689B28 - 32}};
    for (const auto& c : cases) {
        fresh();
        script({2});
        m.put8(E + 31, 0);
        m.put8(E + 29, c.row);
        m.put32(0x7C24BC, c.profile_word);
        m.put32(c.entry, 7);
        row(7, 0x2E0031, 4, 9);
        m.put32(0x844958, 0xA5A5A5A5);
        const u32 handle = next_handle;
        const auto diff = GuestDiff::writable(m);
        arcade_sequence_4c2ac0(rig.race, kArcadeScript, 0);
        EXPECT_EQ(rig.of(0x428460), (Calls{{0x428460, {0x2E0031, 12, 1, 4, 9}}}));
        EXPECT_EQ(sounds(), std::vector<u32>{0});
        // The entry, its sprite and the shown word; the record not passed on.
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x84A240, c.entry).u32(0x8449A0, handle).u32(0x844958, 1)));
    }
}

TEST_F(Script, StepElevenPassesTheEntryWaitOverWithFewerThanTwoSlotsOrNoPlayer) {
    const struct {
        u32 slots, player;
        bool passed;
    } cases[] = {{1, 5, true}, {0, 0, true}, {2, 0, true}, {2, 5, false}};
    for (const auto& c : cases) {
        fresh();
        script({11, 3});
        m.put8(E + 21, 0);
        m.put8(E + 10, 0);
        m.put32(E, 0x5C8000);  // step 11 puts the script back
        m.put32(0x84A210, 9);
        m.put32(0x84A218, 4);
        m.put32(0x84A2B0, 1);
        rig.answer_with(0x455C20, c.slots);
        rig.answer_with(0x47F110, c.player);
        // What the step clears or sets holds other values, so each store shows.
        for (u32 at : {0x84A244u, 0x84A214u, 0x844968u, 0x84A2C4u, 0x8449DCu, 0x84A314u, E + 80, E + 84})
            m.put32(at, 0xA5A5A5A5);
        m.put16(0x84A2C0, 0xA5A5);
        m.put16(0x8449F8, 0x5A5A);
        for (u32 b : {22u, 23u, 39u, 40u}) m.put8(E + b, 0xA5);
        const u32 handle = next_handle;
        const auto diff = GuestDiff::writable(m);
        arcade_step11_4c0de0(rig.race);
        EXPECT_EQ(rig.of(0x4470F0), (Calls{{0x4470F0, {}, 0x84A320}}));
        EXPECT_EQ(rig.of(0x447000), (Calls{{0x447000, {1, 0}, 0x84A320}}));
        // The entry flag and 0x84A244 cleared, the banner of kind 12 made,
        // the record's words; then the wait passed over (the script put back
        // and walked on, ending at its zero) or set up.
        GuestWrites want;
        want.u32(0x84A210, 0).u32(0x84A244, 0).u32(0x84A214, 12);
        want.u32(0x844968, handle).u32(0x84A2C4, 0).u16(0x84A2C0, 0).u32(0x8449DC, 0);
        want.u32(E + 80, 1).u32(E + 84, 0).u8(E + 40, 1).u8(E + 39, 0xFF);
        if (c.passed) {
            want.u32(0x84A218, 0).u8(E + 10, 1).u32(E, kArcadeScript).u8(E + 21, 1);
        } else {
            want.u8(E + 22, 0).u8(E + 23, 0).u32(0x84A2B0, 0).u16(0x8449F8, 0xFFFF).f32(0x84A314, 0.0f);
            want.u32(0x84A210, 5);  // the second answer of 0x47F110
        }
        EXPECT_TRUE(diff.wrote(want)) << c.slots << " " << c.player;
    }
}

TEST_F(Script, StepFourKeepsTheListKindForASettingOfThreeOrMore) {
    const struct {
        u32 setting, kind_before, kind_after;
    } cases[] = {{0, 1, 0}, {1, 0, 1}, {2, 0, 1}, {3, 0, 0}, {3, 1, 1}, {0xFFFFFFFF, 1, 1}};
    for (const auto& c : cases) {
        fresh();
        m.put32(0x844944, c.kind_before);
        m.put32(0x689E50, 0x2E0060);
        m.put32(0x689E54, 0x2E0061);
        for (u32 i = 0; i < 4; ++i) m.put32(0x689E60 + 4 * i, 0x50 + i);
        rig.answer_with(0x453320, c.setting);
        // Every word the step stores holds what it never stores.
        for (u32 at : {0x8449E0u, 0x84A24Cu, 0x84A250u, 0x84A254u, 0x84A258u, 0x84A23Cu, 0x8449CCu, 0x8449D8u,
                       0x8449C4u, 0x8449BCu, 0x8449C0u, 0x844958u})
            m.put32(at, 0xA5A5A5A5);
        const u32 handle = next_handle;
        const auto diff = GuestDiff::writable(m);
        arcade_step4_4c0110(rig.race);
        EXPECT_EQ(rig.of(0x428460), (Calls{{0x428460, {0x2E0022, 4, 1, 0, 59}},
                                           {0x428460, {0x2E0024, 9, 1, 0, 59}},
                                           {0x428460, {0x2E0060 + c.kind_after, 7, 1, 0, 59}}}));
        // The setting, the kind where the setting decides it, the four
        // copied words, the first code, the three sprites in order of
        // creation, the two cleared handles and the shown word.
        GuestWrites want;
        want.u32(0x8449E0, c.setting);
        if (c.setting <= 2) want.u32(0x844944, c.kind_after);
        for (u32 i = 0; i < 4; ++i) want.u32(0x84A24C + 4 * i, 0x50 + i);
        want.u32(0x84A23C, 0x2E0022).u32(0x8449CC, handle).u32(0x8449D8, handle + 1).u32(0x8449C4, handle + 2);
        want.u32(0x8449BC, kNone).u32(0x8449C0, kNone).u32(0x844958, 1);
        EXPECT_TRUE(diff.wrote(want)) << c.setting;
        EXPECT_EQ(m.u32(0x844944), c.kind_after);
    }
}

TEST_F(Script, TheBannerFollowsItsKindAndPhase) {
    // Row numbers of the banner words: 9, 10, 11, 12 and kind k at 0x689F58.
    for (u32 i = 0; i < 13; ++i) m.put32(0x689F58 + 4 * i, 20 + i);
    for (u32 r = 20; r < 33; ++r) row(r, 0x2E0100 + r, r, r + 1);
    // Creation: the first word for kind 0, else the word of kind 12 for any
    // kind (not the kind's own word).
    for (const auto& [kind, code] :
         {std::pair{0u, 0x2E0100u + 20}, {12u, 0x2E0100u + 32}, {5u, 0x2E0100u + 32}, {1u, 0x2E0100u + 32}}) {
        fresh();
        m.put32(0x84A214, kind);
        m.put16(0x84A2C0, 5);
        m.put32(0x8449DC, 3);
        m.put32(0x84A2C4, 0xA5A5A5A5);
        const auto diff = GuestDiff::writable(m);
        arcade_banner_4c0b70(rig.race);
        EXPECT_EQ(rig.of(0x428460).at(0).args, (std::vector<u32>{code, 2, 1, code - 0x2E0100, code - 0x2E0100 + 1}));
        EXPECT_TRUE(diff.wrote(
            GuestWrites().u32(0x844968, next_handle - 1).u32(0x84A2C4, 0).u16(0x84A2C0, 0).u32(0x8449DC, 0)))
            << kind;
    }
    // Update with kind 0: a finished right half turns into the phase's row.
    const struct {
        u32 phase, row;
    } phases[] = {{0, 29}, {1, 30}, {2, 29}, {3, 31}, {4, 29}, {5, 32}, {77, 32}};
    m.put32(0x84A214, 0);
    m.put16(0x84A2C0, 1);
    for (const auto& p : phases) {
        fresh();
        m.put32(0x8449DC, p.phase);
        m.put32(0x844968, 7);
        rig.answer_with(0x428880, 3);
        arcade_banner_4c2430(rig.race);
        EXPECT_EQ(rig.of(0x4285A0).size(), 2u);
        EXPECT_EQ(m.u32(0x844968), kNone);
        EXPECT_EQ(rig.of(0x428460), (Calls{{0x428460, {0x2E0100 + p.row, 2, 0, p.row, p.row + 1}}})) << p.phase;
        EXPECT_EQ(m.u32(0x844964), next_handle - 1);
    }
    // Still animating and kind 0: nothing changes.
    fresh();
    m.put32(0x844968, 7);
    rig.answer_with(0x428880, 1);
    arcade_banner_4c2430(rig.race);
    EXPECT_TRUE(rig.of(0x428460).empty());
    EXPECT_EQ(m.u32(0x844968), 7u);
    // A kind other than 0 recreates its sprite on every call.
    m.put32(0x84A214, 5);
    for (int i = 0; i < 2; ++i) {
        fresh();
        arcade_banner_4c2430(rig.race);
        EXPECT_EQ(rig.of(0x428460), (Calls{{0x428460, {0x2E0100 + 25, 2, 1, 25, 26}}}));
        EXPECT_EQ(m.u32(0x844964), kNone);
        EXPECT_EQ(m.u32(0x844968), next_handle - 1);
    }
    // Without a hold and with several entries: the slot marker.
    fresh();
    m.put32(0x84A214, 0);
    m.put32(0x844968, kNone);
    m.put16(0x84A2C0, 0);
    m.put32(0x689F8C + 8, 44);
    rig.answer_with(0x456D60, 0x102);
    rig.answer_with(0x455C10, 2);
    arcade_banner_4c2430(rig.race);
    EXPECT_EQ(rig.addresses(), (std::vector<u32>{0x456D60, 0x455B10, 0x4B89E0, 0x455C10, 0x429530}));
    EXPECT_EQ(draws(), (std::vector<Draw>{{0x2E0049, 0.0f, 0.0f, 3, 44}}));
}

TEST_F(Script, TheLayerEightFlagNeedsEveryConditionAtOnce) {
    auto shown = [&] {
        m.put32(0x78026C, 10);
        m.put8(0x79FB4C, 0x12);
        m.put32(E + 4, 5);
        m.put8(E + 25, 3);
        m.put32(0x84A2E8 + 12, 2);
    };
    const struct {
        const char* what;
        void (*spoil)(velora::platform::PcRaceMemory&);
        u32 flag;
    } cases[] = {
        {"all", [](PcRaceMemory&) {}, 2},
        {"mode", [](PcRaceMemory& m) { m.put32(0x78026C, 9); }, 0},
        {"slot pending", [](PcRaceMemory& m) { m.put8(0x79FB4C, 0x11); }, 0},
        {"slot closing", [](PcRaceMemory& m) { m.put8(0x79FB4C, 0x13); }, 0},
        {"open event", [](PcRaceMemory& m) { m.put32(E + 4, 4); }, 0},
        {"cursor's word", [](PcRaceMemory& m) { m.put32(0x84A2E8 + 12, 1); }, 0},
    };
    for (const auto& c : cases) {
        shown();
        c.spoil(m);
        m.put32(0x84A318, 7);
        const auto diff = GuestDiff::writable(m);
        arcade_layer8_4bfa20(rig.race);
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x84A318, c.flag))) << c.what;
    }
}

// The peers' numbers index the game's tables as guest reads: a number past
// the tables reads outside the map and throws, as the runner expects.
TEST_F(Arcade, PeerNumbersIndexTheTablesAsGuestReads) {
    const struct {
        const char* what;
        u32 local_slot, slots;
        bool banner;  // else the entry screen's start and frame
    } cases[] = {
        {"banner marker by the local slot", 0x01000000, 2, true},
        {"entry start by the local slot", 0x01000000, 2, false},
        {"entry start by the slot count", 1, 0x01000000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rig.answer_with(0x456D60, 2);
        rig.answer_with(0x455C10, c.local_slot);
        rig.answer_with(0x455C20, c.slots);
        if (c.banner) {
            m.put32(0x84A214, 0);
            m.put32(0x844968, kNone);
            m.put16(0x84A2C0, 0);
            EXPECT_THROW(arcade_banner_4c2430(rig.race), PcRaceUnmapped);
            continue;
        }
        PcRaceCall start;
        start.address = 0x4B88D0;
        u32 out = 0;
        EXPECT_THROW(arcade_entry_invoke(rig.race, start, out), PcRaceUnmapped);
        if (c.slots > 4) {
            PcRaceCall frame;
            frame.address = 0x4B8C00;
            EXPECT_THROW(arcade_entry_invoke(rig.race, frame, out), PcRaceUnmapped);
        }
    }
}

// ---- Panel, hints, arrows, markers, stick --------------------------------------------------

TEST_F(Arcade, ThePanelDrawsItsLinesDownTheTable) {
    for (u32 i = 0; i < 5; ++i) m.put16(0x5C9334 + 2 * i, static_cast<std::uint16_t>(100 + 20 * i));
    m.put32(E, kArcadeScript);
    struct Selection {
        std::uint8_t s34, s29, s31, s39, s35, s32;
    };
    const struct {
        Selection s;
        std::vector<Draw> lines;
    } cases[] = {
        {{0xFF, 0, 0xFF, 0, 0xFF, 0xFF}, {}},
        {{0xFF, 0, 1, 1, 0xFF, 0xFF}, {{0x2E0012, 580, 100, 5, 3}}},  // the first table entry
        {{2, 3, 0, 0, 1, 4},
         {{0x2E0011, 580, 90, 5, 3}, {0x2E0016, 580, 120, 5, 2}, {0x2E0012, 580, 140, 5, 2},
          {0x2E0015, 580, 160, 5, 1}, {0x2E0013, 580, 180, 5, 4}}},
        {{0xFF, 0, 2, 0, 0xFF, 0xFF}, {{0x2E0012, 580, 100, 5, 1}}},
        {{0xFF, 0, 3, 1, 0, 0xFF}, {{0x2E0015, 580, 100, 5, 0}}},
        {{0xFF, 0, 4, 0, 0xFF, 6}, {{0x2E0013, 580, 100, 5, 6}}},
        {{0xFF, 0, 7, 0, 0xFF, 0xFF}, {{0x2E0012, 580, 100, 5, 0}}},
        {{0xFF, 0, 7, 1, 0xFF, 0xFF}, {{0x2E0012, 580, 100, 5, 3}}},
        {{0, 0xFE, 0xFF, 0, 0xFF, 0xFF}, {{0x2E0011, 580, 90, 5, 0xFFFFFFFE}, {0x2E0016, 580, 120, 5, 0}}},
    };
    for (const auto& c : cases) {
        fresh();
        m.put8(E + 34, c.s.s34);
        m.put8(E + 29, c.s.s29);
        m.put8(E + 31, c.s.s31);
        m.put8(E + 39, c.s.s39);
        m.put8(E + 35, c.s.s35);
        m.put8(E + 32, c.s.s32);
        arcade_panel_4c0a10(rig.race, E);
        EXPECT_EQ(draws(), c.lines) << int(c.s.s34) << " " << int(c.s.s31);
        // The captions tick and draw before the lines.
        const std::vector<u32> a = rig.addresses();
        ASSERT_GE(a.size(), 2u);
        EXPECT_EQ((std::vector<u32>{a[0], a[1]}), (std::vector<u32>{0x446CF0, 0x446A50}));
        EXPECT_EQ(rig.calls[0].ecx, 0x84A320u);
    }
}

TEST_F(Arcade, TheHintCountersRestartOnANewCodeAndCountOnlyForTheMenus) {
    const struct {
        u32 code;
        std::uint8_t moved;
        std::uint16_t count, delay;
    } cases[] = {{4, 1, 13, 14}, {5, 0, 0, 14}, {6, 1, 0, 14}, {8, 1, 13, 14}, {3, 1, 0, 15}};
    for (const auto& c : cases) {
        m.put32(0x5C8000 + 8, c.code);
        m.put32(E, 0x5C8000);
        m.put8(E + 21, 2);
        m.put8(E + 24, c.moved);
        m.put16(0x8449F8, 0xFFFF);
        m.put16(0x84494C, 9);
        m.put16(0x84494E, 0xA5A5);
        m.put16(0x84A2B4, 0xA5A5);
        m.put16(0x8449E4, 0xA5A5);
        const auto diff = GuestDiff::writable(m);
        arcade_hint_4bf8d0(rig.race, E);
        EXPECT_TRUE(diff.wrote(GuestWrites()
                                   .u16(0x8449F8, static_cast<std::uint16_t>(c.code))
                                   .u16(0x84494C, 0)
                                   .u16(0x84A2B4, c.count)
                                   .u16(0x8449E4, c.delay)))
            << c.code;
        // The same code again only counts.
        const auto again = GuestDiff::writable(m);
        arcade_hint_4bf8d0(rig.race, E);
        // A delay still at 15 (no menu code) stays; a menu's counts to 13,
        // and its count, reloaded to 14 and counted down, stays 13.
        GuestWrites counted;
        if (c.delay != 15) counted.u16(0x8449E4, 13);
        EXPECT_TRUE(again.wrote(counted)) << c.code;
    }
}

TEST_F(Arcade, TheArrowsAreRecreatedAndPlacedByLayout) {
    row(3, 0x2E0003, 1, 2);
    row(9, 0x2E0009, 3, 4);
    row(15, 0x2E000F, 5, 6);
    row(21, 0x2E0015, 7, 8);
    const float layout[2][4] = {{10.5f, 20.0f, 30.0f, 40.25f}, {-1.0f, 2.0f, 3.0f, -4.0f}};
    for (u32 i = 0; i < 4; ++i) {
        m.putf(0x689ED8 + 4 * i, layout[0][i]);
        m.putf(0x689ED8 + 32 + 4 * i, layout[1][i]);
    }
    std::vector<std::pair<u32, std::pair<float, float>>> placed;
    rig.answers[0x4287B0] = [&](const PcRaceCall& c) {
        placed.push_back({c.args[0], {m.f32(c.args[1] + 48), m.f32(c.args[1] + 52)}});
        return 0u;
    };
    const struct {
        std::int8_t layout;
        u32 flags;
        std::vector<u32> codes;
        std::vector<std::pair<float, float>> at;
    } cases[] = {
        {2, 3, {0x2E000F, 0x2E0015}, {{-1.0f, 2.0f}, {3.0f, -4.0f}}},
        {0, 3, {0x2E0003, 0x2E0009}, {{10.5f, 20.0f}, {30.0f, 40.25f}}},
        {0, 1, {0x2E0009}, {{30.0f, 40.25f}}},
        {1, 0, {}, {}},
    };
    for (const auto& c : cases) {
        fresh();
        placed.clear();
        for (u32 h : {0x8449ACu, 0x8449B0u, 0x8449B4u, 0x8449B8u}) m.put32(h, 3);
        m.put8(0x84A2BC, static_cast<std::uint8_t>(c.layout));
        m.put32(0x8449F4, c.flags);
        const auto diff = GuestDiff::writable(m);
        arcade_arrows_4bf780(rig.race);
        EXPECT_EQ(rig.of(0x4285A0).size(), 4u);
        std::vector<u32> codes;
        for (const auto& call : rig.of(0x428460)) {
            codes.push_back(call.args[0]);
            EXPECT_EQ(call.args[1], 10u);
            EXPECT_EQ(call.args[2], 1u);
        }
        EXPECT_EQ(codes, c.codes);
        ASSERT_EQ(placed.size(), c.at.size());
        for (std::size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(placed[i].second, c.at[i]);
        // All four released to -1, then the ones the flags ask for hold the
        // sprites placed, in the order they were created.
        std::size_t made = 0;
        const u32 left = (c.flags & 2) ? placed.at(made++).first : kNone;
        const u32 right = (c.flags & 1) ? placed.at(made++).first : kNone;
        EXPECT_TRUE(diff.wrote(
            GuestWrites().u32(0x8449AC, kNone).u32(0x8449B0, kNone).u32(0x8449B4, left).u32(0x8449B8, right)))
            << int(c.layout) << " " << c.flags;
        EXPECT_EQ(m.find(0x7FFD0000, 1), nullptr);  // the scratch window is gone again
    }
}

TEST_F(Arcade, TheEntryMarkersByReadinessOfTheEntries) {
    m.putf(0x5B4440, 10.0f);
    m.putf(0x5C6FB8, 200.0f);
    m.putf(0x5C6FBC, 100.0f);
    rig.answers[0x455B00] = [](const PcRaceCall& c) { return 0x300 + c.args[0] + 1; };  // places 1, 2
    const struct {
        const char* what;
        u32 count;
        u32 unready;  // bit j: 0x455BF0(j) answers 0
        u32 in;       // bit j: 0x455B60(j) answers non-zero
        std::vector<Draw> markers;
    } cases[] = {
        {"no entries", 0, 0, 0, {}},
        {"this system's answers", 2, 3, 0, {}},
        {"one not ready", 2, 2, 3,
         {{0x2C00E0, 8, 110, 5, 1}, {0x2C00E0, 8, 120, 5, 2}, {0x2C00E1, 8, 210, 5, 1}, {0x2C00E1, 8, 220, 5, 2}}},
        {"one not ready, one in", 2, 1, 2, {{0x2C00E0, 8, 120, 5, 2}, {0x2C00E1, 8, 220, 5, 2}}},
        {"all ready, all in", 2, 0, 3,
         {{0x2C00E1, 8, 210, 5, 1}, {0x2C00E1, 8, 220, 5, 2}, {0x2C00E0, 8, 110, 5, 1}, {0x2C00E0, 8, 120, 5, 2}}},
        {"all ready, one out", 2, 0, 1, {}},
    };
    for (const auto& c : cases) {
        fresh();
        rig.answer_with(0x456D60, 0x7700 + c.count);
        rig.answers[0x455BF0] = [&c](const PcRaceCall& call) { return (c.unready >> call.args[0]) & 1 ? 0u : 1u; };
        rig.answers[0x455B60] = [&c](const PcRaceCall& call) { return (c.in >> call.args[0]) & 1; };
        arcade_entries_4bf570(rig.race);
        EXPECT_EQ(draws(), c.markers) << c.what;
    }
}

struct Stick : Arcade {
    void SetUp() override {
        Arcade::SetUp();
        m.put32(0x689FB8, static_cast<u32>(-40));
        m.put32(0x689FB4, 40);
        m.put32(0x689FA4, 10);
        m.putf(0x689FA0, 0.5f);
        m.putf(0x5B4350, -1.0f);
        m.putf(0x5B4354, 1.0f);
    }
    std::pair<int, int> band() const { return {m.i32(0x689FB8), m.i32(0x689FB4)}; }
};

TEST_F(Stick, HeldAtTheLimitFromRestItStepsAtOnceThenEveryFortyOneFrames) {
    steer(0, 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(arcade_stick_4c0bd0(rig.race, 1), 0);
    EXPECT_EQ(m.u32(0x84A9F4), 0xFFFFu);
    steer(127, 127);
    std::vector<int> steps;
    for (int frame = 0; frame < 130; ++frame)
        if (arcade_stick_4c0bd0(rig.race, 1) != 0) steps.push_back(frame);
    EXPECT_EQ(steps, (std::vector<int>{0, 41, 82, 123}));
    EXPECT_EQ(m.i32(0x84A2B0), 0);
    EXPECT_EQ(band(), (std::pair{-90, 30}));
    // The other way.
    steer(-127, -127);
    EXPECT_EQ(arcade_stick_4c0bd0(rig.race, 1), 0);  // outside the band, but too soon after the last step
    m.put32(0x84A9F4, 0xFFFF);
    EXPECT_EQ(arcade_stick_4c0bd0(rig.race, 1), -1);
    EXPECT_EQ(m.i32(0x84A2B0), -1);
    EXPECT_EQ(band(), (std::pair{-30, 90}));
}

TEST_F(Stick, FiftyFramesAtRestRestoreTheBand) {
    steer(127, 0);
    m.put32(0x84A9F4, 0xFFFF);
    EXPECT_EQ(arcade_stick_4c0bd0(rig.race, 1), 1);
    EXPECT_EQ(band(), (std::pair{-90, 30}));
    steer(0, 0);
    for (int i = 0; i < 50; ++i) arcade_stick_4c0bd0(rig.race, 1);
    EXPECT_EQ(band(), (std::pair{-90, 30}));
    EXPECT_EQ(m.u32(0x84A9F8), 50u);
    // The smoothed position, the last result and the out-of-band count hold
    // values this frame replaces, so that each of its stores shows.
    m.putf(0x84A314, 3.5f);
    m.put32(0x84A2B0, 7);
    m.put32(0x84A9F4, 0x1234);
    const auto diff = GuestDiff::writable(m);
    EXPECT_EQ(arcade_stick_4c0bd0(rig.race, 1), 0);
    // The band back to its rest, the in-band count from 0; at rest: g 0xFFFF,
    // position 0, no step.
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .u32(0x689FB8, static_cast<u32>(-40))
                               .u32(0x689FB4, 40)
                               .u32(0x84A9F8, 0)
                               .u32(0x84A9F4, 0xFFFF)
                               .f32(0x84A314, 0.0f)
                               .u32(0x84A2B0, 0)));
}

TEST_F(Stick, TheSmoothedPositionAndTheStepWithoutRepeat) {
    const struct {
        int a, b;
        float before, after;
        int step;
        u32 g = 5;  // frames outside the band before this one
    } cases[] = {
        {60, 20, 0.0f, 50.0f, 1},       // moving out: the target at once
        {60, 60, 10.0f, 30.0f, 1},      // held: half-way from the old value
        {60, 60, 50.0f, 50.0f, 1},      //
        {-60, -20, 0.0f, -50.0f, -1},   // moving out on the other side
        {-60, -60, -10.0f, -30.0f, -1}, //
        {5, 0, 33.0f, 0.0f, 0},         // inside the dead zone
        {12, 12, 0.5f, 1.25f, 0},       // inside the band: no step
        {11, 11, 0.0f, 1.0f, 0},        // the positive side's floor
        {-11, -11, 0.0f, -1.0f, 0},     // and the negative side's ceiling
        {60, 20, 0.0f, 50.0f, 1, 0},    // the first frame out of the band (g = 1) steps
        {-60, -20, 0.0f, -50.0f, -1, 0}, //
    };
    for (const auto& c : cases) {
        m.put32(0x689FB8, static_cast<u32>(-40));
        m.put32(0x689FB4, 40);
        m.put32(0x84A9F4, c.g);
        m.putf(0x84A314, c.before);
        steer(c.a, c.b);
        EXPECT_EQ(arcade_stick_4c0bd0(rig.race, 0), c.step) << c.a << " " << c.b << " g " << c.g;
        EXPECT_EQ(m.f32(0x84A314), c.after) << c.a << " " << c.b << " g " << c.g;
    }
    // While the owner holds the pad the steering reads as 0.
    fresh();
    m.put32(kOwner + 1304, 1);
    steer(127, 0);
    m.put32(0x84A9F4, 0xFFFF);
    EXPECT_EQ(arcade_stick_4c0bd0(rig.race, 1), 0);
    EXPECT_TRUE(rig.of(0x453720).empty());
}

TEST_F(Arcade, TheSideInitTakesTheSteeringHeldAtTheStart) {
    const struct {
        int steering, owner;
        std::uint8_t f;
    } cases[] = {{101, 0, 1}, {100, 0, 0}, {127, 1, 0}, {-127, 0, 0}};
    for (const auto& c : cases) {
        m.put32(kOwner + 1304, static_cast<u32>(c.owner));
        steer(c.steering, 0);
        m.put8(0x84A2A8, 9);
        m.put32(0x8449F4, 0);
        for (u32 offset : {24u, 25u, 26u, 27u, 61u, 62u, 63u}) m.put8(E + offset, 0xA5);
        const auto diff = GuestDiff::writable(m);
        arcade_side_init(rig.race, E, 0x84A2A8);
        EXPECT_TRUE(diff.wrote(
            GuestWrites().u8(E + 62, c.f).u8(E + 25, c.f).u8(E + 26, c.f).u8(0x84A2A8, 0).u32(0x8449F4, 3)))
            << c.steering << " " << c.owner;
    }
}

// ---- Display callbacks ------------------------------------------------------------------

TEST_F(Arcade, TheFn2DisplayDrawsTheSecondLevelsDigits) {
    m.put32(E, kArcadeScript);
    m.put32(0x5C94CC + 8, 0x120020);
    m.put32(0x5C94B8 + 8, 0x120021);
    const struct {
        std::int8_t v;
        std::uint8_t level;
        std::vector<std::pair<u32, u32>> images;  // 0x42D280's (image, x) after the two first
    } cases[] = {
        {15, 1, {{0x120006, 421}, {0x12000F, 502}, {0x12000B, 521}}},
        {7, 1, {{0x120006, 421}, {0x120009, 521}}},
        {10, 1, {{0x120006, 421}, {0x12000F, 502}, {0x120010, 521}}},
        {-3, 1, {{0x120006, 421}}},
        {15, 0, {}},
    };
    for (const auto& c : cases) {
        fresh();
        m.put8(E + 60, 2);
        m.put8(E + 61, 3);
        m.put8(E + 62, c.level);
        m.put8(0x5C9308 + 15, static_cast<std::uint8_t>(c.v));
        m.put32(0x5C9440 + 60, 0x120030);
        arcade_fn2_disp_4c1fa0(rig.race, E);
        const Calls flat = rig.of(0x42D5C0);
        ASSERT_EQ(flat.size(), c.level == 1 ? 3u : 2u);
        EXPECT_EQ(flat[0].args, (std::vector<u32>{0x12003B, 56, 79, ArcadeRig::bits(3.0f), kNone}));
        EXPECT_EQ(flat[1].args, (std::vector<u32>{0x120020, 56, 75, ArcadeRig::bits(4.0f), kNone}));
        if (c.level == 1) {
            EXPECT_EQ(flat[2].args, (std::vector<u32>{0x120030, 56, 75, ArcadeRig::bits(5.0f), kNone}));
        }
        const Calls images = rig.of(0x42D280);
        ASSERT_EQ(images.size(), 1 + c.images.size()) << int(c.v);
        EXPECT_EQ(images[0].args, (std::vector<u32>{0x120021, 204, 367, 0, ArcadeRig::bits(8.0f), kNone}));
        for (std::size_t i = 0; i < c.images.size(); ++i) {
            EXPECT_EQ(images[i + 1].args[0], c.images[i].first) << int(c.v);
            EXPECT_EQ(images[i + 1].args[1], c.images[i].second);
            EXPECT_EQ(images[i + 1].args[2], 370u);
        }
        EXPECT_EQ(rig.addresses().at(0), 0x446CF0u);  // the panel first
    }
}

TEST_F(Arcade, TheOtherDisplayCallbacks) {
    m.put32(E, kArcadeScript);
    for (u32 offset : {31u, 32u, 34u, 35u}) m.put8(E + offset, 0xFF);  // nothing chosen: no panel lines
    // fn5: its list, then the panel.
    arcade_fn5_disp_4c22c0(rig.race, E);
    EXPECT_EQ(rig.addresses(), (std::vector<u32>{0x408880, 0x446CF0, 0x446A50}));
    fresh();
    arcade_disp_4c2420(rig.race, E);
    EXPECT_EQ(rig.addresses(), (std::vector<u32>{0x446CF0, 0x446A50}));
    // fn6: the cursor and the course sprite with one entry and the list shown.
    fresh();
    m.put32(0x844928, 1);
    m.put32(0x844954, 2);
    m.putf(0x5C9430, 100.0f);
    m.putf(0x5C9434, 10.0f);
    m.putf(0x5C9438, 300.0f);
    m.putf(0x6281E8, 20.0f);
    m.put8(E + 25, 1);
    m.put32(0x5C922C + 4, 0x2E0070);
    rig.answer_with(0x456D60, 1);
    arcade_fn6_disp_4c1e80(rig.race, E);
    EXPECT_EQ(draws(), (std::vector<Draw>{{0x2E0000, 120, 260, 10, 0}, {0x2E0070, 0, 0, 9, 0}}));
    fresh();
    rig.answer_with(0x456D60, 2);
    arcade_fn6_disp_4c1e80(rig.race, E);
    EXPECT_TRUE(draws().empty());
    // fn9: the gear sprite and then the panel, or the markers for +75 > 0.
    for (const auto& [shown, frame_on, frame] : {std::tuple{1u, 1u, 6u}, {1u, 0u, 0u}, {0u, 1u, 99u}}) {
        fresh();
        m.put32(0x8449E8, shown);
        m.put32(0x84A238, frame_on);
        m.put32(0x84A21C, 6);
        m.put8(E + 75, 0);
        arcade_fn9_disp_4c22e0(rig.race, E);
        const std::vector<Draw> want = shown ? std::vector<Draw>{{0x2E0050, 0, 0, 10, frame}} : std::vector<Draw>{};
        EXPECT_EQ(draws(), want);
        EXPECT_EQ(rig.of(0x446CF0).size(), 1u);
    }
    fresh();
    m.put32(0x8449E8, 0);
    m.put8(E + 75, 1);
    arcade_fn9_disp_4c22e0(rig.race, E);
    EXPECT_TRUE(rig.of(0x446CF0).empty());
    EXPECT_FALSE(rig.of(0x456D60).empty());  // the entry markers asked for the entries
}

}  // namespace
