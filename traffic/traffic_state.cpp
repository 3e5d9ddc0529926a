// The traffic module's state and its guest map: the blocks behind the
// game's traffic globals, the other modules' blocks lent to it, and the
// racer block that is filled before and checked after every run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <array>
#include <cstring>
#include <stdexcept>

#include "bridge/perf_zone.h"
#include "install/driving_data.h"
#include "install/embedded_exe_ranges.h"
#include "install/exe_image.h"
#include "race/race_area_manager.h"
#include "race/race_ghosts.h"
#include "race/race_traffic.h"
#include "network/network_map_shared.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"
#include "traffic/traffic_frame.h"

namespace velora::platform {

namespace {
namespace VLR_UNITY_ID {

// A writable copy of [address, address + length) of the installed image;
// empty without an image.
std::vector<std::uint8_t> image_copy(std::uint32_t address, std::uint32_t length) {
    const EmbeddedExeRange* r = image_range_covering(address, length);
    if (r == nullptr) return {};
    const std::uint8_t* from = r->bytes + (address - r->address);
    return std::vector<std::uint8_t>(from, from + length);
}

}  // namespace VLR_UNITY_ID
}  // namespace

NativeRaceTraffic::NativeRaceTraffic()
    : globals(kGlobals),
      second_globals(kSecondGlobals),
      scratch(kScratch),
      racer_block(kRacerBlock),
      event_works(kEventWorks),
      event_flags(kEventFlags),
      image_64de00(VLR_UNITY_ID::image_copy(0x64DE00, 0x1200)),
      third_globals(kThirdGlobals),
      image_6a5df8(VLR_UNITY_ID::image_copy(0x6A5DF8, 0x1208)),
      request_block(kRequestBlock),
      event_arena(kEventArena),
      image_681200(VLR_UNITY_ID::image_copy(0x681200, 0x1200)),
      fourth_globals(kFourthGlobals) {
    pending_draws.reserve(kPendingDrawLimit);
}

void NativeRaceTraffic::reset_for_race() {
    for (TrafficLatch* l : {&traffic, &objects, &thrill, &score}) *l = TrafficLatch{};
    pending_draws.clear();
    // New zeroed blocks of the same sizes; the map is rebuilt before any run
    // reads them, so nothing keeps pointing at the old ones.
    globals.assign(kGlobals, 0);
    second_globals.assign(kSecondGlobals, 0);
    scratch.assign(kScratch, 0);
}

}  // namespace velora::platform

