// The arcade events fn1, fn2, fn3, fn4, fn7, fn8, fn11 and fn12 and the
// entry-wait routines, over a recording call service: the edge cases as
// tables, fn11's result record for both branches.
#include <algorithm>
#include <cstring>

#include "arcade_rig.h"
#include "frontend/frontend_text.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using velora::test_support::ArcadeRig;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using u32 = std::uint32_t;
using Calls = ArcadeRig::Calls;
using Draw = ArcadeRig::Draw;

// Fixture of the event tests, and the base of Closing and Entry. It puts the record on the first
// script entry and gives each test a quiet pad, so a sound or a move that a test sees comes from
// what that test sets itself.
struct Events : ArcadeRig {
    void SetUp() override {
        ArcadeRig::SetUp();
        m.put32(E, kArcadeScript);
        m.put32(0x6898D8, 0x5C8E00);  // the voice table
        // Each voice entry gets a word of its own, 0x1000 + 4 * i, so a sound expectation tells
        // which entry was read. 0x1000 + 84 + 4 * c in fn2's test is entry 21 + c, and 0x1000 +
        // 240 in fn12's is entry 60.
        for (u32 i = 0; i < 64; ++i) m.put32(0x5C8E00 + 4 * i, 0x1000 + 4 * i);
        // A stick at rest with the band of a fresh screen.
        m.put32(0x689FB8, static_cast<u32>(-40));
        m.put32(0x689FB4, 40);
        buttons(false, false);
        steer(0, 0);
    }
    // The state is the low two bits of the word at offset 8; the other bits are kept by the
    // routines. In these tests 0 is running, 1 timed out (for fn4 and fn8 the closing delay), 2
    // closing forward and 3 closing backward.
    u32 state() const { return m.u16(E + 8) & 3; }
    // A stick step of +1 or -1 in this frame.
    void step(int direction) {
        // Full deflection, 127 either way, lies well outside the band of -40 to 40. The band words
        // are written again with each step, so a case does not depend on what an earlier control
        // call left in them.
        steer(127 * direction, 0);
        m.put32(0x84A9F4, 0xFFFF);
        m.put32(0x689FB8, static_cast<u32>(-40));
        m.put32(0x689FB4, 40);
    }
};

// ---- fn1 ------------------------------------------------------------------------------

TEST_F(Events, TheStartResetsTheRecordAndHandsOverInItsFirstControl) {
    // 0x5A has bits set on both sides of the two lowest, so a masked store can be told from a
    // plain one: the word at offset 8 must turn from 0x5A5A into 0x5A58, with only its state bits
    // cleared.
    std::memset(m.at(E, 112, true), 0x5A, 112);
    // The first script word is the event number that must arrive in the record at offset 4. The
    // second differs from it, so taking the wrong entry would show.
    m.put32(kArcadeScript, 3);
    m.put32(kArcadeScript + 4, 6);
    rig.answer_with(0x417F70, 0x1234);
    // The handles, the word past them and the screen's words hold a pattern,
    // so that each reset shows and a handle loop one word long would too.
    for (u32 at = 0x844950; at < 0x844A08; at += 4) m.put32(at, 0xA5A5A5A5);
    // The diff has to start after the patterns are in place and before the routine runs. Started
    // earlier, it would count the test's own preparation as writes of the routine.
    const auto diff = GuestDiff::writable(m);
    arcade_fn1_init_4bfe00(rig.race, E);
    EXPECT_EQ(rig.addresses(), (std::vector<u32>{0x456D60, 0x40EC60, 0x417F70, 0x42CCB0, 0x401000, 0x48B130}));
    EXPECT_EQ(rig.of(0x401000).at(0).args, (std::vector<u32>{0, 30, 1}));
    EXPECT_EQ(rig.of(0x48B130).at(0).args, (std::vector<u32>{kNone}));
    GuestWrites reset;
    // These bytes hold the selections, and 0xFF stands for nothing chosen yet. Offsets 30 and 33
    // are the exceptions, since they start at 1; fn11 later reads offset 30 as the course variant.
    for (u32 offset : {28u, 29u, 31u, 32u, 34u, 35u, 36u, 41u}) reset.u8(E + offset, 0xFF);
    reset.u8(E + 30, 1)
        .u8(E + 33, 1)
        .u32(E + 88, kNone)
        .u32(E + 42, 0)
        .u8(E + 46, 0)
        .u16(E + 8, 0x5A58)
        .u8(E + 10, 0x58)
        .u32(E + 12, 0x1234)
        .u16(E + 16, 0)
        .u16(E + 18, 0)
        .u8(E + 20, 0)
        .u8(E + 21, 0)
        .u32(E + 4, 3)
        .u32(E, kArcadeScript)
        .u32(0x844950, 0);
    // The loop covers 31 words: 0x8449D8 - 0x844960 is 0x78, 30 steps of four bytes, plus the
    // first word itself.
    for (u32 h = 0x844960; h <= 0x8449D8; h += 4) reset.u32(h, kNone);  // 0x8449DC, past them, stays
    reset.u32(0x8449FC, 30).u32(0x844A00, 30).u32(0x844A04, 0).u32(0x8449F4, 3);
    EXPECT_TRUE(diff.wrote(reset));
    // The start's own calls have to be dropped here, or the check for an empty call list after the
    // control would fail on them.
    fresh();
    const auto control = GuestDiff::writable(m);
    arcade_fn1_ctrl_4c3510(rig.race, E);
    // Only the bit; entry 3 (fn4) has no pre-step, so the index stays 0.
    EXPECT_TRUE(control.wrote(GuestWrites().u8(E + 10, 0x59)));
    EXPECT_TRUE(rig.calls.empty());
}

// ---- fn4, fn8 -------------------------------------------------------------------------

TEST_F(Events, TheTimedWaitsCloseAfterTheirDelayAndThenAdvanceOnEveryCall) {
    for (const bool fn4 : {true, false}) {
        SCOPED_TRACE(fn4 ? "fn4" : "fn8");
        fresh();
        (fn4 ? arcade_fn4_init_4c0060 : arcade_fn8_init_4c02b0)(rig.race, E);
        // The script index starts at 5, so the advance to 6 shows. Byte 28 gets 9 because fn8's
        // decision must clear it, while fn4's must leave it alone.
        m.put8(E + 21, 5);
        m.put8(E + 28, 9);
        auto control = [&] { (fn4 ? arcade_fn4_ctrl_4c0090 : arcade_fn8_ctrl_4c02e0)(rig.race, E); };
        buttons(true, false);
        // The pattern reaches two bytes past each end of the four letters at offsets 42 to 45, so
        // a store that is too long or misplaced is caught.
        for (u32 offset = 40; offset < 48; ++offset) m.put8(E + offset, 0xA5);
        // Read after the init and before the decision: the expected word is built from it, so the
        // upper 14 bits have to survive the change to state 1.
        const std::uint16_t flags = m.u16(E + 8);
        {
            const auto diff = GuestDiff::writable(m);
            control();
            EXPECT_EQ(sounds(), fn4 ? std::vector<u32>{64} : std::vector<u32>{});
            // The countdown cut, state 1, then fn4's four letters or fn8's
            // cleared byte.
            GuestWrites decided;
            decided.u16(E + 16, 0).u16(E + 8, static_cast<std::uint16_t>((flags & ~3u) | 1u));
            if (fn4)
                decided.bytes(E + 42, {'A', 'B', 'C', 'D'});
            else
                decided.u8(E + 28, 0);
            EXPECT_TRUE(diff.wrote(decided));
        }
        buttons(false, false);
        // The deciding call does not count toward the delay. After it 59 calls leave the index at
        // 5 and bit 0 of byte 10 clear; the 60th moves the index to 6 and sets the bit.
        for (int i = 0; i < 59; ++i) control();
        EXPECT_EQ(u8(21), 5u);
        EXPECT_EQ(u8(10) & 1, 0u);
        control();
        EXPECT_EQ(u8(21), 6u);
        EXPECT_EQ(u8(10) & 1, 1u);
        // The routine does not remember that it has advanced: two further calls take the index
        // from 6 to 8. One step per event therefore depends on the caller ending the event once
        // bit 0 of byte 10 is set.
        control();
        control();
        EXPECT_EQ(u8(21), 8u);
    }
    // Without a button the countdown decides.
    arcade_fn8_init_4c02b0(rig.race, E);
    // The edge of the countdown: a call that finds 1 leaves the event running, and a call that
    // finds 0 decides. The buttons were released above, so nothing else can cause the decision.
    m.put16(E + 16, 1);
    arcade_fn8_ctrl_4c02e0(rig.race, E);
    EXPECT_EQ(state(), 0u);
    m.put16(E + 16, 0);
    arcade_fn8_ctrl_4c02e0(rig.race, E);
    EXPECT_EQ(state(), 1u);
}

