// The race-mode callbacks: the sequence with its call logs, the LAN
// agreement, the byte wraps, the step words and the runner's map of the
// callbacks outside LAN races.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "race/race_end.h"
#include "race_end/race_end_routines.h"
#include "race_end/race_mode_callbacks.h"
#include "race_end_fixture.h"
#include "recording_rig.h"
#include "runtime/native_runtime_context.h"
#include "support/guest_ranges.h"

namespace velora::platform {
namespace {

using test_support::GuestDiff;
using test_support::GuestWrites;
using u32 = std::uint32_t;
using Calls = std::vector<u32>;
// The word that decides what the 0x49EA20 enter, the 0x49ED10 leave and the 0x49EB80 control do.
// Routine 0x49E830 sets it to 1, and the leave alone steps it: 1, 2, 3, 4, then 1 again.
constexpr u32 kSequence = 0x83DAF4;
// Separate step words: 0x49E8B0 works on kStepB and 0x49EB80 on kStepC. In both, 0 waits for the
// banks and 2 runs the timer. Only B uses step 1, and a step without a branch (3 for B, 1 for C)
// leaves the word as it is.
constexpr u32 kStepB = 0x83DB20, kStepC = 0x83DB24;
constexpr u32 kRecords = 0x7E1000;  // player i's record at kRecords + 0x100 * i
// This address is kRecords + 0xF00, so it lies inside the same 0x1000-byte block and is also where
// a player 15 would sit. Scripted players must stay below index 15.
constexpr u32 kOwn = 0x7E1F00;

// Maps the guest words the callbacks touch and scripts the calls they make. `rig` has to stay the
// first member: members are initialised in declaration order, and the references below, `m`
// included, bind to what it owns.
struct RaceModes : ::testing::Test {
    test_support::RecordingRig rig;
    std::vector<std::uint8_t>& words = rig.block(0x83DAE0, 96);
    std::vector<std::uint8_t>& fifth = rig.block(0x842820, 104);
    std::vector<std::uint8_t>& lan = rig.block(0x7DF100, 592);
    std::vector<std::uint8_t>& tables = rig.block(0x5C2400, 0x100);
    std::vector<std::uint8_t>& settings = rig.block(0x7D6720, 68);
    std::vector<std::uint8_t>& seen = rig.block(0x7D6768, 8);
    std::vector<std::uint8_t>& pointer = rig.block(0x63960C, 4);
    std::vector<std::uint8_t>& book = rig.block(0x7D3A90, 256);
    std::vector<std::uint8_t>& records = rig.block(kRecords, 0x1000);
    std::vector<std::uint8_t>& own_word = rig.block(0x7F1888, 4);
    std::vector<std::uint8_t>& opponent = rig.block(0x7F1930, 4);
    std::vector<std::uint8_t>& attract = rig.block(0x7F1958, 32);
    std::vector<std::uint8_t>& flags = rig.block(0x79FB48, 410);
    PcRaceMemory& m = rig.memory;

