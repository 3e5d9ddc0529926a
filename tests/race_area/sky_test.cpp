// The race sky task: init, reset with three sky steps and the fades that
// follow, the same-layout flag, control's shared ids and its throw after
// the first set, the sky objects' opaque and blended forms, the display's
// layers, and a changeover length of 2 kept with its infinities.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "display_fixture.h"
#include "race/race_area_manager.h"
#include "race_area/race_area_stage.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora;
using test_race_area::DisplayFixture;

// `kWord` is the sky word: 0 after a reset, 2 once settled. `kLength` starts a 16-byte block whose
// first 16 bits are the changeover length.
constexpr std::uint32_t kWord = 0x7D3A64, kLength = 0x638664;

// The fixture puts two adjacent sky sets, a layout with a changeover record and the sky globals
// into guest memory, so that each test can run one sky routine and read back what it left.
struct Sky : ::testing::Test, DisplayFixture {
    // Each set takes 144 bytes: object ids from +0, counters at +40, +42 and +44, layer strengths
    // at +48 and +52, shown words at +56 and +60, reflection strength at +64, and a 64-byte matrix
    // from +80 to the end.
    static constexpr std::uint32_t W = kSkyWork, S2 = kSkyWork + 144;
    std::array<std::uint8_t, 4> sky_word{}, token{};
    std::array<std::uint8_t, 16> state{};

    Sky() {
        memory.map(kWord, sky_word.data(), 4);
        memory.map(0x79F6DC, token.data(), 4);
        memory.map(kLength, state.data(), state.size());
        // The reset and step calls take no work address, unlike init, control and display, which
        // are passed W; the fixture also stores W here.
        memory.put32(0x79F6DC, W);
        // Init copies these words into both sets: 0x11 arrives at +28 and 0x33 at +36.
        memory.put32(kLength + 4, 0x11);
        memory.put32(kLength + 8, 0x22);
        memory.put32(kLength + 12, 0x33);
        // Three sky steps, changeover at course position 100.
        flags[390] = 2;
        // The layout's word at +88 points to a record placed inside the same layout: a 16-bit
        // course position, then the step byte. Three steps make a fade of 3 x 20 = 60 frames and a
        // whole changeover of 3 x 60 = 180.
        memory.put32(kLayout1 + 88, kLayout1 + 200);
        memory.put16(kLayout1 + 200, 100);
        memory.put8(kLayout1 + 202, 3);
        // Control needs this pointer to be non-null; its test clears it to provoke the throw.
        memory.put32(0x7D31DC, kTable + 240);
    }
    float f(std::uint32_t address) const { return memory.f32(address); }
    // The words a reset writes hold values of their own first: both sets'
    // counters, strengths, shown words and matrices, the sky word and the
    // changeover length.
    void stale_sets() {
        // The fill starts at +40, so the ids and speeds below stay as they were. Without it, a
        // reset that writes 0 over 0 would leave no difference to check.
        for (const std::uint32_t set : {W, S2})
            for (std::uint32_t o = 40; o < 144; o += 4) memory.put32(set + o, 0xA5A50000 + set % 256 + o);
        memory.put32(kWord, 7);
        memory.put16(kLength, 0x5A5A);
    }
    // What a reset writes for sky steps of s x 20 and s x 60 frames: the
    // first set settled, the second armed, the first set's matrix copied.
    test_support::GuestWrites reset_writes(std::int16_t t20, std::int16_t t60) const {
        // Call this after `stale_sets`, since it reads the first set's matrix from memory to
        // predict the copy in the second.
        test_support::GuestWrites w;
        // Negative lengths keep their two's-complement bits: -1120 is expected in memory as
        // 0xFBA0.
        const auto u16 = [](std::int16_t v) { return static_cast<std::uint16_t>(v); };
        w.u16(W + 40, 0).u16(W + 42, u16(t20)).u16(W + 44, 0);
        // The second set's running counter and its fade length both start at s x 20, and +44
        // counts the whole changeover down from s x 60.
        w.u16(S2 + 40, u16(t20)).u16(S2 + 42, u16(t20)).u16(S2 + 44, u16(t60));
        for (const std::uint32_t set : {W, S2}) w.f32(set + 48, 1.0f).f32(set + 52, 1.0f).f32(set + 64, 1.0f);
        w.u32(W + 56, 0).u32(W + 60, 0).u32(S2 + 56, 1).u32(S2 + 60, 1);
        const auto matrix = memory.bytes(W + 80, 64);
        w.bytes(S2 + 80, {matrix.data, matrix.data + 64});
        return w.u16(kLength, u16(t60)).u32(kWord, 0);
    }
    std::string display() {
        platform::race_sky_display_4521c0(race, W);
        return take();
    }
};

