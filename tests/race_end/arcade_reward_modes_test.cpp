// Modes 7 and 9 to 12 around the arcade result screens, the camera and
// arcade resets, the reward mode 36 and the restart mode 30, over a
// recording call service: exact call logs and the edge cases as tables.
#include <gtest/gtest.h>

#include <cstring>

#include "bridge/bytes.h"
#include "race/race_end.h"
#include "race_end/end_modes.h"
#include "race_end/race_end_routines.h"
#include "race_end/race_end_runner.h"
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
using Calls = std::vector<Call>;

// 0x799D18 holds a pointer to this block and 0x799C28 one to kWork, so SetUp has to store both
// addresses before a mode can reach the fields that the tests check at offsets from here.
constexpr u32 kCar = 0x7804B0;
constexpr u32 kWork = 0x780440;
constexpr u32 kOverride = 0x82E7C0;
constexpr u32 kRewards = 0x5C1E58;
// Five separate bytes that mode 10's entry and mode 12's exit both set to 0xFF. They are not
// contiguous, so SetUp maps each as a block of its own.
constexpr u32 kSelectionBytes[] = {0x655B59, 0x830364, 0x830374, 0x83036D, 0x83036C};

// GoogleTest builds a new fixture for each test, so memory, answers and logs do not carry over
// between tests. `m` refers into `rig`, which must therefore stay declared before it.
struct ArcadeModes : ::testing::Test {
    RecordingRig rig;
    PcRaceMemory& m = rig.memory;
    std::vector<u32> requests;

    void SetUp() override {
        // Blocks begin as zeros and later tests count on it: the first mode 10 frame starts at
        // step 0 without a store to 0x830368, and the camera reset check expects 0 at offset 40, a
        // word which that reset leaves alone.
        for (auto [address, length] : std::initializer_list<std::pair<u32, std::size_t>>{
                 {0x780258, 4},  {0x799D18, 4},   {kCar, 4336},    {0x7F1958, 32},   {0x830368, 4},
                 {0x83037C, 4},  {0x830380, 4},   {0x655B5C, 48},  {0x79FB4C, 1},    {0x799C28, 4},
                 {kWork, 112},   {kOverride, 48}, {0x653788, 144}, {0x651758, 8240}, {0x6840EC, 12},
                 {0x687774, 8},  {0x842888, 4},   {0x842820, 104}, {0x67EE38, 28},   {0x8366AC, 20},
                 {kRewards, 648}, {0x836D10, 4},  {0x67F614, 4},   {0x8A8CDC, 4},    {0x8369B4, 812}})
            rig.block(address, length);
        for (u32 a : kSelectionBytes) rig.block(a, 1);
        m.put32(0x799D18, kCar);
        m.put32(0x799C28, kWork);
        // Twelve distinct codes fill the 48 bytes, so a code in a call log names its entry: 0x100
        // is entry 0 and 0x105 is entry 5.
        for (u32 i = 0; i < 12; ++i) m.put32(0x655B5C + 4 * i, 0x100 + i);
        m.put32(0x687774, 0xFFFFFFFF);
        m.put32(0x687778, 0xFFFFFFFF);
        // 0x43F8C0 is the mode request. Its argument goes to `requests` as well as to the rig's
        // own log, so a test can check the requested mode without matching the whole call list.
        rig.answers[0x43F8C0] = [this](const PcRaceCall& c) {
            requests.push_back(c.args[0]);
            return 0u;
        };
    }
    // Empties the two logs and nothing else. Guest memory and the prepared answers stay as they
    // are, so several tests call a mode again after this and go on from the state it left.
    void fresh() {
        rig.calls.clear();
        requests.clear();
    }
    // Reward `index`: sprite codes of slots 0, 1 (animated), 2 and 3.
    void reward(u32 index, int slot0, int animated, int slot2, int slot3) {
        // Records are 72 bytes apart and the table holds nine of them (648 bytes), so index 0 to 8
        // stays inside the mapped block. A code of -1 is stored as 0xFFFFFFFF and means that the
        // slot gets no sprite.
        const u32 r = kRewards + 72 * index;
        m.put32(r + 0, static_cast<u32>(slot0));
        m.put32(r + 12, static_cast<u32>(animated));
        // The words at 16 and 20 come back as the last two arguments of the 0x428460 call that
        // creates the animated sprite.
        m.put32(r + 16, 7);
        m.put32(r + 20, 9);
        m.put32(r + 24, static_cast<u32>(slot2));
        m.put32(r + 36, static_cast<u32>(slot3));
    }
};

