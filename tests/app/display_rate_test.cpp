// The display rate and the blending of noted objects between ticks.
#include "runtime/display_rate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace velora::enhancements;

// The rate, the pending notes and the last blend live behind free functions and outlast a test, so
// each test starts from 60 and returns to 60. Tests of blending raise the rate themselves, since
// notes are dropped at 60.
class DisplayRate : public ::testing::Test {
protected:
    void SetUp() override {
        set_display_rate(60);
        log.clear();
    }
    // Lowering the rate runs and drops whatever notes a test left. That has to happen while the
    // fixture still exists, because their callables hold `this` and append to its log.
    void TearDown() override { set_display_rate(60); }

    // A note whose blend and restore append to the log.
    void note(const void* key, const std::string& name, bool with_restore = true) {
        // The name is captured by copy because the callables run long after this call returns.
        // Without a restore, the null pointer becomes an empty std::function.
        display_note(
            key, [this, name] { log.push_back("blend " + name); },
            with_restore ? std::function<void()>([this, name] { log.push_back("restore " + name); }) : nullptr);
    }
    std::vector<std::string> log;
    // Only the addresses matter, as distinct note keys; the values are never read.
    int a = 0, b = 0, c = 0;
};

TEST_F(DisplayRate, RatesAtOrBelowSixtyAreStoredAsSixty) {
    const std::pair<unsigned, unsigned> cases[] = {{0, 60}, {30, 60}, {60, 60}, {61, 61}, {120, 120}, {144, 144}};
    for (const auto& [asked, stored] : cases) {
        set_display_rate(asked);
        EXPECT_EQ(display_rate(), stored) << asked;
        // The comparison is strict: 61 turns display frames on, while 30 is stored as 60 and
        // leaves them off.
        EXPECT_EQ(display_frames(), stored > 60) << asked;
    }
}

TEST_F(DisplayRate, TicksAndBlendAreReportedOnlyAboveSixty) {
    // At 60 the arguments are not reported: 3 ticks at 0.5 read back as one tick at full blend.
    display_after_ticks(0.5f, 3);
    EXPECT_EQ(display_ticks(), 1u);
    EXPECT_EQ(display_blend(), 1.0f);
    set_display_rate(120);
    display_after_ticks(0.5f, 3);
    EXPECT_EQ(display_ticks(), 3u);
    EXPECT_EQ(display_blend(), 0.5f);
    // Out-of-range blends go to the nearer end, and NaN must come out as 1, the full blend, which
    // a plain min/max clamp may not give.
    const std::pair<float, float> clamps[] = {{1.3f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}, {NAN, 1.0f}};
    for (const auto& [given, stored] : clamps) {
        display_after_ticks(given, 0);
        EXPECT_EQ(display_blend(), stored) << given;
    }
    display_before_tick();
    EXPECT_EQ(display_blend(), 1.0f);
}