// ---- fn2 ------------------------------------------------------------------------------

TEST_F(Events, TheTwoLevelChoice) {
    // One row for each of the five first-level options, 177 plus the option. The code carries the
    // row number, so a step from 2 to 3 must create a sprite of row 180, code 0x2E02B4, with the
    // row's frames 0 to 9.
    for (u32 r = 177; r < 182; ++r) row(r, 0x2E0200 + r, 0, 9);
    m.put8(0x5C9510 + 2, 3);  // row 2 has three second-level entries
    // Cursor (byte 60) and level (byte 62) are set after the init, so they hold whatever the init
    // writes there. The handle at 0x8449D4 is set to none, which keeps the title's redo out of
    // these cases.
    auto init = [&](std::uint8_t first, std::uint8_t level) {
        fresh();
        arcade_fn2_init_4bff80(rig.race, E);
        m.put8(E + 60, first);
        m.put8(E + 62, level);
        m.put32(0x8449D4, kNone);
        m.put32(0x844958, 0);
    };
    // The first level's bounds.
    const struct {
        std::uint8_t from;
        int direction;
        std::uint8_t to;
        bool moved;
    } moves[] = {{4, 1, 4, false}, {0, -1, 0, false}, {2, 1, 3, true}, {2, -1, 1, true}};
    // The first level runs from 0 to 4 and does not wrap. At either end the step is refused
    // silently: no sound 356 and no sprite. A step that moves gives exactly one of each.
    for (const auto& c : moves) {
        init(c.from, 0);
        step(c.direction);
        arcade_fn2_ctrl_4c3530(rig.race, E);
        EXPECT_EQ(u8(60), c.to);
        EXPECT_EQ(sounds(), c.moved ? std::vector<u32>{356} : std::vector<u32>{}) << int(c.from);
        EXPECT_EQ(rig.of(0x428460).size(), c.moved ? 1u : 0u);
        if (c.moved) {
            EXPECT_EQ(rig.of(0x428460)[0].args, (std::vector<u32>{0x2E0200u + 177 + c.to, 6, 0, 0, 9}));
        }
    }
    // The second level stops one below the row's count.
    for (const auto& [from, to] : {std::pair{1, 2}, {2, 2}}) {
        // Three entries in row 2 mean indices 0 to 2: a step up from 1 reaches 2, and a step up
        // from 2 stays there.
        init(2, 1);
        m.put8(E + 61, static_cast<std::uint8_t>(from));
        step(1);
        arcade_fn2_ctrl_4c3530(rig.race, E);
        EXPECT_EQ(u8(61), static_cast<u32>(to));
        // 0x4285A0 releases a sprite. A forward step that moves makes four of these calls, while a
        // refused step must make none, so the sprites on screen stay as they are.
        EXPECT_EQ(rig.of(0x4285A0).size(), from == to ? 0u : 4u);  // the arrows were recreated
    }
    // Deciding at the first level: 0 and 4 close at once, 1 to 3 open the second level.
    for (std::uint8_t c = 0; c < 5; ++c) {
        init(c, 0);
        m.put8(E + 61, 0);
        // The value table has 24 bytes for each first-level option, so option c with second choice
        // 0 sits at 24 * c. The distinct values 40 to 44 prove which entry reached byte 36.
        m.put8(0x5C9290 + 4 * 6 * c, static_cast<std::uint8_t>(40 + c));
        buttons(true, false);
        arcade_fn2_ctrl_4c3530(rig.race, E);
        EXPECT_EQ(u8(37), c);
        EXPECT_EQ(u8(62), 1u);
        EXPECT_EQ(m.u32(0x84A310), 60u);
        // Options 0 and 4 go straight to state 2 with the countdown cut to 0. Options 1 to 3 stay
        // in state 0 and get a fresh countdown of 600 for the second level. The level byte becomes
        // 1 in both cases.
        const bool closes = c == 0 || c == 4;
        EXPECT_EQ(state(), closes ? 2u : 0u) << int(c);
        EXPECT_EQ(m.u16(E + 16), closes ? 0u : 600u) << int(c);
        EXPECT_EQ(m.u16(E + 18), 60u);
        // One voice of the first level; the lock keeps the second one back.
        std::vector<u32> want = {64, 0x1000 + 84 + 4u * c};
        // Expected order of sounds: 64 for the decision, then the voice of entry 21 + c, then a
        // second 64 if the event closes. For option 4 that is 64, 0x1064, 64.
        if (closes) want.push_back(64);
        EXPECT_EQ(sounds(), want);
        if (closes) {
            // The value is checked for the closing options alone, because for 1 to 3 the second
            // choice is still open at this point.
            EXPECT_EQ(u8(36), 40u + c);
        }
    }
    // The second level's decision backward.
    init(2, 1);
    m.put8(E + 61, 1);
    // The voice of the second level is looked up by 6 * first + second: for (2, 1) that is byte
    // 13. Its value 5 selects the word 0x1000 + 100 + 4 * 5, which is voice entry 30.
    m.put8(0x5C9308 + 13, 5);
    buttons(false, true);
    arcade_fn2_ctrl_4c3530(rig.race, E);
    EXPECT_EQ(state(), 3u);
    // Going back still records the second choice in byte 38. The sounds also differ from a
    // first-level decision: the voice comes first and 64 follows once.
    EXPECT_EQ(u8(38), 1u);
    EXPECT_EQ(sounds(), (std::vector<u32>{0x1000 + 100 + 20, 64}));
    // Closing: waits for the title, then moves the index by the state.
    for (const auto& [closing_state, index] : {std::pair{2u, 6u}, {3u, 4u}}) {
        fresh();
        m.put16(E + 8, static_cast<std::uint16_t>(closing_state));
        // Starting from index 5, state 2 must give 6 and state 3 must give 4. An answer of 1 from
        // 0x428880 means the title is still playing, so the first call may not move the index.
        m.put8(E + 21, 5);
        m.put8(E + 10, 0);
        m.put32(0x8449C4, 7);
        rig.answer_with(0x428880, 1);
        arcade_fn2_ctrl_4c3530(rig.race, E);
        EXPECT_EQ(u8(21), 5u);
        // Answer 3 means the animation has ended. The same call then moves the index, sets bit 0
        // of byte 10 and leaves none in the title's handle word.
        rig.answer_with(0x428880, 3);
        arcade_fn2_ctrl_4c3530(rig.race, E);
        EXPECT_EQ(u8(21), index);
        EXPECT_EQ(u8(10) & 1, 1u);
        EXPECT_EQ(m.u32(0x8449C4), kNone);
    }
}

