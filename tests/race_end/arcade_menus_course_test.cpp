// The arcade course choice: the time-up and back-button paths with the
// close's sequence step, the variant button's taps and holds, the course
// change restarted by a move, the background loader and the bounded
// variant search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "arcade_rig.h"
#include "support/guest_ranges.h"
#include "race_end/arcade_menus.h"
#include "race_end/race_end_arcade.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using namespace arcade_list;

struct Course : test_support::ArcadeRig {
    static constexpr u32 kList = 0x8449C4;
    u32 status = 0;
    bool variant_button = false;
    u32 pad_pressed = 0;

    static u32 record(u32 row) { return 0x5C8000 + 0x40 * row; }
    static u32 table(u32 row) { return 0x5C8300 + 0x40 * row; }

    void SetUp() override {
        ArcadeRig::SetUp();
        for (u32 r = 0; r < 10; ++r) {
            m.put32(0x5C91DC + 4 * r, record(r));
            m.put32(record(r), 0x500 + r);  // the model code; its low byte the course number
            for (u32 w = 1; w < 8; ++w) m.put32(record(r) + 4 * w, 60 + 8 * r + w);
            m.put32(0x5C9204 + 4 * r, table(r));
            // Three variants of kinds 4, 5, 6 and the end entry.
            for (u32 e = 0; e < 3; ++e) {
                m.put32(table(r) + 12 * e, 0x7000 + e);
                m.put32(table(r) + 12 * e + 8, 0x100 * e + 4 + e);
            }
            m.put32(0x5C9408 + 4 * r, r);
        }
        for (u32 index = 60; index < 150; ++index) row(index, 0x2E3000 + index, index, index + 9);
        m.put32(0x6898D8, 0x5C8E00);
        for (u32 r = 0; r < 10; ++r) m.put32(0x5C8E00 + 4 * r, 300 + r);
        m.put32(E, 0x5C8BE0);
        rig.answers[0x428880] = [this](const PcRaceCall&) { return status; };
        rig.answers[0x4536C0] = [this](const PcRaceCall& c) { return c.args[0] == 16 && variant_button ? 16u : 0u; };
        rig.answers[0x4536F0] = [this](const PcRaceCall& c) { return c.args[0] & pad_pressed; };
    }
    void running() {
        m.put32(0x84A2E0, 3);
        m.put32(0x844958, 0);
        m.put8(E + 21, 5);
        m.put16(E + 16, 900);
    }
    void frame() { arcade_fn6_ctrl_4c2d20(rig.race, E); }
};

TEST_F(Course, TimeUpTakesTheCourseWithItsVoiceAndTheCloseStepsOn) {
    running();
    m.put8(E + 25, 4);
    m.put16(E + 16, 0);
    m.put8(0x5C70A8 + 4 * 4, 0x5B);  // row 4's variant kind with no mode
    m.put8(E + 31, 255), m.put8(E + 34, 255);  // as init leaves them
    const u32 flags = m.u16(E + 8);
    const auto diff = test_support::GuestDiff::writable(m);
    frame();
    // Taken: the closing state, the chosen row and its variant kind; the
    // list, course and two resting sprites given up, the list's chosen
    // animation made (the rig's first handle); the frame's two marker
    // sprites none. The countdown was already 0.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u16(E + 8, static_cast<std::uint16_t>((flags & ~3u) | 2u))
                               .u8(E + 29, 4)
                               .u8(E + 30, 0x5B)
                               .u32(0x8449C4, 100)
                               .u32(0x8449CC, 0xFFFFFFFFu)
                               .u32(0x84497C, 0xFFFFFFFFu)
                               .u32(0x844980, 0xFFFFFFFFu)
                               .u32(0x8449BC, 0xFFFFFFFFu)
                               .u32(0x8449C0, 0xFFFFFFFFu)));
    EXPECT_EQ(sounds(), (std::vector<u32>{304, 64}));
    EXPECT_EQ(u8(29), 4u);
    EXPECT_EQ(rig.of(0x48B130).back().args, (std::vector<u32>{0x04}));
    EXPECT_EQ(rig.of(0x428460).back().args, (std::vector<u32>{0x2E001A, 3, 1, 60 + 32 + 4, 60 + 32 + 4 + 9}));
    // The close waits for the chosen animation, then steps the sequence on.
    status = 1;
    fresh();
    frame();
    EXPECT_TRUE(rig.of(0x4401D0).empty());
    status = 3;
    fresh();
    m.put16(0x84494E, 7);  // a hold count beside the close's flag word
    const u32 flags10 = u8(10), step = u8(21);
    const auto closing = test_support::GuestDiff::writable(m);
    frame();
    // The chosen animation done: the close's flag word, the next step and
    // the screen's closed bit, the banner kind; the frame's banner, whose
    // sprite also reports done, turns to its next row (the rig's next
    // handle) and gives up its pair.
    EXPECT_EQ(step, 5u);
    EXPECT_TRUE(closing.wrote(test_support::GuestWrites()
                                  .u8(E + 10, static_cast<std::uint8_t>(flags10 | 1u))
                                  .u8(E + 21, 6)
                                  .u16(0x84494C, 1)
                                  .u32(0x84A214, 12)
                                  .u32(0x844964, 101)
                                  .u32(0x844968, 0xFFFFFFFFu)));
    EXPECT_EQ(rig.of(0x4401D0)[0].args, (std::vector<u32>{0x181}));
}