    // One test also calls this by hand between its cases, so it may only store values and answers
    // that can be set again without harm.
    void SetUp() override {
        // The callbacks reach the book through this pointer, so the word at book offset 56 is at
        // 0x7D3A90 + 56 in the tests.
        m.put32(0x63960C, 0x7D3A90);
        m.put32(0x7F1888, kOwn);
        // The derived tables: entry i is 0x40 + i, 0x50 + i, 0x60 + i.
        for (u32 i = 0; i < 10; ++i) m.put8(0x5C2438 + i, static_cast<std::uint8_t>(0x40 + i));
        // The three lengths, 10, 6 and 5, match the ranges of the stepped bytes, and the high
        // digit tells which table a derived byte came from: 0x55 can only be entry 5 of this one.
        for (u32 i = 0; i < 6; ++i) m.put8(0x5C2450 + i, static_cast<std::uint8_t>(0x50 + i));
        for (u32 i = 0; i < 5; ++i) m.put8(0x5C2480 + i, static_cast<std::uint8_t>(0x60 + i));
        // The player table: the own index and -1 both give the own record.
        rig.answers[0x42E030] = [this](const PcRaceCall& c) {
            // The own index is read when the call comes, not when the answer is set up, so
            // session() may change it later. With own index 1, arguments 1 and 0xFFFFFFFF give
            // kOwn, while 2 gives 0x7E1200.
            const bool own = c.args[0] == 0xFFFFFFFF || c.args[0] == m.u8(0x7DF10B);
            return own ? kOwn : kRecords + 0x100 * c.args[0];
        };
    }
    void run(u32 routine) { race_modes_callback(rig.race, routine); }
    // Pass -1 for the own player. The own index itself gives a numbered record here, which the
    // 0x42E030 answer does not hand out for that index, so values written there would go unread.
    u32 record(int i) const { return i < 0 ? kOwn : kRecords + 0x100 * static_cast<u32>(i); }
    // Writes the state at offset 40, the ready byte at 41 and the five selection bytes at 88 to
    // 92. The request word at offset 16 is left alone, so a test that needs one, or needs it
    // cleared, stores it itself.
    void player(int i, std::uint8_t state, RaceModeSelection s, std::uint8_t ready = 0) {
        m.put8(record(i) + 40, state);
        m.put8(record(i) + 41, ready);
        for (u32 b = 0; b < 5; ++b) m.put8(record(i) + 88 + b, s.bytes[b]);
    }
    // Turns the LAN session on with `count` players. The suspended byte 0x7DF108 and the player
    // count 0x7DF10E keep their old values; a test that depends on them has to set them too.
    void session(int count, int own) {
        m.put32(0x7DF34C, 1);
        m.put8(0x7DF10A, static_cast<std::uint8_t>(count));
        m.put8(0x7DF10B, static_cast<std::uint8_t>(own));
    }
};

// Runs the opening routine 0x49E830 once and then the enter and leave pair through a full round,
// comparing the whole call order. The order is the contract here, so adding or moving one call in
// a callback fails this test.
TEST_F(RaceModes, SequenceStepsOneToFourAndBackWithItsCourseLoadsAndTeardown) {
    rig.answer_with(0x4532E0, 1);
    // The new count is 25 against the 20 kept at 0x7D676C, so the growth is 5: the book word goes
    // from 1000 to 1005 and the kept count becomes 25.
    rig.answer_with(0x40ECB0, 25);
    m.put32(0x7D676C, 20);
    m.put32(0x7D3A90 + 56, 1000);
    run(0x49E830);
    EXPECT_EQ((Calls{0x4532E0, 0x42DEB0, 0x429920, 0x42DEB0, 0x429920, 0x42DEB0, 0x429920, 0x40ECB0, 0x455730,
                     0x4B6F80, 0x401050}),
              rig.addresses());
    // The answer 1 from 0x4532E0 picks 0x20 as the first bank.
    EXPECT_EQ(rig.of(0x42DEB0)[0].args, (std::vector<u32>{0x20, 9}));
    EXPECT_EQ(m.u32(kSequence), 1u);
    EXPECT_EQ(m.u32(0x7D676C), 25u);
    EXPECT_EQ(m.u32(0x7D3A90 + 56), 1005u) << "the running count's growth goes into the book";

    const Calls banks21 = {0x4532E0, 0x42DEB0, 0x429920, 0x42DEB0, 0x429920, 0x42DEB0, 0x429920};
    const Calls teardown = {0x440330, 0x440330, 0x4401D0, 0x4401D0, 0x4401D0, 0x4401D0, 0x4401D0, 0x4401D0,
                            0x44FD00, 0x42EBF0, 0x4489F0, 0x44FCC0, 0x4489C0, 0x44C3D0, 0x44A1A0, 0x43DE50,
                            0x43DE50, 0x43DE50, 0x43DE50, 0x4F11B0, 0x4F11B0, 0x4F11B0, 0x4F0600, 0x4F0600,
                            0x4F0600, 0x4F2210, 0x429A10, 0x42DFD0};
    // From here 0x4532E0 answers 0. The lists below compare addresses only, and the three bank
    // loads make the same seven calls with either answer.
    rig.answer_with(0x4532E0, 0);
    // The loop variable is not written to the guest. The sequence word comes from the leave of the
    // pass before, which is why the values must run in this order and start from the 1 that
    // 0x49E830 stored.
    for (u32 sequence : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(sequence);
        // The call log grows from run to run, so it is emptied before every enter and every leave;
        // otherwise the comparison would include the calls of the previous routine.
        rig.calls.clear();
        run(0x49EA20);
        Calls enter = banks21;
        // Sequence 1 makes just the seven bank calls. Sequences 2 to 4 put two calls before them
        // and nine after, 18 in all.
        if (sequence != 1) {
            enter = {0x43F950, 0x44DA00};
            enter.insert(enter.end(), banks21.begin(), banks21.end());
            for (u32 c : {0x429920u, 0x42DEB0u, 0x42DEB0u, 0x429920u, 0x42DEB0u, 0x42DEB0u, 0x49A650u, 0x4276B0u,
                          0x4B72F0u})
                enter.push_back(c);
            // The last call takes 2 when the sequence is 4 and 1 for sequences 2 and 3.
            EXPECT_EQ(rig.of(0x4B72F0)[0].args, (std::vector<u32>{sequence == 4 ? 2u : 1u}));
        }
        EXPECT_EQ(enter, rig.addresses());
        EXPECT_EQ(m.u32(0x83DAFC), 0xFFFFFFFFu);
        rig.calls.clear();
        run(0x49ED10);
        // The first close comes before the branch on the sequence, so it stands in every leave.
        // After it, sequence 1 makes two calls, and the others run the teardown, with 0x401030
        // ahead of it from sequence 3 on.
        Calls leave = {0x4401D0};
        if (sequence == 1) {
            leave.push_back(0x429A10);
            leave.push_back(0x42DFD0);
        } else {
            if (sequence >= 3) leave.push_back(0x401030);
            leave.insert(leave.end(), teardown.begin(), teardown.end());
        }
        EXPECT_EQ(leave, rig.addresses());
        EXPECT_EQ(m.u32(kSequence), sequence == 4 ? 1u : sequence + 1);
    }
    // The closes of the teardown, in order.
    std::vector<u32> slots;
    // The log still holds only the leave of sequence 4, because it was cleared just before that
    // run. Its seven closes are the first one, slot 3, and the six inside the teardown.
    for (const auto& c : rig.of(0x4401D0)) slots.push_back(c.args[0]);
    EXPECT_EQ(slots, (std::vector<u32>{3, 0x167, 0x181, 0x186, 0x187, 0x18D, 0x183}));
}

TEST_F(RaceModes, LeaveSetsTheNextSequenceWordAndWrapsTheBytes) {
    // The word is compared as a signed number. 4 and 5 both go back to 1, but 0xFFFFFFFB is -5 and
    // simply steps to -4; an unsigned comparison would send it to 1 as well.
    const struct {
        u32 sequence, next;
    } words_cases[] = {{0, 1}, {1, 2}, {4, 1}, {5, 1}, {0xFFFFFFFB, 0xFFFFFFFC}};
    // The stepped bytes 0x83DAF8, 0x83DB00 and 0x83DAEB with the bytes the
    // tables derive from them.
    const auto stepped = [](GuestWrites& w, std::uint8_t f8, std::uint8_t b00) -> GuestWrites& {
        // The derived bytes follow the new value, not the old one: when 0x83DAF8 steps from 8 to
        // 9, 0x83DAE9 becomes 0x49.
        return w.u8(0x83DAF8, f8).u8(0x83DB00, b00).u8(0x83DAE9, 0x40 + f8).u8(0x83DB01, 0x50 + b00);
    };
    // Kept apart from the other two bytes because sequence 2 steps this one alone.
    const auto third = [](GuestWrites& w, std::uint8_t eb) -> GuestWrites& {
        return w.u8(0x83DAEB, eb).u8(0x83DAEC, 0x60 + eb);
    };
    for (const auto& c : words_cases) {
        m.put32(kSequence, c.sequence);
        // Starting from zero makes the expected step of sequence 4 plain: the three bytes become 1
        // and their derived bytes 0x41, 0x51 and 0x61.
        for (u32 at : {0x83DAF8u, 0x83DB00u, 0x83DAEBu, 0x83DAE9u, 0x83DB01u, 0x83DAECu}) m.put8(at, 0);
        // The snapshot is taken after the test's own stores and before the run, so that only the
        // routine's writes count in the comparison.
        const auto diff = GuestDiff::writable(m);
        run(0x49ED10);
        // The sequence word; sequence 4 steps the three bytes too.
        GuestWrites want;
        want.u32(kSequence, c.next);
        if (c.sequence == 4) third(stepped(want, 1, 1), 1);
        EXPECT_TRUE(diff.wrote(want)) << c.sequence;
    }
    // Bytes 0x83DAF8 (0 to 9), 0x83DB00 (0 to 5) and 0x83DAEB (0 to 4), with
    // their derived bytes from the tables.
    const struct {
        // The first row starts at the last value of all three ranges, which gives 0. The second
        // starts one below and must reach 9, 5 and 4, so a wrap that came one too early would
        // show.
        std::uint8_t f8, b00, eb;
        std::uint8_t f8_next, b00_next, eb_next;
    } wraps[] = {{9, 5, 4, 0, 0, 0}, {8, 4, 3, 9, 5, 4}, {0, 0, 0, 1, 1, 1}};
    for (const auto& w : wraps) {
        m.put32(kSequence, 3);
        m.put8(0x83DAF8, w.f8);
        m.put8(0x83DB00, w.b00);
        m.put8(0x83DAEB, w.eb);
        // 0xA5 occurs in none of the three derived tables, so a derived byte that was not stored
        // again stands out.
        for (u32 at : {0x83DAE9u, 0x83DB01u, 0x83DAECu}) m.put8(at, 0xA5);
        const auto diff = GuestDiff::writable(m);
        run(0x49ED10);
        GuestWrites want;
        // For the second row this expects 0x49, 0x55 and 0x64 in the derived bytes, the last
        // entries of the tables.
        third(stepped(want.u32(kSequence, 4), w.f8_next, w.b00_next), w.eb_next);
        EXPECT_TRUE(diff.wrote(want)) << int(w.f8);
    }
    // Sequence 2 wraps only the third byte.
    m.put32(kSequence, 2);
    // The first byte is put at its upper end too. If sequence 2 stepped it by mistake, it would go
    // from 9 to 0 and appear in the comparison, which expects only the sequence word, 0x83DAEB and
    // its derived byte 0x60.
    m.put8(0x83DAF8, 9);
    m.put8(0x83DAEB, 4);
    m.put8(0x83DAEC, 0xA5);
    const auto diff = GuestDiff::writable(m);
    run(0x49ED10);
    GuestWrites want;
    EXPECT_TRUE(diff.wrote(third(want.u32(kSequence, 3), 0)));
}

// Follows routine 0x49E8B0 over successive calls with the step word carried from one to the next,
// first with a timer of 200 and then with 179, on either side of the cut at 180.
TEST_F(RaceModes, WaitingControlWithoutASessionRequestsModeThreeInTheSameCall) {
    // Step 0: banks ready; step 1: 0x45A920 non-zero moves to step 2 and
    // runs it at once: no session cuts the timer below 180 to 0, and the
    // count-down reports it out.
    rig.answer_with(0x42DF90, 1);
    rig.answer_with(0x4299A0, 1);
    run(0x49E8B0);
    EXPECT_EQ(m.u32(kStepB), 1u);
    EXPECT_EQ((Calls{0x4BFB20, 0x42DF90, 0x4299A0, 0x43F900, 0x440110, 0x4B7630}), rig.addresses());
    // Event 0x2F is opened in slot 3 as step 0 ends.
    EXPECT_EQ(rig.of(0x440110)[0].args, (std::vector<u32>{3, 0x2F}));

    rig.calls.clear();
    run(0x49E8B0);  // 0x45A920 answers 0: the waiting text
    EXPECT_EQ((Calls{0x45A840, 0x45A920, 0x42CC00, 0x42CCE0}), rig.addresses());
    EXPECT_EQ(rig.of(0x42CCE0)[0].args, (std::vector<u32>{0x5C2488}));

    // A small timer model shared by three answers through a reference: 0x43F910 reads it, 0x43F900
    // sets it, and 0x43FA90 takes one off and answers 0, or answers 1 without counting once it is
    // below 1.
    u32 timer = 200;
    rig.answers[0x43F910] = [&](const PcRaceCall&) { return timer; };
    rig.answers[0x43F900] = [&](const PcRaceCall& c) { return timer = c.args[0]; };
    rig.answers[0x43FA90] = [&](const PcRaceCall&) { return timer < 1 ? 1u : (--timer, 0u); };
    rig.answer_with(0x45A920, 1);
    rig.calls.clear();
    // Both steps run in this call: step 1 moves on, then step 2 keeps the timer at 200 and counts
    // it to 199, so no mode is requested.
    run(0x49E8B0);  // timer 200: not cut
    EXPECT_EQ(m.u32(kStepB), 2u);
    EXPECT_TRUE(rig.of(0x43F8C0).empty());
    // Below 180 with no session, step 2 sets the timer to 0, and the count-down right after it
    // finds it out. That gives the request for mode 3 and step 0 within one call.
    timer = 179;
    rig.calls.clear();
    run(0x49E8B0);
    EXPECT_EQ((Calls{0x4BFB20, 0x43F910, 0x43F900, 0x43FA90, 0x43F8C0}), rig.addresses());
    EXPECT_EQ(rig.of(0x43F8C0)[0].args, (std::vector<u32>{3}));
    EXPECT_EQ(m.u32(kStepB), 0u);
}

// Starts each case at step 1 instead of coming there through step 0, so the calls of steps 1 and 2
// are checked as one unbroken list.
TEST_F(RaceModes, WaitingStepOneRunsStepTwoInTheSameCall) {
    const struct {
        u32 timer;
        Calls calls;
        u32 step_after;
    } cases[] = {
        // Below 180 without a session: cut to 0 and counted out in that call.
        {179, {0x45A840, 0x45A920, 0x4BFB20, 0x43F910, 0x43F900, 0x43FA90, 0x43F8C0}, 0},
        {200, {0x45A840, 0x45A920, 0x4BFB20, 0x43F910, 0x43FA90}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timer);
        u32 timer = c.timer;
        rig.answers[0x43F910] = [&](const PcRaceCall&) { return timer; };
        // The assignment is also the returned value, so the answer equals the timer just set, and
        // the 0x43FA90 call that follows sees the change.
        rig.answers[0x43F900] = [&](const PcRaceCall& a) { return timer = a.args[0]; };
        rig.answers[0x43FA90] = [&](const PcRaceCall&) { return timer < 1 ? 1u : (--timer, 0u); };
        rig.answer_with(0x45A920, 1);
        m.put32(kStepB, 1);
        rig.calls.clear();
        const auto diff = GuestDiff::writable(m);
        run(0x49E8B0);
        EXPECT_EQ(c.calls, rig.addresses());
        // With 179 the word ends at 0, because step 2 has already left. With 200 it ends at 2,
        // ready for the next call.
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(kStepB, c.step_after)));
        if (c.step_after == 0) {
            EXPECT_EQ(rig.of(0x43F900)[0].args, (std::vector<u32>{0}));
            EXPECT_EQ(rig.of(0x43F8C0)[0].args, (std::vector<u32>{3}));
        }
    }
}

