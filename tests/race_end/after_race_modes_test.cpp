// The modes after a race over a recording call service: time over (20), the
// LAN ends (21, 22), the countdown (23), the exit (29), the result screen
// (25), mode 31, the game over (27), the return to the menus (28) and the
// continue screen (35), with the shared animation and the result input.
// Entries, controls and leaves as exact call logs, their edge cases as
// tables.
#include <gtest/gtest.h>

#include "bridge/bytes.h"
#include "race/race_end.h"
#include "race_end/end_modes.h"
#include "race_end/race_end_routines.h"
#include "race_end/race_end_runner.h"
#include "recording_rig.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::RecordingRig;
using u32 = std::uint32_t;
using Call = RecordingRig::Call;
using Calls = std::vector<Call>;

// SetUp stores this address at 0x799D18, so code that finds the car through that pointer lands in
// the 4336-byte block mapped here.
constexpr u32 kCar = 0x7804B0;
// The pointer that 0x4035F0 answers with. The word 1304 bytes into it is the screen word that
// decides whether the result input and the continue screen take a press.
constexpr u32 kObject = 0x5E000000;

// Chains call logs end to end in the order given. The order matters because the tests compare
// whole logs with EXPECT_EQ, so two right calls in the wrong order fail as surely as a missing
// one.
Calls join(std::initializer_list<Calls> parts) {
    Calls out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The five calls made when the race is suspended. Modes 20, 21 and 22 end their entries with this
// run, or nearly so, and mode 27 makes it only when it stops the race.
const Calls kSuspend = {{0x440A10, {8, 24}},   {0x440A10, {390, 1}},  {0x440A10, {391, 1}},
                        {0x440A10, {32, 250}}, {0x440A10, {282, 26}}};
// Eighteen calls: two of 0x440330, then sixteen of 0x4401D0 in this order of ids. The leaves of
// modes 27 and 29 and the first step of mode 28 share it, and the mode 27 test also uses its size
// to find the run near the end of the log.
const Calls kEventsClose = join({{{0x440330, {8, 24}}, {0x440330, {362, 21}}},
                                 [] {
                                     Calls c;
                                     for (u32 s : {394u, 1u, 359u, 385u, 390u, 391u, 397u, 388u, 389u, 383u, 387u,
                                                   401u, 400u, 402u, 403u, 404u})
                                         c.push_back({0x4401D0, {s}});
                                     return c;
                                 }()});
// The middle part of mode 28's release step, sixteen calls: three without arguments, index runs of
// four, three and three, then 0x46FC30 for 0 and 1 and a closing 0x4F2210.
const Calls kReleaseCourse = [] {
    Calls c = {{0x4489C0, {}}, {0x44C3D0, {}}, {0x44A1A0, {}}};
    for (u32 i : {0u, 1u, 2u, 3u}) c.push_back({0x43DE50, {i}});
    for (u32 i : {0u, 1u, 2u}) c.push_back({0x4F11B0, {i}});
    for (u32 i : {0u, 1u, 2u}) c.push_back({0x4F0600, {i}});
    c.push_back({0x46FC30, {0}});
    c.push_back({0x46FC30, {1}});
    c.push_back({0x4F2210, {}});
    return c;
}();

// The guest blocks the modes touch, and a mode timer and a mode request
// record standing in for the runtime's.
struct Modes : ::testing::Test {
    // Must stay declared before m, which binds to a member of it: members are initialised in
    // declaration order.
    RecordingRig rig;
    PcRaceMemory& m = rig.memory;
    // The mode timer lives here and not in guest memory, since the hooks in SetUp answer its
    // calls. That is why a mode that changes just its timer leaves an empty guest diff.
    int timer = 0;
    // The arguments of 0x43F8C0 in call order. A mode that asks twice in one frame leaves both
    // entries, as the LAN cases of the result screen do.
    std::vector<u32> requests;

    void SetUp() override {
        // Several tests use words well inside these ranges. For example 0x8420FC is the last word
        // of the 184 bytes at 0x842048, and the four words from 0x836D08 hold the step words of
        // modes 25, 31 and 28 and the word after them. A new address used by a mode has to fall in
        // one of these blocks or get its own.
        for (auto [address, length] : std::initializer_list<std::pair<u32, std::size_t>>{
                 {0x780258, 4},    {0x78024C, 4},     {0x799D18, 4},    {kCar, 4336},     {0x7C23E0, 1036},
                 {0x836CE0, 2},    {0x836D08, 16},    {0x8367AC, 4},    {0x842048, 184},  {0x687774, 8},
                 {0x842888, 4},    {0x67F638, 12},    {0x67EE38, 28},   {0x8A8CDC, 4},    {0x65994C, 4},
                 {0x836D18, 20},   {0x7F1958, 32},    {0x8369B4, 812},  {0x8367C0, 44},   {0x5C2258, 248},
                 {kObject, 2048},  {0x7D3A90, 11488}, {0x5A7AB4, 40},   {0x8367F4, 4},    {0x82E7C0, 48}})
            rig.block(address, length);
        m.put32(0x799D18, kCar);
        // A pointer into its own block: 0x8369C8 is 20 bytes past 0x8369B4, so following it stays
        // inside the 812 mapped bytes.
        m.put32(0x8369B4, 0x8369C8);
        // 0xFFFFFFFF marks a slot of the shared animation as holding no handle. With 0 here the
        // slots would look filled and the first call would not make both pictures.
        m.put32(0x687774, 0xFFFFFFFF);
        m.put32(0x687778, 0xFFFFFFFF);
        // Writes the first word of 31 eight-byte records, which fill the 248-byte block exactly
        // (31 * 8 = 248). The second word of each record is left as it is.
        for (u32 k = 0; k < 31; ++k) m.put32(0x5C2258 + 8 * k, 99);
        rig.answer_with(0x4035F0, kObject);
        rig.answers[0x43F8C0] = [this](const PcRaceCall& c) {
            requests.push_back(c.args[0]);
            return 0u;
        };
        // The argument is cut to its low 16 bits and read as signed, so 600 stays 600 while 0xFFFF
        // would become -1.
        rig.answers[0x43F900] = [this](const PcRaceCall& c) {
            timer = static_cast<std::int16_t>(c.args[0]);
            return 0u;
        };
        rig.answers[0x43F910] = [this](const PcRaceCall&) { return static_cast<u32>(timer); };
        // Subtracts the argument and answers with the new value, which may go below zero. The
        // countdown's shortening by a held button comes through here.
        rig.answers[0x43F920] = [this](const PcRaceCall& c) {
            timer -= static_cast<int>(c.args[0]);
            return static_cast<u32>(timer);
        };
        // Counts down first and tests afterwards, so a timer of 1 runs out on the very next call
        // and a timer of 240 on the 240th. A timer of 0 goes to -1 and also counts as run out,
        // which mode 31 relies on.
        rig.answers[0x43FA90] = [this](const PcRaceCall&) {
            --timer;
            return timer < 1 ? 1u : 0u;
        };
    }
    // Clears the two logs and nothing else. Guest memory, the timer and the installed answers
    // carry over to the next case, so a case has to set again whatever an earlier one changed.
    void fresh() {
        rig.calls.clear();
        requests.clear();
    }
    // The calls other than the mode timer's and the mode requests.
    Calls without_timer() const {
        Calls out;
        for (const Call& c : rig.calls)
            if (c.address != 0x43FA90 && c.address != 0x43F910 && c.address != 0x43F8C0 && c.address != 0x43F980)
                out.push_back(c);
        return out;
    }
};

// ---- Mode 20 ---------------------------------------------------------------------------

TEST_F(Modes, TimeOverEntryByVariant) {
    struct Case {
        u32 variant;
        int frames;
        bool lan_run;
    };
    for (const Case c : {Case{0, 240, false}, Case{5, 600, false}, Case{2, 600, true}, Case{0x10005, 600, false},
                         Case{4, 240, false}}) {
        fresh();
        m.put32(0x780258, c.variant);
        m.put8(0x836CE0, 1);
        // 0x8000 is the sign of a 16-bit word. Using it for the plain case proves that the extra
        // call {362, 21} hangs on bit 31 and not on a narrower read of the flags.
        m.put32(kCar + 4, c.lan_run ? 0x80000000u : 0x00008000u);  // the 32-bit flags word's sign
        for (u32 at : {0x7F195Cu, 0x7F1960u, 0x7F196Cu}) m.put32(at, 0xA5A5A5A5);  // so the reset's stores show
        // Seeded with 7 and absent from the expected writes, so a store to 0x836CE0 wider than one
        // byte would fail the diff.
        m.put8(0x836CE1, 7);  // the byte beside the race-open byte
        // Taken after the seeds and before the call under test, so the diff holds what the mode
        // wrote and none of the setup. The other tests keep the same order.
        const auto diff = GuestDiff::writable(m);
        mode20_init_49a1e0(rig.race);
        Calls want = join({{{0x427630, {}}, {0x428600, {}}, {0x43F900, {static_cast<u32>(c.frames)}}}, kSuspend});
        if (c.lan_run) want.push_back({0x440A10, {362, 21}});
        EXPECT_EQ(rig.calls, want) << c.variant;
        EXPECT_EQ(timer, c.frames);
        // The race no longer open and the attract words reset.
        EXPECT_TRUE(diff.wrote(
            GuestWrites().u8(0x836CE0, 0).u32(0x7F195C, 0).u32(0x7F1960, 2).u32(0x7F196C, 15))) << c.variant;
    }
}

// One frame with the timer about to run out, per case. Any of the three flags leads to mode 34
// ahead of the variant's own choice; without them variant 0 goes to 25 and variant 5 to 27.
TEST_F(Modes, TimeOverChoosesTheNextModeWhenTheTimerRunsOut) {
    struct Case {
        // The three middle numbers are the answers of 0x4957F0, 0x55A930 and 0x43F860. For the
        // first, 0x101 counts as set and 0x100 as clear, so just its low byte is read.
        const char* name;
        u32 variant, b4957f0, w55a930, b43f860, exit;
        std::vector<u32> want;
    };
    const Case cases[] = {
        {"variant 0: result", 0, 0, 0, 0, 0, {25}},
        {"variant 5: game over", 5, 0, 0, 0, 0, {27}},
        {"race-end flag byte", 5, 0x101, 0, 0, 0, {34}},
        {"only the flag's high bits", 5, 0x100, 0, 0, 0, {27}},
        {"request manager word", 0, 0, 2, 0, 0, {34}},
        {"game flag byte", 0, 0, 0, 1, 0, {34}},
        {"exit request after the timed mode", 0, 0, 0, 0, 1, {25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        m.put32(0x780258, c.variant);
        rig.answer_with(0x4957F0, c.b4957f0);
        rig.answer_with(0x55A930, c.w55a930);
        rig.answer_with(0x43F860, c.b43f860);
        rig.answer_with(0x43F980, c.exit);
        // With 1 left, the first call of the timer hook answers that time is up, so one control
        // call is enough to reach the choice.
        timer = 1;
        const auto diff = GuestDiff::writable(m);
        mode20_control_49a280(rig.race);
        EXPECT_EQ(requests, c.want);
        EXPECT_TRUE(diff.wrote(GuestWrites()));  // the mode state is the hook's; nothing in guest memory
        // An exit request does not replace the timed choice. In the last case both happen in the
        // same frame: mode 25 is requested and 0x43F990 is called with 29.
        EXPECT_EQ(rig.of(0x43F990), (c.exit ? Calls{{0x43F990, {29}}} : Calls{}));
        if (c.w55a930 != 0) {
            EXPECT_EQ(rig.of(0x55A930).at(0).ecx, 0x7F9460u);
        }
    }
    // Variant 5 waits its 600 frames; variant 0 asks for the result after 240.
    for (const auto& [variant, frames, next] : {std::tuple{5u, 600, 27u}, {0u, 240, 25u}}) {
        fresh();
        m.put32(0x780258, variant);
        // The answers left by the table above are still installed, so all four are put back to 0
        // here. Without that the last case's exit answer would stay on.
        rig.answer_with(0x4957F0, 0);
        rig.answer_with(0x55A930, 0);
        rig.answer_with(0x43F860, 0);
        rig.answer_with(0x43F980, 0);
        mode20_init_49a1e0(rig.race);
        int calls = 0;
        while (requests.empty() && calls < 1000) {
            mode20_control_49a280(rig.race);
            ++calls;
        }
        EXPECT_EQ(calls, frames);
        EXPECT_EQ(requests, std::vector<u32>{next});
    }
}

TEST_F(Modes, TimeOverLeaveAddsTheRaceFramesToTheLicence) {
    // Chosen to overflow: 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, so the total wraps and is not held
    // at its maximum.
    m.put32(0x7C24EC, 0xFFFFFFF0);
    // 0x81 turning into 0x83 shows that the leave sets bit 1 and keeps the other bits of the byte.
    m.put8(0x7C27D4, 0x81);
    rig.answer_with(0x4505D0, 0x20);
    rig.answer_with(0x43F8E0, 27);
    const auto diff = GuestDiff::writable(m);
    mode20_exit_49d1e0(rig.race);
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x7C24EC, 0x10).u8(0x7C27D4, 0x83)));  // the frames wrap
    EXPECT_EQ(rig.calls, (Calls{{0x4505D0, {}}, {0x43F8E0, {}}, {0x428600, {}}}));
}