TEST_F(Sky, InitSetsBothSetsAndTheSettledWord) {
    unit(0x7D3130, 13, 3.0f);
    platform::race_sky_init_451a30(race, W);
    // One string fixes both the calls and their order; taking it also empties the log.
    EXPECT_EQ(service.take(), "407c30(0,0,0,0) 407c30(0,2,0,0) 407c30(0,2,1,0) 407c30(0,1,0,0) 407c30(0,1,1,0) "
                              "407e40(0,0,0,0,0,0)");
    for (std::uint32_t set : {W, S2}) {
        for (std::uint32_t o : {0u, 4u, 8u}) EXPECT_EQ(memory.u32(set + o), 0xFFFFFFFFu);
        EXPECT_EQ(memory.u32(set + 28), 0x11u);
        EXPECT_EQ(memory.u32(set + 36), 0x33u);
        EXPECT_EQ(f(set + 64), 1.0f);
    }
    // Init leaves the first set shown and the sky settled, the opposite of a reset, which shows
    // the second set and puts the word to 0.
    EXPECT_EQ(memory.u32(W + 56), 1u);
    EXPECT_EQ(memory.u32(S2 + 56), 0u);
    EXPECT_EQ(memory.u32(kWord), 2u);
    // Offsets +48 and +52 are matrix elements 12 and 13, so the 3.0 seeded as element 13 at
    // 0x7D3130 must turn up in the second set.
    EXPECT_EQ(f(W + 80 + 48), 10.0f);
    EXPECT_EQ(f(S2 + 80 + 52), 3.0f);
}

TEST_F(Sky, ThreeStepsFadeSixtyFramesEach) {
    stale_sets();
    const test_support::GuestWrites reset = reset_writes(60, 180);
    // The order matters: stale values first, then the expected writes, then this baseline, and
    // only then the reset.
    const auto diff = test_support::GuestDiff::writable(memory);
    platform::race_sky_reset_451dd0(race);
    EXPECT_TRUE(diff.wrote(reset));

    memory.put16(kWork + 100, 99);  // before the changeover point
    // Before the changeover point the step still answers true, although no strength moves yet:
    // true means not settled, not that a fade is running.
    EXPECT_TRUE(platform::race_sky_step_451e90(race));
    EXPECT_EQ(memory.u32(kWord), 0u);
    EXPECT_EQ(f(S2 + 48), 1.0f);

    memory.put16(kWork + 100, 100);
    // Second set layer A, then its layer B, then the first set's layer B.
    const std::uint32_t strengths[] = {S2 + 48, S2 + 52, W + 52};
    for (std::uint32_t fade = 0; fade < 3; ++fade) {
        // n is the counter before the step, and the strength stored is n / 60. The first step
        // therefore leaves 1.0, the one at n = 2 leaves 2 / 60, and the one at n = 1 stores 0
        // instead of 1 / 60.
        for (int n = 60; n >= 1; --n) {
            const bool running = platform::race_sky_step_451e90(race);
            const float want = n > 1 ? static_cast<float>(n) / 60.0f : 0.0f;
            ASSERT_EQ(f(strengths[fade]), want) << fade << " " << n;
            // Only the very last of the 180 steps, n = 1 of the third fade, answers false.
            ASSERT_EQ(running, fade < 2 || n > 1) << fade << " " << n;
        }
        // When the first fade ends, just the second set's layer A is hidden; both B layers must
        // stay shown because their fades are still to come.
        if (fade == 0) {
            EXPECT_EQ(memory.u32(S2 + 56), 0u);
            EXPECT_EQ(memory.u32(S2 + 60), 1u);
            EXPECT_EQ(memory.u32(W + 60), 1u);
        }
    }
    EXPECT_EQ(memory.u32(kWord), 2u);
    EXPECT_EQ(memory.u32(W + 60), 0u);
    EXPECT_EQ(memory.u32(W + 56), 1u);
    // The reflection faded over 179 frames of 180; the last frame ended
    // before its step.
    EXPECT_EQ(f(S2 + 64), 2.0f / 180.0f);
    EXPECT_FALSE(platform::race_sky_step_451e90(race));  // settled
}