// The exits of groups B and C before their timers: the quit (to the title
// from step 2, at once from step 0), a LAN opponent's request (mode 6),
// every LAN player gone (mode 2); step 0 stays without both banks.
TEST_F(RaceModes, WaitingAndCourseStepsLeaveOnTheQuitAnOpponentOrEveryoneGone) {
    // The single reason to leave, or to stay, that a case sets up. With banks_short the first bank
    // is ready and only the second answers 0, so the routine must ask for both.
    enum class Why { quit, opponent, gone, banks_short, timer_running };
    struct Case {
        const char* what;
        u32 routine, step_word, step;
        Why why;
        u32 step_after;
        u32 mode;  // 0: none
        bool animation;  // 0x4B72F0(1)
    };
    // The animation goes with the quit and with an opponent's request, but not with everyone gone.
    // The rows for B step 3 and C step 1 ask for the quit and still expect nothing, which shows
    // that these steps do not look at it.
    const Case cases[] = {
        {"B step 0 quit", 0x49E8B0, kStepB, 0, Why::quit, 0, 7, true},
        {"B step 0 without the second bank", 0x49E8B0, kStepB, 0, Why::banks_short, 0, 0, false},
        {"B step 1 opponent", 0x49E8B0, kStepB, 1, Why::opponent, 0, 6, true},
        {"B step 2 quit", 0x49E8B0, kStepB, 2, Why::quit, 0, 7, true},
        {"B step 2 everyone gone", 0x49E8B0, kStepB, 2, Why::gone, 0, 2, false},
        {"B step 3 does nothing", 0x49E8B0, kStepB, 3, Why::quit, 3, 0, false},
        {"C step 0 quit", 0x49EB80, kStepC, 0, Why::quit, 0, 7, true},
        {"C step 0 without the second bank", 0x49EB80, kStepC, 0, Why::banks_short, 0, 0, false},
        {"C step 2 quit", 0x49EB80, kStepC, 2, Why::quit, 0, 7, true},
        {"C step 2 opponent", 0x49EB80, kStepC, 2, Why::opponent, 0, 6, true},
        {"C step 2 everyone gone", 0x49EB80, kStepC, 2, Why::gone, 0, 2, false},
        {"C step 2 the timer running", 0x49EB80, kStepC, 2, Why::timer_running, 2, 0, false},
        {"C step 1 does nothing", 0x49EB80, kStepC, 1, Why::quit, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.calls.clear();
        rig.answers.clear();
        // Clearing the answers above also removed the player table's answer at 0x42E030, so it has
        // to be installed again before any case with a session.
        SetUp();
        m.put32(kSequence, 2);
        m.put32(c.step_word, c.step);
        m.put32(0x7D6738, c.why == Why::quit ? 1 : 0);
        rig.answer_with(0x42DF90, 1);
        rig.answer_with(0x4299A0, c.why == Why::banks_short ? 0 : 1);
        // Lets B's step 1 move on to step 2 in the same call, where the opponent's request is then
        // found. Without it the routine would stay at the waiting text.
        rig.answer_with(0x45A920, 1);
        // A reading of 5 keeps C's timer from being out. An unanswered call gives 0, and C takes
        // that as the end of its time.
        rig.answer_with(0x43F910, 5);  // the timer reads 5
        m.put8(0x7DF108, 0);
        if (c.why == Why::opponent) {
            session(2, 0);
            // Offset 16 of player 1 holds the request. The routine then stores that record's
            // address, 0x7E1100, at 0x7F1930 and the index 1 at offset 21 of the own record.
            m.put16(record(1) + 16, 4);
        } else if (c.why == Why::gone) {
            session(1, 0);
            player(-1, 2, {});
            m.put16(kOwn + 16, 0);
            // The exit needs the count to fall to 0 from something else, so it starts at 1 here;
            // the single player in state 2 then brings it to 0.
            m.put8(0x7DF10E, 1);
        } else {
            m.put32(0x7DF34C, 0);
        }
        // The opponent's words hold a pattern, so that an earlier case's
        // answer cannot stand for this one's.
        m.put32(0x7F1930, 0xA5A5A5A5);
        m.put8(kOwn + 21, 0xA5);
        const auto diff = GuestDiff::writable(m);
        run(c.routine);
        GuestWrites want;
        // A step that stays where it is must not appear among the changes, so the step word is
        // expected only when it moves.
        if (c.step_after != c.step) want.u32(c.step_word, c.step_after);
        if (c.why == Why::opponent) want.u32(0x7F1930, record(1)).u8(kOwn + 21, 1);
        if (c.why == Why::gone) want.u8(0x7DF10E, 0);  // the players counted present
        EXPECT_TRUE(diff.wrote(want));
        const auto modes = rig.of(0x43F8C0);
        ASSERT_EQ(modes.size(), c.mode != 0 ? 1u : 0u);
        if (c.mode != 0) {
            EXPECT_EQ(modes[0].args[0], c.mode);
        }
        EXPECT_EQ(rig.of(0x4B72F0).size(), c.animation ? 1u : 0u);
    }
}

// Runs step 2 of 0x49E8B0 in a session and checks two results of the players' agreement: whether
// the timer is cut, and which selection stands afterwards.
TEST_F(RaceModes, LanAgreementOverTheZeroBlockAndScriptedPlayers) {
    const RaceModeSelection own{{2, 3, 7, 1, 9}};
    race_mode_select(m, own);
    struct Player {
        std::uint8_t state;
        RaceModeSelection selection;
        std::uint8_t ready;
    };
    struct Case {
        const char* name;
        int count, own_index;
        std::vector<Player> players;  // by index
        bool cut;                     // the timer was cut to 0
        RaceModeSelection after;
    };
    // Differs from `own` in all five bytes, so taking it over even in part is visible.
    const RaceModeSelection other{{3, 1, 2, 0, 4}};
    // The cut needs agreement and as many players not ready as are counted gone. In the fourth
    // case one is not ready and one is gone, 1 against 1, so the timer is cut. In the fifth two
    // are not ready against one gone, so it runs on. Players in state 5 have their selection
    // ignored.
    const Case cases[] = {
        {"all agree, every one ready", 3, 1, {{2, own, 4}, {2, own, 4}, {2, own, 4}}, true, own},
        {"one disagrees: the last read is taken", 3, 2, {{2, other, 4}, {5, own, 4}, {2, own, 4}}, false, other},
        {"none taking part keeps the own selection", 2, 0, {{5, other, 4}, {5, other, 4}}, true, own},
        {"one gone and not ready, as many as counted gone", 3, 0, {{2, own, 4}, {2, own, 4}, {7, other, 0}}, true,
         own},
        {"one more not ready than gone", 3, 0, {{2, own, 4}, {2, own, 0}, {7, other, 0}}, false, own},
    };
    // The timer the answers below read and write lives as long as the rig
    // keeps them, past the cases into the zero block.
    u32 timer = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        race_mode_select(m, own);
        session(c.count, c.own_index);
        m.put8(0x7DF10E, 0);
        for (std::size_t i = 0; i < c.players.size(); ++i) {
            // The entry at the own index goes to the own record through -1, because that is the
            // record the table answer gives for it.
            const int slot = static_cast<int>(i) == c.own_index ? -1 : static_cast<int>(i);
            player(slot, c.players[i].state, c.players[i].selection, c.players[i].ready);
        }
        m.put32(kStepB, 2);
        // Set again for every case, since a cut leaves 0 behind. 100 is below 180, so whether the
        // timer is cut depends on the players alone.
        timer = 100;
        rig.answers[0x43F910] = [&](const PcRaceCall&) { return timer; };
        rig.answers[0x43F900] = [&](const PcRaceCall& a) { return timer = a.args[0]; };
        rig.calls.clear();
        run(0x49E8B0);
        // Holds even after a cut, because 0x43FA90 has no answer here and so reports the timer as
        // still running.
        EXPECT_TRUE(rig.of(0x43F8C0).empty()) << "no mode requested";
        EXPECT_EQ(!rig.of(0x43F900).empty(), c.cut);
        EXPECT_EQ(race_mode_selection(m), c.after);
        // The third selection byte is the index into the first table: 7 in the own selection gives
        // 0x47, and 2 in the other one gives 0x42.
        EXPECT_EQ(m.u8(0x83DAE9), 0x40 + c.after.bytes[2]);
        // Indices visited from the last down, the own one as -1, after the
        // leaving count's visits from 0 up.
        const auto visits = rig.of(0x42E030);
        ASSERT_GE(visits.size(), static_cast<std::size_t>(2 * c.count));
        for (int i = 0; i < c.count; ++i) {
            const int index = c.count - 1 - i;
            // With three players and own index 1, the visits at positions 3, 4 and 5 must be 2,
            // 0xFFFFFFFF and 0. Going downwards is what makes the lowest disagreeing index the
            // last one read, and so the one whose selection is taken.
            const u32 want = index == c.own_index ? 0xFFFFFFFF : static_cast<u32>(index);
            EXPECT_EQ(visits[static_cast<std::size_t>(c.count + i)].args[0], want);
        }
    }
    // The zero block: no session, the timer is cut at once.
    lan.assign(lan.size(), 0);
    m.put32(kStepB, 2);
    rig.calls.clear();
    run(0x49E8B0);
    EXPECT_TRUE(rig.of(0x42E030).empty());
    EXPECT_EQ(rig.of(0x43F900).size(), 1u);
}

