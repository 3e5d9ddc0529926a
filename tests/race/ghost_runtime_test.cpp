// The ghost runtime: its guest blocks, the car queues, the frames, and every
// entry point that answers the empty state or reports itself unported.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/translated_bridge.h"
#include "race/race_ghosts.h"
#include "runtime/native_runtime_context.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using velora::driving::PcMatrixStack;

// Exercises the ghost runtime through its mapped guest blocks and through the entry points that
// take a runtime context. Queue cases append through guest addresses and then look at the host
// arrays, so both views of the same bytes are checked. Entry points with nothing loaded give an
// empty answer, while unported routines either latch a fault in the runtime or throw an exception
// that the caller latches. The first fault latched stays, which is why many cases start from a
// fresh context.
TEST(GhostRuntime, MapLendsEachBlockAtItsGuestRangeAndNothingAround) {
    NativeGhostRuntime runtime;
    PcRaceMemory memory;
    runtime.map(memory);
    struct Row {
        std::uint32_t first, last;
        std::uint8_t* host;
    };
    const Row rows[] = {
        {0x7F8D80, 0x7F941F, runtime.ghost.data()},
        {0x80FB40, 0x810453, runtime.records.data()},
        {0x813730, 0x81374F, runtime.pool.data()},
        {0x841FA8, 0x842037, runtime.queues.data()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.first);
        memory.put8(row.first, 0xA1);
        // The word ends exactly on the last byte of the block. Guest words are little-endian, so
        // that byte receives the top part of the value, 0xA2, which the host array must show.
        memory.put32(row.last - 3, 0xA2B3C4D5);
        EXPECT_EQ(row.host[0], 0xA1);
        EXPECT_EQ(row.host[row.last - row.first], 0xA2);
        EXPECT_THROW(memory.u8(row.first - 1), PcRaceUnmapped);
        EXPECT_THROW(memory.u8(row.last + 1), PcRaceUnmapped);
        // Two bytes of this word lie inside the block and two past it; a read that is only partly
        // mapped must fail as a whole.
        EXPECT_THROW(memory.u32(row.last - 1), PcRaceUnmapped);  // runs past the end
    }
}

TEST(GhostRuntime, AccessorsCreateExceptTheHudOne) {
    auto context = std::make_unique<NativeRuntimeContext>();
    // The lookup that only finds a runtime must leave the context without one, so that asking does
    // not create state.
    EXPECT_EQ(native_race_ghosts_existing(*context), nullptr);
    EXPECT_FALSE(context->ghosts);
    NativeGhostRuntime& runtime = native_race_ghosts(*context);
    EXPECT_EQ(native_race_ghosts_existing(*context), &runtime);
    // A second call returns the same object; creating another would lose the loaded flags and the
    // latched fault.
    EXPECT_EQ(&native_race_ghosts(*context), &runtime);
}

TEST(GhostRuntime, FramesDoNothingWithoutARuntimeOrWithNothingLoaded) {
    auto context = std::make_unique<NativeRuntimeContext>();
    // The frame calls must cope with a context that has no runtime, and must not create one on the
    // way.
    native_ghost_frame_4666a0(*context);
    native_records_frame_480f80(*context);
    EXPECT_FALSE(context->ghosts);
    NativeGhostRuntime& runtime = native_race_ghosts(*context);
    native_ghost_frame_4666a0(*context);
    native_records_frame_480f80(*context);
    EXPECT_EQ(runtime.fault, "");
    // The loaded flag is what makes the records frame reach its unported part and latch a fault.
    runtime.records_loaded = true;
    native_records_frame_480f80(*context);
    EXPECT_EQ(runtime.fault, "ghost: 480F80 not ported");
}