// ---- Modes 7, 9, 11 and 12 --------------------------------------------------------------

TEST_F(ArcadeModes, ModeSevenLeavesTheRace) {
    rig.answer_with(0x428320, 3);
    mode7_init_48ae40(rig.race);
    EXPECT_EQ(rig.calls, (Calls{{0x428320, {0x330001, 1, 0}}, {0x428320, {0x330000, 1, 0}}}));
    fresh();
    mode7_control_49f360(rig.race);
    EXPECT_EQ(requests, std::vector<u32>{9});
    fresh();
    // The override record, the car's camera word and the arcade bytes hold
    // what the resets never write, so each of their stores shows.
    for (u32 i = 0; i < 48; ++i) m.put8(kOverride + i, 0xA5);
    // 0xFF means that no script runs. With the 0xA5 fill left here, the reset would look up a
    // script far outside the 144 mapped bytes of the table at 0x653788.
    m.put8(kOverride + 20, 0xFF);
    m.putf(kCar + 732, 5.0f);
    m.put8(0x842851, 0);
    m.put8(0x842850, 9);
    for (u32 a : {0x842874u, 0x84286Cu, 0x842828u}) m.put8(a, 0x5A);
    // Taken after all the preparation, so that the comparison holds the exit's own stores. It
    // compares contents: a store of the value already present does not show.
    const auto diff = GuestDiff::writable(m);
    mode7_exit_49f370(rig.race);
    EXPECT_EQ(rig.calls, (Calls{{0x44FD00, {}}, {0x42EBF0, {}}, {0x4489F0, {}}, {0x4489C0, {}}, {0x42DFD0, {}},
                                {0x429A10, {}}}));
    // The race release's attract reset, the camera reset inline (no script
    // running: no pending word) and the arcade reset.
    GuestWrites want;
    want.u8(0x7F1960, 2).u8(0x7F196C, 15).f32(kCar + 732, 0.0f);
    // Byte 20 is missing from this list because the reset stores the 0xFF that is already there.
    // The word at 40 is missing because the reset does not touch it.
    want.u32(kOverride + 24, 0).u32(kOverride + 32, 0x7F7FFFFFu).u16(kOverride + 4, 0x7FFF).u32(kOverride + 8, 0);
    // The 16-bit entries matter: the upper halves of the words at 4, 12 and 28 must keep their
    // 0xA5 fill.
    want.u32(kOverride + 44, 0).u32(kOverride + 36, 2).u16(kOverride + 28, 0).u32(kOverride + 16, 1);
    want.u32(kOverride + 0, 1).u16(kOverride + 12, 0);
    want.u8(0x842850, 0).u8(0x842874, 0).u8(0x84286C, 0).u8(0x842851, 3).u8(0x842828, 0);
    EXPECT_TRUE(diff.wrote(want));
}

TEST_F(ArcadeModes, ModeNineRoutesByThePreviousMode) {
    struct Case {
        u32 previous, want;
        bool reset;
    };
    // Coming from mode 7 leads on to mode 10 and resets the three words at 0x6840EC. The other two
    // previous modes lead to mode 3 and leave the words alone.
    for (const Case c : {Case{7, 10, true}, Case{6, 3, false}, Case{12, 3, false}}) {
        fresh();
        // The three words are written again in each round. The first case leaves them at -1, and a
        // wrong reset in a later round would then store equal values and go unnoticed.
        m.put32(0x6840EC, 5);
        rig.answer_with(0x43F8F0, c.previous);
        m.put32(0x6840F0, 6);
        m.putf(0x6840F4, 0.5f);
        const auto diff = GuestDiff::writable(m);
        mode9_control_48ae50(rig.race);
        EXPECT_EQ(requests, std::vector<u32>{c.want});
        EXPECT_EQ(rig.of(0x43F940), (c.reset ? Calls{{0x43F940, {0xFFFFFFFF}}} : Calls{}));
        EXPECT_TRUE(diff.wrote(c.reset ? GuestWrites().u32(0x6840EC, 0xFFFFFFFF).u32(0x6840F0, 0xFFFFFFFF).f32(0x6840F4, -1.0f)
                                       : GuestWrites()));
    }
}