// Calls the two LAN checks directly on Modes, without the step logic around them.
TEST_F(RaceModes, OpponentsAndPlayersLeaving) {
    session(3, 0);
    // Player 2 asks, so its index goes to offset 21 of the own record and its address, 0x7E1200,
    // to 0x7F1930.
    m.put16(record(2) + 16, 5);
    m.put32(0x7F1930, 0xA5A5A5A5);
    m.put8(kOwn + 21, 0xA5);
    Modes modes(rig.race);
    {
        const auto diff = GuestDiff::writable(m);
        EXPECT_TRUE(modes.opponent_4552f0());
        EXPECT_TRUE(diff.wrote(GuestWrites().u8(kOwn + 21, 2).u32(0x7F1930, record(2))));
    }
    // The word is read as signed 16 bits, which makes 0x8000 equal to -32768. Only a value above 0
    // counts as a request.
    m.put16(record(2) + 16, 0x8000);  // negative: no request
    EXPECT_FALSE(modes.opponent_4552f0());
    // Leaving: players 0 and 2 present (state 2), player 1 gone (state 7).
    player(-1, 2, {}), player(1, 7, {}), player(2, 2, {});
    // States 2, 7 and 2 bring this byte from 0 to 1, and a count other than 0 answers false.
    m.put8(0x7DF10E, 0);
    {
        const auto diff = GuestDiff::writable(m);
        EXPECT_FALSE(modes.all_left_458c10());
        EXPECT_TRUE(diff.wrote(GuestWrites().u8(0x7DF10E, 1)));
    }
    player(-1, 0, {}), player(2, 6, {});
    EXPECT_FALSE(modes.all_left_458c10()) << "three gone: the count is not 0";
    player(-1, 2, {}), player(1, 2, {}), player(2, 2, {});
    // True needs a count that was not 0 before the call: the previous one left such a count, and
    // three players in state 2 bring it to 0. The agreement cases above start from 0 with players
    // in state 2 and request no mode, so a count already at 0 does not report a leave.
    EXPECT_TRUE(modes.all_left_458c10());
    m.put8(0x7DF108, 1);
    EXPECT_FALSE(modes.all_left_458c10()) << "suspended";
    m.put32(0x7DF34C, 0);
    EXPECT_FALSE(modes.opponent_4552f0());
}

