// The module state and its map: lazy creation, the racer block's fill,
// check and copy-back, the variant-dependent maps, the image copies and the
// course tables' empty record.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "install/course_world.h"
#include "install/driving_data.h"
#include "lan/lan_state.h"
#include "network/pc_network.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"
#include "support/synthetic_image.h"
#include "support/thrown.h"
#include "support/course_builder.h"
#include "traffic_rig.h"

namespace {

using velora::platform::NativeRaceTraffic;
using velora::platform::PcRaceUnmapped;
using velora::platform::traffic_module::TrafficUnported;
using velora::test_support::TrafficRig;

TEST(TrafficState, CreatedOnceAndKeptByTheContext) {
    velora::platform::NativeRuntimeContext context;
    EXPECT_EQ(context.traffic, nullptr);
    NativeRaceTraffic& a = velora::platform::native_race_traffic(context);
    NativeRaceTraffic& b = velora::platform::native_race_traffic(context);
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(context.traffic.get(), &a);
    EXPECT_EQ(a.seeds[0], 0xA5DEu);
    EXPECT_EQ(a.seeds[2], 0xA5DEu);
    EXPECT_EQ(a.globals.size(), 0xF100u);
    EXPECT_EQ(a.event_arena.size(), 410u * 1280);
}

TEST(TrafficState, EmptyRacerTableLeavesItsWindowUnmapped) {
    TrafficRig rig;
    EXPECT_EQ(rig.memory().u32(0x80FB00), 0u);
    EXPECT_THROW(rig.memory().u32(0x5D000000), PcRaceUnmapped);
    // A game routine that stores a table there makes the run fail.
    rig.memory().put32(0x80FB00, 0x5D000000);
    EXPECT_EQ(velora::test_support::thrown<TrafficUnported>(
                  [&] { velora::platform::traffic_module::racers_out(rig.context, rig.traffic); }),
              "PC 80FB00: racer table pointer replaced");
}

TEST(TrafficState, EachReplacedTablePointerFailsAndNothingIsCopiedBack) {
    const std::uint32_t fields[] = {0x80FB00, 0x80FB1C, 0x80FB20, 0x80FB30};
    for (std::uint32_t field : fields) {
        TrafficRig rig;
        auto& r = rig.context.mission_events.racer_setup;
        r.racers.assign(160, 0);
        r.table20.assign(40, 0);
        r.table28.assign(56, 0);
        r.table8.assign(16, 0);
        rig.rebuild();
        EXPECT_EQ(rig.memory().u32(0x80FB00), 0x5D000000u);
        EXPECT_EQ(rig.memory().u32(0x80FB1C), 0x5D100000u);
        EXPECT_EQ(rig.memory().u32(0x80FB20), 0x5D200000u);
        EXPECT_EQ(rig.memory().u32(0x80FB30), 0x5D300000u);
        rig.memory().put32(0x80FB04, 77);  // would be copied back
        rig.memory().put32(field, 0x12345678);
        try {
            velora::platform::traffic_module::racers_out(rig.context, rig.traffic);
            ADD_FAILURE() << std::hex << field;
        } catch (const TrafficUnported& e) {
            EXPECT_EQ(e.address, field);
        }
        EXPECT_EQ(velora::platform::guest_word(rig.context.mission.g_80fb04), 0u) << std::hex << field;
    }
}

TEST(TrafficState, RacerFieldsAreCopiedBackAfterAGoodRun) {
    TrafficRig rig;
    rig.memory().put32(0x80FB04, 5);
    rig.memory().put32(0x80FB14, 1);
    rig.memory().put32(0x80FB28, 0x99);
    rig.memory().put32(0x680AD4, 3);
    velora::platform::traffic_module::copy_back(rig.context, rig.traffic);
    EXPECT_EQ(velora::platform::guest_word(rig.context.mission.g_80fb04), 5u);
    EXPECT_EQ(velora::platform::guest_word(rig.context.race.g_80fb14), 1u);
    EXPECT_EQ(rig.context.mission_events.racer_setup.word0, 0x99u);
    EXPECT_EQ(rig.context.mission_events.racer_setup.word1, 0x99u);
    EXPECT_EQ(velora::platform::guest_word(rig.context.mission.g_680ad4), 3u);
}

TEST(TrafficState, VariantsTwoAndFourBorrowTheirNeighboursMapsOnly) {
    struct Case {
        std::uint32_t variant;
        std::uint64_t hud, network;
    };
    // The context's network module lends its windows once its first tick
    // mapped them: the heap at 0xE000000 shows the loan.
    std::string error;
    ASSERT_TRUE(velora::test_support::install_default_synthetic_image(&error)) << error;
    for (const Case c : {Case{2, 1, 0}, Case{4, 0, 1}, Case{9, 0, 0}}) {
        velora::driving::service_hole_reset_for_tests();
        TrafficRig rig;
        ASSERT_TRUE(velora::platform::native_network_tick_454670(rig.context));
        rig.context.frontend.event.race_variant = c.variant;
        rig.rebuild();
        // The HUD lends its navigation blocks to the Thrill Chase race only.
        EXPECT_EQ(rig.memory().find(0x842800, 1) != nullptr ? 1u : 0u, c.hud);
        EXPECT_EQ(rig.memory().find(0xE000000, 1) != nullptr ? 1u : 0u, c.network);
    }
}

// A LAN car's state copy finds its player's record through the player
// table the LAN session code keeps in the network memory (0x957A6C, one
// record address a slot, 0x957AA0 the current slot): in a LAN race the
// traffic reads and writes that very table, and the record behind it in
// the network heap.
TEST(TrafficState, LanCarsFindTheirPlayersRecordsInTheNetworkTable) {
    namespace lan = velora::platform::lan;
    std::string error;
    ASSERT_TRUE(velora::test_support::install_default_synthetic_image(&error)) << error;
    for (const std::uint32_t variant : {4u, 0u}) {
        SCOPED_TRACE(variant);
        TrafficRig rig;
        ASSERT_TRUE(velora::platform::native_network_tick_454670(rig.context));
        const std::uint32_t record = lan::state(rig.context).heap->alloc(224);
        ASSERT_NE(record, 0u);
        velora::platform::native_network_put32(0x957A6C + 4 * 2, record);
        velora::platform::native_network_put32(0x957AA0, 2);
        velora::platform::native_network_put32(record + 128, 0x41480000);  // x = 12.5
        rig.context.frontend.event.race_variant = variant;
        rig.rebuild();
        if (variant != 4) {
            // Outside a LAN race the traffic borrows nothing of the network.
            EXPECT_EQ(rig.memory().find(0x957A6C, 4), nullptr);
            continue;
        }
        // The copy's walk: the car's racer number 5 to its slot (the racer
        // slot table of the LAN race block), the slot to its record, the
        // record's 224 bytes.
        rig.context.race.car_world.car_block_7de418[0x7DF110 + 5 - 0x7DE418] = 2;
        const std::uint32_t slot = rig.memory().u8(0x7DF110 + 5);
        EXPECT_EQ(rig.memory().u32(0x957A6C + 4 * slot), record);
        EXPECT_EQ(rig.memory().u32(0x957A6C + 4 * rig.memory().u32(0x957AA0)), record);
        EXPECT_NO_THROW(rig.memory().bytes(record, 224));
        EXPECT_EQ(rig.memory().f32(record + 128), 12.5f);
        rig.memory().put32(0x957B04, 3);
        EXPECT_EQ(velora::platform::native_network_u32(0x957B04), 3u);
        // Mapped again, the network's table stays; a block lent in its place
        // gives way to it.
        velora::platform::traffic_module::map_lan_players(rig.memory());
        EXPECT_EQ(rig.memory().u32(0x957A6C + 8), record);
        std::array<std::uint8_t, 0x957B08 - 0x957A6C> other{};
        rig.memory().map(0x957A6C, other.data(), other.size());
        EXPECT_EQ(rig.memory().u32(0x957A6C + 8), 0u);
        velora::platform::traffic_module::map_lan_players(rig.memory());
        EXPECT_EQ(rig.memory().u32(0x957A6C + 8), record);
    }
}

TEST(TrafficState, LanRaceEntriesAnswerFromTheContextsCopy) {
    TrafficRig rig;
    rig.context.frontend.event.race_variant = 4;
    rig.context.race.car_world.car_block_7de418[0] = 3;
    rig.context.race.car_world.car_block_7de418[8191] = 0x5A;
    rig.rebuild();
    EXPECT_EQ(rig.memory().u8(0x7DE418), 3u);
    EXPECT_EQ(rig.memory().u8(0x7DE418 + 8191), 0x5Au);
    rig.memory().put8(0x7DE419, 9);  // writable, and the context's own bytes
    EXPECT_EQ(rig.context.race.car_world.car_block_7de418[1], 9u);
    EXPECT_EQ(rig.call(0x456D60, {}), 3u);  // the entry count as the manager byte reads it
}

TEST(TrafficState, ImageCopiesAreEmptyWithoutAnImageAndFilledWithOne) {
    {
        velora::platform::NativeRuntimeContext context;
        NativeRaceTraffic& t = velora::platform::native_race_traffic(context);
        EXPECT_TRUE(t.image_64de00.empty());
        EXPECT_TRUE(t.image_681200.empty());
        EXPECT_TRUE(t.image_6a5df8.empty());
    }
    velora::test_support::ImageStateScope scope;
    velora::test_support::SyntheticImage image;
    image.put32(0x64DE00, 0x11111111);
    image.put32(0x64EFFC, 0x22222222);
    image.put32(0x681200, 0x33333333);
    image.put32(0x6A5DF8, 0x44444444);
    image.put32(0x6A6FFC, 0x55555555);
    image.put32(0x5A460C, 0x66666666);
    image.put32(0x41A4CB, 0x77777777);  // the quiet passengers, in the code
    std::string error;
    ASSERT_TRUE(velora::test_support::install_synthetic_image(image.bytes, velora::test_support::synthetic_identity(image.bytes), &error)) << error;
    velora::platform::NativeRuntimeContext context;
    NativeRaceTraffic& t = velora::platform::native_race_traffic(context);
    ASSERT_EQ(t.image_64de00.size(), 0x1200u);
    ASSERT_EQ(t.image_681200.size(), 0x1200u);
    ASSERT_EQ(t.image_6a5df8.size(), 0x1208u);
    EXPECT_EQ(velora::driving::Bytes::load32(t.image_64de00.data()), 0x11111111u);
    EXPECT_EQ(velora::driving::Bytes::load32(t.image_64de00.data() + 0x11FC), 0x22222222u);
    EXPECT_EQ(velora::driving::Bytes::load32(t.image_681200.data()), 0x33333333u);
    EXPECT_EQ(velora::driving::Bytes::load32(t.image_6a5df8.data()), 0x44444444u);
    EXPECT_EQ(velora::driving::Bytes::load32(t.image_6a5df8.data() + 0x1204), 0x55555555u);
    // The image's constants reach the traffic map through the race area's
    // map, read-only; the copies answer in their ranges, writable.
    velora::platform::traffic_module::map_memory(context, t);
    EXPECT_EQ(t.memory.u32(0x5A460C), 0x66666666u);
    EXPECT_THROW(t.memory.put32(0x5A460C, 1), std::logic_error);
    t.memory.put32(0x64EFFC, 9);
    EXPECT_EQ(velora::driving::Bytes::load32(t.image_64de00.data() + 0x11FC), 9u);
    // The code word of the quiet set is lent read-only, alone.
    EXPECT_EQ(t.memory.u32(0x41A4CB), 0x77777777u);
    EXPECT_THROW(t.memory.put32(0x41A4CB, 1), std::logic_error);
    EXPECT_THROW(static_cast<void>(t.memory.u32(0x41A4C8)), PcRaceUnmapped);
}

TEST(TrafficState, InitResetKeepsTheBooksAndClearsTheLatches) {
    TrafficRig rig;
    NativeRaceTraffic& t = rig.traffic;
    t.globals[5] = 1;
    t.scratch[7] = 2;
    t.routed[0x440B80] = 3;
    t.inits = 4;
    for (auto* l : {&t.traffic, &t.objects, &t.thrill, &t.score}) *l = {true, 0x1234, "x"};
    t.pending_draws.resize(3);
    t.reset_for_race();
    EXPECT_EQ(t.globals[5], 0);
    EXPECT_EQ(t.scratch[7], 0);
    EXPECT_EQ(t.globals.size(), 0xF100u);
    EXPECT_TRUE(t.pending_draws.empty());
    for (auto* l : {&t.traffic, &t.objects, &t.thrill, &t.score}) {
        EXPECT_FALSE(l->latched);
        EXPECT_EQ(l->address, 0u);
        EXPECT_TRUE(l->text.empty());
    }
    EXPECT_EQ(t.routed.at(0x440B80), 3u);
    EXPECT_EQ(t.inits, 4u);
}

TEST(TrafficState, CourseTablesBeforeTheWorldIsLoadedAreTheEmptyRecord) {
    velora::platform::CourseWorldRuntime world;
    const velora::driving::CourseWorldTables t = world.tables_or_empty();
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(t.lanes[i].lane, i);
        EXPECT_EQ(t.lanes[i].valid, 0);
        EXPECT_EQ(t.valid[i], 0);
        EXPECT_EQ(t.grids[i].size, 0u);
        EXPECT_EQ(t.lanes[i].polygon_table.size, 0u);
    }
    EXPECT_EQ(t.scale[0], 1.0f);
    EXPECT_EQ(t.scale[1], 1.0f);
    EXPECT_THROW(world.tables(), std::logic_error);
}

}  // namespace