TEST_F(DisplayRate, NotesAreIgnoredAtSixty) {
    // A note made at 60 is discarded at once, not held back, so raising the rate afterwards does
    // not revive it.
    note(&a, "a");
    set_display_rate(120);
    display_after_ticks(0.5f, 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(DisplayRate, RestoresRunLastQueuedFirstBeforeTheNextTick) {
    set_display_rate(120);
    note(&a, "a");
    note(&b, "b");
    note(&c, "c");
    display_after_ticks(0.5f, 1);
    display_before_tick();
    EXPECT_EQ(log, (std::vector<std::string>{"blend a", "blend b", "blend c", "restore c", "restore b", "restore a"}));
    // The notes are gone: a frame without a new tick blends nothing.
    log.clear();
    display_after_ticks(0.5f, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(DisplayRate, NotingAKeyAgainReplacesItsCallables) {
    set_display_rate(120);
    note(&a, "first");
    note(&b, "b");
    // The second note on the same key takes over the first one's place in the queue: it still
    // blends ahead of b and is restored after it, and "first" never runs.
    note(&a, "second");
    display_after_ticks(0.5f, 1);
    display_before_tick();
    EXPECT_EQ(log, (std::vector<std::string>{"blend second", "blend b", "restore b", "restore second"}));
}

TEST_F(DisplayRate, FramesWithoutATickBlendAgainButRestoreOnce) {
    set_display_rate(120);
    note(&a, "a");
    note(&b, "b", false);
    display_after_ticks(0.2f, 1);
    // Zero ticks means another frame drawn over the same tick, so the notes stay queued and blend
    // afresh; only display_before_tick uses them up.
    display_after_ticks(0.7f, 0);
    display_before_tick();
    EXPECT_EQ(log, (std::vector<std::string>{"blend a", "blend b", "blend a", "blend b", "restore a"}));
}

TEST_F(DisplayRate, SwitchingToSixtyRestoresAndDropsEveryNote) {
    set_display_rate(120);
    note(&a, "a");
    display_after_ticks(0.5f, 1);
    // The switch itself runs the pending restore, with no display_before_tick in between.
    set_display_rate(60);
    EXPECT_EQ(log, (std::vector<std::string>{"blend a", "restore a"}));
    set_display_rate(120);
    log.clear();
    display_after_ticks(0.5f, 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(DisplayRate, AFailingBlendDoesNotStopTheOthers) {
    set_display_rate(120);
    // The exception must not leave display_after_ticks, and the note whose blend threw still gets
    // its restore, in its usual reverse place after b's.
    display_note(&a, [] { throw std::runtime_error("unmapped"); }, [this] { log.push_back("restore a"); });
    note(&b, "b");
    display_after_ticks(0.5f, 1);
    display_before_tick();
    EXPECT_EQ(log, (std::vector<std::string>{"blend b", "restore b", "restore a"}));
}

TEST_F(DisplayRate, ABlendThatNotesAgainIsSafe) {
    set_display_rate(120);
    display_note(&a, [this] {
        log.push_back("blend a");
        // Sixty-four new keys arrive while the notes are being walked, enough to make a growing
        // container move its elements under the running callable. Their blends are empty, so the
        // log shows only a's.
        for (int i = 0; i < 64; ++i) display_note(reinterpret_cast<const char*>(&b) + i, [] {}, nullptr);
    }, [this] { log.push_back("restore a"); });
    display_after_ticks(0.5f, 1);
    display_before_tick();
    EXPECT_EQ(log, (std::vector<std::string>{"blend a", "restore a"}));
}

// A car's work block: its display matrix at 176, its display position at
// 3368.
struct CarBlock {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(4172);
    // The view points into `bytes` without owning them, so the block must outlive any note made on
    // it. The two getters below return copies, which serve as snapshots.
    velora::driving::Bytes view() { return {bytes.data(), bytes.size()}; }
    std::vector<std::uint8_t> matrix() const { return {bytes.begin() + 176, bytes.begin() + 240}; }
    std::vector<std::uint8_t> position() const { return {bytes.begin() + 3368, bytes.begin() + 3384}; }
};

TEST_F(DisplayRate, CarNotesBlendBeforeOthersAndAreRestoredAfterThem) {
    CarBlock car;
    // The fills 1 to 64 and 0xA0 to 0xAF contain neither 0xEE nor 0x55, so the later overwrites
    // cannot pass for the original bytes.
    for (int i = 0; i < 64; ++i) car.bytes[176 + i] = static_cast<std::uint8_t>(i + 1);
    for (int i = 0; i < 16; ++i) car.bytes[3368 + i] = static_cast<std::uint8_t>(0xA0 + i);
    const std::vector<std::uint8_t> exact = car.matrix();
    const std::vector<std::uint8_t> position = car.position();

    // At 60 a car is not noted at all.
    int factor_calls = 0;
    display_note_car(car.view(), [&] { ++factor_calls; return 0.5f; }, 0);
    set_display_rate(120);
    display_after_ticks(0.5f, 1);
    EXPECT_EQ(factor_calls, 0);

    // The robot is noted before its car, as a driver note built on the car's
    // matrix would be if the car came later in the tick.
    display_note(&a, [this] { log.push_back("blend robot"); },
                 [this, &car, &exact] {
                     // The label is chosen when the restore runs: had the car's matrix been put
                     // back already, it would equal `exact` and log the other text.
                     log.push_back(car.matrix() == exact ? "restore robot after car" : "restore robot");
                 });
    display_note_car(
        car.view(),
        [&] {
            log.push_back("blend car");
            // Stands in for the routine's blended position, which must not stay.
            std::fill(car.bytes.begin() + 3368, car.bytes.begin() + 3384, 0xEE);
            return 0.5f;
        },
        1);
    display_after_ticks(0.5f, 1);
    // The car blends first although it was noted second.
    EXPECT_EQ(log, (std::vector<std::string>{"blend car", "blend robot"}));
    EXPECT_EQ(car.position(), position) << "the display position is put back after the blend";

    // The blended matrix drawn in between is replaced by the tick's exact one.
    std::fill(car.bytes.begin() + 176, car.bytes.begin() + 240, 0x55);
    log.clear();
    // This has to run before the test returns: the notes refer to the local car and snapshot,
    // which are gone by the time TearDown would run the restores.
    display_before_tick();
    EXPECT_EQ(log, (std::vector<std::string>{"restore robot"})) << "the robot's restore runs before the car's";
    EXPECT_EQ(car.matrix(), exact);
}

TEST_F(DisplayRate, MatrixStackHasItsOwnArena) {
    velora::driving::PcMatrixStack& stack = display_matrices();
    // Equal addresses show that every call hands out one shared stack, so the depth of 0 below
    // also relies on nothing having been left pushed.
    EXPECT_EQ(&stack, &display_matrices());
    EXPECT_NE(stack.arena, nullptr);
    EXPECT_EQ(stack.size, 4096u);
    EXPECT_EQ(stack.depth, 0);
    EXPECT_EQ(stack.limit, 64);
}

}  // namespace