// Lets the animation call throw, so that what the routine has done up to then can be read from
// memory. The step word is already 0, so a failure there cannot leave the control stuck in step 2.
TEST_F(RaceModes, ToTitleClearsTheStepBeforeTheAnimation) {
    m.put32(0x7D6738, 1);  // the settings word asks for the quit
    m.put32(kStepC, 2);
    // The return type is written out because a lambda that only throws would be deduced as void,
    // which does not fit an answer returning a u32.
    rig.answers[0x4B72F0] = [&](const PcRaceCall&) -> u32 { throw std::runtime_error("animation"); };
    EXPECT_THROW(run(0x49EB80), std::runtime_error);
    EXPECT_EQ(m.u32(kStepC), 0u);
    EXPECT_EQ((Calls{0x43F8C0, 0x4249F0, 0x4B72F0}), rig.addresses()) << "the settings word asks nothing";
}

TEST_F(RaceModes, CourseStepRequestsByTheSequenceWhenTheTimerRunsOut) {
    rig.answer_with(0x42DF90, 1);
    rig.answer_with(0x4299A0, 1);
    // Sequence 1 opens no event but still requests mode 4 when the time is out. Sequence 5 is out
    // of range: it opens nothing and requests nothing, yet its step word goes through 2 and back
    // to 0 like the rest.
    const struct {
        u32 sequence;
        u32 routine;  // 0: none opened
        u32 mode;
    } cases[] = {{1, 0, 4}, {2, 0x12, 3}, {3, 0x13, 3}, {4, 0x13, 2}, {5, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sequence);
        m.put32(kSequence, c.sequence);
        m.put32(kStepC, 0);
        // 9 is stored so that the clearing of this word for sequences 2 to 4 counts as a change,
        // and so that an unwanted clearing for 1 and 5 would fail.
        m.put32(0x83DB10, 9);
        rig.calls.clear();
        const auto diff = GuestDiff::writable(m);
        run(0x49EB80);
        GuestWrites opened;
        opened.u32(kStepC, 2);
        if (c.routine != 0) {
            EXPECT_EQ(rig.of(0x440110)[0].args, (std::vector<u32>{3, c.routine}));
            EXPECT_EQ(rig.of(0x43F900)[0].args, (std::vector<u32>{2700}));
            opened.u32(0x83DB10, 0);
        }
        EXPECT_TRUE(diff.wrote(opened));
        rig.calls.clear();
        const auto out = GuestDiff::writable(m);
        // Nothing keeps the 2700 that the first run set: 0x43F910 has no answer and reads 0, so
        // the second run is at the end of its time at once.
        run(0x49EB80);  // the timer reads 0
        EXPECT_EQ(rig.of(0x43F8C0).size(), c.mode != 0 ? 1u : 0u);
        if (c.mode != 0) {
            EXPECT_EQ(rig.of(0x43F8C0)[0].args[0], c.mode);
        }
        EXPECT_TRUE(out.wrote(GuestWrites().u32(kStepC, 0)));
    }
}