TEST_F(ArcadeModes, ModeElevenAndTwelve) {
    struct Case {
        u32 previous, word, want;
    };
    // The word from 0x4532E0 counts when the previous mode is 12: 2 leads to mode 5 and 1 to mode
    // 10. Coming from mode 10, the same word 2 leads to mode 13.
    for (const Case c : {Case{12, 2, 5}, Case{12, 1, 10}, Case{10, 2, 13}}) {
        fresh();
        rig.answer_with(0x43F8F0, c.previous);
        rig.answer_with(0x4532E0, c.word);
        mode11_control_48b0b0(rig.race);
        EXPECT_EQ(requests, std::vector<u32>{c.want}) << c.previous << " " << c.word;
    }
    fresh();
    mode12_init_48b0f0(rig.race);
    // The log is compared as a whole, so an added, dropped or reordered call fails the test, not
    // just a changed argument.
    EXPECT_EQ(rig.calls, (Calls{{0x401030, {0}}, {0x427630, {}}, {0x4401D0, {0x17F}}, {0x4401D0, {0x181}},
                                {0x440330, {8, 24}}}));
    fresh();
    mode12_control_48b120(rig.race);
    EXPECT_EQ(requests, std::vector<u32>{11});
    fresh();
    const auto d12 = GuestDiff::writable(m);
    mode12_exit_48b2a0(rig.race);
    EXPECT_EQ(rig.calls, (Calls{{0x428600, {}}, {0x44FD00, {}}, {0x42EBF0, {}}, {0x44FCC0, {0}}, {0x4489C0, {}},
                                {0x42DFD0, {}}, {0x429A10, {}}, {0x43F940, {1}}, {0x455730, {}}}));
    // These five bytes are the full set of stores. Unlike mode 7's exit, this one must leave the
    // camera override record and the arcade bytes untouched.
    GuestWrites selections;
    for (u32 a : kSelectionBytes) selections.u8(a, 0xFF);
    EXPECT_TRUE(d12.wrote(selections));
}

// ---- Mode 10 ---------------------------------------------------------------------------

TEST_F(ArcadeModes, ModeTenEntry) {
    // The three words start from nonzero values because clearing a word that is already zero would
    // not show in the comparison.
    m.put32(0x830368, 5);
    m.put32(0x83037C, 77);
    m.put32(0x830380, 1);
    const auto diff = GuestDiff::writable(m);
    mode10_init_48b210(rig.race);
    EXPECT_EQ(rig.calls, (Calls{{0x401050, {}}, {0x49FA60, {}}, {0x45A840, {}}, {0x4276B0, {}}, {0x44DA00, {0, 0}},
                                {0x4518C0, {}}}));
    // The load step, the frame counter and the attract flag cleared, the
    // five selection bytes set.
    GuestWrites want;
    want.u32(0x830368, 0).u32(0x83037C, 0).u32(0x830380, 0);
    for (u32 a : kSelectionBytes) want.u8(a, 0xFF);
    EXPECT_TRUE(diff.wrote(want));
}

