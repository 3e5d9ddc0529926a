// The race area runtime and the race memory map: creation and release, the
// rows and whose storage each reaches, rebuilds per frame, the stage record
// table's sources, the START lanes and the record binding.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "d3d9/pc_soft_device.h"
#include "race/race_area_manager.h"
#include "race/race_traffic.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora;
using platform::NativeRaceAreaRuntime;
using platform::NativeRuntimeContext;
using platform::PcRaceMemory;

// Every default image carries recognisable area data and sky state bytes.
void place_area_bytes(test_support::SyntheticImage& image) {
    for (std::uint32_t i = 0; i < 3224; i += 4) image.put32(0x635F2C + i, 0xA0000000u + i);
    for (std::uint32_t i = 0; i < 16; i += 4) image.put32(0x638664 + i, 0x5C000000u + i);
}
const test_support::SyntheticImagePlacer area_bytes_placer(place_area_bytes);

std::unique_ptr<NativeRuntimeContext> fresh() { return std::make_unique<NativeRuntimeContext>(); }

std::uint32_t global(NativeRaceAreaRuntime& r, std::uint32_t guest) {
    return driving::Bytes::load32(r.area.globals.data() + (guest - 0x7D2D80));
}

TEST(RaceAreaRuntime, FirstAskerCreatesAndAReleaseGivesAFreshRuntime) {
    auto c = fresh();
    EXPECT_FALSE(c->race_area);
    PcRaceMemory& map = platform::native_race_area_memory(*c);  // the map's user comes first
    ASSERT_TRUE(c->race_area);
    NativeRaceAreaRuntime& r = platform::native_race_area(*c);
    EXPECT_EQ(&map, &r.memory);
    EXPECT_TRUE(static_cast<bool>(r.manager_hook));
    EXPECT_EQ(r.start_generation, 0u);  // synchronised with the context's
    EXPECT_EQ(r.event_mirror.size(), 24600u);
    const auto arena = r.road_arena();
    EXPECT_EQ(arena[0].size, 24864u);
    EXPECT_EQ(arena[1].size, 8288u);
    EXPECT_EQ(arena[2].size, 21648u);

    r.windows[0x42000000] = {1, 2, 3};
    r.window_counter = 5;
    r.slots[2].async.active = 1;
    r.routed[0x4249F0] = 3;
    r.first_fault_pc = 0x4AF5A0;
    r.first_fault = "PC 4af5a0: x";
    r.area_ready = true;
    r.object_lanes[1][2].bytes = {7};
    c->race_area.reset();  // what the race end's answer to 0x44FD00 does

    NativeRaceAreaRuntime& next = platform::native_race_area(*c);
    EXPECT_TRUE(next.windows.empty());
    EXPECT_EQ(next.window_counter, 0u);
    EXPECT_EQ(next.slots[2].async.active, 0u);
    EXPECT_TRUE(next.routed.empty());
    EXPECT_EQ(next.first_fault_pc, 0u);
    EXPECT_TRUE(next.first_fault.empty());
    EXPECT_FALSE(next.area_ready);
    EXPECT_TRUE(next.object_lanes[1][2].bytes.empty());
    EXPECT_EQ(next.memory.count(), 0u);
    EXPECT_EQ(next.start_generation, 0xFFFFFFFFu);  // nothing seen yet

    next.road_blocks[1] = std::vector<std::uint8_t>();
    const auto empty_arena = next.road_arena();  // empty storage is an empty view
    EXPECT_EQ(empty_arena[1].size, 0u);
}

TEST(RaceAreaRuntime, NewRuntimesStartFromTheImagesAreaAndSkyBytes) {
    test_support::SyntheticImage image;
    std::string error;
    ASSERT_TRUE(test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes), &error))
        << error;
    auto c = fresh();
    NativeRaceAreaRuntime& r = platform::native_race_area(*c);
    EXPECT_EQ(driving::Bytes::load32(r.area.image.data() + 8), 0xA0000008u);
    EXPECT_EQ(driving::Bytes::load32(r.area.image.data() + 3220), 0xA0000000u + 3220);
    EXPECT_EQ(driving::Bytes::load32(r.sky.bytes.data() + 12), 0x5C00000Cu);
    // Through the map: the first two words are the course state's, the rest
    // the image copy, writable; the executable's own bytes stay.
    PcRaceMemory& m = platform::native_race_area_memory(*c);
    EXPECT_EQ(m.u32(0x635F2C), 0xFFFFFFFFu);
    EXPECT_EQ(m.u32(0x635F34), 0xA0000008u);
    m.put32(0x635F34, 5);
    EXPECT_EQ(driving::Bytes::load32(r.area.image.data() + 8), 5u);
    EXPECT_EQ(m.u32(0x638670), 0x5C00000Cu);
    // Read-only executable data from the embedded ranges.
    EXPECT_THROW(m.put32(0x5A0000, 1), std::logic_error);
}

