// The race start's neighbours as the runtime reaches them through the
// module entries: each one registered by its folder, the stand-ins'
// neutral answers, the race end's start and selection words, the race
// area's resource sets and the ghost runtime's fault.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "race/race_area_manager.h"
#include "race/race_core.h"
#include "bridge/bytes.h"
#include "race/race_end.h"
#include "race/race_ghosts.h"
#include "race/race_hud_missions.h"
#include "race/race_robots.h"
#include "race/race_traffic.h"
#include "network/pc_network.h"
#include "network/pc_network_services.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using velora::driving::service_hole_count;

struct Row {
    const char* name;
    bool registered;
    bool same_routine;
};

// `routine` null: the folder registers an adapter of its own.
template <typename F>
Row row(const char* name, F* entry, F* routine = nullptr) {
    return {name, entry != nullptr, routine == nullptr || entry == routine};
}

// Every entry of the race loop's and the race start's blocks, as static
// initialisation left it; where the folder hands a routine of its own over
// unchanged, that routine.
TEST(RaceStartEntries, EachIsRegisteredByTheFolderThatOwnsIt) {
    const NativeModuleEntries& e = native_module_entries();
    const Row rows[] = {
        // The race loop's own, ahead of the race start's.
        row("race_input_update_453bb0", e.race_input_update_453bb0, &race_input_update_453bb0),
        row("rob_chr_load_488b80", e.rob_chr_load_488b80, &native_rob_chr_load_488b80),
        row("race_end_miles_init", e.race_end_miles_init, &native_race_end_miles_init),
        row("race_end_mode_active", e.race_end_mode_active, &native_race_end_mode_active),
        row("race_end_mode", e.race_end_mode, &native_race_end_mode),
        row("records_frame_480f80", e.records_frame_480f80, &native_records_frame_480f80),
        row("ghost_frame_4666a0", e.ghost_frame_4666a0, &native_ghost_frame_4666a0),
        row("vehicle_creation_reset_49fa60", e.vehicle_creation_reset_49fa60),
        row("vehicle_creation_network_440380", e.vehicle_creation_network_440380),
        row("vehicle_creation_offline_440380", e.vehicle_creation_offline_440380),
        row("record_queue_reset_4ad190", e.record_queue_reset_4ad190, &native_record_queue_reset_4ad190),
        row("ghost_queue_reset_4acfb0", e.ghost_queue_reset_4acfb0, &native_ghost_queue_reset_4acfb0),
        row("records_open_440870", e.records_open_440870, &native_records_open_440870),
        row("ghost_open_440880", e.ghost_open_440880, &native_ghost_open_440880),
        row("ghost_init_467ac0", e.ghost_init_467ac0, &native_ghost_init_467ac0),
        row("ghost_load_4686c0", e.ghost_load_4686c0, &native_ghost_load_4686c0),
        row("records_init_480fe0", e.records_init_480fe0, &native_records_init_480fe0),
        row("records_load_481230", e.records_load_481230, &native_records_load_481230),
        row("ghost_fault", e.ghost_fault),
        row("race_area_resource_loaded", e.race_area_resource_loaded, &native_race_area_resource_loaded),
        row("race_area_resource_admit", e.race_area_resource_admit, &native_race_area_resource_admit),
        row("race_area_memory", e.race_area_memory),
        row("race_time_table_44c020", e.race_time_table_44c020, &race_time_table_44c020),
        row("race_road_tables_46fc30", e.race_road_tables_46fc30, &native_race_road_tables_46fc30),
        row("race_road_tables_46fe50", e.race_road_tables_46fe50, &native_race_road_tables_46fe50),
        row("race_requests_call", e.race_requests_call, &native_race_requests_call),
        row("race_end_set_start", e.race_end_set_start, &native_race_end_set_start),
        row("race_end_clear_start_word", e.race_end_clear_start_word, &native_race_end_clear_start_byte),
        row("race_end_select", e.race_end_select, &native_race_end_select),
        row("race_start_camera_4871a0", e.race_start_camera_4871a0, &native_race_start_camera_4871a0),
        row("sprani_bind_bank", e.sprani_bind_bank, &native_sprani_bind_bank),
        row("rob_motion_group_request_4f2020", e.rob_motion_group_request_4f2020,
            &native_rob_motion_group_request_4f2020),
        row("race_hud_quest_object_45c470", e.race_hud_quest_object_45c470, &native_race_hud_quest_object_45c470),
        row("scene_owner_49ba80", e.scene_owner_49ba80, &scene_owner_49ba80),
        row("network_tick_454670", e.network_tick_454670, &native_network_tick_454670),
        row("network_u32", e.network_u32, &native_network_u32),
        row("network_invoke", e.network_invoke),
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(r.registered);
        EXPECT_TRUE(r.same_routine);
    }
}