TEST_F(ArcadeModes, ModeTenLoadsInStepsAndRequestsElevenWhenTheScreensAreDone) {
    // These answers let steps 0 to 2 pass within one call and stop step 3, whose request 0x448980
    // reports as not done. The handle 0x55 from 0x46BBE0 must reappear as the first argument of
    // 0x448AD0.
    rig.answer_with(0x42DF90, 1);
    rig.answer_with(0x427700, 0);
    rig.answer_with(0x4299A0, 1);
    rig.answer_with(0x46BBE0, 0x55);
    rig.answer_with(0x448980, 0);
    rig.answer_with(0x45A920, 1);
    rig.answer_with(0x428320, 2);
    mode10_control_48ae90(rig.race);
    EXPECT_EQ(rig.calls, (Calls{{0x42DEB0, {0x2E, 8}},
                                {0x42DEB0, {0x12, 8}},
                                {0x42DEB0, {0x15, 8}},
                                {0x42DEB0, {0x2F, 2}},
                                {0x42DF90, {}},
                                {0x427700, {0}},
                                {0x429920, {0x2F, 2}},
                                {0x429920, {0x2E, 9}},
                                {0x4299A0, {}},
                                {0x46BBE0, {0}},
                                {0x448AD0, {0x55, 8}},
                                {0x448980, {}},
                                {0x43F980, {}}}));
    EXPECT_EQ(m.u32(0x830368), 3u);
    // The frame counter goes up on every control call, also while a step waits: 1 here and 3 after
    // the third call, although the second call did not advance the step.
    EXPECT_EQ(m.u32(0x83037C), 1u);
    fresh();
    mode10_control_48ae90(rig.race);
    EXPECT_EQ(m.u32(0x830368), 3u);
    // The resource request done: the first event opens, and with slot 4 at
    // rest the screens are done in the same frame.
    fresh();
    rig.answer_with(0x448980, 1);
    // The slot state is in the low two bits. 0xFC sets all the other bits, yet 0xFC & 3 is 0, so
    // the slot still counts as at rest.
    m.put8(0x79FB4C, 0xFC);
    mode10_control_48ae90(rig.race);
    EXPECT_EQ(rig.of(0x440110), (Calls{{0x440110, {4, 0x100}}, {0x440110, {0x17F, 23}}}));
    EXPECT_EQ(rig.of(0x49BA50).size(), 1u);
    EXPECT_EQ(rig.of(0x44C0B0).size(), 1u);
    EXPECT_EQ(requests, std::vector<u32>{11});
    // One call takes the step word from 3 to 9, because each step falls through to the next as
    // soon as its condition holds.
    EXPECT_EQ(m.u32(0x830368), 9u);
    EXPECT_EQ(m.u32(0x83037C), 3u);
}

TEST_F(ArcadeModes, ModeTenStepOneWaitsForTheBanksAndTheLoader) {
    const struct {
        u32 banks;   // 0x42DF90
        u32 loader;  // 0x427700(0)
        bool goes_on;
    } cases[] = {{1, 0, true}, {0, 0, false}, {1, 1, false}, {0x10000, 0x80000000u, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.banks << " " << c.loader);
        fresh();
        // The step word is set again in each round, since a round that goes on leaves it at 3.
        m.put32(0x830368, 1);
        rig.answer_with(0x42DF90, c.banks);
        rig.answer_with(0x427700, c.loader);
        rig.answer_with(0x4299A0, 1);
        rig.answer_with(0x448980, 0);
        mode10_control_48ae90(rig.race);
        EXPECT_EQ(m.u32(0x830368), c.goes_on ? 3u : 1u);
        EXPECT_EQ(rig.of(0x429920).size(), c.goes_on ? 2u : 0u);
    }
}