// Where a write through the map lands.
TEST(RaceMemoryMap, RowsReachTheirOwnersStorage) {
    auto c = fresh();
    c->events.slots[8].argument = 0x4B000000;   // the player's car work
    c->events.slots[391].argument = 0x4C000000;  // the sky work
    NativeRaceAreaRuntime& r = platform::native_race_area(*c);
    PcRaceMemory& m = platform::native_race_area_memory(*c);
    platform::NativeRaceTraffic& traffic = platform::native_race_traffic(*c);
    auto& course = c->game_mode.course;
    struct Row {
        const char* what;
        std::uint32_t guest;
        const std::uint8_t* host;
    };
    const Row rows[] = {
        {"current stage record", 0x7D30A8, course.first_copy},
        {"course word 0", 0x635F2C, reinterpret_cast<const std::uint8_t*>(&course.word_a)},
        {"course word 1", 0x635F30, reinterpret_cast<const std::uint8_t*>(&course.word_b)},
        {"base matrix", 0x7D2DA0 + 60, course.identity_a + 60},
        {"stage matrix", 0x7D3190, course.placement},
        {"stage record 7D2DE0", 0x7D2DE0 + 116, course.second_copy + 116},
        {"stage record 7D33D8", 0x7D33D8, course.inline_record},
        {"euler 7D3178", 0x7D3178 + 8, course.cleared_b + 8},
        {"record count", 0x7D33C4, reinterpret_cast<const std::uint8_t*>(&course.record_count)},
        {"forced course mode", 0x7F95A8, reinterpret_cast<const std::uint8_t*>(&course.mode)},
        {"area state", 0x7D2E80, c->race.g_7d2e80.data()},
        {"stage-step state", 0x7D2E88, c->race.g_7d2e88.data()},
        {"word 7F94C0", 0x7F94C0, c->start.g_7f94c0.data()},
        {"race manager", 0x7D3650 + 940, c->race.manager.state.bytes.data() + 940},
        {"area globals", 0x7D2D80, r.area.globals.data()},
        {"area globals end", 0x7D34C4, r.area.globals.data() + 1860},
        {"sky word", 0x7D3A64, reinterpret_cast<const std::uint8_t*>(&r.sky.word)},
        {"sky state", 0x638664 + 12, r.sky.bytes.data() + 12},
        {"player car", 0x4B000000 + 4332, c->frontend.g_7804b0.data() + 4332},
        {"other cars", 0x7815A0 + 99724, c->race.manager.car_works.data() + 99724},
        {"event work area", 0x5F000000 + 524796, traffic.event_arena.data() + 524796},
        {"sky work", 0x4C000000 + 284, r.sky_work.data() + 284},
        {"request block", 0x7F9460, traffic.request_block.data()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m.put32(row.guest, 0x13572468);
        std::uint32_t seen;
        std::memcpy(&seen, row.host, 4);
        EXPECT_EQ(seen, 0x13572468u);
    }
    // Read-only copies refreshed at each rebuild.
    c->start.preset = 3;
    c->frontend.event.race_variant = 9;
    c->mode.current = 16;
    c->events.slots[5].flags = 2;
    c->events.slots[5].argument = 0x1234;
    c->frame_number = 1;
    platform::native_race_area_memory(*c);
    EXPECT_EQ(m.u32(0x78024C), 3u);
    EXPECT_EQ(m.u32(0x780258), 9u);
    EXPECT_EQ(m.u32(0x78026C), 16u);
    EXPECT_EQ(m.u32(0x799B30 + 60 * 5 + 8), 0x1234u);
    EXPECT_EQ(m.u8(0x79FB48 + 5), 2);
    for (std::uint32_t ro : {0x78024Cu, 0x780258u, 0x799B30u, 0x79FB48u})
        EXPECT_THROW(m.put32(ro, 0), std::logic_error) << std::hex << ro;
    // Not mapped: the slot records, and without a renderer 0x95DBA0 and,
    // while the context holds no pointer for it, 0x8A8C18.
    for (std::uint32_t none : {0x7D34D0u, 0x7D3640u, 0x95DBA0u, 0x8A8C18u})
        EXPECT_THROW(m.u32(none), platform::PcRaceUnmapped) << std::hex << none;
    std::array<std::uint8_t, 68> globals{};
    c->effects.renderer_globals_8a8c18 = globals.data();
    c->events.slots[8].argument = 0;  // no player car: its row is skipped
    c->frame_number = 2;
    platform::native_race_area_memory(*c);
    m.put32(0x8A8C18 + 64, 9);
    EXPECT_EQ(globals[64], 9);
    EXPECT_THROW(m.u32(0x4B000000), platform::PcRaceUnmapped);
}

TEST(RaceMemoryMap, WithARendererItsGlobalAndTheViewMatrixCopy) {
    test_support::SyntheticImage image;
    std::string error;
    ASSERT_TRUE(test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes), &error))
        << error;
    auto c = fresh();
    platform::PcSoftD3D9Device device(64, 48);
    platform::PcSceneRenderer renderer(device);
    std::array<float, 16> view{};
    for (int i = 0; i < 16; ++i) view[static_cast<std::size_t>(i)] = 0.5f * static_cast<float>(i + 1);
    renderer.globals.put_matrix(0x95DBA0, view);
    std::array<std::uint8_t, 68> context_globals{};
    c->effects.renderer_globals_8a8c18 = context_globals.data();  // the renderer's wins
    PcRaceMemory& m = platform::native_race_area_memory(*c, &renderer);
    NativeRaceAreaRuntime& r = platform::native_race_area(*c);
    EXPECT_TRUE(r.view_matrix_valid);
    EXPECT_EQ(r.view_matrix, view);
    EXPECT_EQ(m.f32(0x95DBA0 + 60), 8.0f);
    m.put32(0x95DBA0, 0);  // a copy: the renderer's matrix stays
    EXPECT_EQ(renderer.globals.matrix(0x95DBA0)[0], 0.5f);
    m.put32(0x8A8C18, 0x600DF00D);
    EXPECT_EQ(renderer.globals.w_search(0x8A8C18), 0x600DF00Du);
    EXPECT_EQ(context_globals[0], 0);
}