namespace {

TEST(TrafficState, CourseTablesFillTheirWindowsUpTo4MiB) {
    for (std::size_t size : {std::size_t{0x400000}, std::size_t{0x400001}}) {
        std::vector<std::uint8_t> small(64), big(size);
        velora::driving::CourseWorldTables tables;
        tables.lanes[0].polygon_table = velora::driving::Bytes(small.data(), small.size());
        tables.lanes[1].polygon_table = velora::driving::Bytes(big.data(), big.size());
        // A table of no bytes is no table: lane 2's window stays unnamed.
        tables.lanes[2].polygon_table = velora::driving::Bytes(small.data(), 0);
        const std::int32_t first16[4] = {1, 2, 3, 4};
        velora::platform::PcRaceMemory memory;
        if (size == 0x400000) {
            velora::platform::traffic_module::map_course_tables(memory, tables, first16);
            memory.put32(0x61400000 + 0x3FFFFC, 7);  // the last word of lane 1's window
            EXPECT_EQ(memory.u32(0x780110), 0x61000000u);
            EXPECT_EQ(memory.u32(0x780114), 0x61400000u);
            EXPECT_EQ(memory.u32(0x780118), 0u);
            EXPECT_EQ(memory.u32(0x780208), 1u);
            EXPECT_EQ(memory.u32(0x780214), 4u);
        } else {
            EXPECT_EQ(velora::test_support::thrown<std::length_error>(
                          [&] { velora::platform::traffic_module::map_course_tables(memory, tables, first16); }),
                      "course table larger than its synthetic window");
            // The lane before stays mapped.
            EXPECT_NO_THROW(memory.u32(0x61000000));
        }
    }
}

// The course-type ring of the road queries (16 types at 0x7801A8, the
// predicted type at 0x78023C, the index at 0x780240) is mapped with the
// tables' windows and keeps its words from one run's map to the next,
// while the windows' words are made anew.
TEST(TrafficState, TheCourseTypeRingOutlivesEachMap) {
    velora::driving::CourseWorldTables tables;
    const std::int32_t first16[4] = {1, 2, 3, 4};
    velora::platform::PcRaceMemory first;
    velora::platform::traffic_module::map_course_tables(first, tables, first16);
    for (std::uint32_t i = 0; i < 16; ++i) first.put32(0x7801A8 + 4 * i, i % 2);
    first.put32(0x78023C, 1);
    first.put32(0x780240, 15);
    first.put32(0x780100, 0x1234);  // a window word: the next map makes it anew
    velora::platform::PcRaceMemory next;
    velora::platform::traffic_module::map_course_tables(next, tables, first16);
    for (std::uint32_t i = 0; i < 16; ++i) EXPECT_EQ(next.u32(0x7801A8 + 4 * i), i % 2) << i;
    EXPECT_EQ(next.u32(0x78023C), 1u);
    EXPECT_EQ(next.u32(0x780240), 15u);
    EXPECT_EQ(next.u32(0x780100), 0u);
    EXPECT_EQ(next.u32(0x780208), 1u);
    for (std::uint32_t i = 0; i < 16; ++i) next.put32(0x7801A8 + 4 * i, 0);
    next.put32(0x78023C, 0);
    next.put32(0x780240, 0);
}

// Every table of a lane at the course-type pointer table its readers take
// it from, in its own window; the section run table only when the lane has
// one, the area grid whenever it exists.
TEST(TrafficState, EachCourseTableAtThePointerTableItsReadersUse) {
    using velora::driving::Bytes;
    std::array<std::vector<std::uint8_t>, 7> bytes;
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k].assign(16 + 4 * k, static_cast<std::uint8_t>(0xA0 + k));
    const auto view = [&](std::size_t k) { return Bytes(bytes[k].data(), bytes[k].size()); };
    struct Row {
        const char* table;
        std::uint32_t slot, window;
        std::size_t source;
    } rows[] = {{"polygon kinds", 0x780100, 0x60000000, 0}, {"polygons", 0x780110, 0x61000000, 1},
                {"vertex normals", 0x780120, 0x62000000, 2}, {"course header", 0x780140, 0x63000000, 3},
                {"section runs", 0x780218, 0x64000000, 4},  {"area lists", 0x7801F8, 0x65000000, 5},
                {"area grid", 0x7801E8, 0x66000000, 6}};
    for (const bool with_runs : {true, false}) {
        velora::driving::CourseWorldTables tables;
        velora::driving::CourseCollisionTables& lane = tables.lanes[2];
        lane.kind_table = view(0);
        lane.polygon_table = view(1);
        lane.normal_table = view(2);
        lane.header = view(3);
        lane.run_table = view(4);
        lane.run_flag_b = with_runs ? 1 : 0;
        lane.area_lists = view(5);
        tables.grids[2] = view(6);
        std::vector<std::uint8_t> lengths(8, 0xEE);
        lane.length_table = Bytes(lengths.data(), lengths.size());  // lent by the traffic map, not here
        tables.lanes[0].run_flag_a = 1;
        tables.lanes[0].run_count = 12;
        const std::int32_t first16[4] = {5, 6, 7, 8};
        velora::platform::PcRaceMemory memory;
        velora::platform::traffic_module::map_course_tables(memory, tables, first16);
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.table) + (with_runs ? " with runs" : " without runs"));
            const bool lent = with_runs || r.source != 4;
            const std::uint32_t window = r.window + 2 * 0x400000;
            EXPECT_EQ(memory.u32(r.slot + 8), lent ? window : 0u);
            for (std::uint32_t other : {0u, 1u, 3u}) EXPECT_EQ(memory.u32(r.slot + 4 * other), 0u);
            if (lent) {
                EXPECT_EQ(memory.find(window, bytes[r.source].size())->host, bytes[r.source].data());
                EXPECT_EQ(memory.u8(window + static_cast<std::uint32_t>(bytes[r.source].size()) - 1),
                          0xA0u + r.source);
            } else {
                EXPECT_EQ(memory.find(window, 1), nullptr);
            }
        }
        EXPECT_EQ(memory.u8(0x780190), 1u);
        EXPECT_EQ(memory.u32(0x780238), 12u);
        EXPECT_EQ(memory.u32(0x78020C), 6u);
    }
}

}  // namespace