TEST_F(ArcadeModes, ModeTenStepSevenBySlotState) {
    struct Case {
        const char* name;
        std::uint8_t state, flags;
        u32 ready;
        bool done, replaced;
    };
    // The screens are done when 0x45A920 reports ready and the slot is either at rest or in state
    // 2 or 3 with flag bit 1 set. Flag bit 0 in state 2 replaces the picture, independently of
    // being done: flags 3 do both, flags 1 replace and keep waiting.
    const Case cases[] = {
        {"slot at rest", 0, 0, 1, true, false},
        {"at rest, not ready", 0, 0, 0, false, false},
        {"state 1 never completes", 1, 3, 1, false, false},
        {"state 2 without the last-screen bit", 2, 0, 1, false, false},
        {"state 3 with it", 3, 2, 1, true, false},
        {"state 2, replace and last", 2, 3, 1, true, true},
        {"state 2, replace only", 2, 1, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        m.put32(0x830368, 7);
        m.put8(0x79FB4C, c.state);
        m.put8(kWork + 10, c.flags);
        // With the index byte 0xFF read as signed, the lookup goes to 0x651760 - 4 = 0x65175C and
        // finds 5. That 5 is stored at kWork + 4 and selects code 0x105 from the table at
        // 0x655B5C.
        m.put32(kWork, 0x651760);
        m.put8(kWork + 21, 0xFF);  // index -1: the word before the script address
        m.put32(0x65175C, 5);
        rig.answer_with(0x45A920, c.ready);
        mode10_control_48ae90(rig.race);
        EXPECT_EQ(requests, c.done ? std::vector<u32>{11} : std::vector<u32>{});
        if (c.replaced) {
            // Slot 4 is released through 0x440200 and then opened again with the new code.
            EXPECT_EQ(rig.of(0x440200), (Calls{{0x440200, {4}}}));
            EXPECT_EQ(rig.of(0x440110), (Calls{{0x440110, {4, 0x105}}}));
            EXPECT_EQ(m.u32(kWork + 4), 5u);
        } else {
            EXPECT_TRUE(rig.of(0x440200).empty());
        }
        // Cleared so that the next replacing row has to store the 5 itself rather than pass on
        // what this one left.
        m.put32(kWork + 4, 0);
    }
}

TEST_F(ArcadeModes, ModeTenRefusesTheAttractDemoAndHonoursTheExit) {
    m.put32(0x830368, 9);
    // A nonzero answer asks for the attract demo. The mode answers it with 0x43F990(12) and still
    // makes its usual request for mode 11.
    rig.answer_with(0x43F980, 1);
    mode10_control_48ae90(rig.race);
    EXPECT_EQ(requests, std::vector<u32>{11});
    EXPECT_EQ(rig.of(0x43F990), (Calls{{0x43F990, {12}}}));
    fresh();
    m.put32(0x830368, 7);
    // The answer 1 from 0x43F980 is still in force here, because fresh() keeps answers. With the
    // attract flag already set, the frame calls 0x49BA80 once.
    m.put32(0x830380, 1);
    mode10_control_48ae90(rig.race);
    EXPECT_EQ(rig.of(0x49BA80).size(), 1u);
    for (const u32 next : {32u, 11u}) {
        fresh();
        rig.answer_with(0x43F8E0, next);
        mode10_exit_48b070(rig.race);
        Calls want = {{0x428600, {}}, {0x43F8E0, {}}};
        // The exit asks 0x43F8E0 for the next mode and adds one call, 0x4999D0, when that is 32.
        // The calls before and after it are the same for both modes.
        if (next == 32) want.push_back({0x4999D0, {}});
        want.insert(want.end(), {{0x440330, {4, 1}}, {0x4401D0, {2}}, {0x4299C0, {0x2E}}, {0x42DFB0, {0x2E}},
                                 {0x42DFB0, {0x12}}});
        EXPECT_EQ(rig.calls, want) << next;
    }
}

// ---- The resets ------------------------------------------------------------------------

TEST_F(ArcadeModes, CameraReset) {
    // Script 2: three records, the third ends it.
    m.put32(0x653788 + 8, 0x651758);
    // Each record is 44 bytes, with its kind in the first word and a pending word at offset 40.
    // Kind 31 ends the script, so records 0 and 1 are to be cleared and record 2 is not.
    for (u32 r = 0; r < 3; ++r) {
        m.put32(0x651758 + 44 * r, r == 2 ? 31 : 4);
        m.put32(0x651758 + 44 * r + 40, 1);
    }
    // A fourth record behind the end mark. Its pending word must stay 1, which shows that the
    // reset stops at the mark.
    m.put32(0x651758 + 44 * 3 + 40, 1);
    m.putf(kCar + 732, 5.0f);
    // No script comes first, while all the pending words are still 1: this round must clear none
    // of them. In the other order, script 2 would already have cleared the two words that the
    // check looks at.
    for (const u32 script : {0xFFu, 2u}) {
        m.put8(kOverride + 20, static_cast<std::uint8_t>(script));
        camera_reset_487240(rig.race);
        EXPECT_EQ(m.u32(0x651758 + 40), script == 2 ? 0u : 1u);
        EXPECT_EQ(m.u32(0x651758 + 44 + 40), script == 2 ? 0u : 1u);
        EXPECT_EQ(m.u32(0x651758 + 88 + 40), 1u);  // the end record keeps its word
        EXPECT_EQ(m.u32(0x651758 + 132 + 40), 1u);
    }
    EXPECT_EQ(m.f32(kCar + 732), 0.0f);
    // Entry i is the field at offset 4 * i. Byte 20 is back at 0xFF, no script, even after the
    // round with script 2, and 0x7F7FFFFF is the largest finite float.
    const u32 want[] = {1, 0x7FFF, 0, 0, 1, 0xFF, 0, 0, 0x7F7FFFFF, 2, 0, 0};
    for (u32 i = 0; i < 12; ++i) {
        const u32 offset = 4 * i;
        // Fields are read at the width the reset stores. The bits above a narrow field are not
        // part of the reset, so a 32-bit read would test something else.
        const u32 got = offset == 4 || offset == 12 || offset == 28 ? m.u16(kOverride + offset)
                        : offset == 20                              ? m.u8(kOverride + offset)
                                                                    : m.u32(kOverride + offset);
        EXPECT_EQ(got, want[i]) << offset;
    }
    EXPECT_TRUE(rig.calls.empty());
    m.put8(0x842828, 1);
    m.put8(0x84286C, 1);
    m.put8(0x842874, 1);
    arcade_reset_4b6f80(rig.race);
    EXPECT_EQ(m.u8(0x842828), 0);
    EXPECT_EQ(m.u8(0x84286C), 0);
    EXPECT_EQ(m.u8(0x842874), 0);
    EXPECT_EQ(m.u8(0x842851), 3);
}

// ---- Mode 36 ---------------------------------------------------------------------------

TEST_F(ArcadeModes, RewardEntryAndLoading) {
    // Entry sets the state to 0, which a zeroed block already holds, so another value is needed
    // here for the store to show.
    m.put32(0x67EE50, 0xA5A5A5A5);
    const auto entry = GuestDiff::writable(m);
    mode36_init_4981a0(rig.race);
    EXPECT_EQ(rig.calls, (Calls{{0x42DEB0, {0x42, 8}}, {0x429920, {0x42, 9}}, {0x427700, {0x80A6}}}));
    // The delay, the four slots empty, the state loading.
    GuestWrites reset;
    reset.u32(0x8366AC, 200);
    for (u32 s = 0; s < 4; ++s) reset.u32(0x8366B0 + 4 * s, 0xFFFFFFFF);
    EXPECT_TRUE(entry.wrote(reset.u32(0x67EE50, 0)));
    // Waits on the bank sets, the banks and the voice.
    for (const auto& [sets, banks, voice] : {std::tuple{1u, 0u, 0u}, {1u, 1u, 1u}, {0u, 1u, 0u}}) {
        SCOPED_TRACE(testing::Message() << sets << banks << voice);
        fresh();
        rig.answer_with(0x42DF90, sets);
        rig.answer_with(0x4299A0, banks);
        rig.answer_with(0x427700, voice);
        const auto waiting = GuestDiff::writable(m);
        mode36_control_4981f0(rig.race);
        // Any one of the three conditions holds the mode back. The delay at 0x8366AC does not run
        // yet either: a waiting frame changes no guest memory at all.
        EXPECT_TRUE(waiting.wrote(GuestWrites()));  // still loading
        EXPECT_TRUE(rig.of(0x4999F0).empty());
    }
    // Loaded: the slots whose codes are not negative.
    fresh();
    rig.answer_with(0x42DF90, 1);
    rig.answer_with(0x4299A0, 1);
    rig.answer_with(0x427700, 0);
    // Sprite handles count up from 20, so the values in the slots tell the order of creation: slot
    // 0 gets 20 and slot 3 gets 21.
    rig.answers[0x428320] = [n = 20u](const PcRaceCall&) mutable { return n++; };
    m.put32(0x67EE4C, 4);
    reward(4, 0x500, 0x501, -1, 0x503);
    const auto loaded = GuestDiff::writable(m);
    mode36_control_4981f0(rig.race);
    EXPECT_EQ(rig.calls, (Calls{{0x42DF90, {}},
                                {0x4299A0, {}},
                                {0x427700, {0x80A6}},
                                {0x4999F0, {}},
                                {0x440110, {409, 83}},
                                {0x428320, {0x500, 5, 5}},
                                {0x428320, {0x503, 7, 5}},
                                {0x4249F0, {363}},
                                {0x401000, {0, 28, 1}}}));
    // Shown; the sprites of slots 0 and 3, slot 2 (a negative code) and the
    // animated slot 1 left empty.
    EXPECT_TRUE(loaded.wrote(GuestWrites().u32(0x67EE50, 1).u32(0x8366B0, 20).u32(0x8366BC, 21)));
}

TEST_F(ArcadeModes, RewardIndexOutsideTheTableFaultsBeforeAnySprite) {
    // 9 is the first index past the nine records. 0xFFFFFFFF is the value that the mode's own exit
    // leaves in 0x67EE4C, so the index has to be set before the mode runs again.
    for (const u32 index : {9u, 0xFFFFFFFFu}) {
        fresh();
        m.put32(0x67EE50, 0);
        m.put32(0x67EE4C, index);
        rig.answer_with(0x42DF90, 1);
        rig.answer_with(0x4299A0, 1);
        const auto diff = GuestDiff::writable(m);
        // The loading calls 0x4999F0 and 0x440110 come before the index is used, so they are
        // logged once even on a fault. Sprites, slots and state come after it and stay untouched.
        try {
            mode36_control_4981f0(rig.race);
            ADD_FAILURE() << "no fault";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "mode 36: reward index [67EE4C] outside 5C1E58");
        }
        EXPECT_EQ(rig.of(0x4999F0).size(), 1u);
        EXPECT_EQ(rig.of(0x440110).size(), 1u);
        EXPECT_TRUE(rig.of(0x428320).empty());
        EXPECT_TRUE(diff.wrote(GuestWrites())) << index;  // no slot and no state before the fault
    }
}