TEST_F(RaceModes, OtherAddressesAndMissingServices) {
    // Addresses the callbacks do not handle are passed over without a call.
    run(0x49E7A0);
    run(0x49F300);
    EXPECT_TRUE(rig.calls.empty());
    // A null call service must end in a logic_error at the first call a routine makes.
    PcRaceContext bare{rig.memory, rig.stack, nullptr};
    // Written as try and catch because the text of the exception is checked too; FAIL is reached
    // when nothing was thrown.
    try {
        race_modes_callback(bare, 0x49E790);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "modes: no service for PC call");
    }
    Modes modes(bare);
    EXPECT_THROW(modes.image_42d1a0(0x130001), std::logic_error);
    // The quit word 0x7D6738 is 0 here, so the question goes on to call 0x4BFB20 and meets the
    // missing service. With the word set no such call is made, as the logs of the quit cases show.
    EXPECT_THROW(modes.quit_asked(), std::logic_error);
}

// The image record exists in guest memory only while 0x42CFE0 runs, so its bytes are copied inside
// the answer; afterwards the number of mapped blocks must be what it was.
TEST_F(RaceModes, ImageRecordIsMappedForTheCallOnly) {
    const std::size_t count = m.count();
    std::vector<std::uint8_t> seen_record;
    rig.answers[0x42CFE0] = [&](const PcRaceCall& c) {
        for (u32 i = 0; i < 72; ++i) seen_record.push_back(m.u8(c.args[0] + i));
        return 0u;
    };
    Modes(rig.race).image_42d1a0(0x130001, 5.0f, 6.0f, 7.0f);
    EXPECT_EQ(m.count(), count);
    ASSERT_EQ(seen_record.size(), 72u);
    auto word = [&](u32 at) {
        // Puts the little-endian bytes together. The conversion to u32 comes before the shift,
        // since a byte of 0x80 or more shifted by 24 as an int would overflow.
        return u32(seen_record[at]) | u32(seen_record[at + 1]) << 8 | u32(seen_record[at + 2]) << 16 |
               u32(seen_record[at + 3]) << 24;
    };
    EXPECT_EQ(word(0), 0x130001u);
    // Read as single-precision floats, the words at offsets 20 and 24 are 1.0, those at 36 and 40
    // are -192.0 and -16.0, and the call's second argument is 4.0.
    EXPECT_EQ(word(20), 0x3F800000u);
    EXPECT_EQ(word(24), 0x3F800000u);
    EXPECT_EQ(word(36), 0xC3400000u);
    EXPECT_EQ(word(40), 0xC1800000u);
    EXPECT_EQ(word(44), 0xFFFFFFFFu);
    EXPECT_EQ(rig.of(0x42CFE0)[0].args, (std::vector<u32>{0x7FFF2000, 0x40800000}));
    // The mapping has to be undone when the call throws as well; a record left behind would raise
    // the count checked below.
    rig.answers[0x42CFE0] = [](const PcRaceCall&) -> u32 { throw std::runtime_error("x"); };
    EXPECT_THROW(Modes(rig.race).image_42d1a0(1), std::runtime_error);
    EXPECT_EQ(m.count(), count);
}

TEST_F(RaceModes, AttractResetFreesTheEventWork) {
    m.put32(0x7F1964, 0x7E000040);
    // Offset 2 of the flags block is slot 2's byte. The value 2 sets one of its low two bits,
    // which is why 0x49A650 heads the call list.
    m.put8(0x79FB4A, 2);
    run(0x49F2F0);
    EXPECT_EQ((Calls{0x49A650, 0x428600, 0x44FD00, 0x42EBF0, 0x4489F0, 0x440240, 0x4489C0, 0x42DFD0, 0x429A10,
                     0x440CD0, 0x487240, 0x401050, 0x427630, 0x40EC60, 0x4401D0, 0x440110}),
              rig.addresses());
    EXPECT_EQ(rig.of(0x440110)[0].args, (std::vector<u32>{3, 0x49}));
    EXPECT_EQ(m.u32(0x7F1958), 0u);
    EXPECT_EQ(m.u32(0x7F1960), 2u);
    EXPECT_EQ(m.u32(0x7F196C), 15u);
}