TEST(RaceMemoryMap, RebuildsOncePerFrameAndNeverWithoutRefresh) {
    auto c = fresh();
    PcRaceMemory& m = platform::native_race_area_memory(*c);
    std::array<std::uint8_t, 4> extra{};
    m.map(0x10000000, extra.data(), extra.size());  // gone with the next rebuild
    platform::native_race_area_memory(*c);
    EXPECT_NE(m.find(0x10000000, 4), nullptr);
    c->frame_number = 7;
    platform::native_race_area_memory(*c, nullptr, false);
    EXPECT_NE(m.find(0x10000000, 4), nullptr);
    EXPECT_EQ(platform::native_race_area(*c).map_generation, 1u);
    platform::native_race_area_memory(*c);
    EXPECT_EQ(m.find(0x10000000, 4), nullptr);
    EXPECT_EQ(platform::native_race_area(*c).map_generation, 8u);
    EXPECT_EQ(platform::native_race_area(*c).frame, 7u);
}

// A context whose course is loaded with `count` records, the current one
// (index `index`) carrying recognisable words at +4 and +20.
struct CourseTable {
    std::unique_ptr<NativeRuntimeContext> c = fresh();
    std::vector<std::uint8_t> records;

    CourseTable(std::uint32_t count, std::uint32_t index) : records(120 * count) {
        for (std::uint32_t i = 0; i < count; ++i) records[120 * i + 4] = static_cast<std::uint8_t>(0x40 + i);
        auto& course = c->game_mode.course;
        course.loaded = 1;
        course.record_count = count;
        course.first_index = index;
        std::memcpy(course.first_copy, records.data() + 120 * index, 120);
        course.first_copy[20] = 0x77;
        records[120 * index + 20] = 0x77;
    }
};