TEST_F(ArcadeModes, RewardDelayAndTheShownState) {
    m.put32(0x67EE50, 1);
    m.put32(0x8366AC, 200);
    int calls = 0;
    // The bound of 1000 turns a state that stays at 1 into a failed check instead of an endless
    // loop.
    while (m.u32(0x67EE50) == 1 && calls < 1000) {
        mode36_control_4981f0(rig.race);
        ++calls;
    }
    // A delay of 200 takes 201 calls: the state is still 1 after the 200th and changes in the next
    // one.
    EXPECT_EQ(calls, 201);
    // Shown: no button, nothing released; the animated sprite replaces slot 0
    // once its status is 4, once.
    m.put32(0x67EE4C, 2);
    reward(2, 0x600, 0x601, 0x602, -1);
    // Slots 0 and 2 hold sprites, while slot 1 waits for the animated one. Slot 3 is empty and
    // must be skipped when the slots are released.
    m.put32(0x8366B0, 30);
    m.put32(0x8366B4, 0xFFFFFFFF);
    m.put32(0x8366B8, 32);
    m.put32(0x8366BC, 0xFFFFFFFF);
    fresh();
    rig.answer_with(0x428880, 1);
    mode36_control_4981f0(rig.race);
    EXPECT_EQ(rig.calls, (Calls{{0x428880, {30}}, {0x4536F0, {4}}}));
    rig.answer_with(0x428880, 4);
    rig.answer_with(0x428460, 31);
    fresh();
    // Two frames under the same answers. The first creates 31 in slot 1 and releases 30; the
    // second finds slot 0 empty, so it must neither create nor release again.
    mode36_control_4981f0(rig.race);
    mode36_control_4981f0(rig.race);
    EXPECT_EQ(rig.of(0x428460), (Calls{{0x428460, {0x601, 5, 0, 7, 9}}}));
    EXPECT_EQ(rig.of(0x4285A0), (Calls{{0x4285A0, {30}}}));
    EXPECT_EQ(m.u32(0x8366B0), 0xFFFFFFFFu);
    EXPECT_EQ(m.u32(0x8366B4), 31u);
    EXPECT_TRUE(rig.of(0x401030).empty());
    EXPECT_TRUE(requests.empty());
    // The button: the existing slots released in order, then the way out.
    fresh();
    rig.answer_with(0x4536F0, 4);
    mode36_control_4981f0(rig.race);
    // The status call 0x428880 is gone, since slot 0 is empty. Releases follow slot order, 31 from
    // slot 1 and then 32 from slot 2, before the request for mode 32.
    EXPECT_EQ(rig.calls, (Calls{{0x4536F0, {4}},
                                {0x4285A0, {31}},
                                {0x4285A0, {32}},
                                {0x4249F0, {64}},
                                {0x4278C0, {0x80A6}},
                                {0x401030, {0}},
                                {0x43F8C0, {32}},
                                {0x4999D0, {}}}));
    for (u32 s = 0; s < 4; ++s) EXPECT_EQ(m.u32(0x8366B0 + 4 * s), 0xFFFFFFFFu);
    fresh();
    mode36_exit_4983d0(rig.race);
    EXPECT_EQ(rig.calls, (Calls{{0x42DFD0, {}}, {0x429A10, {}}, {0x4401D0, {409}}}));
    // Index and state both end at -1. The mode's entry sets the state back to 0 but does not write
    // the index.
    EXPECT_EQ(m.u32(0x67EE4C), 0xFFFFFFFFu);
    EXPECT_EQ(m.u32(0x67EE50), 0xFFFFFFFFu);
}