TEST_F(Course, TheBackButtonTakesItSilentlyAndTheCloseJumpsToStepEight) {
    running();
    pad_pressed = 8;
    frame();
    pad_pressed = 0;
    EXPECT_EQ(m.u16(E + 8) & 3u, 3u);
    EXPECT_TRUE(sounds().empty());
    status = 3;
    frame();
    EXPECT_EQ(u8(21), 8u);
    // Step 8 itself, not a move from the step the screen was on.
    for (std::uint8_t from : {0, 2, 9}) {
        running();
        m.put8(E + 21, from);
        m.put16(E + 8, 0);
        pad_pressed = 8;
        frame();
        pad_pressed = 0;
        ASSERT_EQ(m.u16(E + 8) & 3u, 3u);
        frame();
        EXPECT_EQ(u8(21), 8u) << int(from);
    }
}

TEST_F(Course, VariantTapsStepAndHoldsRepeat) {
    running();
    m.put32(0x84A208, table(0));
    const struct {
        int held;  // frames the button is held, then released
        u32 pad;   // pressed while held past nine frames
        u32 variant;
    } cases[] = {{1, 0, 1}, {9, 0, 2}, {3, 0, 0}, {12, 2048, 2}, {12, 1024, 0}, {12, 1024, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        variant_button = true;
        for (int i = 0; i < c.held; ++i) {
            pad_pressed = i == c.held - 1 ? c.pad : 0;
            arcade_course_4c1ac0(rig.race, E);
        }
        pad_pressed = 0;
        variant_button = false;
        arcade_course_4c1ac0(rig.race, E);
        EXPECT_EQ(m.u32(0x844954), c.variant);
        EXPECT_EQ(m.u32(0x844928), 0u);
        EXPECT_EQ(m.u16(0x84494E), 0u);
    }
}

TEST_F(Course, AMoveWhileAModelLoadsRestartsTheCourseChange) {
    running();
    m.put32(0x84A2D8, 1);
    m.put32(0x84A2E4, 3);
    m.putf(0x6280B0, 1.0f);  // a list that moves: pitch 1
    arcade_list_4bee90(rig.race, 0x2E0019, 10, E, 1.0f, 0.0f, 0.0f, 7);
    m.put8(kInputDelay, 0);
    m.put8(E + kMoved, 0);
    // The scroll is driven by the position; put the list past row 0.
    m.putf(kTravel, 5.0f);
    m.putf(kPosition, 3.0f);
    fresh();
    arcade_course_4c1ac0(rig.race, E);
    ASSERT_EQ(u8(24), 1u);
    EXPECT_EQ(m.u32(0x84A2E4), 1u);
    EXPECT_EQ(rig.of(0x440330)[0].args, (std::vector<u32>{8, 24}));
    EXPECT_EQ(m.u32(0x84A208), table(1));
    EXPECT_EQ(sounds(), (std::vector<u32>{1}));
    // Then 1 -> 2 (the picture slots) -> 3 -> wait for the model.
    m.putf(kTravel, 0.0f);
    arcade_course_4c1ac0(rig.race, E);
    EXPECT_EQ(m.u32(0x84A2E4), 2u);
    EXPECT_EQ(m.u32(0x7D26A8 + 4), 0x844A08u);
    arcade_course_4c1ac0(rig.race, E);
    arcade_course_4c1ac0(rig.race, E);
    EXPECT_EQ(m.u32(0x84A2E4), 3u);
    m.put32(0x689AFC + 4, 6);
    m.put32(0x84A2E8 + 4 * 6, 2);
    fresh();
    arcade_course_4c1ac0(rig.race, E);
    EXPECT_EQ(m.u32(0x84A2E4), 0u);
    ASSERT_EQ(rig.of(0x4406A0).size(), 1u);
    EXPECT_EQ(rig.of(0x4406A0)[0].args, (std::vector<u32>{0x501, 4}));
}

// The course menu runs the list without the alternative offset and with the
// channel-2 check of the hold flag.
TEST_F(Course, TheListRunsWithoutTheOffsetAndChecksChannelTwo) {
    running();
    arcade_list_4bee90(rig.race, 0x2E0019, 10, E, 1.0f, 0.0f, 0.0f, 7);
    m.put8(kInputDelay, 0);
    m.putf(kAltOffset, 500.0f);
    m.put8(kHoldFlag, 1);
    rig.answers[0x453720] = [](const PcRaceCall& c) { return c.args[0] == 2 ? 200u : 0u; };
    fresh();
    arcade_course_4c1ac0(rig.race, E);
    ASSERT_FALSE(rig.of(0x4288C0).empty());
    EXPECT_EQ(rig.of(0x4288C0).back().args[1], 1u);  // the shown frame 1 alone
    EXPECT_EQ(m.u8(kHoldFlag), 1);
}

// No arcade routine counts the countdown down: it stays until a decision.
TEST_F(Course, TheCountdownIsNotCountedDown) {
    running();
    m.put16(E + 16, 1200);
    for (int i = 0; i < 50; ++i) frame();
    EXPECT_EQ(m.u16(E + 16), 1200u);
    EXPECT_EQ(m.u16(E + 8) & 3u, 0u);
}

TEST_F(Course, VariantSearchStopsAtTheEndEntry) {
    m.put32(0x84A208, table(0));
    const struct {
        u32 kind, row, entry;
    } cases[] = {{0x105, 0, 1}, {0x206, 0, 2}, {4, 0, 0}, {0x999, 0, 0}, {5, 4, 0}};
    for (const auto& c : cases) EXPECT_EQ(arcade_index_4bf370(rig.race, c.kind, static_cast<std::uint8_t>(c.row)), c.entry);
    // Kind 4 on rows 4 to 9 is looked for as 5, 4, 5, 4, 5, 5.
    m.put32(table(0) + 12 + 8, 5);
    m.put32(table(0) + 24 + 8, 4);
    const u32 want[] = {1, 2, 1, 2, 1, 1};
    for (u32 r = 4; r < 10; ++r) EXPECT_EQ(arcade_index_4bf370(rig.race, 4, static_cast<std::uint8_t>(r)), want[r - 4]) << r;
    EXPECT_EQ(arcade_index_4bf370(rig.race, 4, 3), 2u);
    // An empty table: its end entry is entry 0, nothing after it is read.
    m.put32(0x84A208, 0x5C95F4);
    m.put32(0x5C95F4, 0);
    EXPECT_EQ(arcade_index_4bf370(rig.race, 5, 0), 0u);
}

TEST_F(Course, BackgroundLoaderTakesOneModelAtATime) {
    for (u32 i = 0; i < 10; ++i) m.put32(0x689AD4 + 4 * i, 0x600 + i);
    rig.answers[0x46BBE0] = [](const PcRaceCall& c) { return c.args[0] + 0x1000; };
    bool ready = false;
    rig.answers[0x448960] = [&](const PcRaceCall&) { return ready ? 1u : 0u; };
    // One step a frame, of the first model's state alone.
    const auto requested = test_support::GuestDiff::writable(m);
    arcade_models_4bf260(rig.race);
    EXPECT_EQ(rig.of(0x448AD0)[0].args, (std::vector<u32>{0x1600, 0}));
    EXPECT_TRUE(requested.wrote(test_support::GuestWrites().u32(0x84A2E8, 1)));
    const auto waiting = test_support::GuestDiff::writable(m);
    arcade_models_4bf260(rig.race);
    EXPECT_TRUE(waiting.wrote(test_support::GuestWrites()));
    ready = true;
    const auto loaded = test_support::GuestDiff::writable(m);
    arcade_models_4bf260(rig.race);
    EXPECT_TRUE(loaded.wrote(test_support::GuestWrites().u32(0x84A2E8, 2).u32(0x689B24, 1)));
    for (int i = 0; i < 18; ++i) arcade_models_4bf260(rig.race);
    EXPECT_EQ(m.u32(0x689B24), 10u);
    for (u32 i = 0; i < 10; ++i) EXPECT_EQ(m.u32(0x84A2E8 + 4 * i), 2u);
    fresh();
    const auto done = test_support::GuestDiff::writable(m);
    arcade_models_4bf260(rig.race);
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_TRUE(done.wrote(test_support::GuestWrites()));
}

TEST_F(Course, InitAndDestroy) {
    m.put32(E + 80, 1);
    rig.answer_with(0x4239C0, 0x5D0000);
    rig.answer_with(0x456D60, 3);
    m.putf(0x62806C, 0.25f);
    m.putf(0x5C6FDC, 0.5f);
    // What init clears or overwrites holds something else first, so each
    // write shows.
    for (const u32 at : {0x844950u, 0x844954u, 0x844948u, 0x844928u, 0x84A2E0u, 0x84A2E4u}) m.put32(at, 0x5A5A5A5Au);
    m.put16(0x84494E, 9);
    for (u32 at = 0x844A38; at < 0x844AB8; at += 4) m.put32(at, 0xA5A5A5A5u);
    m.put16(E + 8, 0x7C03), m.put8(E + 10, 0xC3);
    m.put8(E + 25, 4), m.put8(E + 26, 3);
    // The list block is the list start's (its own rows state it).
    const auto diff = test_support::GuestDiff::writable_but(m, 0x84A260, 0x48);
    arcade_fn6_init_4c18c0(rig.race, E);
    test_support::GuestWrites w;
    w.u16(E + 8, 0x7C00).u8(E + 10, 0xC0).u16(E + 16, 1200).u16(E + 18, 60);
    w.u8(E + 25, 0).u8(E + 26, 0).u8(E + 27, 3).u8(E + 31, 255).u8(E + 34, 255);
    for (const u32 at : {0x844950u, 0x844954u, 0x844948u, 0x844928u, 0x84A2E0u, 0x84A2E4u}) w.u32(at, 0);
    w.u16(0x84494E, 0).u32(0x84A208, 0x5C8EA8).u32(0x84A214, 12);
    for (const u32 record : {0x844A38u, 0x844A78u}) {
        const float values[16] = {0.25f, 0.25f, 0.25f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 0, 0};
        for (u32 i = 0; i < 16; ++i) w.f32(record + 4 * i, values[i]);
    }
    w.u32(0x7D26A8 + 4, 0x844A08).u32(0x7D26A8 + 8, 0x844A08);  // the slots of 0x449FA0(1) and (2)
    EXPECT_TRUE(diff.wrote(w));
    EXPECT_EQ(u8(27), 3u);
    EXPECT_EQ(m.u32(0x84A208), 0x5C8EA8u);
    EXPECT_EQ(m.u16(E + 16), 1200u);
    EXPECT_EQ(m.u8(kRows), 10);
    EXPECT_EQ(m.u32(kCodeWanted), 0x2E0019u);
    EXPECT_EQ(m.f32(0x844A38), 0.25f);
    EXPECT_EQ(m.f32(0x844A78 + 8), 0.25f);
    EXPECT_EQ(rig.of(0x423CB0)[0].args, (std::vector<u32>{0x844A08, 176, 128, 0x5D0000}));
    EXPECT_EQ(rig.of(0x423BD0)[0].args, (std::vector<u32>{0x5D0000}));
    EXPECT_EQ(rig.of(0x448FD0)[0].args, (std::vector<u32>{0x100, 0x4BFA20}));
    // Without the picture file nothing is built from it.
    rig.answer_with(0x4239C0, 0);
    fresh();
    arcade_fn6_init_4c18c0(rig.race, E);
    EXPECT_TRUE(rig.of(0x423CB0).empty());
    fresh();
    m.put32(0x84A318, 1);
    arcade_fn6_dest_4bfdb0(rig.race, E);
    EXPECT_EQ((std::vector<u32>{0x4556E0, 0x448FD0, 0x446D90}), rig.addresses());
    EXPECT_EQ(m.u32(0x84A318), 0u);
}

// The other players' markers: one a slot but the own, its row the slot's
// course row, its column the slot's kind (above 9 the first), shifted one
// step for each other slot whose row is below it (the own slot and ties do
// not count).
TEST_F(Course, NetworkMarkersStandForEveryOtherSlot) {
    rig.block(0x5C2130, 16);
    rig.block(0x6281C8, 12);
    running();
    m.put8(E + 27, 4);
    rig.answer_with(0x456D60, 4);
    rig.answer_with(0x455AD0, 1);
    const u32 rows[] = {5, 2, 3, 5}, kinds[] = {10, 7, 2, 9};
    rig.answers[0x455B00] = [&](const PcRaceCall& c) { return rows[c.args[0]]; };
    rig.answers[0x4591F0] = [&](const PcRaceCall& c) { return kinds[c.args[0]]; };
    m.putf(0x6281D0, 20.0f);
    m.putf(0x5C2138, 100.0f);  // kind 0
    m.putf(0x6281C8, 300.0f);  // kind 2
    m.putf(0x5C94E4, 700.0f);  // kind 7, the own slot's
    m.putf(0x5C94E0, 900.0f);  // kind 9
    m.put16(E + 8, 2);         // closing: the markers are drawn before the close
    // The panel and the markers, after the banner's draws.
    const auto panel = [this] {
        std::vector<Draw> out;
        for (const Draw& d : draws())
            if (d.code == 0x2C00E2 || d.code == 0x2E0005 || d.code == 0x2E0056) out.push_back(d);
        return out;
    };
    frame();
    EXPECT_EQ(panel(), (std::vector<Draw>{{0x2C00E2, 0.0f, 0.0f, 10, 0},
                                          {0x2E0056, 120.0f, 385.0f, 10, 5},
                                          {0x2E0056, 300.0f, 385.0f, 10, 3},
                                          {0x2E0056, 920.0f, 385.0f, 10, 5}}));
    // One player: the panel of a single player and no marker.
    rig.answer_with(0x456D60, 1);
    m.put8(E + 27, 1);
    fresh();
    frame();
    EXPECT_EQ(panel(), (std::vector<Draw>{{0x2E0005, 0.0f, 0.0f, 10, 0}}));
}

// In network play (race variant 3 or 4) the list and the chosen animation
// take the codes of the own player's colour.
TEST_F(Course, NetworkVariantsTakeTheColoursCodes) {
    rig.answer_with(0x455AD0, 2);
    rig.answers[0x455B00] = [](const PcRaceCall& c) { return c.args[0] == 2 ? 0x301u : 0x302u; };
    m.put32(0x689AAC + 4, 0x2E7701);
    m.put32(0x689ABC + 4, 0x2E7801);
    const struct {
        u32 variant, list, chosen;
    } cases[] = {{2, 0x2E0019, 0x2E001A}, {3, 0x2E7701, 0x2E7801}, {4, 0x2E7701, 0x2E7801}, {5, 0x2E0019, 0x2E001A}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        m.put32(0x780258, c.variant);
        m.put32(E + 80, 1);
        arcade_fn6_init_4c18c0(rig.race, E);
        EXPECT_EQ(m.u32(kCodeWanted), c.list);
        running();
        m.put8(E + 25, 4);
        m.put16(E + 16, 0);
        fresh();
        frame();
        ASSERT_FALSE(rig.of(0x428460).empty());
        EXPECT_EQ(rig.of(0x428460).back().args, (std::vector<u32>{c.chosen, 3, 1, 60 + 32 + 4, 60 + 32 + 4 + 9}));
    }
}

// Control phase 2 with the mode's variant kinds: the kind comes from the
// mode's table and picks the variant; without kinds entry 0 is taken and
// the variant byte is copied on. The course change keeps the kind it has.
TEST_F(Course, TheModelStartsWithTheModesKind) {
    m.put8(E + 25, 3);
    const struct {
        u32 mode, kind, variant, no_kinds;
    } cases[] = {{2, 0x206, 6, 0}, {2, 0x105, 5, 0}, {2, 0x999, 4, 0}, {0, 0, 4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        m.put32(0x84A2E0, 2);
        m.put32(0x84A2D8, 0);
        m.put32(0x84A2DC, 0);
        // Words the phase writes hold others, so each write shows; the kind
        // a mode without kinds leaves keeps its fill.
        m.put32(0x8449EC, 0xA5A5A5A5u);
        m.put32(0x84A208, 0);
        m.put32(0x8449F0, 0);
        m.put8(0x844941, 0xEE);
        m.put32(0x84A218, c.mode);
        m.put32(0x5C70A8 + 40 * 2 + 4 * 3, c.kind);
        fresh();
        const auto diff = test_support::GuestDiff::writable(m);
        frame();
        ASSERT_EQ(rig.of(0x4406A0).size(), 1u);
        EXPECT_EQ(rig.of(0x4406A0)[0].args, (std::vector<u32>{0x503, c.variant}));
        // The variant table, the model event's code and variant, then the
        // first-model flag and the running phase.
        test_support::GuestWrites w;
        w.u32(0x84A208, table(3)).u32(0x8449F0, 0x503).u8(0x844941, static_cast<std::uint8_t>(c.variant));
        w.u32(0x84A2D8, 1).u32(0x84A2E0, 3);
        if (c.mode != 0) w.u32(0x8449EC, c.kind);
        if (c.no_kinds != 0) w.u32(0x84A2DC, 1);
        EXPECT_TRUE(diff.wrote(w));
    }
    // The course change's model: the kind kept (0x206), not the table's.
    m.put32(0x84A218, 2);
    m.put32(0x5C70A8 + 40 * 2 + 4 * 3, 0x105);
    m.put32(0x8449EC, 0x206);
    m.put32(0x84A2DC, 0);
    m.put32(0x84A2E4, 3);
    m.put32(0x689AFC + 4 * 3, 7);
    m.put32(0x84A2E8 + 4 * 7, 2);
    fresh();
    arcade_course_4c1ac0(rig.race, E);
    ASSERT_EQ(rig.of(0x4406A0).size(), 1u);
    EXPECT_EQ(rig.of(0x4406A0)[0].args, (std::vector<u32>{0x503, 6}));
    EXPECT_EQ(m.u32(0x8449EC), 0x206u);
    EXPECT_EQ(m.u32(0x84A2E4), 0u);
    // A course without kinds copies the chosen variant's byte to the
    // preview car's record every frame.
    rig.block(0x799D18, 4);
    rig.block(0x5D1000, 32);
    m.put32(0x799D18, 0x5D1000);
    m.put32(0x84A2DC, 1);
    m.put32(0x844954, 2);
    m.put32(0x84A208, 0);
    arcade_course_4c1ac0(rig.race, E);
    EXPECT_EQ(m.u8(0x5D1000 + 18), 0x06);
    EXPECT_EQ(m.u32(0x84A208), table(3));
}

// Control phase 1 waits until both the resources and the motion tables are
// ready.
TEST_F(Course, PhaseOneWaitsForTheResourcesAndTheMotionTables) {
    const struct {
        u32 resources, tables, phase;
    } cases[] = {{0, 1, 1}, {1, 0, 1}, {0, 0, 1}, {1, 1, 2}};
    for (const auto& c : cases) {
        m.put32(0x84A2E0, 1);
        rig.answer_with(0x448980, c.resources);
        rig.answer_with(0x4F21B0, c.tables);
        frame();
        EXPECT_EQ(m.u32(0x84A2E0), c.phase) << c.resources << c.tables;
    }
}

// The preview animations, each sprite's end on its own: the course's
// transition gives way to its loop (the list remade only while the step's
// sprites are up), the resting sprite to the pending row played towards the
// speed's side, or to the course's resting loop.
TEST_F(Course, PreviewAnimationsFollowEachOther) {
    m.put8(E + 25, 2);  // record words: +8 row 78, +28 row 83
    m.putf(0x628064, 0.5f);
    m.putf(0x62806C, 0.25f);
    std::vector<u32> done;
    rig.answers[0x428880] = [&](const PcRaceCall& c) {
        return std::find(done.begin(), done.end(), c.args[0]) != done.end() ? 3u : 1u;
    };
    const u32 course = 0x8449CC, rest0 = 0x84497C, rest1 = 0x844980, rest2 = 0x844984;
    const struct {
        const char* name;
        u32 ends;      // the sprite whose animation ended
        u32 steps;     // 0x844958
        u32 pending;   // 0x84A2B8
        float speed;   // 0x84A20C
        std::vector<std::vector<u32>> made;
        u32 slot;      // where the last one made goes
    } cases[] = {
        {"course, steps down", course, 0, kNone, 0.0f, {{0x2E3000 + 78, 3, 0, 78, 87}}, course},
        {"course, steps up", course, 1, kNone, 0.0f, {{0x2E0019, 7, 2, 0, 0}, {0x2E3000 + 78, 3, 0, 78, 87}}, course},
        {"rest, pending forward", rest0, 0, 90, 0.75f, {{0x2E3000 + 90, 4, 1, 90, 99}}, rest1},
        {"rest, pending back", rest0, 0, 90, 0.5f, {{0x2E3000 + 90, 4, 1, 99, 90}}, rest1},
        {"rest, none pending", rest0, 0, kNone, 0.75f, {{0x2E3000 + 83, 4, 0, 83, 92}}, rest2},
        {"second rest", rest1, 0, 90, 0.75f, {{0x2E3000 + 83, 4, 0, 83, 92}}, rest2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (u32 slot : {course, rest0, rest1, rest2}) m.put32(slot, kNone);
        m.put32(0x8449C4, 40);
        m.put32(c.ends, 41);
        done = {41};
        m.put32(0x844958, c.steps);
        m.put32(0x84A2B8, c.pending);
        m.putf(0x84A20C, c.speed);
        next_handle = 200;
        fresh();
        arcade_4bf030(rig.race, E);
        std::vector<std::vector<u32>> made;
        for (const auto& call : rig.of(0x428460)) made.push_back(call.args);
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(m.u32(c.slot), 200 + static_cast<u32>(c.made.size()) - 1);
        EXPECT_EQ(m.u32(0x844958), 0u);
        if (c.ends != course) { EXPECT_EQ(m.u32(c.ends), kNone); }
        if (c.slot == rest1) {
            ASSERT_EQ(rig.of(0x428800).size(), 1u);
            EXPECT_EQ(rig.of(0x428800)[0].args, (std::vector<u32>{200, bits(c.speed)}));
        }
        if (c.slot == rest2) {
            EXPECT_EQ(m.u32(0x84A2B8), kNone);
            EXPECT_EQ(m.f32(0x84A20C), 0.25f);
        }
    }
}

}  // namespace
}  // namespace velora::platform