// The neighbours that are not built, reached through their entries: each
// reports itself once under its own name and gives its neutral answer,
// clearing the outputs it owns.
TEST(RaceStartEntries, StandInsGiveTheirNeutralAnswersAndReportThemselves) {
    const NativeModuleEntries& e = native_module_entries();
    velora::driving::PcMatrixStack stack;
    struct Row {
        const char* hole;  // null: answers without a report
        std::function<std::string(NativeRuntimeContext&)> run;
        std::string answer;
    };
    const std::vector<Row> rows = {
        // The HUD's quest object answers itself now: before the race area
        // knows its record table it refuses with a text, the value kept.
        {nullptr,
         [&](NativeRuntimeContext& c) {
             std::uint32_t value = 9;
             std::string error = "earlier text";
             const bool ok = e.race_hud_quest_object_45c470(c, 2, value, error);
             return std::string(ok ? "true" : "false") + " value " + std::to_string(value) + " error '" + error + "'";
         },
         "false value 9 error '45C470: course record table (7D33BC) not identified'"},
        // Before the network's first tick nothing is mapped and no routine
        // runs; the module refuses without a report.
        {nullptr, [&](NativeRuntimeContext&) { return std::to_string(e.network_u32(0x7D68AC)); }, "0"},
        {nullptr,
         [&](NativeRuntimeContext& c) {
             std::uint32_t out = 77;
             const bool ok = e.network_invoke(c, 0x4F5360, nullptr, 0, out);
             return std::string(ok ? "true" : "false") + " out " + std::to_string(out);
         },
         "false out 0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hole ? row.hole : row.answer.c_str());
        auto context = std::make_unique<NativeRuntimeContext>();
        const std::uint64_t before = row.hole ? service_hole_count(row.hole, "native rewrite") : 0;
        EXPECT_EQ(row.run(*context), row.answer);
        if (row.hole) {
            EXPECT_EQ(service_hole_count(row.hole, "native rewrite"), before + 1);
        }
    }
}

// The selection table is the records book from 0x7D3AE0 to its end; the
// selection words are 0x7D6760 and 0x7D6768.
TEST(RaceStartEntries, SelectionTableIsTheBookFrom7D3AE0AndEndsAtItsLastWord) {
    const NativeModuleEntries& e = native_module_entries();
    auto context = std::make_unique<NativeRuntimeContext>();
    NativeRaceEnd& end = native_race_end(*context);
    auto word = [&](std::uint32_t address) { return velora::driving::Bytes::load32(end.guest(address, 4)); };
    auto set = [&](std::uint32_t address, std::uint32_t v) { velora::driving::Bytes::store32(end.guest(address, 4), v); };
    ASSERT_EQ(end.guest(0x7D3AE0 + 4 * 2831, 4), end.block_7d3a90.data() + 11404);

    set(0x7D3AE0 + 4 * 2831, 0xA1);
    set(0x7D3AE0 + 4 * 4, 0xB2);
    set(0x7D3AE0 + 4 * 5, 0xC3);  // the entry after: a copy one word long shows
    set(0x7D3AE0, 0);
    set(0x7D6760, 0x55);
    set(0x7D6768, 0x55);
    struct Row {
        std::uint32_t which, index;
        bool answered;
        std::uint32_t first, second;  // the selection words afterwards
    };
    const Row rows[] = {
        {0, 2831, true, 0xA1, 0x55},
        {1, 4, true, 0xA1, 0xB2},
        {1, 2832, false, 0xA1, 0xB2},  // one past the end
        {0, 0xFFFFFFFF, false, 0xA1, 0xB2},
        {2, 4, false, 0xA1, 0xB2},  // no third selection word
        {0, 0, true, 0, 0xB2},
    };
    // Every block of the race end, as the race's memory maps them.
    PcRaceMemory memory;
    end.map(memory);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.which << "/" << row.index);
        const std::uint32_t first = word(0x7D6760), second = word(0x7D6768);
        const auto diff = velora::test_support::GuestDiff::writable(memory);
        EXPECT_EQ(e.race_end_select(*context, row.which, row.index), row.answered);
        EXPECT_EQ(word(0x7D6760), row.first);
        EXPECT_EQ(word(0x7D6768), row.second);
        // The chosen selection word alone, and only when it changes.
        velora::test_support::GuestWrites w;
        if (row.first != first) w.u32(0x7D6760, row.first);
        if (row.second != second) w.u32(0x7D6768, row.second);
        EXPECT_TRUE(diff.wrote(w));
    }
}