TEST_F(Events, TheTwoLevelChoiceStepsBackHeedsThePadOwnerAndRedoesItsTitles) {
    for (u32 r = 177; r < 182; ++r) row(r, 0x2E0200 + r, 0, 9);
    m.put8(0x5C9510 + 2, 3);
    auto init = [&](std::uint8_t first, std::uint8_t level) {
        fresh();
        arcade_fn2_init_4bff80(rig.race, E);
        m.put8(E + 60, first);
        m.put8(E + 62, level);
        m.put32(0x8449D4, kNone);
        m.put32(0x844958, 0);
    };
    // The second level backward: down to 0 and no further, the arrows kept.
    for (const auto& [from, direction, to] : {std::tuple{1, -1, 0}, {2, -1, 1}, {0, -1, 0}, {1, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << from << " " << direction);
        // Unlike the forward step from 1 to 2 in the test above, these backward steps release no
        // sprite, whether they move (2 to 1, 1 to 0) or are refused at 0.
        init(2, 1);
        m.put8(E + 61, static_cast<std::uint8_t>(from));
        if (direction != 0) step(direction);
        arcade_fn2_ctrl_4c3530(rig.race, E);
        EXPECT_EQ(u8(61), static_cast<u32>(to));
        EXPECT_TRUE(rig.of(0x4285A0).empty());
    }
    // The back button counts only while the owner's word is below 1.
    for (const auto& [held, backs] : {std::pair{0u, true}, {1u, false}, {0xFFFFFFFFu, true}, {0x7FFFFFFFu, false}}) {
        SCOPED_TRACE(held);
        // The owner's word is compared as a signed number. 0xFFFFFFFF is -1 and lets the back
        // button through, while 0x7FFFFFFF is a large positive number and blocks it just as 1
        // does. A blocked press leaves byte 38 unchanged too.
        init(2, 1);
        m.put8(E + 61, 1);
        m.put8(0x5C9308 + 13, 5);
        m.put32(kOwner + 1304, held);
        buttons(false, true);
        arcade_fn2_ctrl_4c3530(rig.race, E);
        EXPECT_EQ(state(), backs ? 3u : 0u);
        EXPECT_EQ(u8(38), backs ? 1u : 0u);
    }
    // The last case left the owner's word blocking and the back button down. Both are put back so
    // that the stick alone drives the cases that follow.
    m.put32(kOwner + 1304, 0);
    buttons(false, false);
    // The timed-out state takes no step.
    for (const auto& [timed_out, to] : {std::pair{false, 3u}, {true, 2u}}) {
        SCOPED_TRACE(timed_out);
        init(2, 0);
        // State 1 is written after the init and before the control. The same step up that takes
        // the cursor from 2 to 3 in state 0 must then leave it at 2.
        if (timed_out) m.put16(E + 8, 1);
        step(1);
        arcade_fn2_ctrl_4c3530(rig.race, E);
        EXPECT_EQ(u8(60), to);
    }
    // An ended title animation is redone, unless the event is closing.
    const std::vector<u32> title = {0x2E001A, 4, 0, 31, 90};
    // The redo needs both conditions: an ended animation (answer 3) and an event that is not
    // closing. Each of the other two rows breaks one of them.
    for (const auto& [closing, answer, redone] : {std::tuple{0u, 3u, true}, {0u, 2u, false}, {2u, 3u, false}}) {
        SCOPED_TRACE(testing::Message() << closing << " " << answer);
        init(2, 0);
        m.put16(E + 8, static_cast<std::uint16_t>(closing));
        m.put32(0x8449D4, 0x5A);
        m.put32(0x8449C4, 0x5B);  // the closing waits on it
        // The answer is given for the title handle 0x5A alone; any other handle gets 0. In the
        // closing case the handle 0x5B therefore still counts as playing, and the event stays in
        // its closing wait.
        rig.answers[0x428880] = [a = answer](const PcRaceCall& c) { return c.args[0] == 0x5A ? a : 0u; };
        arcade_fn2_ctrl_4c3530(rig.race, E);
        const Calls made = rig.of(0x428460);
        EXPECT_EQ(std::count_if(made.begin(), made.end(), [&](const auto& c) { return c.args == title; }),
                  redone ? 1 : 0);
        // After a redo this word holds none. Without one it must still hold the old handle 0x5A,
        // so the title is neither dropped nor replaced.
        EXPECT_EQ(m.u32(0x8449D4), redone ? kNone : 0x5Au);
    }
    rig.answers.erase(0x428880);
}

// ---- fn3, fn7 -------------------------------------------------------------------------

TEST_F(Events, TheTogglesIgnoreAStepTowardTheOptionChosenAndFlipOtherwise) {
    // 0x84A240 points at the course entry, from which fn3 takes its rows: the word at offset 20
    // names the toggle's row, 40 here. fn7's toggle uses a fixed code and fixed frames, so it
    // needs no row.
    m.put32(0x84A240, 0x5C9500);
    m.put32(0x5C9500 + 20, 40);
    row(40, 0x2E0300, 10, 20);
    m.putf(0x6898D0, 0.75f);
    struct Case {
        bool fn3;
        std::uint8_t option;
        int direction;
        bool flips;
    };
    // A step toward the option already chosen is -1 at option 0 and +1 at option 1. It must leave
    // no trace: same option, byte 24 at 0 and no sound.
    for (const Case c : {Case{true, 0, -1, false}, Case{true, 1, 1, false}, Case{false, 0, -1, false},
                         Case{true, 0, 1, true}, Case{false, 1, -1, true}}) {
        fresh();
        (c.fn3 ? arcade_fn3_init_4c2240 : arcade_fn7_init_4c1f10)(rig.race, E);
        m.put8(E + 62, c.option);
        m.put8(E + 25, c.option);
        // With no title handle and the word at 0x844958 at 0, the title swap has nothing to do,
        // and the control goes on to the step in this same call.
        m.put32(c.fn3 ? 0x8449A0 : 0x844990, kNone);
        m.put32(0x844958, 0);
        step(c.direction);
        // Drops what the init recorded, so that the sounds and sprites checked below come from the
        // control alone.
        fresh();
        (c.fn3 ? arcade_fn3_ctrl_4c3960 : arcade_fn7_ctrl_4c30b0)(rig.race, E);
        EXPECT_EQ(u8(62), c.flips ? c.option ^ 1u : c.option);
        EXPECT_EQ(u8(24), c.flips ? 1u : 0u);
        EXPECT_EQ(sounds(), c.flips ? std::vector<u32>{356} : std::vector<u32>{});
        if (!c.flips) continue;
        // Byte 26 receives the option that was left, byte 62 the new one: a flip from 0 to 1 ends
        // with 0 in byte 26 and 1 in byte 62.
        EXPECT_EQ(u8(26), c.option);
        const Calls made = rig.of(0x428460);
        ASSERT_EQ(made.size(), 1u);
        // To option 0 the frames play backward and the speed is negated.
        const std::vector<u32> toggle = c.fn3 ? std::vector<u32>{0x2E0300, 12, 1, 10, 20}
                                              : std::vector<u32>{0x2E004F, 8, 1, 119, 90};
        EXPECT_EQ(made[0].args, toggle);
        EXPECT_EQ(real(rig.of(0x428800).at(0).args[1]), c.option == 0 ? 0.75f : -0.75f);
    }
}

TEST_F(Events, TheTogglesTakeNoStepOnceTimedOut) {
    // The rows the toggle and the decision read (as in TheTogglesDecide).
    m.put32(0x84A240, 0x5C9500);
    m.put32(0x5C9500 + 20, 40);
    row(40, 0x2E0300, 10, 20);
    m.put32(0x5C9500 + 24, 50);
    m.put32(0x5C9500 + 28, 51);
    row(50, 0x2E0400, 0, 5);
    row(51, 0x2E0401, 0, 5);
    row(114, 0x2E0114, 0, 5);
    row(115, 0x2E0115, 0, 5);
    row(60, 0x2E0460, 3, 8);
    m.put32(E + 88, 60);
    m.put32(E + 92, 0x2E0092);
    m.put32(E + 96, 0x2E0096);
    // Byte 29 is the course and leads to fn7's closing frames: course 1 takes the pointer at
    // 0x5C91DC + 4 * 1, which is 0x5C9580; its word at offset 20 names row 60, whose frames are 3
    // to 8.
    m.put8(E + 29, 1);
    m.put32(0x5C91DC + 4, 0x5C9580);
    m.put32(0x5C9580 + 20, 60);
    for (const bool fn3 : {true, false}) {
        for (const bool timed_out : {false, true}) {
            SCOPED_TRACE(testing::Message() << fn3 << " " << timed_out);
            fresh();
            (fn3 ? arcade_fn3_init_4c2240 : arcade_fn7_init_4c1f10)(rig.race, E);
            m.put8(E + 62, 0);
            m.put8(E + 25, 0);
            m.put32(fn3 ? 0x8449A0 : 0x844990, kNone);
            m.put32(0x844958, 0);
            // Set after the init and before the control. Both halves of the test then make the
            // same step up from option 0, and the state alone decides whether the option becomes
            // 1.
            if (timed_out) m.put16(E + 8, 1);
            step(1);
            fresh();
            (fn3 ? arcade_fn3_ctrl_4c3960 : arcade_fn7_ctrl_4c30b0)(rig.race, E);
            EXPECT_EQ(u8(62), timed_out ? 0u : 1u);
            EXPECT_EQ(u8(24), timed_out ? 0u : 1u);
            const std::vector<u32> heard = sounds();
            // Step sounds are counted instead of comparing the whole list, so other sounds heard
            // in the same call do not disturb the check.
            EXPECT_EQ(std::count(heard.begin(), heard.end(), 356u), timed_out ? 0 : 1);
        }
    }
}

TEST_F(Events, FnSevenClosingForwardSkipsTheNextEntryWithOneRaceEntry) {
    const struct {
        u32 closing_state, entries;
        std::uint8_t index;
    } cases[] = {{2, 1, 7}, {2, 2, 6}, {3, 1, 4}};
    // Forward with one race entry goes from 5 to 7, passing over the next script entry; with two
    // entries it goes to 6. Backward goes to 4 even with one entry, so the skip belongs to the
    // forward direction.
    for (const auto& c : cases) {
        fresh();
        m.put16(E + 8, static_cast<std::uint16_t>(c.closing_state));
        m.put8(E + 21, 5);
        m.put32(0x844990, kNone);
        m.put32(0x844958, 0);
        // 0xA4 has bit 0 clear and upper bits set. The expected 0xA5 shows that the bit is added
        // to the byte and does not replace it.
        m.put8(E + 10, 0xA4);
        m.put8(E + 35, 1);  // fn3's choice: fn7 keeps it either way
        rig.answer_with(0x456D60, c.entries);
        const auto diff = GuestDiff::writable(m);
        arcade_fn7_ctrl_4c30b0(rig.race, E);
        EXPECT_TRUE(diff.wrote(GuestWrites().u8(E + 21, c.index).u8(E + 10, 0xA5)))
            << c.closing_state << " " << c.entries;
    }
    // fn3 backward also forgets its choice.
    m.put16(E + 8, 3);
    m.put8(E + 21, 5);
    m.put8(E + 35, 1);
    m.put32(0x8449A0, kNone);
    m.put8(E + 10, 0xA4);
    {
        const auto diff = GuestDiff::writable(m);
        arcade_fn3_ctrl_4c3960(rig.race, E);
        EXPECT_TRUE(diff.wrote(GuestWrites().u8(E + 21, 4).u8(E + 35, 0xFF).u8(E + 10, 0xA5)));
    }
    // fn3 forward skips nothing, even with one entry, and keeps its choice.
    fresh();
    rig.answer_with(0x456D60, 1);
    m.put16(E + 8, 2);
    m.put8(E + 21, 5);
    m.put8(E + 35, 1);
    m.put32(0x8449A0, kNone);
    m.put32(0x844958, 0);
    m.put8(E + 10, 0xA4);
    const auto diff = GuestDiff::writable(m);
    arcade_fn3_ctrl_4c3960(rig.race, E);
    EXPECT_TRUE(diff.wrote(GuestWrites().u8(E + 21, 6).u8(E + 10, 0xA5)));
}

TEST_F(Events, TheTogglesDecide) {
    // The decision reads its confirmation rows from the course entry for fn3, words 24 and 28 for
    // options 0 and 1, and uses the fixed rows 114 and 115 for fn7.
    m.put32(0x84A240, 0x5C9500);
    m.put32(0x5C9500 + 24, 50);
    m.put32(0x5C9500 + 28, 51);
    row(50, 0x2E0400, 0, 5);
    row(51, 0x2E0401, 0, 5);
    row(114, 0x2E0114, 0, 5);
    row(115, 0x2E0115, 0, 5);
    row(60, 0x2E0460, 3, 8);  // the row fn5 left
    m.put32(E + 88, 60);
    m.put32(E + 92, 0x2E0092);
    m.put32(E + 96, 0x2E0096);
    m.put8(E + 29, 1);
    m.put32(0x5C91DC + 4, 0x5C9580);
    m.put32(0x5C9580 + 20, 60);
    const struct {
        bool fn3, back;
        std::uint8_t option;
        u32 closing_state;
        std::uint8_t choice;
        std::vector<u32> sounds;
        std::vector<u32> codes;
    } cases[] = {
        {true, false, 1, 2, 1, {0x1000 + 76, 64}, {0x2E0401, 0x2E0092, 0x2E0096}},
        {true, true, 0, 3, 0xFF, {0x1000 + 72, 64}, {0x2E0400, 0x2E0092, 0x2E0096}},
        {false, false, 0, 2, 0, {0x1000 + 48, 64}, {0x2E0114, 0x2E001A}},
        {false, true, 1, 3, 0xFF, {64}, {0x2E001A}},  // backward: no voice, no confirmation
    };
    // Going forward stores the option as the choice and closes with state 2; going back stores
    // 0xFF and closes with state 3. fn3 still plays its voice and confirmation when going back.
    // Its voices are entries 18 and 19 by option; fn7's forward case at option 0 uses entry 12.
    for (const auto& c : cases) {
        fresh();
        m.put16(E + 8, 0);
        m.put8(E + 62, c.option);
        m.put32(c.fn3 ? 0x8449A0 : 0x844990, kNone);
        m.put32(0x844958, 0);
        buttons(!c.back, c.back);
        (c.fn3 ? arcade_fn3_ctrl_4c3960 : arcade_fn7_ctrl_4c30b0)(rig.race, E);
        EXPECT_EQ(state(), c.closing_state);
        EXPECT_EQ(u8(c.fn3 ? 35 : 34), c.choice);
        EXPECT_EQ(m.u16(E + 16), 0u);
        EXPECT_EQ(sounds(), c.sounds);
        std::vector<u32> codes;
        // The codes are kept in call order, so the confirmation has to come before the closing
        // sprites. fn3 closes with the two codes from offsets 92 and 96 of the record, fn7 with a
        // single sprite.
        for (const auto& call : rig.of(0x428460)) codes.push_back(call.args[0]);
        EXPECT_EQ(codes, c.codes) << c.fn3 << c.back;
        // The closing sprites take the frames of their rows.
        EXPECT_EQ(rig.of(0x428460).back().args[3], 3u);
        if (!c.fn3) {
            EXPECT_EQ(m.u16(0x84494C), 1u);
        }
    }
}

// fn7's closing sprite in a LAN race (variants 3 and 4, the word compared
// whole) is the own entry's code from the entry table, by the entry byte
// of this machine's index; in any other race the fixed code.
TEST_F(Events, TheClosingCodeOfALanRaceIsTheEntrysOwn) {
    m.put32(0x84A240, 0x5C9500);
    m.put32(0x5C9500 + 24, 50);
    m.put32(0x5C9500 + 28, 51);
    row(50, 0x2E0400, 0, 5);
    row(51, 0x2E0401, 0, 5);
    row(114, 0x2E0114, 0, 5);
    row(60, 0x2E0460, 3, 8);
    m.put8(E + 29, 1);
    m.put32(0x5C91DC + 4, 0x5C9580);
    m.put32(0x5C9580 + 20, 60);
    // Eight distinct codes, one per entry byte, so the last digit of the code shows which table
    // entry was read.
    for (u32 i = 0; i < 8; ++i) m.put32(0x689ABC + 4 * i, 0x2E0700 + i);
    // Both answers carry a second byte that has to be ignored. 0x302 gives index 2; asking for
    // slot 2 gives 0x505, of which 5 is used, hence the code 0x2E0700 + 5. If the whole word 0x302
    // were passed on, the second answer would be 0.
    rig.answers[0x455AD0] = [](const PcRaceCall&) { return 0x302u; };
    rig.answers[0x455B00] = [](const PcRaceCall& c) { return c.args[0] == 2 ? 0x505u : 0u; };
    const struct {
        u32 variant, code;
    } cases[] = {{2, 0x2E001A}, {3, 0x2E0705}, {4, 0x2E0705}, {5, 0x2E001A}, {0x103, 0x2E001A}, {0, 0x2E001A}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        fresh();
        m.put32(0x780258, c.variant);
        m.put16(E + 8, 0);
        m.put8(E + 62, 0);
        m.put32(0x844990, kNone);
        m.put32(0x844958, 0);
        buttons(true, false);
        arcade_fn7_ctrl_4c30b0(rig.race, E);
        // Stops the test before back() is called on an empty list, which would be undefined.
        ASSERT_FALSE(rig.of(0x428460).empty());
        EXPECT_EQ(rig.of(0x428460).back().args[0], c.code);
        EXPECT_EQ(rig.of(0x428460).back().args[3], 3u);
    }
}

// The title swap: a title whose animation ended gives way to the option's
// first title row (the shown flag then set) and, once shown, to its option
// row; fn3 takes the rows from the course entry, fn7 has its own. While the
// step's sprites are up the frame stops after the swap.
TEST_F(Events, TheTogglesTitleSwapsToTheOptionsRows) {
    m.put32(0x84A240, 0x5C9500);
    // Words 1 and 2 of the course entry name the first title rows of options 0 and 1, words 3 and
    // 4 their option rows. The rows made here are therefore 41 and 42, then 43 and 44.
    for (u32 w = 1; w <= 4; ++w) m.put32(0x5C9500 + 4 * w, 40 + w);
    for (u32 r : {41u, 42u, 43u, 44u, 109u, 110u, 111u, 112u}) row(r, 0x2E0000 + r, r, r + 5);
    // Only the title's handle, 50, reports an ended animation; every other handle reports 1, still
    // playing. No second swap can follow from the sprite just made.
    rig.answers[0x428880] = [](const PcRaceCall& c) { return c.args[0] == 50 ? 3u : 1u; };
    const struct {
        bool fn3;
        std::uint8_t option, shown;
        u32 steps;  // 0x844958 before
        u32 row;    // the row made
        bool into_title;
        bool runs_on;  // the frame goes on to the running step
    } cases[] = {
        {true, 0, 0, 0, 41, true, true},     {true, 1, 0, 0, 42, true, true},
        {true, 0, 1, 1, 43, false, true},    {true, 1, 1, 1, 44, false, true},
        {false, 0, 0, 0, 109, true, true},   {false, 1, 0, 0, 110, true, true},
        {false, 0, 1, 1, 111, false, true},  {false, 1, 1, 1, 112, false, true},
        {true, 0, 0, 1, 41, true, false},    {false, 1, 0, 1, 110, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fn3 << " option " << int(c.option) << " shown " << int(c.shown));
        (c.fn3 ? arcade_fn3_init_4c2240 : arcade_fn7_init_4c1f10)(rig.race, E);
        const u32 title = c.fn3 ? 0x8449A0 : 0x844990, option = c.fn3 ? 0x84499C : 0x84498C;
        const u32 shown = c.fn3 ? 0x84A2A8 : 0x844940;
        m.put8(E + 62, c.option);
        m.put32(title, 50);
        m.put32(option, kNone);
        m.put8(shown, c.shown);
        m.put32(0x844958, c.steps);
        // A marker for how far the frame got. The running step writes 0 to byte 24, so a 7 that
        // survives proves the control stopped after the swap.
        m.put8(E + 24, 7);
        // Fixes the handle the next sprite gets, so the check below can tell which of the two
        // words, title or option, took the new sprite.
        next_handle = 300;
        fresh();
        (c.fn3 ? arcade_fn3_ctrl_4c3960 : arcade_fn7_ctrl_4c30b0)(rig.race, E);
        std::vector<std::vector<u32>> made;
        // The second argument separates title sprites, 12 for fn3 and 8 for fn7, from any other
        // sprite made in the same frame.
        for (const auto& call : rig.of(0x428460))
            if (call.args[1] == (c.fn3 ? 12u : 8u)) made.push_back(call.args);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0], (std::vector<u32>{0x2E0000 + c.row, c.fn3 ? 12u : 8u, c.into_title ? 1u : 0u, c.row,
                                             c.row + 5}));
        EXPECT_EQ(rig.of(0x4285A0).at(0).args, (std::vector<u32>{50}));
        EXPECT_EQ(m.u32(c.into_title ? title : option), 300u);
        if (!c.into_title) { EXPECT_EQ(m.u32(title), kNone); }
        EXPECT_EQ(m.u8(shown), 1u);
        // The swap to the option row clears the word at 0x844958, so with 1 in it before, the
        // frame still runs on. The swap to the first title row leaves it alone: 1 stays 1 and the
        // frame stops there.
        EXPECT_EQ(m.u32(0x844958), c.into_title ? c.steps : 0u);
        EXPECT_EQ(u8(24), c.runs_on ? 0u : 7u);
    }
}