TEST(GhostRuntime, EachFrameLatchesOnlyOnItsOwnLoadedFlag) {
    struct Row {
        bool ghosts_loaded;
        bool records_loaded;
        const char* fault;
    };
    // Both frames run in each row, so a frame that looked at the other one's flag would latch the
    // wrong text.
    const Row rows[] = {
        {true, false, "ghost: 4666A0 not ported"},
        {false, true, "ghost: 480F80 not ported"},
        {false, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        // A new context per row is needed because a fault from an earlier row would stay latched.
        auto context = std::make_unique<NativeRuntimeContext>();
        NativeGhostRuntime& runtime = native_race_ghosts(*context);
        runtime.ghosts_loaded = row.ghosts_loaded;
        runtime.records_loaded = row.records_loaded;
        native_ghost_frame_4666a0(*context);
        native_records_frame_480f80(*context);
        EXPECT_EQ(runtime.fault, row.fault);
    }
}

// Reads a word from the runtime's host bytes directly, without the guest map, so a mapping error
// cannot hide a wrong store.
std::uint32_t word(const std::uint8_t* p) { return velora::driving::Bytes::load32(p); }

TEST(GhostQueues, ResetCreatesTheRuntimeAndAppendsLayEntries) {
    auto context = std::make_unique<NativeRuntimeContext>();
    // The first reset runs on a context without a runtime and has to create it; the later ones
    // show that the counts really go back to 0.
    native_ghost_queue_reset_4acfb0(*context);
    ASSERT_TRUE(context->ghosts);
    NativeGhostRuntime& runtime = *context->ghosts;
    // Each queue is a count followed, 8 bytes on, by four entries of 16 bytes. The ghost queue
    // covers offsets 0 to 0x47 and the recorded-car queue 0x48 to 0x8F, so they touch each other.
    runtime.queues[0] = 3;     // ghost count 0x841FA8
    runtime.queues[0x48] = 3;  // recorded-car count 0x841FF0
    native_ghost_queue_reset_4acfb0(*context);
    native_record_queue_reset_4ad190(*context);
    EXPECT_EQ(runtime.queues[0], 0);
    EXPECT_EQ(runtime.queues[0x48], 0);

    PcRaceMemory memory;
    runtime.map(memory);
    // Entries of other bytes, so that every byte an append writes shows.
    std::fill(runtime.queues.begin() + 8, runtime.queues.begin() + 0x48, 0xEE);
    // The counts at 0 and 0x48 are left out of the fill, because an append uses its count to find
    // the next entry.
    std::fill(runtime.queues.begin() + 0x50, runtime.queues.end(), 0xEE);
    // An append uses 14 of an entry's 16 bytes: the slot, the fixed word 0x4081, the parameter and
    // two single bytes. The last two bytes keep the 0xEE fill, and the count goes from 0 to 1.
    const auto queue = [&](std::uint32_t count, std::uint32_t entry, std::uint32_t slot, std::uint32_t parameter,
                           std::uint8_t first, std::uint8_t second) {
        // The first entry's fourteen bytes and the count, nothing else.
        return velora::test_support::GuestWrites()
            .u8(count, 1)
            .u32(entry, slot)
            .u32(entry + 4, 0x4081)
            .u32(entry + 8, parameter)
            .u8(entry + 12, first)
            .u8(entry + 13, second);
    };
    {
        const auto diff = velora::test_support::GuestDiff::writable(memory);
        // The arguments are not in the order of the entry: the second one, 1, lands at offset 12,
        // after the parameter 0x1234, and the 7 goes to offset 13.
        ghost_car_queue_4acfc0(memory, 9, 1, 0x1234, 7);
        EXPECT_TRUE(diff.wrote(queue(0x841FA8, 0x841FB0, 9, 0x1234, 1, 7)));
    }
    {
        const auto diff = velora::test_support::GuestDiff::writable(memory);
        // 0x1FF is cut to a byte when stored, so the entry ends with 0xFF.
        record_car_queue_4ad1a0(memory, 10, 2, 0x55, 0x1FF);
        EXPECT_TRUE(diff.wrote(queue(0x841FF0, 0x841FF8, 10, 0x55, 2, 0xFF)));
    }
    struct Row {
        std::uint32_t entry, slot, parameter;
        std::uint8_t first, second;
    };
    const Row rows[] = {{0x841FB0, 9, 0x1234, 1, 7}, {0x841FF8, 10, 0x55, 2, 0xFF}};
    for (const Row& row : rows) {
        // Turns the guest address into an index of the host array: 0x841FB0 - 0x841FA8 = 8, the
        // first ghost entry.
        const std::uint8_t* e = &runtime.queues[row.entry - NativeGhostRuntime::kQueueBase];
        EXPECT_EQ(word(e), row.slot);
        EXPECT_EQ(word(e + 4), 0x4081u);
        EXPECT_EQ(word(e + 8), row.parameter);
        EXPECT_EQ(e[12], row.first);
        EXPECT_EQ(e[13], row.second);
    }
    EXPECT_EQ(runtime.queues[0], 1);
    EXPECT_EQ(runtime.queues[0x48], 1);
}

TEST(GhostQueues, FifthGhostEntryOverwritesTheRecordedCarCountAsTheGameDoes) {
    NativeGhostRuntime runtime;
    PcRaceMemory memory;
    runtime.map(memory);
    // A recorded-car count of 2 is planted so that the moment it gets overwritten can be seen.
    runtime.queues[0x48] = 2;
    // Four entries fill the ghost queue exactly up to 0x841FEF, so the recorded-car count after it
    // is still whole.
    for (std::uint32_t i = 0; i < 4; ++i) ghost_car_queue_4acfc0(memory, 9 + i, i + 1, 0, 0);
    EXPECT_EQ(runtime.queues[0x48], 2);
    runtime.queues[0x841FFD - NativeGhostRuntime::kQueueBase] = 0xEE;  // cleared by the fifth entry
    const auto diff = velora::test_support::GuestDiff::writable(memory);
    // The append has no upper limit. Entry index 4 starts at 0x841FB0 + 4 * 16 = 0x841FF0, which
    // is the recorded-car count, and mapped memory there lets the store succeed. A limit added to
    // the append would break this expected result.
    ghost_car_queue_4acfc0(memory, 0x0D, 5, 0x77, 0);
    // The fifth entry lies over the recorded-car count and its first
    // entry: slot word, flags, parameter, the two bytes; then the count.
    EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()
                               .u32(0x841FF0, 0x0D)
                               .u32(0x841FF4, 0x4081)
                               .u32(0x841FF8, 0x77)
                               .u8(0x841FFC, 5)
                               .u8(0x841FFD, 0)
                               .u8(0x841FA8, 5)));
    EXPECT_EQ(runtime.queues[0], 5);
    EXPECT_EQ(runtime.queues[0x48], 0x0D);                      // the slot word's low byte
    EXPECT_EQ(word(&runtime.queues[0x50]), 0x77u);               // first recorded entry's slot word
}

