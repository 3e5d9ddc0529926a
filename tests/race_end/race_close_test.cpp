// The race close steps: exact call logs of each, the close by next mode and
// race variant, the attract data refusal, the goal scene entry fault, the
// model release over its pairs and the sound slots.
#include <gtest/gtest.h>

#include <limits>

#include "bridge/bytes.h"
#include "race/race_end.h"
#include "race_end/race_close.h"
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

// Expected calls that take a first slot and a count, one call for each run, in the order given.
// The logs are compared whole, so the order counts.
std::vector<Call> slots(u32 op, std::initializer_list<std::pair<u32, u32>> runs) {
    std::vector<Call> out;
    for (const auto& [first, count] : runs) out.push_back({op, {first, count}});
    return out;
}
// The same for calls that take one argument, used where slots are released one at a time.
std::vector<Call> singles(u32 op, std::initializer_list<u32> list) {
    std::vector<Call> out;
    for (u32 s : list) out.push_back({op, {s}});
    return out;
}
// Puts the parts end to end, so an expected log can be written in the order in which the steps
// run.
std::vector<Call> join(std::initializer_list<std::vector<Call>> parts) {
    std::vector<Call> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The race's slot releases as both close routines make them. The event close has a list of its own
// and does not use this one.
const std::vector<Call> kRaceSlots =
    join({slots(0x440330, {{8, 24}, {362, 21}}),
          singles(0x4401D0, {394, 359, 385, 390, 391, 397, 388, 383, 387, 6})});

// What release_course does on its own, and also the tail of the close at 0x49A4F0. The close at
// 0x49CDF0 makes many of the same calls in another order and without some of them, so its test
// spells them out.
const std::vector<Call> kReleaseCourse =
    join({{{0x4489C0, {}}, {0x44C3D0, {}}, {0x44A1A0, {}}},
          singles(0x43DE50, {0, 1, 2, 3}), singles(0x4F11B0, {0, 1, 2}), singles(0x4F0600, {0, 1, 2}),
          singles(0x46FC30, {0, 1}), {{0x4F2210, {}}}});

// The blocks are references into the rig, which therefore has to be the first member. The flags
// are one byte per slot for 44 slots, and the pairs are 31 entries of a slot word and a model
// word, 248 bytes.
struct Close : ::testing::Test {
    RecordingRig rig;
    std::vector<std::uint8_t>& variant = rig.block(0x780258, 4);
    std::vector<std::uint8_t>& attract = rig.block(0x7F1958, 32);
    std::vector<std::uint8_t>& car = rig.block(0x7804B0, 4336);
    std::vector<std::uint8_t>& flags = rig.block(0x8367C0, 44);
    std::vector<std::uint8_t>& pairs = rig.block(0x5C2258, 248);
    std::vector<std::uint8_t>& selection = rig.block(0x78024C, 4);
    std::vector<std::uint8_t>& scene = rig.block(0x8369B4, 812);
    std::vector<std::uint8_t>& pointer = rig.block(0x799D18, 4);

    void set(std::vector<std::uint8_t>& b, std::size_t at, u32 v) { velora::driving::Bytes::store32(b.data() + at, v); }
    u32 get(std::vector<std::uint8_t>& b, std::size_t at) { return velora::driving::Bytes::load32(b.data() + at); }
    // The car pointer is aimed at the mapped car block, and the scene's first word at an entry
    // 0x14 bytes into the scene block, whose third word the close at 0x49CDF0 checks.
    void SetUp() override {
        set(pointer, 0, 0x7804B0);
        set(scene, 0, 0x8369C8);
    }
};

TEST_F(Close, SuspendRaceAndTheAttractRelease) {
    // The flags word at +4 is 32 bits: negative by its top bit alone.
    struct Case {
        std::int32_t word4;
        bool lan_run;
    };
    // 0x8000 would be negative as a 16-bit value but is positive here, so it must not bring the
    // extra run. The smallest 32-bit value must, with no bit set but the top one.
    for (const Case c : {Case{0, false}, Case{5, false}, Case{-1, true}, Case{0x8000, false},
                         Case{std::numeric_limits<std::int32_t>::min(), true}}) {
        rig.calls.clear();
        set(car, 4, static_cast<u32>(c.word4));
        const auto diff = GuestDiff::writable(rig.memory);
        suspend_race(rig.race, 0x7804B0);
        EXPECT_TRUE(diff.wrote(GuestWrites())) << c.word4;  // the suspends are calls alone
        std::vector<Call> want = slots(0x440A10, {{8, 24}, {390, 1}, {391, 1}, {32, 250}, {282, 26}});
        if (c.lan_run) want.push_back({0x440A10, {362, 21}});
        EXPECT_EQ(rig.calls, want) << c.word4;
    }
    // Without a handle only the words reset; with one the data is freed first.
    rig.calls.clear();
    set(attract, 0, 9);
    set(attract, 4, 0xA5A5A5A5);  // a word the reset clears, so its store shows
    // Taken after the 9 and the marker are in place. The 9 at +0 must survive this first call,
    // since +12 holds no handle yet.
    const auto reset = GuestDiff::writable(rig.memory);
    adv_release_45af40(rig.race);
    EXPECT_TRUE(rig.calls.empty());
    // The handle word kept; the three words reset.
    EXPECT_TRUE(reset.wrote(GuestWrites().u32(0x7F1958 + 4, 0).u32(0x7F1958 + 8, 2).u32(0x7F1958 + 20, 15)));
    set(attract, 12, 0x1234);
    const auto freed = GuestDiff::writable(rig.memory);
    adv_release_45af40(rig.race);
    // The free gets the address of the handle word, 0x7F1958 + 12, not the 0x1234 stored in it.
    // The recorded call changes no memory, so +12 keeps its value and only the word at +0 is
    // cleared.
    EXPECT_EQ(rig.calls, (std::vector<Call>{{0x440CD0, {0x7F1964}}}));
    // The data freed: the handle word cleared, the others already reset.
    EXPECT_TRUE(freed.wrote(GuestWrites().u32(0x7F1958, 0)));
}

TEST_F(Close, LanEndSuspendAndTheEventClose) {
    // This answer has to turn up as the ecx of the very next call, to 0x443EA0, so it is a value
    // that no other call uses.
    rig.answer_with(0x4035F0, 0x5E000000);
    // One snapshot covers the three steps below, although the call log is cleared between them.
    const auto diff = GuestDiff::writable(rig.memory);
    lan_end_suspend(rig.race);
    const std::vector<Call> want = join({{{0x4035F0, {}}, {0x443EA0, {}, 0x5E000000}, {0x427630, {}}, {0x43F900, {660}}},
                                         slots(0x440A10, {{8, 24}, {390, 1}, {391, 1}, {32, 250}, {282, 26}}),
                                         {{0x45AEF0, {}}}});
    EXPECT_EQ(rig.calls, want);
    rig.calls.clear();
    race_events_close_49ad00(rig.race);
    // Unlike the race close, this one also releases 1 and 389 and the five slots 400 to 404
    // whatever the variant is, and it leaves slot 6 alone.
    EXPECT_EQ(rig.calls, join({slots(0x440330, {{8, 24}, {362, 21}}),
                               singles(0x4401D0, {394, 1, 359, 385, 390, 391, 397, 388, 389, 383, 387, 401, 400, 402,
                                                  403, 404})}));
    rig.calls.clear();
    release_course(rig.race);
    EXPECT_EQ(rig.calls, kReleaseCourse);
    EXPECT_TRUE(diff.wrote(GuestWrites()));  // suspend, close and release are calls alone
}

TEST_F(Close, RaceClose49A4F0ByNextModeAndVariant) {
    struct Case {
        const char* name;
        u32 next, variant, manager;
        u32 kind_slot;  // 0: none
        bool asks_manager;
    };
    // Next modes 27 and 34 end the close after its first question. Otherwise variants 4 and 6 take
    // slot 401 without asking 0x55A930; it is set to 1 there to show that the variant decides. For
    // the rest a nonzero answer means 400, and only a zero one leaves it to the variant, where 5
    // has no slot.
    const Case cases[] = {
        {"next mode 27", 27, 6, 0, 0, false},
        {"next mode 34", 34, 6, 0, 0, false},
        {"variant 4", 25, 4, 1, 401, false},
        {"variant 6", 25, 6, 1, 401, false},
        {"manager word", 25, 5, 1, 400, true},
        {"variant 5", 25, 5, 0, 0, true},
        {"variant 7", 25, 7, 0, 403, true},
        {"variant 8", 25, 8, 0, 404, true},
        {"variant 9", 25, 9, 0, 402, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.calls.clear();
        rig.answer_with(0x43F8E0, c.next);
        rig.answer_with(0x55A930, c.manager);
        set(variant, 0, c.variant);
        const auto diff = GuestDiff::writable(rig.memory);
        race_close_49a4f0(rig.race);
        EXPECT_TRUE(diff.wrote(GuestWrites()));  // calls alone
        if (c.next != 25) {
            EXPECT_EQ(rig.calls, (std::vector<Call>{{0x43F8E0, {}}}));
            continue;
        }
        std::vector<Call> want = join({{{0x43F8E0, {}}}, kRaceSlots});
        // The question comes after the race's slots are released and before the kind slot, because
        // its answer picks that slot.
        if (c.asks_manager) want.push_back({0x55A930, {}, 0x7F9460});
        if (c.kind_slot != 0) want.push_back({0x4401D0, {c.kind_slot}});
        want.push_back({0x440A30, {386, 1}});
        want.insert(want.end(), kReleaseCourse.begin(), kReleaseCourse.end());
        EXPECT_EQ(rig.calls, want);
    }
}

TEST_F(Close, RaceClose49CDF0ReleasesByTheSelectionWord) {
    // The selection word changes one release: 3 gives slot 195, and 2 gives 299.
    for (u32 selection_word : {2u, 3u}) {
        rig.calls.clear();
        set(selection, 0, selection_word);
        // Set again on each pass, because the close clears it. Its model is in the sixth pair, so
        // the release has to search past five entries that do not match.
        flags[3] = 1;
        set(pairs, 8 * 5, 3);
        set(pairs, 8 * 5 + 4, 0x333);
        // The answer depends on the argument, so each later release can be matched to its
        // question: 12 gives 0x10C and 13 gives 0x10D.
        rig.answers[0x44DBB0] = [](const PcRaceCall& c) { return 0x100 + c.args[0]; };
        rig.answer_with(0x44C500, 0x500);
        rig.answer_with(0x44C510, 0x510);
        set(attract, 8, 0);
        set(attract, 20, 0);
        // The two attract words were set to 0 just before, so the reset to 2 and 15 shows here.
        // With no handle at +12 the attract release makes no call, and this is its only trace.
        const auto diff = GuestDiff::writable(rig.memory);
        race_close_49cdf0(rig.race);
        // The released slot's flag and the attract data's reset.
        EXPECT_TRUE(diff.wrote(GuestWrites().u8(0x8367C0 + 3, 0).u32(0x7F1958 + 8, 2).u32(0x7F1958 + 20, 15)))
            << selection_word;
        std::vector<Call> want = join({{{0x440A30, {386, 1}}, {0x428600, {}}, {0x42DFB0, {60}}, {0x4299C0, {60}}},
                                       kRaceSlots,
                                       {{0x448990, {0x333}}},
                                       singles(0x448990, {14, 191, 196, 202, 190, 491, 492, 198, 199, 203, 197}),
                                       singles(0x448990, {selection_word == 3 ? 195u : 299u, 103}),
                                       {{0x44DBB0, {12}}, {0x448990, {0x10C}}, {0x44DBB0, {13}}, {0x448990, {0x10D}}},
                                       {{0x44C500, {}}, {0x448990, {0x500}}, {0x44C510, {}}, {0x448990, {0x510}}},
                                       singles(0x43DE50, {0, 1, 2, 3}),
                                       {{0x44C3D0, {}}},
                                       singles(0x4F11B0, {0, 1, 2}),
                                       singles(0x4F0600, {0, 1, 2}),
                                       singles(0x46FC30, {0, 1}),
                                       {{0x4276B0, {}}}});
        EXPECT_EQ(rig.calls, want) << selection_word;
        EXPECT_EQ(flags[3], 0);
    }
}

TEST_F(Close, RaceClose49CDF0RefusesASceneEntryWithAThirdWord) {
    set(scene, 0x8369C8 + 8 - 0x8369B4, 1);
    const auto diff = GuestDiff::writable(rig.memory);
    // Caught by hand instead of with EXPECT_THROW, because the address that the fault carries is
    // checked too.
    try {
        race_close_49cdf0(rig.race);
        ADD_FAILURE() << "no fault";
    } catch (const PcRaceEndUndefined& e) {
        EXPECT_EQ(e.address, 0x49CDFCu);
    }
    // The entry is checked before the first release, so a refused close leaves neither a call nor
    // a changed byte behind.
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_TRUE(diff.wrote(GuestWrites()));  // refused before anything
}

TEST_F(Close, ModelReleaseFindsTheFirstPairAndStopsAtTheTableEnd) {
    // Slots 3 and 40 flagged with pairs (slot 3 twice: the first counts);
    // slot 7 flagged with no pair: nothing released, its flag cleared.
    set(pairs, 0, 40);
    set(pairs, 4, 0xA40);
    set(pairs, 8, 3);
    set(pairs, 12, 0xA03);
    set(pairs, 16, 3);
    set(pairs, 20, 0xB03);
    // The remaining pairs get 99, which no flag can stand for with 44 slots. The search for slot 7
    // therefore runs through the whole table and must end after the 31st pair.
    for (std::size_t k = 3; k < 31; ++k) set(pairs, 8 * k, 99);
    flags[3] = flags[40] = flags[7] = 1;
    const auto diff = GuestDiff::writable(rig.memory);
    model_release_499bb0(rig.race);
    // The releases follow the slot numbers, not the table: slot 3 comes before slot 40 although
    // the pair of 40 stands first.
    EXPECT_EQ(rig.calls, (std::vector<Call>{{0x448990, {0xA03}}, {0x448990, {0xA40}}}));
    // The three flags cleared, the pairs kept.
    EXPECT_TRUE(diff.wrote(GuestWrites().u8(0x8367C0 + 3, 0).u8(0x8367C0 + 7, 0).u8(0x8367C0 + 40, 0)));
}

TEST_F(Close, SoundSlotsByVariant) {
    // Variants 4 and 6 are the ends of the range with extra slots, 5 lies inside it, and 0 and 7
    // lie outside.
    for (u32 v : {0u, 4u, 5u, 6u, 7u}) {
        rig.calls.clear();
        set(variant, 0, v);
        const auto diff = GuestDiff::writable(rig.memory);
        sounds_49a130(rig.race);
        EXPECT_TRUE(diff.wrote(GuestWrites())) << v;
        std::vector<Call> want;
        // Arguments are slot numbers times 256, so these are slots 8, 7 and 6. They go before 3,
        // 4, 1 and 0, which are released for each variant tried here.
        if (v >= 4 && v <= 6) want = singles(0x4278C0, {2048, 1792, 1536});
        const std::vector<Call> rest = singles(0x4278C0, {768, 1024, 256, 0});
        want.insert(want.end(), rest.begin(), rest.end());
        EXPECT_EQ(rig.calls, want) << v;
    }
}

// Under the runner the hook refuses the attract data's free while a handle
// is held: the step latches.
struct CloseRun : velora::test_support::RaceEndFixture {};
TEST_F(CloseRun, TheAttractFreeIsRefusedAndLatches) {
    // One nonzero byte at +12 makes the handle word nonzero, which is enough to send the release
    // down the path that frees the data.
    end().block_7f1958[12] = 1;
    EXPECT_FALSE(run([](PcRaceContext& race) { adv_release_45af40(race); }));
    EXPECT_TRUE(end().latched());
    // The fault names the refused call, 0x440CD0, and not the release routine that made it.
    EXPECT_EQ(end().fault_address, 0x440CD0u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