// ---- fn11 -----------------------------------------------------------------------------

struct Closing : Events {
    // A complete record with a different meaning per offset, plus the tables fn11 looks up with
    // it. Each test changes the few values it is about; the rest follows from course 2, variant 1
    // and music 3.
    void SetUp() override {
        Events::SetUp();
        m.put32(0x5C91DC + 4 * 2, 0x5C9580);  // course row 2
        m.put32(0x5C9580, 5);                  // its first word: 5, first byte 5
        m.put32(0x5C9204 + 4 * 2, 0x5C95A0);
        m.put8(0x5C95A0 + 12 * 1 + 8, 4);      // variant 1 of the course: 4
        for (u32 i = 0; i < 8; ++i) {  // two tables of eight, one after the other
            m.put32(0x5C8D00 + 4 * i, 0x5C9400 + i);
            m.put8(0x5C9400 + i, static_cast<std::uint8_t>(0x60 + i));
            m.put32(0x5C8D20 + 4 * i, 0x5C9420 + i);
            m.put8(0x5C9420 + i, static_cast<std::uint8_t>(0x80 + i));
        }
        // Pairs of offset and value, stored by the loop below, which steps by two. The list
        // therefore needs an even number of bytes.
        const std::uint8_t record[] = {29, 2, 30, 1, 31, 0, 32, 3, 33, 2, 34, 1, 35, 1, 36, 9, 37, 2, 38, 1, 39, 1};
        for (std::size_t i = 0; i < sizeof record; i += 2) m.put8(E + record[i], record[i + 1]);
        // fn1 stored the answer of 0x417F70 at offset 12. fn11 asks again and hands over the
        // difference: 100 - 40 gives the 60 in the expected call of 0x452D20.
        m.put32(E + 12, 100);
        rig.answer_with(0x417F70, 40);
        m.put32(0x844954, 1);
        m.put32(0x844948, 1);
        rig.answer_with(0x456D60, 1);
    }
    std::vector<u32> result() const {
        std::vector<u32> out;
        for (u32 a = 0x6898C9; a <= 0x6898CF; ++a) out.push_back(m.u8(a));
        for (u32 a = 0x84A2CD; a <= 0x84A2CF; ++a) out.push_back(m.u8(a));
        out.push_back(m.u32(0x84A2D0));
        out.push_back(m.u32(0x84A2D4));
        return out;
    }
};