TEST(GhostQueues, AnEntryPastTheMappedBlocksRaisesTheMapErrorAndKeepsTheCount) {
    NativeGhostRuntime runtime;
    PcRaceMemory memory;
    runtime.map(memory);
    for (std::uint32_t i = 0; i < 4; ++i) record_car_queue_4ad1a0(memory, 9 + i, i + 1, 0, 0);
    const auto diff = velora::test_support::GuestDiff::writable(memory);
    // The fifth entry would start at 0x841FF8 + 4 * 16 = 0x842038, one byte past the last mapped
    // one, so its first store already fails. The count is raised after the entry is written, which
    // is why it stays at 4.
    EXPECT_THROW(record_car_queue_4ad1a0(memory, 13, 5, 0, 0), PcRaceUnmapped);
    EXPECT_EQ(runtime.queues[0x48], 4);
    EXPECT_TRUE(diff.wrote({}));  // no part of the entry either
}

// Every entry point that answers the empty state, with what it leaves.
TEST(GhostAnswers, EmptyAnswersSucceedWithNothingLoadedAndCreateTheRuntime) {
    PcMatrixStack stack;
    struct Row {
        const char* name;
        std::function<bool(NativeRuntimeContext&)> run;
        bool result;
    };
    // The outputs start with values that an empty answer must replace: the rank 99 becomes 0 and
    // the set flags become false. A function that left them alone would fail the checks after the
    // loop.
    std::uint32_t rank = 99;
    std::array<std::uint32_t, 32> values{};
    std::array<bool, 32> flags{};
    flags.fill(true);
    const std::vector<Row> rows = {
        {"open 440880", [](NativeRuntimeContext& c) { return native_ghost_open_440880(c); }, true},
        {"open 440870", [](NativeRuntimeContext& c) { return native_records_open_440870(c); }, true},
        {"init 467AC0", [](NativeRuntimeContext& c) { return native_ghost_init_467ac0(c); }, true},
        {"load 4686C0", [](NativeRuntimeContext& c) { return native_ghost_load_4686c0(c); }, true},
        {"init 480FE0", [](NativeRuntimeContext& c) { return native_records_init_480fe0(c, 1, 2, 3); }, true},
        {"load 481230", [](NativeRuntimeContext& c) { return native_records_load_481230(c, 1, 2, 3); }, true},
        {"goal 467190", [&](NativeRuntimeContext& c) { return native_ghost_goal_467190(c, stack); }, true},
        {"restart 467E00", [&](NativeRuntimeContext& c) { return native_ghost_restart_467e00(c, stack); }, true},
        {"record 4671D0", [&](NativeRuntimeContext& c) { return native_ghost_record_4671d0(c, stack); }, true},
        {"player 47F780", [&](NativeRuntimeContext& c) { return native_records_player_47f780(c, stack); }, true},
        {"save 467880", [](NativeRuntimeContext& c) { return native_ghost_save_467880(c); }, true},
        {"save 467960", [](NativeRuntimeContext& c) { return native_ghost_save_467960(c); }, true},
        {"save 47EF10", [](NativeRuntimeContext& c) { return native_ghost_save_close_416830(c); }, true},
        {"store 480D00", [](NativeRuntimeContext& c) { return native_records_store_480d00(c); }, true},
        {"store 481180", [](NativeRuntimeContext& c) { return native_records_store_481180(c, 4); }, true},
        {"release 465FA0", [](NativeRuntimeContext& c) { return native_ghost_release_465fa0(c); }, true},
        {"ranking 47EF30", [&](NativeRuntimeContext& c) { return native_records_ranking_47ef30(c, 3, rank); }, true},
        {"stage flags 47EE70",
         [&](NativeRuntimeContext& c) { return native_records_stage_flags_47ee70(c, values, flags); }, true},
        {"car invoke", [&](NativeRuntimeContext& c) { return native_ghost_car_invoke(c, 0x4AE5F0, stack); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each entry point gets a context of its own, so the runtime found afterwards was created
        // by that call and not by an earlier row.
        auto context = std::make_unique<NativeRuntimeContext>();
        EXPECT_EQ(row.run(*context), row.result);
        // The car invoke answers false with nothing loaded, and for it the test makes no claim
        // about the runtime.
        if (row.result) {
            ASSERT_TRUE(context->ghosts);
            EXPECT_EQ(context->ghosts->fault, "");
            EXPECT_FALSE(context->ghosts->ghosts_loaded);
            EXPECT_FALSE(context->ghosts->records_loaded);
        }
    }
    EXPECT_EQ(rank, 0u);
    for (bool f : flags) EXPECT_FALSE(f);
    auto context = std::make_unique<NativeRuntimeContext>();
    // -1 is the answer for no car.
    EXPECT_EQ(native_ghost_car_465f40(*context, 0), -1);
}

TEST(GhostAnswers, ReleaseClearsTheGhostStateAndClosesTheSave) {
    auto context = std::make_unique<NativeRuntimeContext>();
    NativeGhostRuntime& runtime = native_race_ghosts(*context);
    // The fill makes every byte of the ghost block non-zero, so a byte that the release skipped
    // would be missing from the expected writes.
    runtime.ghost.fill(0x5A);
    runtime.ghosts_loaded = true;
    runtime.save.open = true;
    PcRaceMemory memory;
    runtime.map(memory);
    // The snapshot covers all the mapped blocks, so a release that also cleared the records, the
    // pool or the queues would be caught.
    const auto diff = velora::test_support::GuestDiff::writable(memory);
    EXPECT_TRUE(native_ghost_release_465fa0(*context));
    // The whole ghost block cleared, the other blocks as they were.
    velora::test_support::GuestWrites cleared;
    cleared.bytes(0x7F8D80, std::vector<std::uint8_t>(runtime.ghost.size(), 0));
    EXPECT_TRUE(diff.wrote(cleared));
    EXPECT_FALSE(runtime.ghosts_loaded);
    EXPECT_FALSE(runtime.save.open);
}

// A slot outside 0..2 has no car without a fault; a loaded ghost's car is
// not built here, so asking for one reports the routine unported.
TEST(GhostAnswers, GhostCarSlotsOutsideTheThreeAreNoneAndALoadedOneIsUnported) {
    for (const auto& [slot, latched] : {std::pair{-1, false}, std::pair{0, true}, std::pair{2, true},
                                        std::pair{3, false}}) {
        SCOPED_TRACE(slot);
        auto context = std::make_unique<NativeRuntimeContext>();
        NativeGhostRuntime& runtime = native_race_ghosts(*context);
        runtime.ghosts_loaded = true;
        // The answer is -1 both for a slot out of range and for the unported one, so a caller can
        // tell them apart only by the latched fault.
        EXPECT_EQ(native_ghost_car_465f40(*context, slot), -1);
        EXPECT_EQ(runtime.fault_address, latched ? 0x465F40u : 0u);
        EXPECT_EQ(runtime.fault.empty(), !latched);
    }
}

// Every unported routine: its answer, text and address; the runtime keeps
// the first fault latched.
TEST(GhostAnswers, UnportedRoutinesReportThemselvesAndTheFirstFaultStays) {
    PcRaceMemory memory;
    PcMatrixStack stack;
    // The call service is left empty; the routines below must report themselves before they try to
    // call anything through it.
    PcRaceContext race{memory, stack, {}};
    auto context = std::make_unique<NativeRuntimeContext>();
    // This routine has the runtime context, so it latches its own fault and returns false. The
    // ones in the tables receive just a race context and throw instead. It also creates the
    // runtime whose first fault the rest of the test relies on.
    EXPECT_FALSE(record_car_init_4ad1f0(*context, memory, 0x7804B0));
    NativeGhostRuntime& runtime = *context->ghosts;
    EXPECT_EQ(runtime.fault, "ghost: 4AD1F0 not ported");
    EXPECT_EQ(runtime.fault_address, 0x4AD1F0u);

    struct Row {
        std::uint32_t address;
        std::function<void()> run;
    };
    const std::vector<Row> ghosts = {
        {0x49A660, [&] { mode24_init_49a660(race); }},
        {0x49A710, [&] { mode24_control_49a710(race); }},
        {0x4527A0, [&] { mode24_exit_4527a0(race); }},
        {0x49A960, [&] { mode26_init_49a960(race); }},
        {0x49AA60, [&] { mode26_control_49aa60(race); }},
        {0x49AAE0, [&] { mode26_exit_49aae0(race); }},
        {0x4B2370, [&] { name_entry_init_4b2370(race); }},
        {0x4B29E0, [&] { name_entry_control_4b29e0(race); }},
        {0x4B0950, [&] { name_entry_destroy_4b0950(race); }},
        {0x4B0960, [&] { name_entry_done_4b0960(race); }},
        {0x4B4F20, [&] { name_entry_display_4b4f20(race); }},
        {0x4B2F00, [&] { name_entry2_init_4b2f00(race); }},
        {0x4B42C0, [&] { name_entry2_control_4b42c0(race); }},
        {0x4B4550, [&] { name_entry2_display_4b4550(race); }},
        {0x4522D0, [&] { ending_background_4522d0(race); }},
        {0x44B890, [&] { ending_area_display_44b890(race); }},
        {0x451D10, [&] { ending_lights_init_451d10(race); }},
        {0x49F410, [&] { ending_car_init_49f410(race, 0x7804B0); }},
        {0x49F4E0, [&] { ending_car_dest_49f4e0(race, 0x7804B0); }},
    };
    for (const Row& row : ghosts) {
        SCOPED_TRACE(row.address);
        char text[40];
        // The address is printed as six upper-case hex digits, so 0x49A660 gives the text "ghost:
        // 49A660 not ported".
        std::snprintf(text, sizeof text, "ghost: %06X not ported", row.address);
        try {
            row.run();
            // Reached only if the routine returned normally; without this line a routine that
            // stopped throwing would pass unnoticed.
            ADD_FAILURE() << "no fault";
        } catch (const GhostUnported& e) {
            EXPECT_EQ(e.address, row.address);
            EXPECT_STREQ(e.what(), text);
            // Latching returns false, which an entry point can pass on as its own answer. The
            // fault from the start of the test stays in place here, as the last checks confirm.
            EXPECT_FALSE(runtime.latch(e));
        }
    }
    // The autoscene routines throw their own exception type with their own text, so they need a
    // separate table and handler.
    const std::vector<Row> scenes = {
        {0x4B5150, [&] { autoscene_init_4b5150(race); }},
        {0x4B5F60, [&] { autoscene_start_4b5f60(race, 1); }},
        {0x4B5FC0, [&] { autoscene_frame_4b5fc0(race); }},
        {0x4B5FD0, [&] { autoscene_state_4b5fd0(race); }},
        {0x4B6CD0, [&] { autoscene_control_4b6cd0(race, 0); }},
        {0x4B6A30, [&] { autoscene_display_4b6a30(race, 0); }},
        {0x4B6690, [&] { autoscene_dest_4b6690(race, 0); }},
    };
    for (const Row& row : scenes) {
        SCOPED_TRACE(row.address);
        try {
            row.run();
            ADD_FAILURE() << "no fault";
        } catch (const PcAutosceneUnported& e) {
            EXPECT_EQ(e.address, row.address);
            // The runtime takes this type as well, but the fault latched at the start of the test
            // must stay.
            runtime.latch(e);
        }
    }
    EXPECT_STREQ(PcAutosceneUnported(0x4B5150).what(), "autoscene: 4B5150 not ported");
    EXPECT_EQ(runtime.fault, "ghost: 4AD1F0 not ported");
    EXPECT_EQ(runtime.fault_address, 0x4AD1F0u);
}

TEST(GhostAnswers, TheFirstLatchedFaultIsTheOneAnAutosceneLeaves) {
    NativeGhostRuntime runtime;
    // The order decides the outcome, not the type: the autoscene fault comes first, so the ghost
    // fault after it changes neither the text nor the address, and the two stay a matching pair.
    EXPECT_FALSE(runtime.latch(PcAutosceneUnported(0x4B5150)));
    EXPECT_FALSE(runtime.latch(GhostUnported(0x466460)));
    EXPECT_EQ(runtime.fault, "autoscene: 4B5150 not ported");
    EXPECT_EQ(runtime.fault_address, 0x4B5150u);
}

}  // namespace