namespace {

TEST(TrafficState, DrivingArenaOfExactly9880BytesIsLentAsAWritableCopy) {
    struct Row {
        std::size_t size;
        bool mapped;
    } rows[] = {{9879, false}, {9880, true}, {9881, false}};
    for (const Row& r : rows) {
        velora::platform::DrivingDataPack pack;
        pack.arena.assign(r.size, 0);
        pack.arena[4] = 0x5A;
        TrafficRig rig;
        rig.context.game_mode.driving_data = &pack;
        rig.rebuild();
        const bool mapped = rig.memory().find(0x5E3140, 9880) != nullptr;
        EXPECT_EQ(mapped, r.mapped) << r.size;
        if (!mapped) continue;
        EXPECT_EQ(rig.memory().u8(0x5E3144), 0x5A);
        rig.memory().put8(0x5E3144, 0x11);
        EXPECT_EQ(pack.arena[4], 0x5A) << "the pack itself is not written";
        // Later rebuilds keep the copy, with what the game wrote into it.
        pack.arena[4] = 0x22;
        rig.rebuild();
        EXPECT_EQ(rig.memory().u8(0x5E3144), 0x11);
    }
}

// Slot 385's work (the camera's) is lent from the context's camera block at
// the address the slot names, 976 bytes of it; a slot without a work lends
// nothing beyond its word.
TEST(TrafficState, SlotThreeEightyFivesWorkIsTheContextsCameraBlock) {
    for (std::uint32_t work : {0x79FE10u, 0x900000u}) {
        TrafficRig rig;
        rig.context.events.slots[385].argument = work;
        rig.context.frontend.g_79fe10[320] = 0x5A;
        rig.rebuild();
        EXPECT_EQ(rig.memory().u32(0x79F574), work);
        EXPECT_EQ(rig.memory().u8(work + 320), 0x5A) << std::hex << work;
        rig.memory().put8(work + 975, 0x11);
        EXPECT_EQ(rig.context.frontend.g_79fe10[975], 0x11) << std::hex << work;
    }
    TrafficRig rig;
    EXPECT_EQ(rig.memory().u32(0x79F574), 0u);
    EXPECT_EQ(rig.memory().find(0x900000, 4), nullptr);
}

// Slot 8 names the player's work, which the traffic sees in the context's
// copy when that holds a whole work (4336 bytes); else the work stays
// unmapped, and so does a work of 0.
TEST(TrafficState, ThePlayersWorkIsTheContextsCopyWhenItHoldsAWholeWork) {
    struct Case {
        std::uint32_t work;
        std::size_t size;
        bool mapped;
    } cases[] = {{0x900000, 4336, true}, {0x900000, 4335, false}, {0, 4336, false}};
    for (const Case& c : cases) {
        TrafficRig rig;
        rig.context.events.slots[8].argument = c.work;
        rig.context.race.work.assign(c.size, 0);
        if (c.size > 100) rig.context.race.work[100] = 0x5A;
        rig.rebuild();
        EXPECT_EQ(rig.memory().u32(0x799D18), c.work) << c.size;
        EXPECT_EQ(rig.memory().find(c.work, 4) != nullptr, c.mapped) << c.work << " " << c.size;
        if (c.mapped) {
            EXPECT_EQ(rig.memory().u8(c.work + 100), 0x5A);
            rig.memory().put8(c.work + 4335, 0x11);
            EXPECT_EQ(rig.context.race.work[4335], 0x11);
        }
    }
}

// The table the traffic reads at 0x780228 + 4 x course type gives each road
// polygon its section number: the loaded lane's length table, read-only in
// its window; a lane not loaded gives 0.
TEST(TrafficState, LaneTablesGiveEachPolygonItsSection) {
    TrafficRig rig;
    velora::test_support::CourseLanePlan plan;
    plan.runs.resize(3);
    const velora::test_support::BuiltCourseLane lane = velora::test_support::build_course_lane(plan);
    velora::platform::CourseWorldRuntime& world = rig.context.game_mode.world;
    std::string error;
    ASSERT_TRUE(world.admit_lane(0, lane.block.data(), lane.block.size(),
                                 velora::platform::CourseWorldSourceIdentity{}, &error))
        << error;
    std::array<float, 16> identity{};
    for (int i = 0; i < 4; ++i) identity[5 * i] = 1.0f;
    ASSERT_TRUE(world.set_transform(0, identity, &error)) << error;
    ASSERT_TRUE(world.set_transform(1, identity, &error)) << error;
    rig.rebuild();
    const std::uint32_t table = rig.memory().u32(0x780228);
    EXPECT_EQ(table, 0x5D400000u);
    EXPECT_EQ(rig.memory().u32(0x78022C), 0u);
    std::size_t polygons = 0;
    for (const velora::test_support::CourseRunPlace& run : lane.runs)
        for (std::uint32_t p = run.first; p <= run.last; ++p, ++polygons)
            EXPECT_EQ(rig.memory().u16(table + 2 * p), run.key) << p;
    EXPECT_EQ(polygons, 9u);
    EXPECT_THROW(rig.memory().put16(table, 1), std::exception);
}

}  // namespace