TEST_F(Closing, OneMachineHandsTheSelectionsToTheRaceSetUp) {
    // State 1 and both closing bits set, so that their clearing shows; the
    // result record and its neighbours hold a pattern.
    m.put16(E + 8, 0xA5A1);
    m.put8(E + 10, 0xA7);
    // Each pattern starts one byte before the bytes that fn11 writes, and the first also ends one
    // byte after them, so a block that is shifted or too wide shows in the diff.
    for (u32 a = 0x6898C8; a <= 0x6898D0; ++a) m.put8(a, 0xA5);
    for (u32 a = 0x84A2CC; a < 0x84A2D8; ++a) m.put8(a, 0xA5);
    const auto diff = GuestDiff::writable(m);
    // How the variant is found: course 2 leads to the table at 0x5C95A0, variant 1 reads its byte
    // 12 * 1 + 8, which is 4, and the course's first word, 5, is one of the kinds that turn 4 into
    // 5.
    arcade_fn11_init_4c05f0(rig.race, E);
    // The course variant comes from fn6's table and 4 becomes 5 on course kind 5.
    EXPECT_EQ(u8(30), 5u);
    const Calls want = {{0x48B130, {5}},     {0x48B150, {5}},    {0x48B170, {1}},      {0x48B190, {1}},
                        {0x48B1B0, {2}},     {0x48B1D0, {0x63}}, {0x47EF20, {1}},      {0x43F940, {0}},
                        {0x4B6EE0, {0}},     {0x452ED0, {0, 1}}, {0x452CD0, {0, 1}},   {0x452D20, {0, 60}}};
    Calls made;
    // Three addresses that only supply answers are left out. The remaining calls are compared
    // whole, so the order in which the settings are handed over is part of the check.
    for (const auto& c : rig.calls)
        if (c.address != 0x49B460 && c.address != 0x456D60 && c.address != 0x417F70) made.push_back(c);
    EXPECT_EQ(made, want);
    // The record's selections (course 2, toggle 1, music 3, 9, option 0,
    // variant 5, fn3's choice 1 shown for option 0, 2, 1, 1) and fn6's two words.
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .u16(E + 8, 0xA5A0)
                               .u8(E + 10, 0xA4)
                               .u8(E + 30, 5)
                               .bytes(0x6898C9, {2, 1, 3, 9, 0, 5, 1})
                               .bytes(0x84A2CD, {2, 1, 1})
                               .u32(0x84A2D0, 1)
                               .u32(0x84A2D4, 1)));
}