TEST(RaceMemoryMap, FindsTheTableInItsThreeSourcesInOrder) {
    {
        CourseTable t(3, 1);
        t.c->game_mode.course.records = t.records.data();
        t.c->game_mode.course.length = t.records.size();
        t.c->mission_events.manager.selection.records = t.records;
        ASSERT_TRUE(platform::native_race_area_bind_records(*t.c));
        NativeRaceAreaRuntime& r = platform::native_race_area(*t.c);
        EXPECT_EQ(r.course_table_source, "44D720 record table (7D33BC)");
        EXPECT_EQ(r.course_table.data, t.records.data());
        EXPECT_EQ(global(r, 0x7D33BC), 0x41000000u + 120);
        EXPECT_EQ(global(r, 0x7D3188), 0x7D30A8u);
        // Mapped at 0x41000000 by the next rebuild.
        PcRaceMemory& m = platform::native_race_area_memory(*t.c);
        EXPECT_EQ(m.u8(0x41000000 + 120 + 4), 0x41);
    }
    {
        // A record table whose record differs from the current one in its
        // word at +4 or in its eight bytes at +20 is not the table: the
        // mission selection's records are.
        for (const std::uint32_t at : {4u, 7u, 20u, 27u}) {
            SCOPED_TRACE(at);
            CourseTable t(3, 1);
            t.c->mission_events.manager.selection.records = t.records;
            t.records[120 + at] ^= 0x80;
            t.c->game_mode.course.records = t.records.data();
            t.c->game_mode.course.length = t.records.size();
            ASSERT_TRUE(platform::native_race_area_bind_records(*t.c));
            EXPECT_EQ(platform::native_race_area(*t.c).course_table_source, "mission selection (44D720 direct records)");
        }
        // No record at all: nothing is looked for.
        CourseTable t(3, 1);
        t.c->game_mode.course.records = t.records.data();
        t.c->game_mode.course.length = t.records.size();
        for (const std::uint32_t count : {0u, 0x80000000u}) {
            t.c->game_mode.course.record_count = count;
            EXPECT_FALSE(platform::native_race_area_bind_records(*t.c)) << count;
            EXPECT_EQ(platform::native_race_area(*t.c).course_table.size, 0u);
        }
    }
    {
        CourseTable t(3, 2);
        t.c->game_mode.course.records = t.records.data();
        t.c->game_mode.course.length = 120 * 2;  // too short for record 2
        t.c->mission_events.manager.selection.records = t.records;
        ASSERT_TRUE(platform::native_race_area_bind_records(*t.c));
        EXPECT_EQ(platform::native_race_area(*t.c).course_table_source, "mission selection (44D720 direct records)");
    }
    {
        // The course file holds the current record at offset 4 x k; an
        // earlier copy lies below 120 x index and is skipped.
        CourseTable t(4, 2);
        std::vector<std::uint8_t>& file = t.c->game_mode.scratch;
        file.assign(1000, 0);
        std::memcpy(file.data() + 100, t.c->game_mode.course.first_copy, 120);  // 100 < 240
        std::memcpy(file.data() + 244, t.c->game_mode.course.first_copy, 120);
        ASSERT_TRUE(platform::native_race_area_bind_records(*t.c));
        NativeRaceAreaRuntime& r = platform::native_race_area(*t.c);
        EXPECT_EQ(r.course_table_source, "44DA00 course file");
        EXPECT_EQ(r.course_table.data, file.data() + 4);
        EXPECT_EQ(r.course_table.size, 996u);
        file.assign(1000, 0);
        std::memcpy(file.data() + 100, t.c->game_mode.course.first_copy, 120);
        EXPECT_FALSE(platform::native_race_area_bind_records(*t.c));
        EXPECT_EQ(r.course_table.size, 0u);
    }
    {
        CourseTable t(3, 1);
        t.c->game_mode.course.records = t.records.data();
        t.c->game_mode.course.length = t.records.size();
        platform::native_race_area(*t.c).area_ready = true;  // the init ran: nothing is bound
        EXPECT_TRUE(platform::native_race_area_bind_records(*t.c));
        EXPECT_EQ(global(platform::native_race_area(*t.c), 0x7D33BC), 0u);
        t.c->game_mode.course.loaded = 0;
        EXPECT_FALSE(platform::native_race_area_bind_records(*t.c));
    }
    {
        // The map binds the records of a table found earlier only while the
        // course is loaded, and binds nothing without a table.
        CourseTable t(3, 1);
        t.c->game_mode.course.records = t.records.data();
        t.c->game_mode.course.length = t.records.size();
        ASSERT_TRUE(platform::native_race_area_bind_records(*t.c));
        NativeRaceAreaRuntime& r = platform::native_race_area(*t.c);
        const auto clear = [&r] {
            for (const std::uint32_t guest : {0x7D33BCu, 0x7D3188u})
                driving::Bytes::store32(r.area.globals.data() + (guest - 0x7D2D80), 0);
        };
        clear();
        t.c->game_mode.course.loaded = 0;
        platform::native_race_area_memory(*t.c);
        EXPECT_EQ(global(r, 0x7D33BC), 0u);
        EXPECT_EQ(global(r, 0x7D3188), 0u);
        t.c->game_mode.course.loaded = 1;
        r.course_table = driving::Bytes();
        platform::native_race_area_memory(*t.c);
        EXPECT_EQ(global(r, 0x7D33BC), 0u);
        EXPECT_EQ(global(r, 0x7D3188), 0u);
    }
}