// ---- Modes 21 and 22 -------------------------------------------------------------------

TEST_F(Modes, LanEndsEntries) {
    m.put8(0x836CE1, 7);
    const auto lan = GuestDiff::writable(m);
    mode21_init_49a2e0(rig.race);
    // The third field of a call is the ecx it was made with. Here it must be kObject, the pointer
    // that 0x4035F0 has just answered.
    const Calls want = join({{{0x4035F0, {}}, {0x443EA0, {}, kObject}, {0x427630, {}}, {0x43F900, {660}}}, kSuspend,
                             {{0x45AEF0, {}}}});
    EXPECT_EQ(rig.calls, want);
    EXPECT_TRUE(lan.wrote(GuestWrites().u8(0x836CE1, 0)));
    fresh();
    m.put8(0x836CE1, 7);
    const auto goal = GuestDiff::writable(m);
    mode22_init_49a370(rig.race);
    EXPECT_EQ(rig.calls, want);
    EXPECT_TRUE(goal.wrote(GuestWrites()));  // the tally's flag kept
    EXPECT_EQ(timer, 660);
}

// Plays a whole visit of mode 21 and checks that the result is counted once, either when 0x456D70
// signals or at the latest when the timer runs out.
TEST_F(Modes, LanTallyCountsOnePerVisit) {
    struct Case {
        const char* name;
        bool signal;  // 0x456D70 answers results from the first frame
        u32 rank, players;
        float want;
        u32 want_flag;
    };
    // A win adds 1.0 and needs a rank of zero and more than one player. Rank 0x100 counts as a win
    // because its low byte is zero; rank 0 with one player adds nothing. The flag byte goes to 1
    // when the signal made the count and stays 0 when the timer did.
    const Case cases[] = {
        {"signalled win", true, 0x100, 2, 1.0f, 1},
        {"signalled loss", true, 1, 3, 0.0f, 1},
        {"alone", true, 0, 1, 0.0f, 1},
        {"timer's tally", false, 0, 4, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        m.putf(0x7C24E4, 0.0f);
        m.put8(0x836CE1, 0);
        m.put32(0x780258, 0);
        rig.answer_with(0x456D70, c.signal ? 1 : 0);
        rig.answer_with(0x45A0B0, c.rank);
        rig.answer_with(0x456E10, c.players);
        // Answered with bits above the low byte so that the check on 0x45A0B0's argument means
        // something: 0x302 has to arrive there as 2.
        rig.answer_with(0x455AD0, 0x302);
        // Five frames at most, and the loop allows ten, so a visit that never makes its request
        // fails on the empty list instead of hanging.
        timer = 5;
        // The request ends the visit in its frame.
        for (int frame = 0; frame < 10 && requests.empty(); ++frame) mode21_control_49d210(rig.race);
        EXPECT_EQ(m.f32(0x7C24E4), c.want);
        EXPECT_EQ(m.u8(0x836CE1), c.want_flag);
        // Exactly one rank question per visit. A second one would mean that the result was counted
        // again in a later frame or again at the timer.
        EXPECT_EQ(rig.of(0x45A0B0).size(), 1u);
        EXPECT_EQ(rig.of(0x45A0B0).at(0).args, std::vector<u32>{2});
        EXPECT_FALSE(requests.empty());
        EXPECT_EQ(requests.front(), 34u);
        EXPECT_TRUE(rig.of(0x457940).empty());
        // The wait line the game prints while it waits is left out.
        EXPECT_TRUE(rig.of(0x580F92).empty());
    }
    // In a LAN race the finish step follows the race state byte's bits 1-7.
    for (const auto& [state, finish] : {std::pair{1u, false}, {2u, true}, {0x180u, true}, {0x100u, false}}) {
        fresh();
        m.put32(0x780258, 4);
        rig.answer_with(0x456D60, state);
        // Far from running out, so the frame tests the finish step without the timer's ending.
        timer = 100;
        mode21_control_49d210(rig.race);
        EXPECT_EQ(rig.of(0x457940).size(), finish ? 1u : 0u) << state;
    }
}

// The end needs both a countdown strictly below -660 and an answer from 0x456D70. At -660 the sum
// with 660 is 0 and the mode waits; at -661 it is -1 and the mode may leave for 34.
TEST_F(Modes, LanGoalEndWaitsPastMinus660) {
    struct Case {
        // The countdown is a signed number carried in an unsigned word, hence the casts in the
        // table and in the last check.
        u32 countdown, results, variant, exit;
        bool ends;
    };
    const Case cases[] = {
        {static_cast<u32>(-660), 1, 4, 0, false},
        {static_cast<u32>(-661), 1, 4, 0, true},
        {static_cast<u32>(-661), 0, 4, 0, false},
        {0, 1, 0, 1, false},
    };
    for (const Case& c : cases) {
        fresh();
        m.put32(0x780258, c.variant);
        rig.answer_with(0x456D40, c.countdown);
        rig.answer_with(0x456D70, c.results);
        rig.answer_with(0x43F980, c.exit);
        mode22_control_49a400(rig.race);
        EXPECT_EQ(requests, c.ends ? std::vector<u32>{34} : std::vector<u32>{}) << static_cast<int>(c.countdown);
        EXPECT_EQ(rig.of(0x428600).size(), c.ends ? 1u : 0u);
        // The finish step runs in each variant 4 frame, whether or not the mode ends in it.
        EXPECT_EQ(rig.of(0x457940).size(), c.variant == 4 ? 1u : 0u);
        EXPECT_EQ(rig.of(0x43F990).size(), c.exit);
        // The results are asked about only once the limit is passed. A call in an earlier frame
        // would fail here even if the mode went on waiting.
        EXPECT_EQ(rig.of(0x456D70).size(), static_cast<int>(c.countdown + 660) < 0 ? 1u : 0u);
    }
}

// ---- Mode 23 ---------------------------------------------------------------------------

TEST_F(Modes, CountdownEntryAndTheHeldButton) {
    const auto entry = GuestDiff::writable(m);
    mode23_init_49a450(rig.race);
    EXPECT_TRUE(entry.wrote(GuestWrites()));  // the timer is the mode state's, not guest memory
    EXPECT_EQ(rig.calls,
              (Calls{{0x43F900, {600}}, {0x424AE0, {}}, {0x42E020, {0, 0, 120}}, {0x401000, {1, 28, 0}}}));
    EXPECT_EQ(timer, 600);
    // Answers with the asked bits that are held, here 0x80 alone, so it acts as one button kept
    // down from the first frame on.
    rig.answers[0x4536F0] = [](const PcRaceCall& c) { return c.args[0] & 0x80; };
    rig.answer_with(0x43F980, 0);
    std::vector<int> seen;
    while (requests.empty() && seen.size() < 1000) {
        mode23_control_49a480(rig.race);
        seen.push_back(timer);
    }
    // 180 frames of one each down to 420, then 61 a frame.
    ASSERT_GE(seen.size(), 181u);
    // The button is held all along, yet the first 180 frames take one each: 600 - 180 = 420. From
    // there a frame takes its own one and 60 more, so the next values are 359 and 298.
    EXPECT_EQ(seen[179], 420);
    EXPECT_EQ(seen[180], 359);
    EXPECT_EQ(seen[181], 298);
    EXPECT_EQ(requests, std::vector<u32>{25});
    // Seven frames of 61 take 420 down to -7 (420 - 427), the first value below 1, and the request
    // comes in that same frame.
    EXPECT_EQ(seen.size(), 180u + 7u);
    // The analogue edges count when no button is pressed; the first that
    // answers stops the tests.
    fresh();
    // Below 420, so shortening is already allowed in this first frame: 300 - 1 - 60 = 239.
    timer = 300;
    rig.answer_with(0x4536F0, 0);
    rig.answers[0x453780] = [](const PcRaceCall& c) { return c.args[0] == 1 ? 1u : 0u; };
    mode23_control_49a480(rig.race);
    // The log holds the question for 1 and none for 2, which shows that the first answer ends the
    // search.
    EXPECT_EQ(rig.of(0x453780), (Calls{{0x453780, {1}}}));
    EXPECT_EQ(timer, 239);
    // Each of the three inputs alone shortens the countdown, by any answer
    // other than 0; none of them leaves the frame's one.
    const struct {
        u32 button, edge1, edge2;
        int timer;
    } inputs[] = {{0, 0, 0, 299}, {0x100, 0, 0, 239}, {0, 0x100, 0, 239}, {0, 0, 0x100, 239}};
    // 0x100 in each place shows that the full answer is tested here, unlike the flags of mode 20,
    // where 0x100 counts as clear. With no input the timer drops from 300 to 299, with any one of
    // them to 239.
    for (const auto& c : inputs) {
        fresh();
        timer = 300;
        rig.answer_with(0x4536F0, c.button);
        rig.answers[0x453780] = [&c](const PcRaceCall& k) { return k.args[0] == 1 ? c.edge1 : c.edge2; };
        mode23_control_49a480(rig.race);
        EXPECT_EQ(timer, c.timer) << c.button << " " << c.edge1 << " " << c.edge2;
    }
}

// ---- Mode 29 ---------------------------------------------------------------------------

TEST_F(Modes, ExitModeAsksForTheReturnAndShutsTheRaceDown) {
    // One snapshot covers both calls below, since fresh() does not touch guest memory.
    const auto diff = GuestDiff::writable(m);
    mode29_control_49b130(rig.race);
    EXPECT_EQ(requests, std::vector<u32>{28});
    EXPECT_EQ(rig.calls, (Calls{{0x43F8C0, {28}}}));
    fresh();
    mode29_exit_49b140(rig.race);
    // The order is part of the check: 0x401030 first, then the eighteen closing calls, then the
    // shutdown calls.
    EXPECT_EQ(rig.calls, join({{{0x401030, {0}}},
                               kEventsClose,
                               {{0x428600, {}}, {0x487240, {}}, {0x44FCC0, {0}}, {0x44FCE0, {0}}}}));
    EXPECT_TRUE(diff.wrote(GuestWrites()));  // calls alone
}

// ---- The shared animation and the result input ----------------------------------------

TEST_F(Modes, SharedAnimationSlots) {
    // Each picture gets a new number, counting up from 10, so a handle shows which call made it:
    // 10 and 11 come from kind 1, 12 from kind 2 and 13 from the remade slot one.
    rig.answers[0x428320] = [n = 10u](const PcRaceCall&) mutable { return n++; };
    const auto first = GuestDiff::writable(m);
    common_anim_4b72f0(rig.race, 1);
    EXPECT_EQ(rig.calls, (Calls{{0x428320, {0x330001, 1, 0}}, {0x428320, {0x330000, 1, 0}}}));
    EXPECT_TRUE(first.wrote(GuestWrites().u32(0x687774, 10).u32(0x687778, 11).u32(0x842888, 1)));
    // The same kind again makes nothing.
    fresh();
    const auto again = GuestDiff::writable(m);
    common_anim_4b72f0(rig.race, 1);
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_TRUE(again.wrote(GuestWrites()));
    // Kind 2 replaces slot two.
    common_anim_4b72f0(rig.race, 2);
    // The old handle 11 is given back before its replacement is made. Slot one is not touched, so
    // its 10 stays in use.
    EXPECT_EQ(rig.calls, (Calls{{0x4285A0, {11}}, {0x428320, {0x330000, 1, 0}}}));
    EXPECT_EQ(m.u32(0x687778), 12u);
    // Kind 0 clears slot two and keeps slot one, making it when missing.
    fresh();
    // Slot one is emptied by hand to force the missing case. Kind 0 then makes it again, as 13,
    // before it gives back slot two's 12.
    m.put32(0x687774, 0xFFFFFFFF);
    common_anim_4b72f0(rig.race, 0);
    EXPECT_EQ(rig.calls, (Calls{{0x428320, {0x330001, 1, 0}}, {0x4285A0, {12}}}));
    EXPECT_EQ(m.u32(0x687774), 13u);
    EXPECT_EQ(m.u32(0x687778), 0xFFFFFFFFu);
    EXPECT_EQ(m.u32(0x842888), 0u);
    // The release lets both handles go as they stand.
    fresh();
    common_anim_release_4b7630(rig.race);
    // Slot two is already empty, and its 0xFFFFFFFF is still passed to 0x4285A0: the release does
    // not test the handles first.
    EXPECT_EQ(rig.calls, (Calls{{0x4285A0, {13}}, {0x4285A0, {0xFFFFFFFF}}}));
    EXPECT_EQ(m.u32(0x687774), 0xFFFFFFFFu);
}

// A press counts while the screen word is zero or negative and is ignored once it is positive. The
// case of -3 shows that the word is compared as signed, since read as unsigned it would be a large
// positive number.
TEST_F(Modes, ResultInputFollowsTheScreenWord) {
    struct Case {
        int word;
        u32 pressed;
        u32 want;
    };
    const Case cases[] = {{0, 1, 1}, {0, 4, 1}, {0, 0, 0}, {-3, 1, 1}, {1, 1, 0}, {1, 4, 0}, {5, 0xFF, 0}};
    for (const Case& c : cases) {
        m.put32(kObject + 1304, static_cast<u32>(c.word));
        // Reports the pressed bits among those asked for. Buttons 1 and 4 both have to come back
        // as a plain 1, so the answer is a yes or no and not the mask. The lambda refers to c, so
        // it is valid for this round only and each round installs its own.
        rig.answers[0x4536F0] = [&c](const PcRaceCall& call) { return call.args[0] & c.pressed; };
        const auto diff = GuestDiff::writable(m);
        EXPECT_EQ(result_input_4bfb20(rig.race), c.want) << c.word << " " << c.pressed;
        EXPECT_TRUE(diff.wrote(GuestWrites()));  // an answer only
    }
}

// ---- Mode 25 ---------------------------------------------------------------------------

TEST_F(Modes, ResultScreenEntry) {
    for (const u32 variant : {0u, 1u}) {
        fresh();
        m.put32(0x780258, variant);
        m.put32(0x78024C, 3);
        // The step and rank words start at 9 so that both resets show in the diff. In variant 1
        // the rank must go to 0 and must not keep the 9 of an earlier race.
        m.put32(0x836D08, 9);
        m.put32(0x8367AC, 9);
        rig.answer_with(0x47EF30, 4);
        rig.answer_with(0x428320, 20);
        const auto diff = GuestDiff::writable(m);
        mode25_init_49a790(rig.race);
        Calls want = {{0x43F900, {180}}, {0x42DEB0, {52, 9}}, {0x429920, {52, 9}}, {0x401000, {0, 28, 1}}};
        // The argument 3 is the word seeded at 0x78024C, and the answer 4 is what lands in the
        // rank word at 0x8367AC.
        if (variant == 0) want.push_back({0x47EF30, {3}});
        want.push_back({0x428320, {0x330001, 1, 0}});
        want.push_back({0x428320, {0x330000, 1, 0}});
        EXPECT_EQ(rig.calls, want);
        // The rank (asked in variant 0 only), the step reset, the shared
        // animation's two slots and its kind.
        EXPECT_TRUE(diff.wrote(GuestWrites()
                                   .u32(0x8367AC, variant == 0 ? 4u : 0u)
                                   .u32(0x836D08, 0)
                                   .u32(0x687774, 20)
                                   .u32(0x687778, 20)
                                   .u32(0x842888, 1)))
            << variant;
        // SetUp runs once per test, not per round. Without this the second variant would find kind
        // 1 already shown and make no pictures, and its expected log would fail.
        m.put32(0x842888, 0);
        m.put32(0x687774, 0xFFFFFFFF);
        m.put32(0x687778, 0xFFFFFFFF);
    }
}

// Walks the step word at 0x836D08 from 0 to 2. Step 0 needs both load answers, and step 1 needs
// the done flag at 0x8420FC; once met, they can pass in the same frame.
TEST_F(Modes, ResultScreenSteps) {
    rig.answer_with(0x42DF90, 1);
    rig.answer_with(0x4299A0, 0);
    rig.answer_with(0x43F980, 0);
    timer = 180;
    mode25_control_49a800(rig.race);
    EXPECT_EQ(m.u32(0x836D08), 0u);  // the bank is not loaded yet
    EXPECT_TRUE(rig.of(0x440110).empty());
    // That bank loaded but not the sprite banks (0x42DF90): still waiting.
    fresh();
    rig.answer_with(0x42DF90, 0);
    rig.answer_with(0x4299A0, 1);
    mode25_control_49a800(rig.race);
    EXPECT_EQ(m.u32(0x836D08), 0u);
    EXPECT_TRUE(rig.of(0x440110).empty());
    rig.answer_with(0x42DF90, 1);
    rig.answer_with(0x4299A0, 0);
    // Loaded: the display event starts, by preset, and step 1 runs in the
    // same frame; the done flag takes it on to step 2 too.
    for (const auto& [preset, record] : {std::pair{3u, 80u}, {1u, 21u}, {2u, 80u}, {4u, 21u}, {0x10002u, 21u}}) {
        fresh();
        m.put32(0x836D08, 0);
        m.put32(0x8420FC, 1);
        rig.answer_with(0x4299A0, 1);
        rig.answer_with(0x43F960, preset);
        mode25_control_49a800(rig.race);
        EXPECT_EQ(rig.of(0x440110), (Calls{{0x440110, {392, record}}}));
        EXPECT_EQ(m.u32(0x836D08), 2u);
        // The exit question comes once per frame, even though this frame runs through several
        // steps.
        EXPECT_EQ(rig.of(0x43F980).size(), 1u);
    }
    // Step 1 waits for the done flag.
    fresh();
    m.put32(0x836D08, 1);
    m.put32(0x8420FC, 0);
    const auto waits = GuestDiff::writable(m);
    mode25_control_49a800(rig.race);
    EXPECT_TRUE(waits.wrote(GuestWrites()));  // the step word stays at 1
}

// Each table case starts in step 2 with the timer running out. Variant 0 goes to 26 with a
// non-zero rank and to 27 without one; variant 1 goes to 27 even with rank 3.
TEST_F(Modes, ResultScreenNextMode) {
    struct Case {
        const char* name;
        u32 variant, over, rank;
        std::vector<u32> want;
    };
    const Case cases[] = {
        {"LAN race with a name entry", 4, 1, 0, {27, 26}},
        {"LAN race without", 3, 0, 0, {27, 27}},
        {"ranked single race", 0, 0, 3, {26}},
        {"unranked", 0, 0, 0, {27}},
        {"rank outside variant 0", 1, 0, 3, {27}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        m.put32(0x780258, c.variant);
        m.put32(0x8367AC, c.rank);
        m.put32(0x836D08, 2);
        rig.answer_with(0x450240, c.over);
        rig.answer_with(0x43F980, 0);
        timer = 1;
        mode25_control_49a800(rig.race);
        EXPECT_EQ(requests, c.want);
    }
    // Before the timer, the confirm input.
    fresh();
    m.put32(0x780258, 0);
    m.put32(0x8367AC, 0);
    m.put32(kObject + 1304, 0);
    // With 100 frames left the timer cannot be the cause, so the request has to come from the
    // button.
    timer = 100;
    rig.answer_with(0x4536F0, 4);
    mode25_control_49a800(rig.race);
    EXPECT_EQ(requests, std::vector<u32>{27});
}

TEST_F(Modes, ResultScreenLeaveKeepsThePicturesForTheNameEntryAndGameOver) {
    for (const u32 next : {26u, 27u, 10u}) {
        fresh();
        rig.answer_with(0x43F8E0, next);
        const auto diff = GuestDiff::writable(m);
        mode25_exit_49a920(rig.race);
        EXPECT_TRUE(diff.wrote(GuestWrites())) << next;
        Calls want = {{0x4401D0, {392}}, {0x43F8E0, {}}};
        // For 26 and 27 bank 52 stays loaded; any other next mode, here 10, releases it through
        // both release calls. The game over's own leave releases the same bank later.
        if (next == 10) want.insert(want.end(), {{0x42DFB0, {52}}, {0x4299C0, {52}}});
        EXPECT_EQ(rig.calls, want) << next;
    }
}

// ---- Mode 31 ---------------------------------------------------------------------------

TEST_F(Modes, ModeThirtyOne) {
    rig.answer_with(0x428320, 5);
    // The entry loads a timer of 0, so the mode does not wait on time: once step 2 is reached, the
    // next timer call answers that it is up.
    mode31_init_49ab90(rig.race);
    EXPECT_EQ(rig.calls, (Calls{{0x43F900, {0}},
                                {0x42DEB0, {61, 9}},
                                {0x42DEB0, {18, 9}},
                                {0x42DEB0, {20, 9}},
                                {0x42DEB0, {21, 9}},
                                {0x429920, {61, 9}},
                                {0x42DEB0, {54, 9}},
                                {0x429920, {54, 9}},
                                {0x42DEB0, {55, 9}},
                                {0x429920, {55, 9}},
                                {0x428320, {0x330001, 1, 0}},
                                {0x428320, {0x330000, 1, 0}}}));
    fresh();
    rig.answer_with(0x42DF90, 1);
    rig.answer_with(0x4299A0, 1);
    rig.answer_with(0x4B0960, 1);
    rig.answer_with(0x43F980, 0);
    // The first frame starts the two display events and stops at step 1. The name entry is not
    // asked about until the next frame, although its answer is already set to done.
    mode31_control_49ac00(rig.race);
    EXPECT_EQ(rig.of(0x440110), (Calls{{0x440110, {395, 30}}, {0x440110, {383, 23}}}));
    EXPECT_EQ(m.u32(0x836D0C), 1u);
    EXPECT_TRUE(rig.of(0x4B0960).empty());
    // The name entry done: step 2 in the same frame, the zero timer at once.
    mode31_control_49ac00(rig.race);
    EXPECT_EQ(m.u32(0x836D0C), 2u);
    EXPECT_EQ(requests, std::vector<u32>{27});
    fresh();
    const auto left = GuestDiff::writable(m);
    mode31_exit_49ac80(rig.race);
    EXPECT_TRUE(left.wrote(GuestWrites()));  // closes and releases: calls alone
    // The releases mirror the entry: the six banks loaded through 0x42DEB0 go back through
    // 0x42DFB0 and the three loaded through 0x429920 through 0x4299C0. A bank added to the entry
    // needs its release here too.
    EXPECT_EQ(rig.calls, (Calls{{0x4401D0, {395}},
                                {0x427630, {}},
                                {0x4401D0, {383}},
                                {0x42DFB0, {61}},
                                {0x42DFB0, {18}},
                                {0x42DFB0, {20}},
                                {0x42DFB0, {21}},
                                {0x42DFB0, {54}},
                                {0x42DFB0, {55}},
                                {0x4299C0, {61}},
                                {0x4299C0, {54}},
                                {0x4299C0, {55}}}));
}

// Mode 31's steps: the display starts once both bank sets are loaded, the name
// entry's end takes step 1 on to 2, and only step 2 leaves at the timer;
// any other step does nothing.
TEST_F(Modes, ModeThirtyOneStepsByTheirInputs) {
    struct Case {
        const char* what;
        u32 step, banks_42df90, banks_4299a0, entry_done;
        int timer;
        u32 next;
        bool display, leaves;
    };
    const Case cases[] = {
        {"0: both loaded", 0, 1, 1, 1, 1, 1, true, false},
        {"0: 0x42DF90's banks not loaded", 0, 0, 1, 1, 1, 0, false, false},
        {"0: 0x4299A0's bank not loaded", 0, 1, 0, 1, 1, 0, false, false},
        {"1: the entry running", 1, 1, 1, 0, 1, 1, false, false},
        {"1: the entry done, the timer out", 1, 1, 1, 1, 1, 2, false, true},
        {"1: the entry done, the timer running", 1, 1, 1, 1, 5, 2, false, false},
        {"2: the timer out", 2, 1, 1, 1, 1, 2, false, true},
        {"2: the timer running", 2, 1, 1, 1, 5, 2, false, false},
        {"3: nothing", 3, 1, 1, 1, 1, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        m.put32(0x836D0C, c.step);
        rig.answer_with(0x42DF90, c.banks_42df90);
        rig.answer_with(0x4299A0, c.banks_4299a0);
        rig.answer_with(0x4B0960, c.entry_done);
        rig.answer_with(0x43F980, 0);
        timer = c.timer;
        const auto diff = GuestDiff::writable(m);
        mode31_control_49ac00(rig.race);
        // The step word alone, where it moves.
        EXPECT_TRUE(diff.wrote(c.next != c.step ? GuestWrites().u32(0x836D0C, c.next) : GuestWrites()));
        EXPECT_EQ(rig.of(0x440110).size(), c.display ? 2u : 0u);
        EXPECT_EQ(requests, c.leaves ? std::vector<u32>{27} : std::vector<u32>{});
        // The name entry is asked about in step 1 only.
        EXPECT_EQ(rig.of(0x4B0960).size(), c.step == 1 ? 1u : 0u);
    }
}

// ---- Mode 27 ---------------------------------------------------------------------------

TEST_F(Modes, GameOverEntry) {
    struct Case {
        const char* name;
        u32 game_byte, over, variant;
        bool stops, lan;
    };
    const Case cases[] = {
        {"race over 6", 0, 6, 0, true, false},
        {"race over 7, LAN", 0, 7, 4, true, true},
        {"race over 2", 0, 2, 3, false, true},
        {"game byte set", 1, 6, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        m.put32(0x780258, c.variant);
        m.put32(0x67EE3C, 0);
        m.put8(0x836CE0, 1);
        rig.answer_with(0x43F860, c.game_byte);
        rig.answer_with(0x450240, c.over);
        // The two words start at 0 so that the reset's 2 and 15 show as changes. A store of a
        // value already there would not show.
        m.put32(0x7F1960, 0);
        m.put32(0x7F196C, 0);
        const auto diff = GuestDiff::writable(m);
        mode27_init_49adc0(rig.race);
        Calls want = {{0x43F900, {240}}, {0x42E020, {0, 0, 240}}, {0x455710, {}}, {0x43F860, {}}};
        // The race-over question is asked only when the game byte is 0. In the last case its
        // answer of 6 is installed but never read.
        if (c.game_byte == 0) want.push_back({0x450240, {}});
        if (c.stops) want = join({want, {{0x427630, {}}, {0x428600, {}}}, kSuspend});
        if (c.lan) want.push_back({0x4EDCE0, {16}, 0x659930});
        EXPECT_EQ(rig.calls, want);
        // The race closed when it stops (its attract data reset with the
        // suspension), and the game-over word.
        GuestWrites written;
        if (c.stops) written.u8(0x836CE0, 0).u32(0x7F1960, 2).u32(0x7F196C, 15);
        EXPECT_TRUE(diff.wrote(written.u32(0x67EE3C, 1)));
        EXPECT_EQ(timer, 240);
    }
}

TEST_F(Modes, GameOverControlAndLeave) {
    rig.answer_with(0x43F980, 1);
    // Two frames: the first leaves 1 on the timer and makes no request, the second reaches 0 and
    // asks for 28. The exit answer is handled in the first frame without ending the mode.
    timer = 2;
    mode27_control_49aea0(rig.race);
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(rig.of(0x43F990), (Calls{{0x43F990, {29}}}));
    mode27_control_49aea0(rig.race);
    EXPECT_EQ(requests, std::vector<u32>{28});
    fresh();
    m.put32(0x780258, 0);
    rig.answer_with(0x48B1F0, 7);
    mode27_exit_49aed0(rig.race);
    // A copy, so that the start and the tail can be cut out by iterators. The size check below
    // comes before that arithmetic.
    const Calls calls = rig.calls;
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(Calls(calls.begin(), calls.begin() + 2), (Calls{{0x401030, {0}}, {0x401030, {1}}}));
    EXPECT_EQ(rig.of(0x48B1F0).size(), 1u);  // the statistics step
    EXPECT_EQ(Calls(calls.end() - 2, calls.end()), (Calls{{0x42DFB0, {52}}, {0x4299C0, {52}}}));
    // The eighteen closing calls must stand directly before the two releases of bank 52, so events
    // are closed before the pictures go.
    EXPECT_EQ(Calls(calls.end() - 2 - kEventsClose.size(), calls.end() - 2), kEventsClose);
    EXPECT_EQ(m.u16(0x7D3AC4), 1u);  // one more race booked
}

// ---- Mode 28 ---------------------------------------------------------------------------

TEST_F(Modes, ReturnToTheMenusSteps) {
    const Calls release = join({{{0x44FD00, {}}, {0x42EBF0, {}}, {0x4489F0, {}}},
                                kReleaseCourse,
                                {{0x42DFD0, {}}, {0x429A10, {}}, {0x47ED40, {}}, {0x465FA0, {}}, {0x451A00, {}},
                                 {0x4276B0, {}}}});
    m.put32(0x836D10, 3);
    m.put32(0x836D14, 0xA5A5A5A5);  // the word beside the step, so a store past it shows
    const auto entry = GuestDiff::writable(m);
    mode28_init_49b170(rig.race);
    EXPECT_EQ(rig.calls, (Calls{{0x428600, {}}, {0x401030, {0}}}));
    EXPECT_TRUE(entry.wrote(GuestWrites().u32(0x836D10, 0)));  // the step reset alone
    // The busy word holds every step.
    m.put32(0x8A8CDC, 1);
    fresh();
    const auto busy = GuestDiff::writable(m);
    mode28_control_49af90(rig.race);
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_TRUE(busy.wrote(GuestWrites()));
    m.put32(0x8A8CDC, 0);
    for (const u32 variant : {1u, 5u, 6u, 7u}) {
        SCOPED_TRACE(variant);
        const bool waits = variant == 5 || variant == 6;
        m.put32(0x836D10, 0);
        m.put32(0x780258, variant);
        // With the game byte at 0, a menu word of 1 selects the loading path, which is why step 0
        // calls 0x4999D0 and step 3 asks for 32. With 0 here the target would be 10.
        m.put32(0x65994C, 1);
        rig.answer_with(0x43F860, 0);
        fresh();
        mode28_control_49af90(rig.race);
        EXPECT_EQ(rig.calls, join({kEventsClose, {{0x43F860, {}}, {0x4999D0, {}}}}));
        fresh();
        mode28_control_49af90(rig.race);
        Calls want = release;
        if (waits) want.insert(want.end(), {{0x496170, {}}, {0x4E85E0, {}}});
        EXPECT_EQ(rig.calls, want);
        EXPECT_EQ(m.u32(0x836D10), waits ? 2u : 3u);
        if (waits) {
            // Both answers count by their low byte. 0x100 is still a no, and the second question
            // is not even asked; 1 with 0x200 also waits; only 1 and 1 lead to step 3.
            rig.answer_with(0x496180, 0x100);
            fresh();
            mode28_control_49af90(rig.race);
            EXPECT_EQ(rig.calls, (Calls{{0x496180, {}}}));
            rig.answer_with(0x496180, 1);
            rig.answer_with(0x4E8620, 0x200);
            mode28_control_49af90(rig.race);
            EXPECT_EQ(m.u32(0x836D10), 2u);
            rig.answer_with(0x4E8620, 1);
            mode28_control_49af90(rig.race);
            EXPECT_EQ(m.u32(0x836D10), 3u);
            EXPECT_TRUE(requests.empty());
        }
        fresh();
        mode28_control_49af90(rig.race);
        EXPECT_EQ(rig.calls, (Calls{{0x43F860, {}}, {0x43F8C0, {32}}, {0x450230, {0}}, {0x455730, {}}}));
        // Step 3 has no step after it. The word stays at 3, so another frame in this mode would
        // make the request again.
        EXPECT_EQ(m.u32(0x836D10), 3u);
    }
}

TEST_F(Modes, ReturnToTheMenusTarget) {
    struct Case {
        u32 game_byte, reward, menu_word, want;
        bool loading;
    };
    // With the game byte set, the reward decides between 36 and 32. With it clear, the reward is
    // ignored and the menu word decides between 32 and 10. Only the last case shows the shared
    // animation in place of the loading call.
    const Case cases[] = {{1, 1, 0, 36, true}, {1, 0, 0, 32, true}, {0, 1, 1, 32, true}, {0, 1, 0, 10, false}};
    for (const Case& c : cases) {
        fresh();
        rig.answer_with(0x43F860, c.game_byte);
        rig.answer_with(0x499890, c.reward);
        rig.answer_with(0x428320, 1);
        m.put32(0x65994C, c.menu_word);
        m.put32(0x836D10, 0);
        mode28_control_49af90(rig.race);
        EXPECT_EQ(rig.of(0x4999D0).size(), c.loading ? 1u : 0u);
        EXPECT_EQ(rig.of(0x428320).empty(), c.loading);
        // Jumps from step 1 to step 3, since the release in between has no part in choosing the
        // target.
        m.put32(0x836D10, 3);
        mode28_control_49af90(rig.race);
        EXPECT_EQ(requests, std::vector<u32>{c.want});
        // Empties both slots so that handles made in one case are not taken as still held by a
        // following one.
        m.put32(0x687774, 0xFFFFFFFF);
        m.put32(0x687778, 0xFFFFFFFF);
    }
}

// ---- Mode 35 ---------------------------------------------------------------------------

TEST_F(Modes, ContinueScreenFirstPicture) {
    struct Case {
        u32 flag, grade, word_495b20, flag_495b80, want;
    };
    // With the flag clear the first picture is 0x2B004A whatever the rest says. With it set, grade
    // 4 gives 0x2B0067 and grades 3, 7 and 0xFFFFFFFF give 0x2B0066. Grade 5 with the word at 2
    // goes by the last flag: 1 gives 0x2B0067, 0 gives 0x2B0066.
    const Case cases[] = {
        {0, 0, 1, 1, 0x2B004A}, {1, 3, 1, 0, 0x2B0066}, {1, 7, 1, 0, 0x2B0066}, {1, 4, 1, 0, 0x2B0067},
        {1, 5, 2, 1, 0x2B0067}, {1, 5, 2, 0, 0x2B0066}, {1, 0xFFFFFFFF, 1, 0, 0x2B0066},
    };
    for (const Case& c : cases) {
        fresh();
        rig.answer_with(0x4957F0, c.flag);
        rig.answer_with(0x496510, c.grade);
        rig.answer_with(0x495B20, c.word_495b20);
        rig.answer_with(0x495B80, c.flag_495b80);
        rig.answer_with(0x428320, 44);
        m.put32(0x836D28, 5);
        // Filled with a pattern so that the new handle 44 shows in the diff, whatever the word
        // held before.
        m.put32(0x67F63C, 0xA5A5A5A5);
        const auto diff = GuestDiff::writable(m);
        mode35_init_49b7e0(rig.race);
        EXPECT_EQ(rig.of(0x428320), (Calls{{0x428320, {c.want, 1, 5}}})) << c.flag << " " << c.grade;
        // The first picture's handle and the step reset.
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x67F63C, 44).u32(0x836D28, 0))) << c.flag << " " << c.grade;
        EXPECT_EQ(timer, 1);
    }
}

// The screen takes two frames here. The first makes the second picture and moves to step 1, the
// next reads the buttons, so a button already down in the first frame does not yet choose
// anything.
TEST_F(Modes, ContinueScreenChoices) {
    struct Case {
        const char* name;
        u32 flag, open, pressed;
        u32 second, request;  // 0: none
        bool unlock;
    };
    // Buttons 4 and 8 give modes 30 and 28. When the next entry is open, 4 also calls 0x495A60 to
    // unlock it, while 16 goes to mode 30 without that call. When it is not open, 16 does nothing.
    const Case cases[] = {
        {"confirm restarts", 0, 0, 4, 0x2B0068, 30, false},
        {"cancel returns", 0, 0, 8, 0x2B0068, 28, false},
        {"next entry open: confirm unlocks", 1, 1, 4, 0x2B0069, 30, true},
        {"next entry open: button 16", 1, 1, 16, 0x2B0069, 30, false},
        {"button 16 without the open entry", 1, 0, 16, 0x2B0068, 0, false},
        {"nothing pressed", 1, 1, 0, 0x2B0069, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        m.put32(0x836D28, 0);
        m.put32(0x67F63C, 3);
        m.put32(kObject + 1304, 0);
        rig.answer_with(0x4957F0, c.flag);
        rig.answer_with(0x4959E0, c.open);
        rig.answer_with(0x428880, 4);
        rig.answer_with(0x428320, 6);
        rig.answers[0x4536F0] = [&c](const PcRaceCall& call) { return call.args[0] & c.pressed; };
        mode35_control_49d9c0(rig.race);
        EXPECT_EQ(rig.of(0x428320), (Calls{{0x428320, {c.second, 1, 5}}}));
        EXPECT_EQ(m.u32(0x836D28), 1u);
        EXPECT_TRUE(requests.empty());
        mode35_control_49d9c0(rig.race);
        EXPECT_EQ(requests, c.request ? std::vector<u32>{c.request} : std::vector<u32>{});
        EXPECT_EQ(rig.of(0x495A60).size(), c.unlock ? 1u : 0u);
        EXPECT_EQ(rig.of(0x4249F0), (c.request ? Calls{{0x4249F0, {64}}} : Calls{}));
        if (c.request) {
            EXPECT_EQ(timer, 0);
        }
    }
    // The flag read again for the picture: gone by then, the plain one.
    for (const auto& [again, second] : {std::pair{1u, 0x2B0069u}, {0x100u, 0x2B0068u}}) {
        SCOPED_TRACE(again);
        fresh();
        m.put32(0x836D28, 0);
        // The first question answers 1 and later ones the value under test. 0x100 has a zero low
        // byte, so the second reading counts as clear and picture 0x2B0068 is made although the
        // next entry is open.
        rig.answers[0x4957F0] = [n = 0, a = again](const PcRaceCall&) mutable { return n++ == 0 ? 1u : a; };
        rig.answer_with(0x4959E0, 1);
        rig.answer_with(0x4536F0, 0);
        mode35_control_49d9c0(rig.race);
        EXPECT_EQ(rig.of(0x428320), (Calls{{0x428320, {second, 1, 5}}}));
    }
    // A positive screen word holds the choice.
    fresh();
    // The loop above left the step at 1, so this frame is a choosing frame. Every button is
    // reported as pressed, and the screen word stops the mode before it asks about any of them.
    m.put32(kObject + 1304, 1);
    rig.answer_with(0x4536F0, 0xFF);
    mode35_control_49d9c0(rig.race);
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(rig.of(0x4536F0).empty());
}

// Leaves twice, first with the race closed and then with it open. Both times the two pictures go
// first and the game over's leave follows.
TEST_F(Modes, ContinueScreenLeave) {
    m.put32(0x67F63C, 4);
    m.put32(0x67F640, 5);
    m.put8(0x836CE0, 0);
    const auto diff = GuestDiff::writable(m);
    mode35_exit_49dae0(rig.race);
    EXPECT_TRUE(diff.wrote(GuestWrites().u16(0x7D3AC4, 1)));  // the game over's leave books the race
    ASSERT_GE(rig.calls.size(), 4u);
    EXPECT_EQ(Calls(rig.calls.begin(), rig.calls.begin() + 4),
              (Calls{{0x4285A0, {4}}, {0x4285A0, {5}}, {0x401030, {0}}, {0x401030, {1}}}));
    // With the race still open it is closed first.
    fresh();
    // fresh() keeps guest memory, so the race count goes on from the first leave: the expected
    // value below is 2, not 1.
    m.put8(0x836CE0, 1);
    const auto open = GuestDiff::writable(m);
    mode35_exit_49dae0(rig.race);
    // The race close resets the attract data; the flag cleared; the race booked.
    EXPECT_TRUE(open.wrote(GuestWrites().u8(0x7F1960, 2).u8(0x7F196C, 15).u8(0x836CE0, 0).u16(0x7D3AC4, 2)));
    EXPECT_EQ(m.u8(0x836CE0), 0);
    // Index 2 is the first place after the two picture releases, so the race is closed before the
    // game over's leave begins its own calls.
    EXPECT_EQ(rig.calls.at(2), (Call{0x440A30, {386, 1}}));
}

}  // namespace
