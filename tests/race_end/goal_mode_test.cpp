// The goal mode 19 and mode 33: the entry by race variant, the frames (the
// LAN win counted once, the next mode by variant), the goal scene, the
// leave's licence words and record inserts, mode 33's states, the goal
// index and licence bit, and one goal from entry to leave under the runner.
#include <gtest/gtest.h>

#include <bit>

#include "bridge/bytes.h"
#include "race/race_area_manager.h"
#include "race/race_end.h"
#include "race_end/goal_camera.h"
#include "race_end/goal_mode.h"
#include "race_end/race_end_routines.h"
#include "race_end_fixture.h"
#include "recording_rig.h"
#include "support/guest_ranges.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::RecordingRig;
using u32 = std::uint32_t;
using Call = RecordingRig::Call;

// Both are guest addresses. The tests read the profile by offset from kProfile: a float count of
// LAN wins at 260, race frames at 268, licence bits from 288, the selection flags at 291 and a
// changed mark at 1012. SetUp stores kCar in the pointer at 0x799D18.
constexpr u32 kProfile = 0x7C23E0;
constexpr u32 kCar = 0x7804B0;

// Calls to game addresses land in the rig with their arguments, and their return values are
// scripted per address. rig.calls.clear() empties the log alone: scripted answers and guest memory
// carry over from case to case, so each loop rewrites what its case depends on.
struct GoalMode : ::testing::Test {
    RecordingRig rig;
    PcRaceMemory& m = rig.memory;

    void SetUp() override {
        rig.block(0x780258, 4);
        rig.block(0x78024C, 4);
        rig.block(0x635F34, 4);
        rig.block(0x7D3A90, 11408);
        rig.block(0x7D6720, 68);
        rig.block(0x7D6768, 8);
        rig.block(0x8367C0, 44);
        rig.block(0x5C2258, 248);
        rig.block(0x5C2370, 140);
        rig.block(0x8369B4, 812);
        rig.block(0x836CE0, 2);
        rig.block(0x836D08, 16);
        rig.block(0x7D68BC, 24);
        rig.block(kProfile, 1036);
        rig.block(0x799D18, 4);
        rig.block(kCar, 4336);
        rig.block(0x7F1958, 32);
        rig.block(kOverride, 48);
        rig.block(kScriptTable, 144);
        rig.block(0x651758, 8240);
        rig.block(0x5E61A0, 336);
        m.put32(0x799D18, kCar);
        // Every script: one record ending the walk at once.
        for (u32 s = 0; s < 36; ++s) {
            // Each of the 36 scripts gets a 64-byte slot, 2304 bytes of the 8240 in the block, and
            // the 36 pointers fill the 144-byte table exactly. Whatever script number a test
            // picks, it therefore leads to a record that ends.
            m.put32(kScriptTable + 4 * s, 0x651758 + 64 * s);
            m.put32(0x651758 + 64 * s, 31);
            m.put16(0x651758 + 64 * s + 36, 0x8000);
        }
        // Gives the first word of all 31 eight-byte records in the 248-byte block a value other
        // than zero.
        for (u32 k = 0; k < 31; ++k) m.put32(0x5C2258 + 8 * k, 99);
    }
    // Byte 20 of the camera override holds the number of the script started. A test presets 255
    // there when it must tell "none started" from script 0.
    u32 script() { return m.u8(kOverride + 20); }
    // One logged call with exactly these arguments is enough; neither the number of calls nor
    // their order is checked. Tests that care about those compare rig.of() or rig.addresses()
    // instead.
    bool has(u32 address, std::vector<u32> args) {
        for (const Call& c : rig.of(address))
            if (c.args == args) return true;
        return false;
    }
    // Returns the address carried by the exception that a routine throws for a state the game
    // leaves undefined, or 0 if it returns normally. Other exception types pass through.
    template <class F>
    u32 undefined(F f) {
        try {
            f();
        } catch (const PcRaceEndUndefined& e) {
            return e.address;
        }
        return 0;
    }
};