// The variant the race set-up gets: fn6's table's when this machine is
// alone and the table is in use, the record's otherwise; variant 4 becomes 5
// on course kinds 3, 5, 6 and 9 only (the kind compared whole).
TEST_F(Closing, TheCourseVariantByEntriesTableAndKind) {
    struct Case {
        const char* what;
        u32 kind, entries, table_used;
        std::uint8_t table_variant;
        u32 variant;
    };
    const Case cases[] = {
        {"kind 2", 2, 1, 1, 4, 4},
        {"kind 3", 3, 1, 1, 4, 5},
        {"kind 4", 4, 1, 1, 4, 4},
        {"kind 5", 5, 1, 1, 4, 5},
        {"kind 6", 6, 1, 1, 4, 5},
        {"kind 7", 7, 1, 1, 4, 4},
        {"kind 8", 8, 1, 1, 4, 4},
        {"kind 9", 9, 1, 1, 4, 5},
        {"kind 10", 10, 1, 1, 4, 4},
        {"kind 0x105: byte 5, word not", 0x105, 1, 1, 4, 4},
        {"kind 9, table variant 3", 9, 1, 1, 3, 3},
        {"kind 9, table variant 0x84", 9, 1, 1, 0x84, 0x84},
        {"table not in use: the record's 1", 9, 1, 0, 4, 1},
        {"table in use by its upper half", 9, 1, 0x10000, 4, 5},
        {"two entries: the record's 1", 9, 2, 1, 4, 1},
        {"entries 0x101: the low bit and the upper byte aside, one", 9, 0x101, 1, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        // The routine writes the final variant back to this byte, so it has to be set to 1 again
        // for each case. Otherwise a 5 left by one case would select another table entry in the
        // next.
        m.put8(E + 30, 1);
        m.put32(0x5C9580, c.kind);
        m.put32(0x844948, c.table_used);
        m.put8(0x5C95A0 + 12 * 1 + 8, c.table_variant);
        rig.answer_with(0x456D60, c.entries);
        arcade_fn11_init_4c05f0(rig.race, E);
        EXPECT_EQ(u8(30), c.variant);
        EXPECT_EQ(rig.of(0x48B150).at(0).args, (std::vector<u32>{c.variant}));
        // The race set-up gets the low byte of the kind. The case 0x105 therefore hands over 5,
        // yet keeps variant 4, because the rule for the variant compares the whole word.
        EXPECT_EQ(rig.of(0x48B130).at(0).args, (std::vector<u32>{c.kind & 0xFF}));
    }
}

TEST_F(Closing, TheMusicRowsSevenAndFifteenTakeTheGamesRandomNumber) {
    // Each of the two rows is the last of its table of eight. The random number is taken modulo 7,
    // so it picks one of the first seven entries, 0x60 to 0x66 for row 7 and 0x80 to 0x86 for row
    // 15.
    for (const auto& [music, table] : {std::pair{7u, 0x60u}, {15u, 0x80u}}) {
        fresh();
        m.put8(E + 32, static_cast<std::uint8_t>(music));
        m.put8(E + 31, 0xFF);  // none: becomes 1
        // The answer advances the seed by reference while the copy stays at the start. Drawing
        // once from the copy afterwards gives the same number as the routine's first draw, so the
        // test needs no fixed random value.
        u32 seed = 12345;
        u32 copy = seed;
        rig.answers[0x580F40] = [&seed](const PcRaceCall&) { return frontend_crt_random_580f40(seed); };
        arcade_fn11_init_4c05f0(rig.race, E);
        const u32 pick = frontend_crt_random_580f40(copy) % 7;
        EXPECT_EQ(rig.of(0x48B1D0).at(0).args, (std::vector<u32>{table + pick})) << music;
        EXPECT_EQ(u8(31), 1u);
        // The option is handed over inverted: the option 1 set in place of none gives 0 here,
        // while option 0 in the first test gives 1.
        EXPECT_EQ(rig.of(0x47EF20).at(0).args, (std::vector<u32>{0}));
        EXPECT_EQ(m.u8(0x6898CF), 0xFFu);  // an option other than 0 hides fn3's choice
        // The result record keeps the row the player chose, 7 or 15, and not the entry that was
        // drawn for it.
        EXPECT_EQ(m.u8(0x6898CB), music);
    }
}

TEST_F(Closing, ALanRaceHandsOverTheLobbysSettings) {
    rig.answer_with(0x49B460, 1);
    // The low byte, 3, is this machine's index. The three answers below add their argument to the
    // address's last digits, so 0x1F0 + 3 = 0x1F3 proves that the right routine was asked with the
    // index cut to a byte.
    rig.answers[0x455AD0] = [](const PcRaceCall&) { return 0x103u; };
    for (u32 a : {0x4591F0u, 0x4591C0u, 0x455AE0u})
        rig.answers[a] = [a](const PcRaceCall& c) { return (a & 0xFFF) + c.args[0]; };
    const std::uint8_t settings[] = {0, 0, 4, 0, 2, 7, 1, 0, 0, 0xFF, 0, 0};  // 0x65A7A4 to 0x65A7AF
    for (u32 i = 0; i < sizeof settings; ++i) m.put8(0x65A7A4 + i, settings[i]);
    // The settings record, its neighbours and the closing bits hold a
    // pattern, so that each word written shows and nothing beside it is.
    for (u32 a = 0x84A9AC; a < 0x84A9E8; ++a) m.put8(a, 0xA5);
    m.put16(E + 8, 0xA5A1);
    m.put8(E + 10, 0xA7);
    {
    const auto diff = GuestDiff::writable(m);
    arcade_fn11_init_4c05f0(rig.race, E);
    Calls made;
    const std::vector<u32> handed = {0x457A60, 0x48B130, 0x48B150, 0x48B170, 0x48B200,
                                     0x455660, 0x43F940, 0x4957D0, 0x495A10};
    // Only the hand-over calls are compared, in their order. Other calls of the LAN branch are
    // neither required nor ruled out here.
    for (const auto& c : rig.calls)
        if (std::find(handed.begin(), handed.end(), c.address) != handed.end()) made.push_back(c);
    EXPECT_EQ(made, (Calls{{0x457A60, {}},
                           {0x48B130, {0x1F3}},
                           {0x48B150, {0x1C3}},
                           {0x48B170, {0xAE3}},
                           {0x48B200, {8}},
                           {0x455660, {kNone}},
                           {0x43F940, {4}},
                           {0x4957D0, {}},
                           {0x495A10, {0x84A9B0}}}));
    // The single machine's result record is not written.
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .u16(E + 8, 0xA5A0)
                               .u8(E + 10, 0xA4)
                               .u32(0x84A9B0, 7)  // the byte 0x65A7A9
                               .u32(0x84A9B4, 0)
                               .u32(0x84A9B8, 0)
                               .u32(0x84A9BC, 1)  // option byte 0
                               .u32(0x84A9C0, 0)  // the byte 0x65A7AD not 0
                               .u32(0x84A9C4, 3)  // lap byte 2
                               .u32(0x84A9C8, 0)
                               .u32(0x84A9CC, 0)
                               .u32(0x84A9D0, 6)  // kind byte 4
                               .u32(0x84A9D4, 0)
                               .f32(0x84A9D8, 0.0f)
                               .u32(0x84A9DC, 5)  // pace byte 1
                               .u8(0x84A9E0, 1)));
    }
    // Each key of the lap, kind and option tables, and the first byte past
    // each: a byte past a table leaves its word as it was.
    const struct {
        std::uint8_t laps, kind, option;
        // The first word is what the lap byte puts at 0x84A9C4, the second what the kind byte puts
        // at 0x84A9D0, the third what the option byte puts at 0x84A9BC. Lap bytes 0 to 3 give 0,
        // 5, 3 and 4; a lap byte of 4 is past the table.
        u32 kind_word, value_word, option_word;
    } keys[] = {
        {0, 0, 0, 0, 0, 1},     {1, 1, 1, 5, 1, 0},          {3, 2, 2, 4, 2, 0x5A5A0003},
        {4, 3, 0, 0x5A5A0001, 3, 1}, {2, 5, 1, 3, 6, 0},     {3, 6, 0, 4, 0x5A5A0002, 1},
    };
    for (const auto& k : keys) {
        m.put8(0x65A7A8, k.laps);
        m.put8(0x65A7A6, k.kind);
        m.put8(0x65A7AF, k.option);
        // A different pattern goes into each word on every pass. A key past its table must leave
        // exactly that pattern, and a result from the pass before cannot be mistaken for it.
        m.put32(0x84A9C4, 0x5A5A0001);
        m.put32(0x84A9D0, 0x5A5A0002);
        m.put32(0x84A9BC, 0x5A5A0003);
        arcade_fn11_init_4c05f0(rig.race, E);
        EXPECT_EQ(m.u32(0x84A9C4), k.kind_word) << int(k.laps);
        EXPECT_EQ(m.u32(0x84A9D0), k.value_word) << int(k.kind);
        EXPECT_EQ(m.u32(0x84A9BC), k.option_word) << int(k.option);
    }
}