// The step count is a signed byte: 200 counts -56 steps, and the lengths
// s x 20 and s x 60 are formed in int and kept in 16 bits.
TEST_F(Sky, AStepByteFromOneHundredAndTwentyEightOnCountsBackwards) {
    // The extremes are 127, giving 7620, and 128, read as -128 and giving -7680, so no step byte
    // produces a length outside 16 bits.
    const struct {
        std::uint8_t steps;
        std::int16_t t20, t60;
    } cases[] = {{3, 60, 180}, {127, 2540, 7620}, {128, -2560, -7680}, {200, -1120, -3360}, {255, -20, -60}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.steps);
        memory.put8(kLayout1 + 202, k.steps);
        // Filled again for each case, as the previous reset has overwritten the stale values.
        stale_sets();
        const test_support::GuestWrites reset = reset_writes(k.t20, k.t60);
        const auto diff = test_support::GuestDiff::writable(memory);
        platform::race_sky_reset_451dd0(race);
        EXPECT_TRUE(diff.wrote(reset));
    }
}

TEST_F(Sky, TheSameLayoutFlagStopsResetAndStep) {
    memory.put32(0x7D33B4, 1);
    memory.put32(kWord, 1);
    // Word 1 with a counter of 5 is a state in which the step would otherwise count down to 4, as
    // the next test shows, so an unchanged memory here is due to the flag.
    memory.put16(S2 + 40, 5);
    const auto reset = test_support::GuestDiff::writable(memory);
    platform::race_sky_reset_451dd0(race);
    EXPECT_TRUE(reset.wrote(test_support::GuestWrites()));
    const auto step = test_support::GuestDiff::writable(memory);
    // The answer is the same false as for a settled sky, though the word is still 1.
    EXPECT_FALSE(platform::race_sky_step_451e90(race));
    EXPECT_TRUE(step.wrote(test_support::GuestWrites()));
}

TEST_F(Sky, ALengthOfTwoKeepsItsInfinities) {
    memory.put32(kWord, 1);
    memory.put16(kLength, 2);
    memory.put16(S2 + 40, 5);
    memory.put16(S2 + 44, 0);
    EXPECT_TRUE(platform::race_sky_step_451e90(race));
    // A nonzero count over a zero divisor is infinity in floating point, and it is stored as it
    // comes, while the counter still moves from 5 to 4.
    EXPECT_TRUE(std::isinf(f(S2 + 48)));
    EXPECT_EQ(memory.i16(S2 + 40), 4);
    EXPECT_EQ(f(S2 + 64), 0.0f);
    memory.put16(kLength, 0);
    // Zeroed again so that the reflection really divides 0 by 0; the layer's counter is still
    // nonzero, hence its infinity once more.
    memory.put16(S2 + 44, 0);
    platform::race_sky_step_451e90(race);
    EXPECT_TRUE(std::isinf(f(S2 + 48)));
    EXPECT_EQ(f(S2 + 64), 0.0f);  // 0 / 0 replaced once the counter runs out
}

TEST_F(Sky, ControlClearsSharedIdsAndWritesTheFirstSetBeforeItThrows) {
    service.answers[0x448820] = {1};
    const std::uint32_t current = kLayout1, left = kLayouts + 512;
    const std::uint32_t ids[][2] = {{76, 0xA1}, {80, 0xA2}, {84, 0xA3}, {72, 0xA4}};
    for (const auto& w : ids) memory.put32(current + w[0], w[1]);
    // The left layout gets B1, A2, B3 and B4: only the id at +80 equals the current layout's,
    // which makes it the shared one.
    for (const auto& w : ids) memory.put32(left + w[0], w[1] + (w[0] == 80 ? 0 : 0x10));
    memory.putf(W + 16, 0.25f);
    // Control must leave as many mapped regions as it found, also when it exits by the exception
    // below.
    const std::size_t regions = memory.count();
    platform::race_sky_control_451b40(race, W);
    EXPECT_EQ(memory.count(), regions);
    EXPECT_EQ(memory.u32(W + 4), 0xA2u);
    EXPECT_EQ(memory.u32(W + 12), 0xA4u);
    EXPECT_EQ(memory.u32(S2 + 0), 0xB1u);
    EXPECT_EQ(memory.u32(S2 + 4), 0xFFFFFFFFu);  // shown by both: drawn once
    EXPECT_EQ(f(W + 16), 0.25f);  // the speeds are 0.0

    memory.put32(0x7D31DC, 0);
    // A new id, so that its arrival in the first set shows that the set was written before the
    // throw.
    memory.put32(current + 76, 0xC1);
    try {
        platform::race_sky_control_451b40(race, W);
        ADD_FAILURE() << "no throw";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "451B40: 44C420 null course record leaves [esp+14]/[esp+18] unwritten");
    }
    EXPECT_EQ(memory.u32(W + 0), 0xC1u);
    EXPECT_EQ(memory.count(), regions);
}