TEST_F(GoalMode, EntryByVariant) {
    struct Case {
        const char* name;
        u32 variant, course_word, selection;
        u32 b20_first, b20_second, b820;  // 0x495B20 answers and 0x495820's byte
        u32 want_script;                  // 255: none started
        bool suspended;
        std::vector<Call> music;
        int timer;  // -1: only 1200
    };
    const Case cases[] = {
        {"variant 0, goal cameras by goal", 0, 66, 1, 0, 0, 0, 20, false, {{0x401000, {0, 61, 0}}}, -1},
        {"variant 7 keeps script 3", 7, 66, 1, 0, 0, 0, 3, false, {}, -1},
        {"variant 4", 4, 66, 1, 0, 0, 0, 3, false, {}, 660},
        {"variant 1", 1, 0, 0, 0, 0, 0, 3, false, {{0x401000, {0, 0x1D4 + 2, 0}}}, -1},
        {"variant 2", 2, 0, 0, 0, 0, 0, 3, false, {{0x401000, {0, 0x1E8 + 2, 0}}}, 600},
        {"variant 6 suspends", 6, 0, 0, 6, 0, 1, 255, true, {}, -1},
        {"variant 6 second word 1 without the byte", 6, 0, 0, 0, 1, 0, 3, false, {}, -1},
        {"variant 6 otherwise", 6, 0, 0, 2, 2, 1, 3, false, {}, -1},
        {"variant 5 keeps script 3", 5, 66, 1, 0, 0, 0, 3, false, {}, 600},
        {"variant 3, goal cameras by goal, LAN timer", 3, 66, 1, 0, 0, 0, 20, false, {}, 660},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.calls.clear();
        // This byte and 0x836CE1 below get values that the entry is not expected to write, so that
        // "left alone" differs from "cleared". Variants 3 and 4 must turn the 9 into 0, the rest
        // must keep it.
        m.put8(kOverride + 20, 255);
        m.put32(0x780258, c.variant);
        m.put32(0x635F34, c.course_word);
        m.put32(0x78024C, c.selection);
        m.put8(0x836CE1, 9);
        // d = 0x450380(8) - 10 = 2 while 0x44B7B0's byte is set.
        rig.answer_with(0x44B7B0, 0x101);
        rig.answers[0x450380] = [](const PcRaceCall& call) { return call.args[0] == 8 ? 12u : 0u; };
        // Answers the first call with one value and later calls with the other. The lambda is
        // built anew per case, so its counter restarts at 0. Both words count for variant 6: 6
        // then 0 suspends, while 2 and 2 starts script 3.
        rig.answers[0x495B20] = [&, n = 0](const PcRaceCall&) mutable { return n++ == 0 ? c.b20_first : c.b20_second; };
        rig.answer_with(0x495820, c.b820);
        rig.answer_with(0x44DC50, 1);
        // The tables here have rows of five words. Row 1, column d = 2 gives script 20, which
        // variants 0 and 3 pick up. The music rows start 100 and 120 bytes in, and word d of each
        // is the number expected in 0x401000's second argument for variants 1 and 2.
        m.put8(0x5C2370 + 4 * (5 * 1 + 2), 20);
        m.put32(0x5C23D4 + 8, 0x1D4 + 2);
        m.put32(0x5C23E8 + 8, 0x1E8 + 2);
        // One word per variant, twelve to a selection: selection 1 with variant 4 is word 16, at
        // byte 64. The 41 stored here must come back one higher, as the 42 expected at 0x7D6760.
        m.put32(0x7D3AE0 + 4 * (12 * c.selection + c.variant), 41);
        m.put32(kCar + 4, 0x80000000u);  // negative: the LAN run too
        mode19_init_49c9c0(rig.race);
        EXPECT_EQ(script(), c.want_script);
        EXPECT_EQ(m.u32(0x7D6760), 42u);
        EXPECT_EQ(has(0x440A10, {362, 21}), c.suspended);
        EXPECT_EQ(rig.of(0x401000), c.music);
        EXPECT_TRUE(has(0x43F900, {1200}));
        if (c.timer > 0) {
            EXPECT_TRUE(has(0x43F900, {static_cast<u32>(c.timer)}));
        }
        EXPECT_EQ(m.u8(0x836CE1), c.variant == 3 || c.variant == 4 ? 0 : 9);
        // The scene pointer must name the entry 12 bytes after the first. The step after the loop
        // dirties the first word of that same entry.
        EXPECT_EQ(m.u32(0x8369B4), 0x8369C8u + 12);
        EXPECT_EQ(rig.of(0x4505F0).size(), 5u);
        EXPECT_TRUE(has(0x448990, {14}));
    }
    // An entry with a first word is the game's unset slot.
    m.put32(0x8369C8 + 12, 5);
    // Memory and answers still hold the last case, variant 3, so the entry picks the same slot
    // again. This time it finds 5 in the first word and throws instead of using it.
    EXPECT_EQ(undefined([&] { mode19_init_49c9c0(rig.race); }), 0x49CC29u);
}