TEST_F(Closing, StateThreeLeavesForModeThirtyTwoAndOnlyThen) {
    // 0xA5A7 has the bit above the state set as well. The destructor must clear the two state bits
    // and no more, which gives 0xA5A4.
    m.put16(E + 8, 0xA5A7);  // state 3
    m.put8(E + 10, 0xA7);
    {
        const auto diff = GuestDiff::writable(m);
        // With state 3 the init leaves at once: no call and no write, so no race is set up on the
        // way back. The work is left to the destructor.
        arcade_fn11_init_4c05f0(rig.race, E);
        EXPECT_TRUE(rig.calls.empty());
        EXPECT_TRUE(diff.wrote(GuestWrites()));
    }
    {
        const auto diff = GuestDiff::writable(m);
        arcade_fn11_dest_4bf510(rig.race, E);
        EXPECT_EQ(rig.calls, (Calls{{0x447090, {}, 0x84A320}, {0x401030, {0}}, {0x4401D0, {383}}, {0x42DFB0, {47}},
                                    {0x4299C0, {47}}, {0x42DFB0, {21}}, {0x43F8C0, {32}}}));
        EXPECT_TRUE(diff.wrote(GuestWrites().u16(E + 8, 0xA5A4)));
    }
    for (std::uint16_t other : {0xA5A4, 0xA5A5, 0xA5A6}) {
        // In states 0, 1 and 2 the destructor makes its first two calls and stops there: the mode
        // is not requested and the record stays as it was.
        fresh();
        m.put16(E + 8, other);
        const auto diff = GuestDiff::writable(m);
        arcade_fn11_dest_4bf510(rig.race, E);
        EXPECT_EQ(rig.calls, (Calls{{0x447090, {}, 0x84A320}, {0x401030, {0}}}));
        EXPECT_TRUE(diff.wrote(GuestWrites())) << other;
    }
}

// ---- fn12 and the entry-wait routines -------------------------------------------------

TEST_F(Events, TheEntryWaitWaitsItsHundredAndTwentyFrames) {
    for (const auto& [flag, starts] : {std::pair{0u, true}, {1u, false}}) {
        fresh();
        m.put32(0x84A210, flag);
        m.put16(E + 8, 0xA5A6);
        m.put8(E + 10, 0xA7);
        // Eight bytes of pattern over the fields the init must set: the phase at 60, the word at
        // 62 and the handle at 64.
        for (u32 offset = 60; offset < 68; ++offset) m.put8(E + offset, 0xA5);
        // The init makes the same record writes whether the flag is set or not. The flag decides
        // one thing, whether the screen is started through 0x4B88D0.
        const auto diff = GuestDiff::writable(m);
        arcade_fn12_init_4bfb90(rig.race, E);
        EXPECT_EQ(rig.of(0x4B88D0).size(), starts ? 1u : 0u);
        EXPECT_TRUE(diff.wrote(
            GuestWrites().u16(E + 8, 0xA5A4).u8(E + 10, 0xA4).u16(E + 60, 0).u16(E + 62, 0).u32(E + 64, kNone)))
            << flag;
    }
    m.put32(0x84A210, 0);
    m.put8(E + 21, 4);
    fresh();
    arcade_fn12_ctrl_4c2b70(rig.race, E);  // 0x455B40 answers 0: waits
    EXPECT_EQ(m.u16(E + 60), 0u);
    rig.answer_with(0x455B40, 1);
    arcade_fn12_ctrl_4c2b70(rig.race, E);
    EXPECT_EQ(m.u16(E + 60), 1u);
    EXPECT_EQ(rig.of(0x428320).at(0).args, (std::vector<u32>{0x2E004E, 7, 1}));
    EXPECT_EQ(sounds(), std::vector<u32>{0x1000 + 240});
    int frames = 0;
    // The limit of 500 ends the test if the index never moves; the frame count below then fails
    // instead of the loop running on.
    while (u8(21) == 4 && frames < 500) {
        arcade_fn12_ctrl_4c2b70(rig.race, E);
        ++frames;
    }
    // The index moves on the 121st call after the one that made the sprite and played the voice.
    EXPECT_EQ(frames, 121);
    EXPECT_EQ(rig.of(0x4B89B0).size(), 1u);
    EXPECT_EQ(m.u16(E + 60), 3u);
    EXPECT_EQ(u8(10) & 1, 1u);
    fresh();
    // Once the phase has reached 3, a further call does nothing but ask 0x455AB0: the index is not
    // moved a second time and the screen is not stopped again.
    arcade_fn12_ctrl_4c2b70(rig.race, E);
    EXPECT_EQ(rig.addresses(), std::vector<u32>{0x455AB0});
    // With several entries the first state only moves on.
    m.put16(E + 60, 0);
    rig.answer_with(0x456D60, 2);
    fresh();
    arcade_fn12_ctrl_4c2b70(rig.race, E);
    EXPECT_EQ(m.u16(E + 60), 1u);
    EXPECT_TRUE(rig.of(0x428320).empty());
    // With one entry the wait's sprite and voice come only with no player
    // and no entry flag; the player is kept either way.
    rig.answer_with(0x456D60, 0x300);
    for (const auto& [player, flag, starts] :
         {std::tuple{0u, 0u, true}, {0x5A5A0001u, 0u, false}, {0u, 0x80000000u, false}}) {
        SCOPED_TRACE(testing::Message() << player << " " << flag);
        // The phase goes back to 0 for each case, since the sprite and voice belong to that first
        // step. The script pointer at the record's start is cleared too, to show that the step
        // writes it again.
        m.put16(E + 60, 0);
        m.put32(E, 0);
        m.put32(0x84A210, flag);
        m.put32(0x84A244, 0);
        m.put32(E + 64, kNone);
        rig.answer_with(0x47F110, player);
        fresh();
        arcade_fn12_ctrl_4c2b70(rig.race, E);
        EXPECT_EQ(m.u16(E + 60), 1u);
        EXPECT_EQ(m.u32(E), kArcadeScript);
        EXPECT_EQ(m.u32(0x84A244), player);
        // One non-zero word is enough to hold back sprite and voice, and the whole word counts:
        // the flag 0x80000000 has nothing in its low bits. The phase moves on to 1 in all three
        // cases.
        EXPECT_EQ(rig.of(0x428320).size(), starts ? 1u : 0u);
        EXPECT_EQ(sounds(), starts ? std::vector<u32>{0x1000 + 240} : std::vector<u32>{});
        EXPECT_EQ(m.u32(E + 64) != kNone, starts);
    }
}

// Calls the entry-wait routines by address through their dispatcher, as another routine would, in
// place of naming each function.
struct Entry : Events {
    u32 run(u32 address, std::initializer_list<u32> args = {}) {
        PcRaceCall c;
        c.address = address;
        for (u32 a : args) c.args[c.count++] = a;
        // Set to a value no test expects, so a routine that is served but sets no result is
        // noticed.
        u32 result = 0xDEAD;
        EXPECT_TRUE(arcade_entry_invoke(rig.race, c, result));
        return result;
    }
};

TEST_F(Entry, TheSelectionValueIsBounded) {
    m.put32(0x84284C, 6);
    const struct {
        u32 v, stored;
    } cases[] = {{0x85, 0}, {6, 0}, {5, 5}, {0x105, 5}, {0, 0}};
    // The limit is 6. The argument is cut to its low byte first, so 0x105 counts as 5 and is
    // stored, while 6 and 0x85 are not below the limit and become 0.
    for (const auto& c : cases) {
        m.put32(0x842880, 9);
        m.put8(0x842884, 0x77);
        for (u32 at = 0x842885; at < 0x842888; ++at) m.put8(at, 0x5A);  // beside it, so a wide store shows
        const auto diff = velora::test_support::GuestDiff::writable(m);
        EXPECT_EQ(run(0x4B6EE0, {c.v}), 0u);
        // The bounded value and the cleared word beside it, nothing else.
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites().u8(0x842884, static_cast<std::uint8_t>(c.stored)).u32(0x842880, 0)))
            << c.v;
    }
    // An address one past a known routine is refused, and the result word keeps the 7 it had
    // before.
    PcRaceCall other;
    other.address = 0x4B6EE1;
    u32 result = 7;
    EXPECT_FALSE(arcade_entry_invoke(rig.race, other, result));
    EXPECT_EQ(result, 7u);
}

