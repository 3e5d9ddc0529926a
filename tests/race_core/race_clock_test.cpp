// The race clock, the frame counter and the camera override's start as the
// runtime's event dispatch runs them; the race manager's accessors and
// course arithmetic; the small routines of the race core.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "race/race_core.h"
#include "race/race_mission_events.h"
#include "race_core/driving_routines.h"
#include "race_core/race_accessors.h"
#include "race/race_end.h"
#include "runtime/native_runtime_context.h"
#include "runtime/race_services.h"
#include "runtime/service_hole.h"
#include "tests/race_core/race_manager_fake.h"
#include "tests/support/thrown.h"
#include "vehicle/car_event_invoke.h"
#include "support/guest_ranges.h"

namespace velora::test_race_core {
namespace {
namespace VLR_UNITY_ID {

using namespace platform;
using driving::Bytes;
using test_support::thrown;
using test_support::GuestDiff;
using test_support::GuestWrites;

// Owns a whole runtime context, so each test starts from a new record and drives it through the
// same dispatch the runtime uses.
struct Clock {
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    // A view and not a copy: what a test puts through it is what the next routine reads, and
    // values read through it are current after each run.
    Bytes bytes() { return Bytes(context->race.g_84210c.data(), context->race.g_84210c.size()); }
    // The assertion checks that the dispatch knows the routine. A failure leaves only this helper,
    // and the calling test goes on.
    void run(std::uint32_t routine) { ASSERT_TRUE(native_mission_event_invoke(*context, routine)); }
};

TEST(RaceClock, FramesAtRateOneAndAPendingQuarter) {
    Clock c;
    // The record holds distinct bytes, so each of its 36 shows: all zero,
    // then its five fields.
    ASSERT_EQ(c.context->race.g_84210c.size(), RaceGameClock::kBytes);
    for (std::size_t k = 0; k < RaceGameClock::kBytes; ++k) c.context->race.g_84210c[k] = static_cast<std::uint8_t>(0xC0 + k);
    {
        // Made before the routine runs, since it compares the bytes as they stand now with those
        // found when wrote is called. The second argument is the address given to the span's first
        // byte.
        const GuestDiff d(std::span<const std::uint8_t>(c.context->race.g_84210c), 0x84210C);
        c.run(0x4AF420);
        // The expected record is built in full, zeros included, so a byte the routine left at its
        // old pattern shows up as well as a wrong field.
        std::vector<std::uint8_t> record(RaceGameClock::kBytes, 0);
        const Bytes r(record.data(), record.size());
        r.putf(RaceGameClock::kRate, 1.0f);
        r.putf(RaceGameClock::kPending, -1.0f);
        r.puti(RaceGameClock::kWhole, 1);
        r.putf(RaceGameClock::kFloat20, 1.0f);
        r.putf(RaceGameClock::kFloat24, -1.0f);
        EXPECT_TRUE(d.wrote(GuestWrites().bytes(0x84210C, record)));
    }
    const Bytes b = c.bytes();
    for (int i = 0; i < 5; ++i) {
        // A frame at rate 1: the accumulated ticks one more, the whole
        // ticks 1 as they were; nothing else of the record.
        const GuestDiff d(std::span<const std::uint8_t>(c.context->race.g_84210c), 0x84210C);
        // The whole ticks are the truncated new total less the truncated old one: from 2.0 to 3.0
        // gives 3 - 2 = 1. The word already held 1, so the diff shows only the accumulated float.
        c.run(0x4AF4A0);
        EXPECT_TRUE(d.wrote(GuestWrites().f32(0x84210C + RaceGameClock::kAccumulated, static_cast<float>(i + 1))));
        EXPECT_EQ(b.i32(RaceGameClock::kWhole), 1);
    }
    EXPECT_EQ(b.f32(RaceGameClock::kAccumulated), 5.0f);
    // Five frames count as five controls; the start routine run before them adds nothing.
    EXPECT_EQ(c.context->mission_events.counters.clock_controls, 5u);
    // A pending rate set before a frame rules that frame: four frames, one tick.
    b.putf(RaceGameClock::kPending, 0.25f);
    // From 5.0 the total goes 5.25, 5.5, 5.75, 6.0, so the whole ticks are 0, 0, 0 and 1. Quarters
    // are exact in a float, which is why the sums can be compared for equality.
    int ticks = 0;
    for (int i = 0; i < 4; ++i) {
        c.run(0x4AF4A0);
        ticks += b.i32(RaceGameClock::kWhole);
        // The first frame takes the pending rate and puts -1 back, the mark for none pending. The
        // later frames keep 0.25 because it has moved into the rate field.
        if (i == 0) { EXPECT_EQ(b.f32(RaceGameClock::kPending), -1.0f); }
    }
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(b.f32(RaceGameClock::kRate), 0.25f);
    EXPECT_EQ(b.f32(RaceGameClock::kAccumulated), 6.0f);
}

// A NaN rate makes the accumulated ticks NaN: the checked conversion gives
// the indefinite, and the difference wraps as a 32-bit word.
TEST(RaceClock, ANaNRateGivesTheIndefiniteWithoutUndefinedBehaviour) {
    Clock c;
    // The start leaves -1 pending, so the rates written straight into the rate field below are not
    // replaced at the next frame.
    c.run(0x4AF420);
    const Bytes b = c.bytes();
    b.putf(RaceGameClock::kAccumulated, 7.0f);
    b.putf(RaceGameClock::kRate, std::numeric_limits<float>::quiet_NaN());
    c.run(0x4AF4A0);
    // The old total converts to 7 and the NaN to 0x80000000, so the 32-bit difference is
    // 0x7FFFFFF9.
    EXPECT_EQ(b.u32(RaceGameClock::kWhole), 0x80000000u - 7u);
    EXPECT_TRUE(std::isnan(b.f32(RaceGameClock::kAccumulated)));
    c.run(0x4AF4A0);
    EXPECT_EQ(b.u32(RaceGameClock::kWhole), 0u);  // indefinite - indefinite
    // A rate that leaves the i32 range wraps the same way.
    b.putf(RaceGameClock::kAccumulated, 0.0f);
    // 3e9 is above the largest i32, 2147483647, so its conversion also gives 0x80000000; the old
    // total of 0 takes nothing away from it.
    b.putf(RaceGameClock::kRate, 3e9f);
    c.run(0x4AF4A0);
    EXPECT_EQ(b.u32(RaceGameClock::kWhole), 0x80000000u);
}

// Runs the reset 0x49ACE0 and the step 0x49ACF0 with every guest block mapped, so a stray write to
// another block would show as well.
TEST(RaceClock, FrameCounter) {
    Clock c;
    // Starts from a nonzero count, since clearing a word that is already 0 would leave no
    // difference to see.
    set_guest_word(c.context->race.g_8367f4, 77);
    PcRaceMemory blocks;
    map_native_runtime_guest_blocks(*c.context, blocks);
    {
        // Of every guest block, the counter alone.
        const GuestDiff d = GuestDiff::writable(blocks);
        c.run(0x49ACE0);
        EXPECT_TRUE(d.wrote(GuestWrites().u32(0x8367F4, 0)));
    }
    for (std::uint32_t i = 0; i < 3; ++i) {
        // A new diff for each step, so each one is measured from the count before it and not from
        // the reset.
        const GuestDiff d = GuestDiff::writable(blocks);
        c.run(0x49ACF0);
        EXPECT_TRUE(d.wrote(GuestWrites().u32(0x8367F4, i + 1)));
    }
    // The count is a plain 32-bit word: one step past 0xFFFFFFFF gives 0, with no stop at the top.
    set_guest_word(c.context->race.g_8367f4, 0xFFFFFFFF);
    c.run(0x49ACF0);
    EXPECT_EQ(guest_word(c.context->race.g_8367f4), 0u);
}

// The override's start keeps +40; the car events run the end camera only
// once the active word is set again.
TEST(RaceCameraOverrideStart, FieldsAndTheEndCameraGate) {
    Clock c;
    RaceCameraOverride& o = c.context->mission_events.camera_override;
    // The fill value differs from what the start writes, so each written byte shows, and so does
    // any byte beside a narrow field that should have stayed 0xAB.
    o.bytes.fill(0xAB);
    {
        // Each field at its width: the i16s' and the byte's neighbours and
        // +40 stay (offsets stand for the record's addresses).
        const GuestDiff d(std::span<const std::uint8_t>(o.bytes), 0);
        c.run(0x4866D0);
        EXPECT_TRUE(d.wrote(GuestWrites()
                                .u32(RaceCameraOverride::kWord0, 1)
                                .u16(RaceCameraOverride::kHalf4, 0x7FFF)
                                .u32(RaceCameraOverride::kWord8, 0)
                                .u16(RaceCameraOverride::kHalf12, 0)
                                .u32(RaceCameraOverride::kWord16, 1)
                                .u8(RaceCameraOverride::kByte20, 0xFF)
                                .u32(RaceCameraOverride::kActive, 0)
                                .u16(RaceCameraOverride::kHalf28, 0)
                                .f32(RaceCameraOverride::kLimit32, FLT_MAX)
                                .u32(RaceCameraOverride::kWord36, 2)
                                .u32(RaceCameraOverride::kWord44, 0)));
    }
    const Bytes b(o.bytes.data(), o.bytes.size());

    driving::service_hole_reset_for_tests();
    std::array<std::uint8_t, 1024> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    PcEnvironmentRunner runner;
    const CarEventStations none{};
    // The dispatch accepts the event even while the gate is shut. That race_end is still null
    // afterwards is what shows that the end camera was skipped.
    EXPECT_TRUE(native_car_event_invoke(*c.context, 0x4874A0, runner, stack, none));
    EXPECT_EQ(c.context->race_end, nullptr);  // the race end never ran
    // Written through the view into the context's own record, this is the only change between the
    // two calls, so the different outcome comes from the active word alone.
    b.put32(RaceCameraOverride::kActive, 1);
    EXPECT_TRUE(native_car_event_invoke(*c.context, 0x4874A0, runner, stack, none));
    // Stops the test on a null pointer, because the next line reads through it.
    ASSERT_NE(c.context->race_end, nullptr);
    EXPECT_EQ(c.context->race_end->camera, 1u);
}

// Each of the 236 words holds 0x1000 plus its own index, so a value read back names the word it
// came from: a field at byte offset k must read 0x1000 + k / 4. An accessor that reads a neighbour
// gives a wrong number.
TEST(RaceAccessors, ReadAndWriteTheirFields) {
    RaceManagerState s;
    const auto put = [&](std::uint32_t off, std::uint32_t v) { s.put32(RaceManagerState::kBase + off, v); };
    for (std::uint32_t i = 0; i < 236; ++i) put(4 * i, 0x1000 + i);
    using namespace race_manager;
    EXPECT_EQ(race_countdown_frames_44fdf0(s), 0x1000 + kCountdown / 4);
    const std::uint32_t B = RaceManagerState::kBase;
    {
        const GuestDiff d(std::span<const std::uint8_t>(s.bytes), B);
        // The setter must touch its one word and no other; the getter after it then has to find 77
        // in place of the pattern.
        race_set_time_44fe30(s, 77);
        EXPECT_TRUE(d.wrote(GuestWrites().u32(B + kRaceTime, 77)));
    }
    EXPECT_EQ(race_time_44fe40(s), 77u);
    EXPECT_EQ(race_leader_event_4503c0(s), 0x1000 + kRanks / 4);
    EXPECT_EQ(race_stage_key_450560(s, 3), 0x1000 + kStageKeys / 4 + 3);
    EXPECT_EQ(race_stage_frames_450570(s), 0x1000 + kStageFrames / 4);
    EXPECT_EQ(race_split_450580(s), 0x1000 + kSplit / 4);  // "the race time" of 0x450580 is the split
    EXPECT_EQ(race_sector_ms_450590(s), 0x1000 + kSectorMs / 4);
    // Indexed accessors add the index in words to the table's start, so index 14 reads fourteen
    // words past the first split.
    EXPECT_EQ(race_stage_split_4505a0(s, 14), 0x1000 + kStageSplits / 4 + 14);
    EXPECT_EQ(race_sector_new_4505b0(s), 0x1000 + kNewSector / 4);
    EXPECT_EQ(race_sector_set_4505c0(s), 0x1000 + kSectorSet / 4);
    EXPECT_EQ(race_total_frames_4505d0(s), 0x1000 + kTotalFrames / 4);
    // The pattern is not a sensible speed, so the float's raw bits are compared instead of its
    // value.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(race_average_speed_4505e0(s)), 0x1000 + kAverageSpeed / 4);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(race_stage_speed_4505f0(s, 2)), 0x1000 + kLevelSpeeds / 4 + 2);
    {
        const GuestDiff d(std::span<const std::uint8_t>(s.bytes), B);
        race_set_time_adjust_450600(s, 9);
        EXPECT_TRUE(d.wrote(GuestWrites().u32(B + kTimeAdjust, 9)));
    }
    // Rows are four words wide: 2 * 4 + 3 = 11. This table starts at the block's first byte, so
    // nothing is added for its offset, while the next one adds its own start to the same 11.
    EXPECT_EQ(race_sector_time_450610(s, 2, 3), 0x1000 + 11u);
    EXPECT_EQ(race_sector_stage_time_450630(s, 2, 3), 0x1000 + kSectorStageTimes / 4 + 11);
    // Both results come back through references. They start at 0, which the pattern never holds,
    // so a result left unset would fail.
    std::uint32_t level = 0, sector = 0;
    race_latest_sector_450650(s, level, sector);
    EXPECT_EQ(level, 0x1000 + kLatestLevel / 4);
    EXPECT_EQ(sector, 0x1000 + kLatestSector / 4);
    EXPECT_EQ(race_sector_banner_450670(s), 0x1000 + kBanner / 4);
    EXPECT_EQ(race_display_count_450680(s), 0x1000 + kDisplayCount / 4);
    EXPECT_EQ(race_sector_goal_450690(s), 0x1000 + kSectorGoal / 4);
    EXPECT_EQ(race_stage_flag_4506a0(s, 1), 0x1000 + kStageFlags / 4 + 1);
}

// The setters look only at bit 0 of the argument, so 3 sets a flag and 2 clears it. Flags 5 and 6
// are covered by their getters and clearing routines.
TEST(RaceAccessors, FlagSettersWriteBitZeroOfTheirArgumentIntoTheirBit) {
    using namespace race_manager;
    RaceManagerState s;
    // 0xF2 has bits 1, 4, 5, 6 and 7 set. The four setters take it through 0xF3, 0xF7 and 0xF5 to
    // 0xFD, with the high half kept throughout.
    s.put32(RaceManagerState::kBase + kFlags, 0xF2);
    {
        // Of the whole state, the flags word alone.
        const GuestDiff d(std::span<const std::uint8_t>(s.bytes), RaceManagerState::kBase);
        race_set_flag0_44fe50(s, 3);
        race_set_flag2_44fef0(s, 1);
        race_set_flag1_450110(s, 2);  // bit 0 clear: clears
        race_set_flag3_450140(s, 1);
        EXPECT_TRUE(d.wrote(GuestWrites().u32(RaceManagerState::kBase + kFlags, 0xFD)));
    }
    EXPECT_EQ(race_flag0_44fe70(s), 1u);
    EXPECT_EQ(race_flag1_450130(s), 0u);
    EXPECT_EQ(race_flag2_44ff10(s), 1u);
    EXPECT_EQ(race_flag3_450160(s), 1u);
    EXPECT_EQ(race_flag5_4502c0(s), 1u);
    EXPECT_EQ(race_flag6_450300(s), 1u);
    // From 0xFD, clearing bit 5 gives 0xDD, clearing bit 6 gives 0x9D and clearing bit 2 gives
    // 0x99. Bits 4 and 7 stay set to the end.
    race_clear_flag5_4502d0(s);
    race_clear_flag6_450310(s);
    race_set_flag2_44fef0(s, 0);
    EXPECT_EQ(s.u32(RaceManagerState::kBase + kFlags), 0x99u);
    // The over state is kept in the native manager and not in the guest block, so it needs an
    // object of its own.
    NativeRaceManager m;
    race_set_over_state_450230(m, 6);
    EXPECT_EQ(race_over_state_450240(m), 6u);
}

// The bound is the whole 944-byte block and not the single table: an index past its own table
// still reads while the word lies inside the block.
TEST(RaceAccessors, IndexesOutsideTheBlockAreRefused) {
    RaceManagerState s;
    const char* read = "race manager read outside 7D3650..7D39FF";
    EXPECT_EQ(thrown<std::out_of_range>([&] { race_stage_key_450560(s, 236); }), read);
    // An index must not come back into the block by wrapping: times four, 0xFFFFFFFF is -4 in 32
    // bits, and the 0x40000000 used below is 0, which would be the table's first word.
    EXPECT_EQ(thrown<std::out_of_range>([&] { race_stage_key_450560(s, 0xFFFFFFFF); }), read);
    EXPECT_EQ(thrown<std::out_of_range>([&] { race_stage_split_4505a0(s, 43); }), read);
    EXPECT_NO_THROW(race_stage_split_4505a0(s, 42));  // the block's last word
    // Row 59 starts at 59 * 16 = 944, the first byte past the block.
    EXPECT_EQ(thrown<std::out_of_range>([&] { race_sector_time_450610(s, 59, 0); }), read);
    EXPECT_EQ(thrown<std::out_of_range>([&] { race_sector_stage_time_450630(s, 52, 0); }), read);
    EXPECT_EQ(thrown<std::out_of_range>([&] { race_stage_speed_4505f0(s, 0x40000000); }), read);
    EXPECT_EQ(thrown<std::out_of_range>([&] { race_stage_flag_4506a0(s, 177); }), read);
    EXPECT_EQ(thrown<std::out_of_range>([&] { s.u32(RaceManagerState::kBase - 4); }), read);
    // Writes have a text of their own. Offset 944 is refused and 943, the last byte, is accepted.
    EXPECT_EQ(thrown<std::out_of_range>([&] { s.put8(RaceManagerState::kBase + 944, 0); }),
              "race manager write outside 7D3650..7D39FF");
    EXPECT_NO_THROW(s.put8(RaceManagerState::kBase + 943, 0));
}

// Level n holds n + 1 keys, so for kind 0 the next key is key + level + 1 + side: key 4 on level 2
// leads to 7 or 8. Key 12 on level 4 would lead to 17, past the 15 stages, and gives -1. Kinds 2,
// 3 and 6 go to key + 1 whatever the side.
TEST(RaceCourseArithmetic, NextStageKeysFormAPyramid) {
    std::vector<std::uint8_t> records(15 * 120);
    const Bytes r(records.data(), records.size());
    // The key runs on across the levels and never restarts, which numbers the 15 records 0 to 14
    // in order.
    for (std::int32_t key = 0, level = 0; level < 5; ++level)
        for (std::int32_t i = 0; i <= level; ++i, ++key) {
            r.puti(120 * static_cast<std::size_t>(key) + 4, key);
            r.puti(120 * static_cast<std::size_t>(key) + 8, level);
        }
    RaceManagerWorld world;
    world.stage_count = 15;
    world.stage_records = r;
    const struct {
        std::uint32_t kind;
        std::int32_t key;
        std::uint32_t side;
        std::int32_t want;
    } cases[] = {{0, 0, 0, 1}, {0, 0, 1, 2}, {0, 1, 0, 3}, {0, 2, 1, 5}, {0, 4, 0, 7}, {0, 4, 1, 8},
                 {0, 9, 1, 14}, {0, 12, 0, -1}, {0, 12, 1, -1}, {2, 12, 0, 13}, {3, 4, 1, 5}, {6, 0, 0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(race_next_stage_key_450250(world, c.kind, c.key, c.side), c.want) << c.kind << " " << c.key;

    std::vector<std::uint8_t> work(4336);
    // The world holds a bare pointer to this buffer, so the vector must outlive the calls below
    // and must not be resized.
    world.works[9] = work.data();
    Bytes(work.data(), work.size()).puti(race_work::kStageKey, 7);
    // Read back as 0xFFFE: the position is not sign-extended from its low half, which would give
    // 0xFFFFFFFE.
    Bytes(work.data(), work.size()).put32(race_work::kPosition, 0xFFFE);
    EXPECT_EQ(race_event_stage_key_450380(world, 9), 7);
    EXPECT_EQ(race_event_position_4503a0(world, 9), 0xFFFEu);
    EXPECT_EQ(thrown<std::out_of_range>([&] { race_event_stage_key_450380(world, 32); }),
              "race manager event work not provided");
    // Event 10 has had no work set, and it gets the same refusal as the index 32.
    EXPECT_EQ(thrown<std::out_of_range>([&] { race_event_position_4503a0(world, 10); }),
              "race manager event work not provided");
}

TEST(RaceCourseArithmetic, RouteNumberAndLastLevels) {
    RaceManagerState s;
    // Entry i counts as bit i. Entries 0, 2 and 3 give 1 + 4 + 8 = 13; entries 4 and 13 are set so
    // that they show only when the long course reads that far.
    const std::uint32_t routes[14] = {1, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (std::uint32_t i = 0; i < 14; ++i) s.put32(RaceManagerState::kBase + race_manager::kRoutes + 4 * i, routes[i]);
    FakeServices short_course;
    // The short course ends at level 4 and takes only the four entries before it, so the 1 in
    // entry 4 is left out.
    EXPECT_EQ(race_route_number_450320(s, short_course), 13u);
    EXPECT_EQ(race_last_level_450780(short_course), 4u);
    EXPECT_EQ(race_is_last_level_450750(short_course, 4), 1u);
    // Level 14 is the last one only on the long course: the question is whether the level equals
    // this course's last, not whether it is at or past it.
    EXPECT_EQ(race_is_last_level_450750(short_course, 14), 0u);
    FakeServices long_course;
    // This one service answer is what makes the course long. The same state then yields 13 + 16 +
    // 8192 from its fourteen entries.
    long_course.standing["43F960"] = 1;
    EXPECT_EQ(race_route_number_450320(s, long_course), 13u + 16u + 8192u);
    EXPECT_EQ(race_last_level_450780(long_course), 14u);
    EXPECT_EQ(race_is_last_level_450750(long_course, 14), 1u);
    EXPECT_EQ(race_is_last_level_450750(long_course, 4), 0u);
    // One variable serves all four routines, each of which must overwrite what the one before
    // left. The numbers don't follow the addresses: the third gives 25 and the fourth 24.
    std::uint32_t area = 0;
    const std::pair<void (*)(std::uint32_t&), std::uint32_t> states[] = {
        {race_area_state_44b9c0, 22}, {race_area_state_44b9d0, 23}, {race_area_state_44b9e0, 25},
        {race_area_state_44b9f0, 24}};
    for (const auto& [fn, want] : states) {
        fn(area);
        EXPECT_EQ(area, want);
    }
}

TEST(RaceRecordStarts, ClearTheirWordsAndNothingElse) {
    // One word longer than the 651 the routine covers, so that a write past word 650 would show in
    // the last one.
    std::vector<std::uint8_t> v(4 * 651 + 4, 0xCC);
    race_visibility_init_4f0dd0(Bytes(v.data(), v.size()));
    const Bytes b(v.data(), v.size());
    for (std::size_t word = 0; word < 652; ++word) {
        // The cleared words are every 13th from 0 to 507, every 13th from 526 to 643, and the
        // single words 646 and 650. Every other word must keep its fill.
        const bool cleared = (word % 13 == 0 && word < 520) || word == 650 || word == 646 ||
                             (word >= 526 && (word - 526) % 13 == 0 && word <= 526 + 117);
        EXPECT_EQ(b.u32(4 * word), cleared ? 0u : 0xCCCCCCCCu) << word;
    }
    // 650 words end just before word 650, which the routine has to clear, so the view is too short
    // and the call throws.
    EXPECT_THROW(race_visibility_init_4f0dd0(Bytes(v.data(), 4 * 650)), std::out_of_range);

    std::vector<std::uint8_t> score(80, 0xCC);
    race_score_init_4f2ac0(Bytes(score.data(), score.size()));
    for (std::size_t i = 0; i < 80; ++i) {
        // Bytes 25 to 27 and 36 to 63 keep the fill, so the fields at 24 and 64 are cleared as
        // single bytes and not as words.
        const bool cleared = i < 25 || (i >= 28 && i < 36) || i == 64;
        EXPECT_EQ(score[i], cleared ? 0 : 0xCC) << i;
    }
    std::array<std::uint8_t, 4> word{1, 2, 3, 4};
    // The view covers two of the four bytes; the other two show that the reset is no wider than
    // that.
    race_reset_8037bc_46fab0(Bytes(word.data(), 2));
    EXPECT_EQ(word, (std::array<std::uint8_t, 4>{0, 0, 3, 4}));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test_race_core