// The enter hands the player count byte to the race end as the start word
// (0x8367F0); the loading step clears the start display's counter
// (0x836CE4) and leaves that word, which the arcade init reads.
TEST(RaceStartEntries, StartWordIsSetAndTheStartStepClearsOnlyTheStartCounter) {
    const NativeModuleEntries& e = native_module_entries();
    auto context = std::make_unique<NativeRuntimeContext>();
    NativeRaceEnd& end = native_race_end(*context);
    end.block_836ce4 = {1, 2, 3, 4};
    PcRaceMemory memory;
    end.map(memory);
    {
        // The start word, a u16, and nothing else of the race end's blocks.
        const auto diff = velora::test_support::GuestDiff::writable(memory);
        e.race_end_set_start(*context, 0x10003);
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites().u16(0x8367F0, 3)));
    }
    EXPECT_EQ(end.start_word(), 3u);  // a u16
    EXPECT_EQ(end.start_byte(), 1);
    {
        // The start display's counter alone.
        const auto diff = velora::test_support::GuestDiff::writable(memory);
        e.race_end_clear_start_word(*context);
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites().u32(0x836CE4, 0)));
    }
    EXPECT_EQ(end.start_word(), 3u);
    EXPECT_EQ(end.block_836ce4, (std::array<std::uint8_t, 4>{}));
}

TEST(RaceStartEntries, AdmittedResourceIsLoadedAndNoLongerFailed) {
    const NativeModuleEntries& e = native_module_entries();
    auto context = std::make_unique<NativeRuntimeContext>();
    NativeRaceAreaRuntime& area = native_race_area(*context);
    area.released_banks = {7, 8};
    area.requested_banks = {1};
    EXPECT_TRUE(e.race_area_resource_loaded(*context, 1));
    EXPECT_FALSE(e.race_area_resource_loaded(*context, 7));
    e.race_area_resource_admit(*context, 7);
    EXPECT_TRUE(e.race_area_resource_loaded(*context, 7));
    EXPECT_EQ(area.released_banks, (std::set<std::uint32_t>{8}));
    EXPECT_EQ(area.requested_banks, (std::set<std::uint32_t>{1, 7}));
    // Admitting twice changes nothing more.
    e.race_area_resource_admit(*context, 7);
    EXPECT_EQ(area.requested_banks, (std::set<std::uint32_t>{1, 7}));
}

TEST(RaceStartEntries, RaceAreaMemoryIsTheAreasOwnMap) {
    auto context = std::make_unique<NativeRuntimeContext>();
    PcRaceMemory* memory = native_module_entries().race_area_memory(*context);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory, &native_race_area(*context).memory);
    EXPECT_EQ(memory, native_module_entries().race_area_memory(*context));
}

TEST(RaceStartEntries, GhostFaultHandsOverTheLatchedTextAndAddress) {
    const NativeModuleEntries& e = native_module_entries();
    auto context = std::make_unique<NativeRuntimeContext>();
    std::string text = "stale";
    std::uint32_t address = 9;
    e.ghost_fault(*context, text, address);
    EXPECT_EQ(text, "");
    EXPECT_EQ(address, 0u);
    native_race_ghosts(*context).latch(0x466460, "ghost file unreadable");
    native_race_ghosts(*context).latch(0x467260, "second fault");  // the first stays
    e.ghost_fault(*context, text, address);
    EXPECT_EQ(text, "ghost file unreadable");
    EXPECT_EQ(address, 0x466460u);
}

}  // namespace