TEST_F(Entry, TheMaskOfTheEntrySlots) {
    const auto diff = velora::test_support::GuestDiff::writable(m);
    // The low part of this answer holds no entries, so no slot is asked, and the answer itself
    // comes back, upper half included.
    rig.answer_with(0x456D60, 0xABCD0000);
    EXPECT_EQ(run(0x4B89E0), 0xABCD0000u);
    rig.answer_with(0x456D60, 3);
    // The slots answer 0, 1 and 33. Bit numbers are taken modulo 32, so 33 sets bit 1 again and
    // the mask is 0b11. The upper half, 0x1234, comes from the slot answers and is carried into
    // the result.
    rig.answers[0x455B00] = [](const PcRaceCall& c) { return 0x12340000u + (c.args[0] == 2 ? 33u : c.args[0]); };
    EXPECT_EQ(run(0x4B89E0), 0x12340000u | 0b11u | 0b10u);  // 33 & 31 = 1
    EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));  // an answer only
}

TEST_F(Entry, TheScreenStartsAndStops) {
    // 31 is the number of this screen's music. Finding it here, the start has to leave the word
    // alone so that the music is not begun again.
    m.put32(0x842898, 31);
    rig.answer_with(0x455C10, 2);
    rig.answer_with(0x455C20, 3);
    // The position table has rows of four words. The answer 3 of 0x455C20 selects the row at 16 *
    // 3 = 48, and the answer 2 of 0x455C10 adds 4 * 2 = 8. The word is a signed integer, so -25
    // must arrive as -25.0f.
    m.put32(0x687E00 + 8 + 48, static_cast<u32>(-25));
    float placed = 0;
    // The value is read during the call, because the argument is an address and what lies there
    // may have changed by the time the routine returns.
    rig.answers[0x4287B0] = [&](const PcRaceCall& c) {
        placed = m.f32(c.args[1] + 48);
        return 0u;
    };
    for (u32 at : {0x84288Cu, 0x8428B0u, 0x842890u}) m.put32(at, 0xA5A5A5A5);
    const auto started = velora::test_support::GuestDiff::writable(m);
    EXPECT_EQ(run(0x4B88D0), 0u);
    // The three sprites' handles; the music (31) goes on.
    EXPECT_TRUE(started.wrote(velora::test_support::GuestWrites().u32(0x84288C, 100).u32(0x8428B0, 101).u32(0x842890, 102)));
    EXPECT_EQ(rig.of(0x428460), (Calls{{0x428460, {0x2E0046, 2, 0, 0, 0}},
                                       {0x428460, {0x2E0054, 3, 0, 30, 59}},
                                       {0x428460, {0x2E004A, 6, 0, 60, 119}}}));
    EXPECT_EQ(placed, -25.0f);
    EXPECT_EQ(m.u32(0x842898), 31u);  // the music goes on
    EXPECT_EQ(m.u32(0x84288C), 100u);
    EXPECT_EQ(m.u32(0x8428B0), 101u);
    EXPECT_EQ(m.u32(0x842890), 102u);
    // The stop is checked on its own: three releases in the order of creation. The handles 100 to
    // 102 come from the start above, so the two halves cannot be swapped.
    fresh();
    const auto stopped = velora::test_support::GuestDiff::writable(m);
    EXPECT_EQ(run(0x4B89B0), 0u);
    EXPECT_TRUE(stopped.wrote(velora::test_support::GuestWrites()));  // released, the handle words kept
    EXPECT_EQ(rig.calls, (Calls{{0x4285A0, {100}}, {0x4285A0, {101}}, {0x4285A0, {102}}}));
    // Any other number in the music word, 5 here, is replaced by none.
    m.put32(0x842898, 5);
    run(0x4B88D0);
    EXPECT_EQ(m.u32(0x842898), kNone);
}

TEST_F(Entry, OneFrameOfTheScreen) {
    // Four x positions, 100 to 250, in the row for two players. The marker checks below read 100
    // and 150 from it.
    for (u32 j = 0; j < 4; ++j) m.put32(0x687E04 + 16 * 2 + 4 * j, 100 + 50 * j);
    rig.answer_with(0x455C20, 2);
    rig.answer_with(0x455C10, 1);
    const struct {
        // The time left is the low 16 bits taken as signed. 0x8000 and 0xFFFF are negative: they
        // show 00 but do not stop the music. 0x10000 has a low half of 0 and does. 1199 frames are
        // 19 seconds; 7259 are 120, shown as 20 because the tens digit wraps.
        u32 remaining;
        u32 tens, ones;
        bool stops;
    } cases[] = {{0x8000, 0, 0, false}, {0xFFFF, 0, 0, false}, {1199, 1, 9, false}, {0x10000, 0, 0, true},
                 {0, 0, 0, true},       {600 * 12 + 59, 2, 0, false}};
    for (const auto& c : cases) {
        fresh();
        m.put32(0x842894, 0);
        // None in the music word makes each case begin like a first frame. Without this the music
        // of the case before would count as already playing.
        m.put32(0x842898, kNone);
        rig.answer_with(0x455AB0, c.remaining);
        run(0x4B8C00);
        // The first frame starts the music; no time left stops it again.
        EXPECT_EQ(rig.of(0x401000), (Calls{{0x401000, {0, 31, 1}}}));
        EXPECT_EQ(rig.of(0x401030).size(), c.stops ? 1u : 0u) << c.remaining;
        EXPECT_EQ(m.u32(0x842898), c.stops ? kNone : 31u);
        const std::vector<Draw> d = draws();
        ASSERT_GE(d.size(), 2u);
        EXPECT_EQ(d[0], (Draw{0x2E000D, 300, 231, 5, c.tens})) << c.remaining;
        EXPECT_EQ(d[1], (Draw{0x2E000D, 345, 231, 5, c.ones})) << c.remaining;
    }
    // Markers: not seen, then seen; the local slot's marker goes once it is seen.
    fresh();
    // The routine answers its frame counter after adding one, so 7 must come back as 8. The next
    // call starts from 8, which appears in the marker's frame 8 + 60.
    m.put32(0x842894, 7);
    for (u32 j = 0; j < 4; ++j) m.put32(0x8428A0 + 4 * j, 0);
    rig.answer_with(0x456D60, 0);
    EXPECT_EQ(run(0x4B8C00), 8u);
    std::vector<Draw> d = draws();
    EXPECT_EQ(std::vector<Draw>(d.begin() + 2, d.end()),
              (std::vector<Draw>{{0x2E0048, 100, 340, 5, 0}, {0x2E0048, 150, 340, 5, 1}}));
    fresh();
    rig.answer_with(0x456D60, 0x102);  // two entries in slots 0 and 1
    // Each entry answers its own slot number, so slots 0 and 1 are both marked as seen. The marker
    // at x 100 goes, and the one at 150 changes its code from 0x2E0048 to 0x2E0047.
    rig.answers[0x455B00] = [](const PcRaceCall& c) { return c.args[0]; };
    run(0x4B8C00);
    d = draws();
    EXPECT_EQ(std::vector<Draw>(d.begin() + 2, d.end()), (std::vector<Draw>{{0x2E0047, 150, 340, 5, 8 + 60}}));
    EXPECT_EQ(m.u32(0x8428A0), 1u);
    EXPECT_EQ(m.u32(0x8428A4), 1u);
    EXPECT_EQ(m.u32(0x84289C), 1u);  // several players: the title changed once
    EXPECT_EQ(rig.of(0x428460), (Calls{{0x428460, {0x2E0054, 3, 1, 0, 0}}}));
    // A second frame with the same players must create no sprite: the word at 0x84289C remembers
    // that the title has been changed.
    fresh();
    run(0x4B8C00);
    EXPECT_TRUE(rig.of(0x428460).empty());
}

}  // namespace