// ---- Mode 30 ---------------------------------------------------------------------------

TEST_F(ArcadeModes, RestartClosesReleasesAndRequestsTheRaceStart) {
    // While 0x8A8CDC is nonzero, step 0 makes no calls and keeps its step word at 0. Once it is
    // zero, one frame creates the sprite, stores its handle 12 at 0x67F614 and moves to step 1.
    m.put32(0x8A8CDC, 1);
    mode30_control_49b190(rig.race);
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_EQ(m.u32(0x836D10), 0u);
    m.put32(0x8A8CDC, 0);
    rig.answer_with(0x428460, 12);
    mode30_control_49b190(rig.race);
    EXPECT_EQ(rig.calls.back(), (Call{0x428460, {0x480000, 3, 0, 40, 59}}));
    EXPECT_EQ(m.u32(0x67F614), 12u);
    EXPECT_EQ(m.u32(0x836D10), 1u);
    fresh();
    mode30_control_49b190(rig.race);
    EXPECT_EQ(rig.calls.front(), (Call{0x44FD00, {}}));
    EXPECT_EQ(rig.calls.back(), (Call{0x4276B0, {}}));
    EXPECT_EQ(m.u32(0x836D10), 2u);
    // Step 2 repeats and keeps its word: a later mode 30 begins there.
    for (int i = 0; i < 2; ++i) {
        fresh();
        mode30_control_49b190(rig.race);
        // Mode 13 is requested again on every frame spent in step 2, with the same four calls in
        // the same order.
        EXPECT_EQ(rig.calls, (Calls{{0x4999F0, {}}, {0x43F8C0, {13}}, {0x450230, {0}}, {0x455730, {}}}));
        EXPECT_EQ(m.u32(0x836D10), 2u);
    }
}

// ---- The reward table ------------------------------------------------------------------

struct RewardTable : velora::test_support::RaceEndFixture {};

TEST_F(RewardTable, RecordsOfTheImageByIndex) {
    // Both indexes just outside 0 to 8 give a null pointer here, whereas the mode itself throws
    // for such an index.
    EXPECT_EQ(mode36_reward_record(-1), nullptr);
    EXPECT_EQ(mode36_reward_record(9), nullptr);
    const std::uint8_t* first = mode36_reward_record(0);
    const std::uint8_t* last = mode36_reward_record(8);
    // The asserts stop the test on a null pointer, before the subtraction and the load below would
    // use it.
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last - first, 8 * 72);
    // The same bytes the runs read at 0x5C1E58.
    u32 word = 0;
    // Reads offset 12, the animated sprite's code, of the last record through guest memory:
    // 0x5C1E58 + 576 + 12 = 0x5C20A4. It must equal the word that the returned pointer gives for
    // the same record.
    ASSERT_TRUE(run([&](PcRaceContext& race) { word = race.memory.u32(0x5C1E58 + 8 * 72 + 12); }));
    EXPECT_EQ(velora::driving::Bytes::load32(last + 12), word);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