TEST_F(GoalMode, FramesChooseTheNextModeByVariant) {
    struct Case {
        const char* name;
        u32 variant;
        int timer;
        u32 flag_860, flag_7f0;
        int want;  // -1: no request
    };
    const Case cases[] = {
        {"variant 5 never asks", 5, -1, 1, 0, -1},
        {"timer not run out", 0, 3, 1, 0, -1},
        {"without the game byte: 33", 0, -1, 0, 0, 33},
        {"with it: 33", 1, -1, 1, 0, 33},
        {"variant 6 with it: 34", 6, -1, 1, 1, 34},
        {"LAN, results late", 3, -1, 1, 0, -1},
        {"variant 10, the last that asks", 10, -1, 0, 0, 33},
        {"variant 11 never asks", 11, -1, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.calls.clear();
        m.put32(0x780258, c.variant);
        m.put32(0x8369B4, 0x8369C8);
        // Answers are unsigned register values that the routine reads as signed: -1 counts as run
        // out, while 3 keeps the mode waiting.
        rig.answer_with(0x43F910, static_cast<u32>(c.timer));
        rig.answer_with(0x43F860, c.flag_860);
        rig.answer_with(0x4957F0, c.flag_7f0);
        rig.answer_with(0x456D40, 0);
        // The frame counter carries on through the cases, so the check compares it with its value
        // before the call, not with a fixed number.
        const u32 frame = m.u32(0x8369B8);
        mode19_control_49cc50(rig.race);
        EXPECT_EQ(m.u8(0x836CE0), 1u);
        EXPECT_EQ(m.u32(0x8369B8), frame + 1);
        const std::vector<Call> requests = rig.of(0x43F8C0);
        if (c.want < 0)
            EXPECT_TRUE(requests.empty());
        else
            EXPECT_EQ(requests, (std::vector<Call>{{0x43F8C0, {static_cast<u32>(c.want)}}}));
        // 0x495C10 runs only when both bytes are set, which in this table is the variant 6 case
        // alone.
        EXPECT_EQ(rig.of(0x495C10).size(), c.flag_7f0 != 0 && c.flag_860 != 0 ? 1u : 0u);
        EXPECT_EQ(rig.of(0x43FA90).size(), 1u);
    }
    // 0x495C10 may change the variant: the one read after it picks the mode.
    for (const auto& [written, want] : {std::pair{5u, 34u}, {6u, 34u}, {7u, 33u}, {4u, 33u}}) {
        SCOPED_TRACE(written);
        rig.calls.clear();
        m.put32(0x780258, 1);
        m.put32(0x8369B4, 0x8369C8);
        rig.answer_with(0x43F910, static_cast<u32>(-1));
        rig.answer_with(0x43F860, 1);
        rig.answer_with(0x4957F0, 1);
        // The frame starts as variant 1, which asks for a mode once the timer is out. Whether to
        // ask is settled by that variant, and which mode by the one written here. So 5, which asks
        // for nothing when a frame starts with it, yields 34 here, and 4 yields 33 without waiting
        // for LAN results.
        rig.answers[0x495C10] = [&, w = written](const PcRaceCall&) {
            m.put32(0x780258, w);
            return 0u;
        };
        mode19_control_49cc50(rig.race);
        EXPECT_EQ(rig.of(0x43F8C0), (std::vector<Call>{{0x43F8C0, {want}}}));
    }
    // Left in place, this answer would write variant 4 over the variants that the next steps set,
    // whenever a frame reached the call.
    rig.answers.erase(0x495C10);
    // A bank still loading ends the frame before the timer ticks.
    rig.calls.clear();
    m.put32(0x780258, 2);
    // Just the one bank number reports that it is loading; other arguments get 0. The missing call
    // to 0x43FA90, made once in each frame above, shows that the frame stopped early.
    rig.answers[0x427700] = [](const PcRaceCall& call) { return call.args[0] == 0x8405 ? 1u : 0u; };
    mode19_control_49cc50(rig.race);
    EXPECT_TRUE(rig.of(0x43FA90).empty());
    // The goal camera still running: no request.
    rig.answers.erase(0x427700);
    rig.answer_with(0x4872E0, 1);
    rig.calls.clear();
    // The timer answer is still -1, so variant 0 would ask for a mode in this frame. The running
    // camera is what holds it back.
    m.put32(0x780258, 0);
    mode19_control_49cc50(rig.race);
    EXPECT_TRUE(rig.of(0x43F8C0).empty());
}

TEST_F(GoalMode, ALanWinIsCountedOnce) {
    m.put32(0x780258, 4);
    m.put32(0x8369B4, 0x8369C8);
    m.putf(kProfile + 260, 3.0f);
    rig.answer_with(0x456D70, 1);
    rig.answer_with(0x456E10, 2);
    rig.answer_with(0x4872E0, 0);
    // LAN variants wait on this signed answer. With 0, as in the neighbouring tests, no mode is
    // requested; with -661 the frame asks for mode 34.
    rig.answer_with(0x456D40, static_cast<u32>(-661));
    // The first frame adds the win and sets 0x836CE1 to 1, and that byte keeps the next two from
    // adding it again. The mode request is not guarded in this way, so it is made in each of the
    // three frames.
    for (int i = 0; i < 3; ++i) mode19_control_49cc50(rig.race);
    EXPECT_EQ(m.f32(kProfile + 260), 4.0f);
    EXPECT_EQ(m.u8(0x836CE1), 1u);
    EXPECT_EQ(rig.of(0x43F8C0), (std::vector<Call>(3, {0x43F8C0, {34}})));
    EXPECT_EQ(rig.of(0x428600).size(), 3u);
}

// "Handled" is wider than "counted": once the results are in, 0x836CE1 is set even if the win does
// not qualify, so later frames do not look at it again. Without results the byte stays 0 and the
// question stays open.
TEST_F(GoalMode, ALanWinNeedsTheResultsTheOwnEntryAndTwoEntries) {
    struct Case {
        const char* name;
        u32 results;   // 0x456D70
        u32 own_byte;  // 0x45A0B0, only its low byte counts
        u32 entries;   // 0x456E10, signed
        bool counted, handled;
    };
    // The high bits are chosen to expose wrong widths. 0x10000 has a zero low byte yet must count
    // as results in. 0xA500 must read as a clear byte. 0xFFFFFFFE is -2 and must fail the test for
    // two entries, which an unsigned compare would let through.
    const Case cases[] = {
        {"two entries", 0x10000, 0xA500, 2, true, true},
        {"results not in", 0, 0xA500, 2, false, false},
        {"own entry's byte set", 0x10000, 0xA501, 2, false, true},
        {"one entry", 0x10000, 0xA500, 1, false, true},
        {"a negative count", 0x10000, 0xA500, 0xFFFFFFFEu, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.calls.clear();
        m.put32(0x780258, 4);
        m.put32(0x8369B4, 0x8369C8);
        m.put8(0x836CE1, 0);
        m.putf(kProfile + 260, 6.5f);
        rig.answer_with(0x456D70, c.results);
        rig.answer_with(0x455AD0, 0x7703);
        // 0x455AD0 answers 0x7703, of which the low byte, 3, is the own entry's number. If the
        // whole word were passed on, this would answer 0, and the case with the byte set would
        // wrongly count a win.
        rig.answers[0x45A0B0] = [&](const PcRaceCall& call) { return call.args[0] == 3 ? c.own_byte : 0u; };
        rig.answer_with(0x456E10, c.entries);
        rig.answer_with(0x4872E0, 0);
        rig.answer_with(0x456D40, 0);
        mode19_control_49cc50(rig.race);
        EXPECT_EQ(m.f32(kProfile + 260), c.counted ? 7.5f : 6.5f);
        EXPECT_EQ(m.u8(0x836CE1), c.handled ? 1u : 0u);
        EXPECT_TRUE(rig.of(0x43F8C0).empty());
    }
}

TEST_F(GoalMode, TheEntryStartsSound363OnlyWithoutTheGameByteAndAnswer) {
    struct Case {
        u32 game;    // 0x43F860, only its low byte counts
        u32 answer;  // 0x4493C0
        bool started;
    };
    // 0x100 has a clear low byte, so it stands for no game byte. The other answer is tested as a
    // whole word against zero: 0x80000000 blocks the sound too, though it is negative and its low
    // byte is 0.
    for (const Case& c : {Case{0x100, 0, true}, Case{0x100, 1, false}, Case{0x101, 0, false}, Case{0x100, 0x80000000u, false}}) {
        SCOPED_TRACE(testing::Message() << c.game << " " << c.answer);
        rig.calls.clear();
        m.put32(0x780258, 0);
        rig.answer_with(0x43F860, c.game);
        rig.answer_with(0x4493C0, c.answer);
        mode19_init_49c9c0(rig.race);
        EXPECT_EQ(has(0x4249F0, {363}), c.started);
        EXPECT_EQ(rig.of(0x4249F0).size(), c.started ? 1u : 0u);
    }
}

TEST_F(GoalMode, TheGoalSceneSuspendsAtFrame590AndRefusesASecondWord) {
    for (u32 v : {2u, 3u, 4u, 5u, 6u, 7u}) {
        rig.calls.clear();
        m.put32(0x780258, v);
        m.put32(0x8369B4, 0x8369C8);
        m.put32(0x8369B8, 590);
        m.put32(0x8369BC, 0);
        // Taken after the setup writes and right before the call, so that the comparison holds
        // just what the scene itself wrote. A write outside the wanted set would fail the test.
        const auto diff = GuestDiff::writable(m);
        goal_scene_49b2e0(rig.race);
        const bool suspends = v == 3 || v == 4 || v == 6;
        EXPECT_EQ(rig.of(0x440A10).size(), suspends ? 8u : 0u) << v;
        // The frame counted; a suspending variant marks its word.
        GuestWrites want;
        want.u32(0x8369B8, 591);
        if (suspends) want.u32(0x8369BC, 1);
        EXPECT_TRUE(diff.wrote(want)) << v;
    }
    // 0x8369B4 still points at this entry from the loop. With its second word set, the scene
    // throws at 0x49B381 whatever the variant.
    m.put32(0x8369C8 + 4, 1);
    EXPECT_EQ(undefined([&] { goal_scene_49b2e0(rig.race); }), 0x49B381u);
}

TEST_F(GoalMode, LeaveWritesTheLicenceAndInserts) {
    struct Case {
        const char* name;
        u32 variant, selection;
        u32 route;
        u32 insert;
        std::vector<u32> args;
        std::uint8_t flags291;
        u32 licence_byte = 0;  // the profile byte of the route's licence bit (0: none), and the bit
        std::uint8_t licence_bit = 0;
    };
    // The insert arguments carry the raw route, while the licence bit uses the wrapped route plus
    // 16. For route -1 that is bit 15: byte 288 + 15 / 8 = 289, mask 1 << 7 = 0x80. Selections 2
    // and 3 set a flag in byte 291 instead.
    const Case cases[] = {
        {"variant 1, selection 3", 1, 3, 3, 0x4478F0, {0, 0x99, 0x1234, 1, 0, 7}, 0x80},
        {"variant 1, selection 2", 1, 2, 3, 0x4478F0, {1, 0x99, 0x1234, 1, 0, 7}, 0x40},
        {"variant 1, route -1", 1, 0, 0xFFFFFFFF, 0x447750, {1, 5, 0x99, 0x1234, 1, 0, 7, 0xFFFFFFFF}, 0, 289, 0x80},
        {"variant 1, route 20", 1, 1, 20, 0x447750, {0, 0, 0x99, 0x1234, 1, 0, 7, 20}, 0, 290, 0x10},
        {"variant 2", 2, 0, 5, 0x447A60, {1, 2, 12, 0x1234, 1, 0, 7, 5}, 0},
        {"variant 9", 9, 0, 7, 0x447C10, {1, 3, 0x99, 0x1234, 1, 0, 7, 7}, 0},
        {"variant 6", 6, 0, 0, 0x495A20, {}, 0},
        {"variant 7", 7, 0, 0, 0x48B430, {}, 0},
        {"variant 8", 8, 0, 0, 0x4956C0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.calls.clear();
        // The leave sets bits in the profile. A bit left from the case before would already be
        // there, and the diff would then show no change for it.
        std::fill_n(m.at(kProfile, 1036, true), 1036, 0);
        m.put32(kProfile + 268, 100);
        m.put32(0x780258, c.variant);
        m.put32(0x78024C, c.selection);
        rig.answer_with(0x4505D0, 50);
        rig.answer_with(0x43F860, 1);
        rig.answer_with(0x4B99D0, 0x99);
        // Only the low byte goes on: 0x107 arrives in the inserts' arguments as 7.
        rig.answer_with(0x48B140, 0x107);
        rig.answer_with(0x451180, 0x1234);
        rig.answer_with(0x48B180, 1);
        rig.answer_with(0x48B1A0, 2);
        rig.answer_with(0x450320, c.route);
        rig.answer_with(0x45B820, 123456);
        const auto diff = GuestDiff::writable(m);
        mode19_exit_49cfd0(rig.race);
        // The licence's race frames and changed bit, the selection's flag
        // or the route's licence bit; the inserts are the hook's (answered
        // here) and write nothing of their own.
        GuestWrites want;
        want.u32(kProfile + 268, 150).u8(kProfile + 1012, 2);
        if (c.flags291 != 0) want.u8(kProfile + 291, c.flags291);
        if (c.licence_byte != 0) want.u8(kProfile + c.licence_byte, c.licence_bit);
        EXPECT_TRUE(diff.wrote(want));
        const std::vector<Call> inserts = rig.of(c.insert);
        ASSERT_EQ(inserts.size(), 1u);
        EXPECT_EQ(inserts[0].args, c.args);
        if (!c.args.empty()) {
            // The record inserts are member functions, which take their object in ecx, so the
            // object is checked apart from the argument list. The three calls with no arguments
            // are not checked for it.
            EXPECT_EQ(inserts[0].ecx, 0x7B17F8u);
        }
        EXPECT_TRUE(has(0x4B99D0, {kCar}));
        // The ghost saves, no race close with the game byte set, slot 386 resumed.
        const std::vector<u32> all = rig.addresses();
        const std::vector<u32> tail(all.end() - 5, all.end());
        EXPECT_EQ(tail, (std::vector<u32>{0x467880, 0x467960, 0x47EF10, 0x43F860, 0x440A30}));
    }
    // Variant 1 with selection 1: the licence bit of route 20 (L is 0).
    std::fill_n(m.at(kProfile, 1036, true), 1036, 0);
    m.put32(0x780258, 1);
    m.put32(0x78024C, 1);
    // Route 20 wraps to 4, and 4 + 16 gives bit 20: byte 288 + 2 = 290, mask 1 << 4 = 0x10.
    rig.answer_with(0x450320, 20);
    mode19_exit_49cfd0(rig.race);
    EXPECT_EQ(m.u8(kProfile + 290), 0x10u);
}

TEST_F(GoalMode, LeaveWithoutTheGameByteClosesTheRace) {
    // Closing the race reads through this pointer, so it must name a scene entry. No answer is
    // scripted for 0x43F860, and the leave takes the path without the game byte.
    m.put32(0x8369B4, 0x8369C8);
    m.put32(0x780258, 1);
    mode19_exit_49cfd0(rig.race);
    EXPECT_TRUE(rig.of(0x447750).empty());
    EXPECT_EQ(rig.of(0x448990).size(), 17u);  // the numbered releases of the close
    EXPECT_EQ(rig.addresses().back(), 0x440A30u);
    EXPECT_EQ(rig.of(0x440A30).size(), 2u);  // the close's resume and the leave's own
}

TEST_F(GoalMode, Mode33States) {
    struct Init {
        std::uint8_t bc, d2;
        u32 fault;
    };
    // Of the four combinations, one throws: the byte at 0x7D68BC set while the one at 0x7D68D2 is
    // clear. The state is reset to 0 each time, which shows that the throw comes before 3 is
    // stored.
    for (const Init i : {Init{0, 0, 0}, Init{0, 1, 0}, Init{1, 1, 0}, Init{1, 0, 0x49D4BA}}) {
        m.put32(0x836D14, 0);
        m.put8(0x7D68BC, i.bc);
        m.put8(0x7D68D2, i.d2);
        EXPECT_EQ(undefined([&] { mode33_init_49d4a0(rig.race); }), i.fault);
        EXPECT_EQ(m.u32(0x836D14), i.fault == 0 ? 3u : 0u);
    }
    struct Control {
        u32 state, game_byte;
        u32 fault;
        int mode;
    };
    // State 3 asks for the next mode, 34 with the game byte and 24 without. States 4 and 7 pass
    // quietly, and 0 and 2 throw. 0xFFFFFFFF throws with them, so the state is compared as signed:
    // -1 lies below 3.
    for (const Control c : {Control{3, 1, 0, 34}, Control{3, 0, 0, 24}, Control{4, 1, 0, -1}, Control{7, 1, 0, -1},
                            Control{0xFFFFFFFF, 1, 0x49D85F, -1}, Control{2, 1, 0x49D85F, -1}, Control{0, 1, 0x49D85F, -1}}) {
        rig.calls.clear();
        m.put32(0x836D14, c.state);
        rig.answer_with(0x43F860, c.game_byte);
        EXPECT_EQ(undefined([&] { mode33_control_49d850(rig.race); }), c.fault) << c.state;
        const std::vector<Call> requests = rig.of(0x43F8C0);
        if (c.mode < 0)
            EXPECT_TRUE(requests.empty());
        else
            EXPECT_EQ(requests, (std::vector<Call>{{0x43F8C0, {static_cast<u32>(c.mode)}}}));
    }
}

TEST_F(GoalMode, GoalIndexRouteAndLicenceBit) {
    struct Case {
        u32 bits, stage, want;
    };
    // The values fit a triangular layout: stage * (stage + 1) / 2 plus the set bits among the low
    // "stage" bits. Bits 5 at stage 2 give 3 + 1 = 4, and bits 15 at stage 4 give 10 + 4 = 14.
    // Stage 5, or bits of 16 at stage 1, gives 15, while stage 0 gives 0 even for bits of 99.
    for (const Case c : {Case{5, 2, 4}, Case{0, 4, 10}, Case{16, 1, 15}, Case{99, 0, 0}, Case{15, 4, 14}, Case{1, 5, 15},
                         Case{3, 1, 2}})
        EXPECT_EQ(goal_index_4b1680(c.bits, c.stage), c.want) << c.bits << " " << c.stage;
    // Routes wrap at 16, but -1 stays -1 and does not become 15 as it would under a four-bit mask.
    // Adding 16 for the licence bit then yields 15.
    for (const auto& [route, want] : {std::pair<u32, u32>{15, 15}, {16, 0}, {0xFFFFFFFF, 0xFFFFFFFF}}) {
        rig.answer_with(0x450320, route);
        EXPECT_EQ(goal_route_4b1670(rig.race), want);
    }
    // Bit 19 lies in byte 288 + 19 / 8 = 290 with mask 1 << 3 = 8. Setting it also marks the
    // profile as changed in byte 1012.
    license_bit_499960(m, kProfile, 19);
    EXPECT_EQ(m.u8(kProfile + 290), 8u);
    EXPECT_EQ(m.u8(kProfile + 1012), 2u);
    // A negative bit: the x86 shift by its low five bits leaves the byte.
    license_bit_499960(m, kProfile, -1);
    // -1 / 8 truncates to 0, so byte 288 is the one addressed. The shift becomes 1 << 31, which
    // has nothing in the low eight bits.
    EXPECT_EQ(m.u8(kProfile + 288), 0u);
}

}  // namespace

namespace {

using velora::test_support::RaceEndFixture;
using velora::test_support::RecordingFallbacks;

// One goal under the runner, from the entry through goal camera script 3
// (placed in the image, ending with opcode 30 at frame 2) to the leave,
// over a scripted race manager.
struct GoalFlow : RaceEndFixture {
    RecordingFallbacks fb;
    std::array<std::uint8_t, 1024> arena{};
    // The stack works in the arena's storage through a raw pointer, so the arena must live as long
    // as the stack does. As members of one fixture they do.
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};

    void SetUp() override {
        install([](velora::test_support::SyntheticImage& image) {
            image.put32(kScriptTable + 4 * 3, 0x651758);
            // Each row is opcode, argument and frame, stored at offsets 0, 4 and 36 of a record.
            // Opcode 8 at frame 0 carries 0x55, which the test later finds in word 8 of the
            // override. The records must follow one another at the script stride, with the
            // terminator right after the last.
            const u32 records[][3] = {{8, 0x55, 0}, {30, 0, 2}};
            u32 at = 0x651758;
            for (const auto& r : records) {
                image.put32(at, r[0]);
                image.put32(at + 4, r[1]);
                image.put32(at + 36, r[2]);
                at += kScriptRecordBytes;
            }
            image.put32(at, 31);
            image.put32(at + 36, 0x8000);
        });
        RaceEndFixture::SetUp();
        native_race_area(context);
        // These answers feed the final checks: 83000 is the race time in the record, 3 the route,
        // and 4000 the race frames added to the profile's 1000.
        fb.manager = {{0x451180, 83000}, {0x450320, 3}, {0x450380, 0}, {0x44DC50, 0}, {0x4505D0, 4000}};
        context.frontend.event.race_variant = 1;
        end().game.selection = 0;
        context.frontend.profiles.active[0] = 'Z';
        velora::driving::Bytes(context.frontend.profiles.active.data(), 1036).put32(268, 1000);
    }
    // The return value says whether the runner took the routine. An undefined state is latched in
    // end() instead of being thrown as under the rig, so callers check latched() as well. The
    // routine address selects entry, frame or leave; the phase is the same for all three.
    bool mode(u32 routine) { return native_race_end_mode(context, 19, routine, NativeModePhase::control); }
    velora::driving::Bytes profile() { return velora::driving::Bytes(context.frontend.profiles.active.data(), 1036); }
};

TEST_F(GoalFlow, FromEntryThroughTheScriptToTheLeave) {
    // With this byte set, the leave inserts a record and does not close the race.
    context.words.game_byte_43f870 = 1;
    ASSERT_TRUE(mode(0x49C9C0));
    ASSERT_FALSE(end().latched()) << end().fault_text;
    EXPECT_EQ(context.race_mode.countdown, 1200);
    EXPECT_EQ(context.mission_events.camera_override.bytes[20], 3u);
    // Frames: the camera runs its script; the mode waits for it to end.
    for (int frame = 0; frame < 3; ++frame) {
        // The camera steps before the mode in each frame. The script ends at its frame 2, inside
        // the loop, and the 1200-frame timer is what still holds the mode back.
        native_race_end_camera_4874a0(context, stack);
        ASSERT_TRUE(mode(0x49CC50));
        ASSERT_FALSE(end().latched()) << end().fault_text;
        EXPECT_EQ(context.mode.request_pending, 0u) << frame;
    }
    EXPECT_EQ(velora::driving::Bytes(context.mission_events.camera_override.bytes.data(), 48).u32(8), 0x55u);
    EXPECT_EQ(velora::driving::Bytes(context.mission_events.camera_override.bytes.data(), 48).u32(24), 0u);
    EXPECT_EQ(context.race_mode.countdown, 1197);
    // Skips the 1197 frames left on the timer; the three ticks so far are checked just above.
    context.race_mode.countdown = 0;
    ASSERT_TRUE(mode(0x49CC50));  // the timer runs out: mode 33 next
    EXPECT_EQ(context.mode.request_pending, 1u);
    EXPECT_EQ(context.mode.requested, 33u);

    ASSERT_TRUE(mode(0x49CFD0));
    ASSERT_FALSE(end().latched()) << end().fault_text;
    EXPECT_EQ(profile().u32(268), 5000u);
    EXPECT_EQ(context.frontend.profiles.active[1012] & 2, 2);
    EXPECT_EQ(context.frontend.profiles.active[288 + 19 / 8], 1u << (19 % 8));  // route 3 + 16
    // Table 5 + popcount(3) = 7 of the first group: the race time, the score 0.
    const velora::driving::Bytes common(context.frontend.profiles.common.data(), 68580);
    // The group opens with 4 bytes, followed by tables of 320 bytes each, so table 7 starts at 4 +
    // 2240 = 2244. The new record takes its first place: the profile's first byte at 0, the route
    // at 17 and the time at 24.
    const std::size_t entry = 4 + 320 * 7;
    EXPECT_EQ(common.u32(entry + 24), 83000u);
    EXPECT_EQ(context.frontend.profiles.common[entry], 'Z');
    EXPECT_EQ(context.frontend.profiles.common[entry + 17], 3u);
    EXPECT_EQ(end().records, 1u);
    EXPECT_EQ(end().call_histogram[0x467880], 1u);
    EXPECT_EQ(end().call_histogram[0x47EF10], 1u);
    EXPECT_EQ(end().call_histogram[0x448990], 1u);  // 0x448990(14) at the entry only
}

TEST_F(GoalFlow, ALeaveWithoutTheGameByteClosesTheRace) {
    // The entry's goal scene entry, which the close reads through.
    velora::driving::Bytes::store32(end().block_8369b4.data(), 0x8369C8);
    // The course record the world numbers come from: no successor stage.
    PcRaceMemory& area = native_race_area_memory(context);
    // The pointer at 0x7D3188 leads to a record placed just behind it, whose words at 36 and 40
    // are both -1. The close reads this record, so it has to be set up before the leave runs.
    area.put32(0x7D3188, 0x7D3190);
    area.put32(0x7D3190 + 36, 0xFFFFFFFF);
    area.put32(0x7D3190 + 40, 0xFFFFFFFF);
    ASSERT_TRUE(mode(0x49CFD0));
    EXPECT_EQ(end().records, 0u);
    EXPECT_EQ(end().call_histogram[0x440330], 2u);
    EXPECT_EQ(end().call_histogram[0x448990], 17u);
    EXPECT_EQ(end().call_histogram[0x4276B0], 1u);
    // The race frames are added on this path too, 1000 + 4000, although no record was inserted.
    EXPECT_EQ(profile().u32(268), 5000u);
    EXPECT_FALSE(end().latched()) << end().fault_text;
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