TEST_F(Sky, SkyObjectsOpaqueFromPointNine) {
    memory.putf(0x8A8C18, 2.0f);
    struct Case {
        std::uint32_t meshes;
        float strength;
        const char* entries;
    };
    // At 0.9 one mesh is drawn opaque, without its strength in the call. Two meshes get an opaque
    // pass and then a blended one that carries the strength, 3f666666 being 0.9f. Just below, a
    // single blended pass does for either count; 3f6665bf is 0.89999f.
    const Case cases[] = {
        {1, 0.9f, "4044f0(0,0,0,0,f) | 4044f0(1,0,0,0,f) | 4056d0(70,3f000000,0,ffffffff) | 404540"},
        {1, 0.89999f, "4044f0(0,1,0,8,7) | 4044f0(1,1,0,8,7) | 4056d0(70,3f6665bf,0,ffffffff) | 404540"},
        {2, 0.9f, "4044f0(0,0,0,0,f) | 4044f0(1,1,0,0,8) | 4056d0(70,3f000000,0,ffffffff) | 4044f0(0,0,0,0,0) | "
                  "4044f0(1,1,0,8,7) | 4056d0(70,3f666666,0,ffffffff) | 404540"},
        {2, 0.5f, "4044f0(0,1,0,8,7) | 4044f0(1,1,0,8,7) | 4056d0(70,3f000000,0,ffffffff) | 404540"},
    };
    for (const Case& k : cases) {
        // The mesh count comes from this service call. A script of one answer repeats for later
        // calls, so replacing it per case works although the call count keeps growing.
        service.answers[0x406780] = {k.meshes};
        platform::race_sky_object_452080(race, 0x70, k.strength);
        EXPECT_EQ(take(), k.entries) << k.meshes << " " << k.strength;
        EXPECT_EQ(service.take(), "406780(70,1)");
    }
}

TEST_F(Sky, TheDisplayDrawsLayersStrongerThanATenth) {
    service.answers[0x406780] = {1};
    unit(W + 80, 0, -1.0f);
    unit(S2 + 80, 0, -1.0f);
    // The ids at +0 and +4 go with layer A and the one at +8 with layer B. So 101, 201 and 202 are
    // drawn, 103 fails on its strength of 0.1, 203 on its shown word of 0, and FFFFFFFF is no
    // object.
    const std::uint32_t words[][2] = {{W, 0x101},      {W + 4, 0xFFFFFFFF}, {W + 8, 0x103},
                                      {S2, 0x201},     {S2 + 4, 0x202},     {S2 + 8, 0x203},
                                      {W + 56, 1},     {W + 60, 1},         {S2 + 56, 1},
                                      {S2 + 60, 0}};
    for (const auto& w : words) memory.put32(w[0], w[1]);
    memory.putf(W + 48, 1.0f);
    memory.putf(W + 52, 0.1f);  // exactly 0.1: not drawn
    memory.putf(S2 + 48, 0.95f);
    // The e4(7,0) and e4(7,1) pair must enclose all the draws, so the state changed for the sky is
    // set again afterwards.
    EXPECT_EQ(display(), "e4(7,0) [m13=40a00000] | 4044f0(0,0,0,0,f) [m0=bf800000 m13=40a00000] | 4044f0(1,0,0,0,f) | "
                         "4056d0(101,0,0,ffffffff) | 404540 | 4044f0(0,0,0,0,f) | 4044f0(1,0,0,0,f) | "
                         "4056d0(201,0,0,ffffffff) | 404540 | 4044f0(0,0,0,0,f) | 4044f0(1,0,0,0,f) | "
                         "4056d0(202,0,0,ffffffff) | 404540 | e4(7,1)");
    // Every matrix push made by the display has been popped.
    EXPECT_EQ(stack.depth, 0);
}

}  // namespace