// Outside LAN races the runner maps the event flags for the callbacks:
// slot 2's byte decides whether the empty routine is called.
// The waiting controls of groups A and E: step 0 waits for the bank, opens
// the event with its timer and goes to step 2; step 2 leaves on the timer
// (E also on a quit, a LAN opponent's request, or every LAN player gone).
TEST_F(RaceModes, WaitingControlsStepOnTheBankAndTheTimer) {
    // kNextModeE is not a step but the mode that E asks for when its timer is out.
    constexpr u32 kStepA = 0x83DB1C, kStepE = 0x83DB2C, kNextModeE = 0x83DB04;
    struct Case {
        const char* what;
        u32 routine, step_word, step;
        bool bank, quit, opponent, timer_out;
        Calls calls;
        u32 step_after;
        u32 mode;  // 0: none requested
    };
    // The rows for other steps (1 for A, 3 for E) have the bank and the timer both ready and still
    // expect an empty call list, so only steps 0 and 2 do anything.
    const Case cases[] = {
        {"A: no bank yet", 0x49E7B0, kStepA, 0, false, false, false, false, {0x42DF70}, 0, 0},
        {"A: the bank opens event 0x2E", 0x49E7B0, kStepA, 0, true, false, false, false,
         {0x42DF70, 0x43F900, 0x440110}, 2, 0},
        {"A: the timer runs", 0x49E7B0, kStepA, 2, false, false, false, false, {0x43FA90}, 2, 0},
        {"A: the timer out asks for mode 32", 0x49E7B0, kStepA, 2, false, false, false, true,
         {0x43FA90, 0x43F8C0}, 0, 32},
        {"A: another step does nothing", 0x49E7B0, kStepA, 1, true, false, false, true, {}, 1, 0},
        {"E: no bank yet", 0x49F1E0, kStepE, 0, false, false, false, false, {0x42DF70}, 0, 0},
        {"E: the bank opens event 0x31", 0x49F1E0, kStepE, 0, true, false, false, false,
         {0x42DF70, 0x43F900, 0x440110}, 2, 0},
        {"E: the quit", 0x49F1E0, kStepE, 2, false, true, true, true, {0x43F8C0, 0x4249F0, 0x4B72F0}, 0, 7},
        {"E: an opponent's request", 0x49F1E0, kStepE, 2, false, false, true, true,
         {0x4BFB20, 0x42E030, 0x43F8C0, 0x4B72F0}, 0, 1},
        {"E: the timer out asks for the kept mode", 0x49F1E0, kStepE, 2, false, false, false, true,
         {0x4BFB20, 0x43FA90, 0x43F8C0}, 0, 6},
        {"E: the timer runs", 0x49F1E0, kStepE, 2, false, false, false, false, {0x4BFB20, 0x43FA90}, 2, 0},
        {"E: another step does nothing", 0x49F1E0, kStepE, 3, true, true, false, true, {}, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.calls.clear();
        m.put32(c.step_word, c.step);
        m.put32(kNextModeE, 6);
        m.put32(0x7D6738, c.quit ? 1 : 0);
        rig.answer_with(0x42DF70, c.bank ? 1 : 0);
        rig.answer_with(0x43FA90, c.timer_out ? 1 : 0);
        // Own index 5 lies outside the one-player session, so player 0 is someone else and its
        // request is found. Without an opponent the session word stays on but the count is 0, and
        // no player is looked up.
        session(c.opponent ? 1 : 0, 5);
        m.put16(record(0) + 16, c.opponent ? 3 : 0);
        run(c.routine);
        EXPECT_EQ(rig.addresses(), c.calls);
        EXPECT_EQ(m.u32(c.step_word), c.step_after);
        const auto modes = rig.of(0x43F8C0);
        ASSERT_EQ(modes.size(), c.mode != 0 ? 1u : 0u);
        if (c.mode != 0) {
            EXPECT_EQ(modes[0].args[0], c.mode);
        }
        if (!rig.of(0x440110).empty()) {
            EXPECT_EQ(rig.of(0x440110)[0].args, (std::vector<u32>{3, c.routine == 0x49E7B0 ? 0x2Eu : 0x31u}));
            EXPECT_EQ(rig.of(0x43F900)[0].args, (std::vector<u32>{c.routine == 0x49E7B0 ? 600u : 180u}));
        }
        if (!rig.of(0x4B72F0).empty()) {
            EXPECT_EQ(rig.of(0x4B72F0)[0].args, (std::vector<u32>{1}));
        }
    }
    // E with every LAN player gone: mode 2 is kept for the timer, which starts again.
    rig.calls.clear();
    m.put32(kStepE, 2);
    m.put32(0x7D6738, 0);
    // The timer would report its end if it were asked, but this path restarts it at 180 instead. E
    // stays in step 2, and no mode is requested in this call.
    rig.answer_with(0x43FA90, 1);
    session(1, 0);
    m.put16(kOwn + 16, 0);
    m.put8(kOwn + 40, 2);
    m.put8(0x7DF10E, 1);  // one present before
    run(0x49F1E0);
    // The 6 from the last case is replaced, so a later end of the timer would ask for mode 2.
    EXPECT_EQ(m.u32(kNextModeE), 2u);
    EXPECT_EQ(m.u32(kStepE), 2u);
    EXPECT_TRUE(rig.of(0x43F8C0).empty());
    ASSERT_EQ(rig.of(0x43F900).size(), 1u);
    EXPECT_EQ(rig.of(0x43F900)[0].args, (std::vector<u32>{180}));
}

// Group D's control: step 0 waits for both banks (or the quit), step 2 for
// the quit, an opponent, every player gone or the timer, and plays the two
// timed sounds outside a LAN race with players present.
TEST_F(RaceModes, GroupDStepsOnTheBanksAndPlaysTheTimedSounds) {
    constexpr u32 kStepD = 0x83DB28;
    struct Case {
        const char* what;
        u32 step;
        u32 bank_a, bank_b;
        bool quit;
        Calls calls;
        u32 step_after;
    };
    // The quit is looked at before the banks, and the second bank is not asked about until the
    // first is ready, so the call lists get shorter accordingly.
    const Case zero[] = {
        {"both banks ready", 0, 1, 1, false, {0x4BFB20, 0x42DF90, 0x4299A0, 0x4B72F0}, 2},
        {"the first bank not ready", 0, 0, 1, false, {0x4BFB20, 0x42DF90}, 0},
        {"the second bank not ready", 0, 1, 0, false, {0x4BFB20, 0x42DF90, 0x4299A0}, 0},
        {"the quit", 0, 1, 1, true, {0x43F8C0, 0x4249F0, 0x4B72F0}, 0},
        {"another step", 1, 1, 1, true, {}, 1},
    };
    for (const Case& c : zero) {
        SCOPED_TRACE(c.what);
        rig.calls.clear();
        m.put32(kStepD, c.step);
        m.put32(0x7D6738, c.quit ? 1 : 0);
        rig.answer_with(0x42DF90, c.bank_a);
        rig.answer_with(0x4299A0, c.bank_b);
        run(0x49F040);
        EXPECT_EQ(rig.addresses(), c.calls);
        EXPECT_EQ(m.u32(kStepD), c.step_after);
    }

    // One call of step 2 for the timed sounds. They hang on the timer reading exactly 420 or 840;
    // 421 and 839 are there to show that neither a range nor a late reading plays them.
    struct Timed {
        const char* what;
        u32 music;
        u32 session;   // the session word
        bool suspended;  // the LAN session suspended
        std::uint8_t present;  // players counted present
        std::int32_t now;
        u32 sound;     // 0x401000's first argument, or ~0 for none
        bool timer_out;
    };
    const Timed timed[] = {
        {"t 420, no session", 1, 0, false, 0, 420, 0, false},
        {"t 840, no session", 1, 0, false, 0, 840, 1, false},
        {"t 421", 1, 0, false, 0, 421, ~0u, false},
        {"t 839", 1, 0, false, 0, 839, ~0u, false},
        {"no music", 0, 0, false, 0, 420, ~0u, false},
        {"a session with nobody present", 1, 1, false, 0, 420, 0, false},
        {"a suspended session with players present", 1, 1, true, 1, 420, ~0u, false},
        {"the timer out", 1, 0, false, 0, 900, ~0u, true},
    };
    // A recognisable value that must come back as the second argument of 0x42E020, which proves
    // that the answer of 0x427AA0 is passed on.
    rig.answer_with(0x427AA0, 0x1234);
    m.put32(0x7D6738, 0);
    for (const Timed& t : timed) {
        SCOPED_TRACE(t.what);
        rig.calls.clear();
        m.put32(kStepD, 2);
        m.put32(0x7D6734, t.music);
        m.put32(0x7DF34C, t.session);
        m.put8(0x7DF10A, 0);  // no LAN player to ask
        m.put8(0x7DF108, t.suspended ? 1 : 0);
        // With the session suspended this count is not worked out again, so the 1 stays and keeps
        // the sound from playing. With a count of 0 a session is treated like none, and the sound
        // plays.
        m.put8(0x7DF10E, t.present);
        rig.answer_with(0x43F910, static_cast<u32>(t.now));
        rig.answer_with(0x43FA90, t.timer_out ? 1 : 0);
        run(0x49F040);
        const auto sounds = rig.of(0x401000);
        // Asserted rather than expected, because the checks below read the first entry of the
        // list.
        ASSERT_EQ(sounds.size(), t.sound != ~0u ? 1u : 0u);
        if (t.sound == 0) {
            EXPECT_EQ(sounds[0].args, (std::vector<u32>{0, 2, 1}));
            EXPECT_EQ(rig.of(0x427AA0)[0].args, (std::vector<u32>{2, 0}));
            EXPECT_EQ(rig.of(0x42E020)[0].args, (std::vector<u32>{0, 0x1234, 0}));
        } else if (t.sound == 1) {
            EXPECT_EQ(sounds[0].args, (std::vector<u32>{1, 0x20, 0}));
            EXPECT_EQ(rig.of(0x427AA0)[0].args, (std::vector<u32>{0x20, 0}));
            EXPECT_EQ(rig.of(0x42E020)[0].args, (std::vector<u32>{1, 0x1234, 0}));
        }
        EXPECT_EQ(m.u32(kStepD), t.timer_out ? 0u : 2u);
        const auto modes = rig.of(0x43F8C0);
        ASSERT_EQ(modes.size(), t.timer_out ? 1u : 0u);
        if (t.timer_out) {
            EXPECT_EQ(modes[0].args[0], 3u);
        }
    }

    // Step 2's exits before the timer: the quit to the title, an opponent's
    // request (mode 1), every player gone (mode 2).
    rig.answer_with(0x43FA90, 0);
    m.put32(0x7D6734, 0);
    m.put8(0x7DF108, 0);
    rig.calls.clear();
    m.put32(kStepD, 2);
    m.put32(0x7D6738, 1);
    run(0x49F040);
    EXPECT_EQ(rig.addresses(), (Calls{0x43F8C0, 0x4249F0, 0x4B72F0}));
    EXPECT_EQ(rig.of(0x43F8C0)[0].args[0], 7u);
    EXPECT_EQ(m.u32(kStepD), 0u);
    m.put32(0x7D6738, 0);

    // Own index 5 again makes player 0 an opponent, whose request word 3 leads to mode 1 with the
    // animation.
    session(1, 5);
    m.put16(record(0) + 16, 3);
    rig.calls.clear();
    m.put32(kStepD, 2);
    run(0x49F040);
    ASSERT_EQ(rig.of(0x43F8C0).size(), 1u);
    EXPECT_EQ(rig.of(0x43F8C0)[0].args[0], 1u);
    EXPECT_EQ(rig.of(0x4B72F0).size(), 1u);
    EXPECT_EQ(m.u32(kStepD), 0u);

    session(1, 0);
    m.put16(kOwn + 16, 0);
    m.put8(kOwn + 40, 2);
    // Starts the count at 1, so the own player in state 2 brings it to 0 and the control leaves
    // for mode 2, this time without the animation.
    m.put8(0x7DF10E, 1);
    rig.calls.clear();
    m.put32(kStepD, 2);
    run(0x49F040);
    ASSERT_EQ(rig.of(0x43F8C0).size(), 1u);
    EXPECT_EQ(rig.of(0x43F8C0)[0].args[0], 2u);
    EXPECT_TRUE(rig.of(0x4B72F0).empty());
    EXPECT_EQ(m.u32(kStepD), 0u);
}

// The one-call enter and leave routines of groups A, D and E.
TEST_F(RaceModes, EnterAndLeaveRoutinesOfTheWaitingModes) {
    struct Case {
        u32 routine;
        Calls calls;
        std::vector<u32> first_args;
    };
    rig.answer_with(0x4532E0, 1);
    const Case cases[] = {
        {0x49E810, {0x42DFB0, 0x4401D0}, {0x13}},
        {0x49EFE0, {0x4532E0, 0x42DEB0, 0x429920, 0x42DEB0, 0x429920, 0x42DEB0, 0x429920}, {}},
        {0x49F1D0, {0x42DEB0}, {0x13, 9}},
        {0x49F2D0, {0x42DFB0, 0x4401D0}, {0x13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        rig.calls.clear();
        // 7 is not a value any of these routines stores, so the reset to 2 by 0x49F2D0 shows up,
        // and the other three are seen to leave E's kept mode alone.
        m.put32(0x83DB04, 7);
        run(c.routine);
        EXPECT_EQ(rig.addresses(), c.calls);
        // An empty list means that the arguments are not compared; for 0x49EFE0 they are checked
        // separately below.
        if (!c.first_args.empty()) {
            EXPECT_EQ(rig.calls[0].args, c.first_args);
        }
        EXPECT_EQ(m.u32(0x83DB04), c.routine == 0x49F2D0 ? 2u : 7u);
    }
    // Group D's banks: 0x20 first when 0x4532E0 answers 1.
    rig.calls.clear();
    run(0x49EFE0);
    EXPECT_EQ(rig.of(0x42DEB0)[0].args, (std::vector<u32>{0x20, 9}));
    // Group A's enter starts 0x45A840 only when 0x4556F0 answers.
    for (const u32 answer : {0u, 1u}) {
        rig.calls.clear();
        rig.answer_with(0x4556F0, answer);
        run(0x49E790);
        Calls want = {0x42DEB0, 0x455710, 0x4556F0};
        if (answer != 0) want.push_back(0x45A840);
        EXPECT_EQ(rig.addresses(), want) << answer;
        EXPECT_EQ(rig.calls[0].args, (std::vector<u32>{0x13, 9}));
    }
}

// Goes through the real context and the runner instead of the rig, because the mapping of the
// event flags is the runner's work.
struct RaceModesRun : test_support::RaceEndFixture {};

TEST_F(RaceModesRun, SlotTwoFlagsAreReadOutsideLan) {
    // Only the low two bits count: 1, 2 and 3 lead to the call, while 0 and 4 do not.
    for (std::uint8_t flags : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(int(flags));
        context.events.slots[2].flags = flags;
        // The empty routine is called by both while slot 2's low bits are set.
        const u32 before = native_race_end(context).call_histogram[0x49A650];
        EXPECT_TRUE(native_race_end_mode(context, 2, 0x49F1B0, NativeModePhase::leave));
        EXPECT_FALSE(end().latched()) << end().fault_text;
        EXPECT_EQ(end().call_histogram[0x49A650] - before, (flags & 3) != 0 ? 1u : 0u);
        context.events.slots[2].flags = flags;  // the leave closed slot 2
        EXPECT_TRUE(native_race_end_mode(context, 2, 0x49F2F0, NativeModePhase::enter));
        EXPECT_FALSE(end().latched()) << end().fault_text;
        // The starting value was read before the leave, so the leave and the enter together make
        // 2.
        EXPECT_EQ(end().call_histogram[0x49A650] - before, (flags & 3) != 0 ? 2u : 0u);
    }
}

}  // namespace
}  // namespace velora::platform