TEST(RaceMemoryMap, StartLanesTakeAWindowAtEverySynchronisation) {
    auto c = fresh();
    NativeRaceAreaRuntime& r = platform::native_race_area(*c);
    auto& in = c->race_area_inputs;
    in.start_generation = 1;
    in.start_lanes[0].state = 2;
    in.start_lanes[0].bytes = {4, 0, 0, 0, 0xA, 0xB, 0xC, 0xD};
    in.start_lanes[1].state = 2;  // loaded without bytes
    // Stale words that a new START generation clears.
    driving::Bytes g(r.area.globals.data(), r.area.globals.size());
    g.put32(0x7D3070 - 0x7D2D80, 0x99);
    g.put32(0x7D2E68 - 0x7D2D80, 0x98);
    PcRaceMemory& m = platform::native_race_area_memory(*c);
    EXPECT_EQ(global(r, 0x7D2E70), 2u);
    EXPECT_EQ(global(r, 0x7D2E74), 2u);
    EXPECT_EQ(global(r, 0x7D306C), 0x42000000u + 4);  // the trailer
    EXPECT_EQ(global(r, 0x7D3070), 0u);
    EXPECT_EQ(global(r, 0x7D2E68), 0u);
    EXPECT_EQ(m.u32(0x42000000), 0x0D0C0B0Au);
    EXPECT_EQ(m.u32(0x42000004), 0x42000000u);
    EXPECT_EQ(m.u32(0x42000008), 7u);

    // Nothing changed: no window. Only the other lane's generation changed:
    // lane 0 takes the next window all the same.
    c->frame_number = 1;
    platform::native_race_area_memory(*c);
    EXPECT_EQ(r.window_counter, 1u);
    in.start_lanes[1].generation = 5;
    c->frame_number = 2;
    platform::native_race_area_memory(*c);
    EXPECT_EQ(r.window_counter, 2u);
    EXPECT_EQ(global(r, 0x7D306C), 0x46000000u + 4);

    // A broken file is reported and waits for its words to change.
    in.start_lanes[0].bytes = {9, 0, 0, 0, 1};
    in.start_lanes[0].generation = 1;
    c->frame_number = 3;
    platform::native_race_area_memory(*c);
    EXPECT_EQ(r.last_error, "START lane 0: inflated .sz size word 9 != payload 1");
    EXPECT_EQ(global(r, 0x7D306C), 0x46000000u + 4);
    r.last_error.clear();
    c->frame_number = 4;
    platform::native_race_area_memory(*c);
    EXPECT_TRUE(r.last_error.empty());
    EXPECT_EQ(r.window_counter, 3u);  // the failed image used up a base

    // The other lane's state alone changed: lane 0 synchronised again.
    in.start_lanes[0].bytes = {4, 0, 0, 0, 0xA, 0xB, 0xC, 0xD};
    in.start_lanes[0].generation = 2;
    c->frame_number = 5;
    platform::native_race_area_memory(*c);
    EXPECT_EQ(r.window_counter, 4u);
    in.start_lanes[1].state = 1;
    c->frame_number = 6;
    platform::native_race_area_memory(*c);
    EXPECT_EQ(r.window_counter, 5u);
    EXPECT_EQ(global(r, 0x7D2E74), 1u);
    c->frame_number = 7;
    platform::native_race_area_memory(*c);
    EXPECT_EQ(r.window_counter, 5u);
}

}  // namespace