namespace velora::platform::traffic_module {

namespace {

using driving::Bytes;
namespace VLR_UNITY_ID {

constexpr u32 kQuietSet = 0x41A4CB;

void map_word(PcRaceMemory& m, u32 guest, GuestWord& w) { m.map(guest, w.data(), 4); }
void map_u32(PcRaceMemory& m, u32 guest, std::uint32_t& w) { m.map(guest, reinterpret_cast<u8*>(&w), 4); }
template <std::size_t N>
void map_block(PcRaceMemory& m, u32 guest, GuestBytes<N>& b) {
    m.map(guest, b.data(), N);
}

void store_slot(u8* out, const driving::PcEventSlot& s) {
    const u32 words[13] = {s.event_id, s.slot_number, s.argument, s.display_scene, s.init, s.control, s.display,
                           s.shadow,   s.destructor,  s.work_end, s.pausable,      s.resident, s.routine_index};
    for (int i = 0; i < 13; ++i) Bytes::store32(out + 4 * i, words[i]);
    std::memset(out + 52, 0, 8);
}

u32 trace_last_count = 0xFFFFFFFF;  // the traffic count printed last (process-wide)

}  // namespace VLR_UNITY_ID
}  // namespace

void mirror_events(NativeRuntimeContext& context, NativeRaceTraffic& traffic) {
    using namespace VLR_UNITY_ID;
    static PcPerfZone zone("traffic mirror_events");
    PcPerfScope scope(zone);
    for (u32 slot = 0; slot < driving::kEventSlotCount; ++slot) {
        store_slot(traffic.event_works.data() + 60 * slot, context.events.slots[slot]);
        traffic.event_flags[slot] = context.events.slots[slot].flags;
    }
}

void map_memory(NativeRuntimeContext& context, NativeRaceTraffic& traffic) {
    using namespace VLR_UNITY_ID;
    static PcPerfZone zone("traffic map_memory");
    PcPerfScope scope(zone);
    PcRaceMemory& m = traffic.memory;
    NativeMissionState& mission = context.mission;
    RacerSetupState& racers = context.mission_events.racer_setup;
    NativeRaceAreaRuntime& area = native_race_area(context);

    m.truncate(0);                                      // 1
    native_race_requests_map(context, traffic, m);      // 2
    for (const PcRaceMemory::Region& r : native_race_area_memory(context).regions()) {  // 3
        if (r.writable)
            m.map(r.base, r.host, static_cast<std::size_t>(r.length));
        else
            m.map_const(r.base, r.host, static_cast<std::size_t>(r.length));
    }
    // The car model tables are the image's own: without an image (a test's
    // bare context) there is nothing to lend.
    if (exe_image_loaded()) ghost_map_car_tables(m);  // 4
    // The Thrill Chase checks' set of quiet passengers is a word in the
    // game's code, which no data range holds: lent read-only from the image.
    if (exe_image_loaded()) m.map_const(kQuietSet, exe_image_bytes(kQuietSet, 4), 4);
    if (!traffic.image_64de00.empty()) m.map(0x64DE00, traffic.image_64de00.data(), traffic.image_64de00.size());
    if (!traffic.image_6a5df8.empty()) m.map(0x6A5DF8, traffic.image_6a5df8.data(), traffic.image_6a5df8.size());
    map_word(m, 0x64DEEC, mission.g_64deec);  // 6
    map_word(m, 0x64DEF0, mission.g_64def0);
    map_word(m, 0x64DF64, mission.g_64df64);
    m.map(0x800A00, traffic.globals.data(), traffic.globals.size());  // 7
    m.map(0x84BD00, traffic.second_globals.data(), traffic.second_globals.size());
    m.map(kScratchFloor, traffic.scratch.data(), traffic.scratch.size());
    m.map(0x80FB00, traffic.racer_block.data(), traffic.racer_block.size());
    if (!racers.racers.empty()) m.map(0x5D000000, racers.racers.data(), racers.racers.size());  // 8
    if (!racers.table20.empty()) m.map(0x5D100000, racers.table20.data(), racers.table20.size());
    if (!racers.table28.empty()) m.map(0x5D200000, racers.table28.data(), racers.table28.size());
    if (!racers.table8.empty()) m.map(0x5D300000, racers.table8.data(), racers.table8.size());
    const std::vector<u8>& races = context.mission_events.relocated_races;
    if (!races.empty()) m.map_const(0x30000000, races.data(), races.size());
    native_race_attack_map(context, m);  // 9
    map_word(m, 0x8037B8, mission.g_8037b8);  // 10
    map_word(m, 0x803710, mission.g_803710);
    map_block(m, 0x804388, mission.g_804388);
    map_block(m, 0x8037BC, context.race.g_8037bc);
    traffic.traffic_count = guest_word(mission.g_680ad4);  // 11
    traffic.further_count = mission.traffic_complement;
    if (const char* trace = std::getenv("VLR_680AD4_TRACE"); trace != nullptr && traffic.traffic_count != trace_last_count) {
        std::fprintf(stderr, "[680ad4] traffic %u/%u\n", traffic.traffic_count, traffic.further_count);
        trace_last_count = traffic.traffic_count;
    }
    map_u32(m, 0x680AD4, traffic.traffic_count);
    map_u32(m, 0x680AD8, traffic.further_count);
    traffic.seeds[0] = racers.seed;  // 12
    m.map(0x6A4E2C, reinterpret_cast<u8*>(traffic.seeds), 12);
    traffic.words_64e190[0] = guest_word(mission.g_64e190);
    traffic.words_64e190[1] = guest_word(mission.g_64e194);
    map_u32(m, 0x64E190, traffic.words_64e190[0]);
    map_u32(m, 0x64E194, traffic.words_64e190[1]);
    mirror_events(context, traffic);  // 13
    m.map(0x799B30, traffic.event_works.data(), traffic.event_works.size());
    m.map(0x79FB48, traffic.event_flags.data(), traffic.event_flags.size());
    traffic.player_work = context.events.slots[8].argument;  // 14
    map_u32(m, 0x799D18, traffic.player_work);
    if (traffic.player_work != 0 && context.race.work.size() >= 4336)
        m.map(traffic.player_work, context.race.work.data(), 4336);
    traffic.slot385_work = context.events.slots[385].argument;
    map_u32(m, 0x79F574, traffic.slot385_work);
    // Slot 385 runs the camera, whose work the context keeps at 0x79FE10;
    // the traffic sees it wherever the slot names it.
    if (traffic.slot385_work != 0) m.map(traffic.slot385_work, context.frontend.g_79fe10.data(), 976);
    map_block(m, 0x8367C0, context.start.g_8367c0);  // 15
    map_block(m, 0x84BD08, context.start.g_84bd08);
    map_block(m, 0x84BF60, context.start.g_84bf60);
    m.map(0x6A5DC4, area.block_6a5dc4.data(), area.block_6a5dc4.size());
    const CourseWorldRuntime& world = context.game_mode.world;  // 16
    bool any_lane = false;
    for (u32 i = 0; i < 4; ++i) any_lane = any_lane || world.lane_loaded(i);
    for (u32& a : traffic.lane_tables) a = 0;
    if (any_lane && world.query_ready()) {
        const driving::CourseWorldTables tables = world.tables();
        // The table the game reads at 0x780228 + 4 x course type: one u16
        // section number per road polygon, the lane's length table. One
        // that does not fit its window is left out.
        for (u32 i = 0; i < 4; ++i) {
            const Bytes& t = tables.lanes[i].length_table;
            if (t.data == nullptr || t.size == 0 || t.size > 0x100000) continue;
            const u32 base = 0x5D400000 + i * 0x100000;
            m.map_const(base, t.data, static_cast<std::size_t>(t.size));
            traffic.lane_tables[i] = base;
        }
    }
    m.map(0x780228, reinterpret_cast<u8*>(traffic.lane_tables), 16);
    // 17: the driving pack's parameter arena, copied once and lent writable;
    // an arena of any other size leaves the address unmapped.
    if (const DrivingDataPack* pack = context.game_mode.driving_data;
        pack != nullptr && pack->arena.size() == NativeRaceTraffic::kContextTable) {
        if (traffic.table_5e3140.empty()) traffic.table_5e3140 = pack->arena;
        m.map(0x5E3140, traffic.table_5e3140.data(), traffic.table_5e3140.size());
    }
    traffic.slot387_work = context.events.slots[387].argument;  // 18
    map_block(m, 0x780280, context.effects_globals.g_780280);
    map_block(m, 0x842130, context.effects_globals.g_842130);
    map_u32(m, 0x79F5EC, traffic.slot387_work);
    m.map(0x850BA0, traffic.third_globals.data(), traffic.third_globals.size());  // 19
    m.map(0x5F000000, traffic.event_arena.data(), traffic.event_arena.size());
    for (u32 i = 0; i < 6; ++i) traffic.road_words[i] = area.road_words[i];  // 20
    m.map(0x84D6C0, reinterpret_cast<u8*>(traffic.road_words), 24);
    m.map(0x84CEA0, traffic.fourth_globals.data(), traffic.fourth_globals.size());
    map_block(m, 0x84CEC8, context.race.g_84cec8);
    map_block(m, 0x84D6D8, context.race.g_84d6d8);
    if (!traffic.image_681200.empty()) m.map(0x681200, traffic.image_681200.data(), traffic.image_681200.size());
    m.map_const(0x95D860, context.effects_globals.g_95d860.data(), context.effects_globals.g_95d860.size());
    const u32 variant = context.frontend.event.race_variant;
    if (variant == 2) native_race_hud_map_thrill(context, m);  // 22
    m.map(0x804480, area.road_blocks[0].data(), area.road_blocks[0].size());  // 23
    m.map(0x800DA8, area.road_blocks[1].data(), area.road_blocks[1].size());
    m.map(0x80A670, area.road_blocks[2].data(), area.road_blocks[2].size());
    if (variant == 4) {  // 24
        native_network_map_shared(context, m);
        map_lan_players(m);
        // The network module's own view of the entries wins when it lends one.
        std::array<std::uint8_t, 8192>& entries = context.race.car_world.car_block_7de418;
        if (m.find(0x7DE418, 4) == nullptr) m.map(0x7DE418, entries.data(), entries.size());
        if (m.find(0x7DD138, 1) == nullptr) map_block(m, 0x7DD138, context.race.g_7dd138);
        map_word(m, 0x7F1938, context.race.g_7f1938);
    }
}

void fill_racers(NativeRuntimeContext& context, NativeRaceTraffic& traffic) {
    const RacerSetupState& r = context.mission_events.racer_setup;
    const NativeMissionState& mission = context.mission;
    Bytes b(traffic.racer_block.data(), traffic.racer_block.size());
    b.put32(0x00, r.racers.empty() ? 0 : 0x5D000000);
    b.put32(0x04, guest_word(mission.g_80fb04));
    b.data[0x08] = r.byte0;
    b.data[0x09] = r.byte1;
    b.put32(0x0C, guest_word(mission.g_80fb0c));
    b.put32(0x14, guest_word(context.race.g_80fb14));
    b.data[0x18] = r.ones[0];
    b.put32(0x1C, r.table20.empty() ? 0 : 0x5D100000);
    b.put32(0x20, r.table28.empty() ? 0 : 0x5D200000);
    b.data[0x24] = r.ones[1];
    b.put32(0x28, r.word0);
    b.put32(0x2C, guest_word(mission.g_80fb2c));
    b.put32(0x30, r.table8.empty() ? 0 : 0x5D300000);
}

void racers_out(NativeRuntimeContext& context, NativeRaceTraffic& traffic) {
    RacerSetupState& r = context.mission_events.racer_setup;
    NativeMissionState& mission = context.mission;
    const Bytes b(traffic.racer_block.data(), traffic.racer_block.size());
    const struct {
        u32 offset;
        bool present;
        u32 window;
    } pointers[] = {{0x00, !r.racers.empty(), 0x5D000000},
                    {0x1C, !r.table20.empty(), 0x5D100000},
                    {0x20, !r.table28.empty(), 0x5D200000},
                    {0x30, !r.table8.empty(), 0x5D300000}};
    for (const auto& p : pointers)
        if (b.u32(p.offset) != (p.present ? p.window : 0))
            throw TrafficUnported(0x80FB00 + p.offset, "racer table pointer replaced");
    set_guest_word(mission.g_80fb04, b.u32(0x04));
    r.byte0 = b.data[0x08];
    r.byte1 = b.data[0x09];
    set_guest_word(mission.g_80fb0c, b.u32(0x0C));
    set_guest_word(context.race.g_80fb14, b.u32(0x14));
    r.ones[0] = b.data[0x18];
    r.ones[1] = b.data[0x24];
    r.word0 = b.u32(0x28);
    r.word1 = b.u32(0x28);
    set_guest_word(mission.g_80fb2c, b.u32(0x2C));
}

namespace {
namespace VLR_UNITY_ID {

// Guest 0x780100..0x780243: the window addresses of the course tables by
// kind and lane, the course's first 16 bytes, a flag byte and a word; and
// the course-type ring the road queries keep (16 types at 0x7801A8, the
// predicted type at 0x78023C, the ring's index at 0x780240), which lives
// on from run to run as the game's globals do.
constexpr u32 kCourseWords = 0x780100, kRing = 0x7801A8, kRingBytes = 64, kPrediction = 0x78023C;
std::array<std::uint8_t, 0x780244 - kCourseWords> course_windows{};

}  // namespace VLR_UNITY_ID
}  // namespace

void map_lan_players(PcRaceMemory& m) {
    // The player table (a record address per slot), the further block, the
    // current slot at 0x957AA0, the word at 0x957AF8 and the record count
    // at 0x957B04: the LAN session code keeps them in the network memory.
    constexpr u32 kPlayers = 0x957A6C, kBytes = 0x957B08 - kPlayers;
    std::uint8_t* table = native_network_view(kPlayers, kBytes);
    if (table == nullptr) return;
    if (const PcRaceMemory::Region* r = m.find(kPlayers, kBytes); r != nullptr && r->host == table) return;
    m.map(kPlayers, table, kBytes);
}

void map_course_world_pc(PcRaceMemory& m, const CourseWorldRuntime& world) {
    map_course_tables(m, world.tables(), world.length_bases.data());
}

void map_course_tables(PcRaceMemory& m, const driving::CourseWorldTables& tables, const std::int32_t* first16) {
    using namespace VLR_UNITY_ID;
    const auto ring = course_windows.begin() + (kRing - kCourseWords);
    std::fill(course_windows.begin(), ring, 0);
    std::fill(ring + kRingBytes, course_windows.begin() + (kPrediction - kCourseWords), 0);
    // Each table at the course-type pointer table the game reads it from:
    // kind bytes, polygons, vertex normals, the header, the section run
    // table (only when the lane has one), the area lists and the area grid.
    struct Kind {
        u32 window, slot;
    };
    constexpr Kind kA{0x60000000, 0x780100}, kB{0x61000000, 0x780110}, kC{0x62000000, 0x780120},
        kD{0x63000000, 0x780140}, kE{0x64000000, 0x780218}, kF{0x65000000, 0x7801F8}, kG{0x66000000, 0x7801E8};
    for (u32 i = 0; i < 4; ++i) {
        const driving::CourseCollisionTables& lane = tables.lanes[i];
        const u32 b = i * 0x400000;
        auto lend = [&](const Kind& k, const Bytes& table) {
            if (table.data == nullptr || table.size == 0) return;
            if (table.size > 0x400000) throw std::length_error("course table larger than its synthetic window");
            m.map(k.window + b, table.data, static_cast<std::size_t>(table.size));
            Bytes::store32(course_windows.data() + (k.slot - 0x780100) + 4 * i, k.window + b);
        };
        lend(kA, lane.kind_table);
        lend(kB, lane.polygon_table);
        lend(kC, lane.normal_table);
        lend(kD, lane.header);
        if (lane.run_flag_b != 0) lend(kE, lane.run_table);
        lend(kF, lane.area_lists);
        lend(kG, tables.grids[i]);
    }
    std::memcpy(course_windows.data() + (0x780208 - 0x780100), first16, 16);
    course_windows[0x780190 - 0x780100] = tables.lanes[0].run_flag_a;
    Bytes::store32(course_windows.data() + (0x780238 - 0x780100), tables.lanes[0].run_count);
    for (u32 at : {0x780100u, 0x780110u, 0x780120u, 0x780140u, 0x7801E8u, 0x7801F8u, 0x780208u, 0x780218u})
        m.map(at, course_windows.data() + (at - 0x780100), 16);
    m.map(0x780190, course_windows.data() + (0x780190 - 0x780100), 1);
    m.map(0x780238, course_windows.data() + (0x780238 - 0x780100), 4);
    m.map(kRing, course_windows.data() + (kRing - kCourseWords), kRingBytes);
    m.map(kPrediction, course_windows.data() + (kPrediction - kCourseWords), 8);
}

}  // namespace velora::platform::traffic_module
