// What the native runtime and the lower folders hold of the traffic runtime:
// its state, its entry points and the records its neighbours share with it.
// The bodies live in traffic/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bridge/guest_heap.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "race/race_hud_draws.h"
#include "render/pc_vehicle_draw.h"

namespace velora::driving {
struct PcEventSlot;
}

namespace velora::platform {

struct NativeRuntimeContext;
class PcSceneRenderer;

// One fault latch of the traffic module's runners.
struct TrafficLatch {
    bool latched = false;
    std::uint32_t address = 0;
    std::string text;
};

// The traffic module's runtime state: the host blocks behind the game's
// traffic globals, the module's guest map, the request heap, the book of
// answered and refused game calls and the four fault latches.
class NativeRaceTraffic {
public:
    static constexpr std::size_t kGlobals = 0xF100;        // guest 0x800A00
    static constexpr std::size_t kSecondGlobals = 0x1180;  // guest 0x84BD00
    static constexpr std::size_t kScratch = 0x4000;        // guest 0x7FFC0000
    static constexpr std::size_t kRacerBlock = 80;         // guest 0x80FB00
    static constexpr std::size_t kEventWorks = 410 * 60;   // guest 0x799B30
    static constexpr std::size_t kEventFlags = 512;        // guest 0x79FB48
    static constexpr std::size_t kThirdGlobals = 0x900;    // guest 0x850BA0
    static constexpr std::size_t kContextTable = 9880;     // guest 0x5E3140
    static constexpr std::size_t kRequestBlock = 0x7700;   // guest 0x7F9460
    static constexpr std::size_t kEventArena = 410 * 1280;  // guest 0x5F000000
    static constexpr std::size_t kFourthGlobals = 40;      // guest 0x84CEA0
    static constexpr std::size_t kPendingDrawLimit = 4096;

    NativeRaceTraffic();

    // Read by the module entry of the course level.
    std::uint32_t course_level = 0;

    std::vector<std::uint8_t> globals;
    std::vector<std::uint8_t> second_globals;
    std::vector<std::uint8_t> scratch;
    PcRaceMemory memory;
    std::vector<std::uint8_t> racer_block;
    std::vector<std::uint8_t> event_works;
    std::vector<std::uint8_t> event_flags;
    std::vector<std::uint8_t> image_64de00;
    std::vector<std::uint8_t> third_globals;
    std::vector<std::uint8_t> table_5e3140;  // empty until the context's table is seen
    std::vector<std::uint8_t> image_6a5df8;
    std::uint32_t seeds[3] = {0xA5DE, 0xA5DE, 0xA5DE};  // guest 0x6A4E2C
    std::uint32_t player_work = 0;                       // guest 0x799D18
    std::uint32_t slot385_work = 0;                      // guest 0x79F574
    std::uint32_t traffic_count = 0;                     // guest 0x680AD4
    std::uint32_t further_count = 0;                     // guest 0x680AD8
    std::uint32_t words_64e190[2] = {0, 0};              // guest 0x64E190, 0x64E194
    std::uint32_t lane_tables[4] = {0, 0, 0, 0};         // guest 0x780228
    std::uint32_t slot387_work = 0;                      // guest 0x79F5EC
    std::vector<std::uint8_t> request_block;
    // Guest 0xD000000, 8 MiB less the 256 bytes of the script path block at
    // 0xD7FFF00, which is a mapping of its own; made by the first map.
    std::unique_ptr<GuestHeap> request_heap;
    std::vector<std::uint8_t> request_path;
    // Stands in for the bulk set in the request manager's calls when set
    // (tests); null keeps the bulk set.
    const TranslatedModule* request_set = nullptr;
    struct RequestTable {
        std::uint32_t address = 0;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<RequestTable> request_tables;

    TrafficLatch traffic;
    // inits, controls, destroys, car inits, car controls, car destroys,
    // rankings, skipped, texture swaps not applied
    std::uint32_t inits = 0, controls = 0, destroys = 0, car_inits = 0, car_controls = 0, car_destroys = 0,
                  rankings = 0, skipped = 0, swaps_not_applied = 0;
    std::uint32_t last_service = 0;
    std::map<std::uint32_t, std::uint32_t> routed;
    std::map<std::uint32_t, std::uint32_t> missing;
    std::vector<std::uint8_t> event_arena;
    std::vector<std::uint8_t> image_681200;
    std::vector<RaceHudDraw> pending_draws;
    std::uint32_t road_words[6] = {};  // guest 0x84D6C0
    std::vector<std::uint8_t> fourth_globals;

    std::uint32_t object_init = 0, object_ctrl = 0, object_disp = 0, object_dest = 0, object_skipped = 0;
    std::uint32_t draw_faults = 0;
    TrafficLatch objects;
    // The object display's draw list, emptied by every display run.
    std::vector<PcVehicleDrawCall> object_draws;
    // The request display's draw list (the race event kinds' render passes
    // and models), emptied by every display run.
    std::vector<PcVehicleDrawCall> request_draws;
    std::uint32_t thrill_runs = 0, thrill_skipped = 0;
    TrafficLatch thrill;
    // Stands in for the Thrill Chase routine a HUD run asks for when set
    // (tests); null keeps the mode's own body.
    std::uint32_t (*thrill_part)(PcRaceContext& race, std::uint32_t x86) = nullptr;
    std::uint32_t score_runs = 0, score_skipped = 0;
    TrafficLatch score;

    // The traffic init's reset: latches, pending draws, and fresh zeroed
    // globals, second globals and scratch blocks.
    void reset_for_race();
};

// Created on first use.
NativeRaceTraffic& native_race_traffic(NativeRuntimeContext& context);

// The traffic hook (spawn 0x47D8B0, init 0x47DAC0, destroy 0x47DC00,
// control 0x47EC00, mark 0x4B0330); false for any other address.
bool native_race_traffic_hook(NativeRuntimeContext& context, std::uint32_t x86, driving::PcMatrixStack& stack);
// A race-score routine with its one argument.
bool native_race_score(NativeRuntimeContext& context, driving::PcMatrixStack& stack, std::uint32_t x86,
                       std::uint32_t argument);
// A Thrill Chase routine, run for the HUD.
bool native_race_traffic_thrill(NativeRuntimeContext& context, driving::PcMatrixStack& stack, std::uint32_t x86,
                                NativeThrillBinding& binding);
// The course difference of two car works.
bool native_race_traffic_cs_diff(NativeRuntimeContext& context, driving::PcMatrixStack& stack, std::uint32_t a,
                                 std::uint32_t b, std::int32_t& out);
// 0x479670 for one car work.
bool native_race_traffic_car_service(NativeRuntimeContext& context, std::uint32_t x86, std::uint32_t work,
                                     driving::PcMatrixStack& stack);
// 0x46E4B0, 0x46E740 or 0x504E70 with one argument; eax in out.
bool native_race_traffic_car_call(NativeRuntimeContext& context, std::uint32_t x86, std::uint32_t argument,
                                  driving::PcMatrixStack& stack, std::uint32_t& out, std::string& error);
// The ranking 0x476760.
bool native_race_traffic_ranking(NativeRuntimeContext& context, std::uint32_t argument,
                                 driving::PcMatrixStack& stack);
// True for the event slots of traffic cars and network cars.
bool native_traffic_car_slot(const driving::PcEventSlot& slot);
// The module's status line ("race traffic: not started" before its state).
std::string native_race_traffic_status(const NativeRuntimeContext& context);

// The traffic cars' and the course objects' event routines; true when
// they claim (and ran) the routine.
bool native_race_traffic_car_invoke(NativeRuntimeContext& context, std::uint32_t routine, driving::PcMatrixStack& stack);
bool native_race_traffic_object_invoke(NativeRuntimeContext& context, std::uint32_t routine,
                                       driving::PcMatrixStack& stack);

// Runs a race-request routine of the game by address with `count` argument
// words (creating the traffic runtime on first use); its verdict, with eax
// in `result`.
bool native_race_requests_call(NativeRuntimeContext& context, driving::PcMatrixStack& stack, std::uint32_t x86,
                               const std::uint32_t* args, std::size_t count, std::uint32_t& result);

// The request manager's block, heap, script path block and tables lent to
// a map (the heap and the tables made by the first map).
void native_race_requests_map(NativeRuntimeContext& context, NativeRaceTraffic& traffic, PcRaceMemory& memory);
// The request manager's event callbacks (0x46C1F0, 0x46C200, 0x46C210,
// 0x46C230) run with their work as the one argument; false, nothing run,
// for any other callback. The display (0x46C210) records its render passes
// and models and, given a renderer, plays them on it after the run.
bool native_race_requests_event(NativeRuntimeContext& context, std::uint32_t callback, std::uint32_t work,
                                driving::PcMatrixStack& stack, PcSceneRenderer* renderer = nullptr);

// The road offset of the car work `car` (game routine 0x4A4010): gathers
// the road cache, the course tables, the race area's lane tables and, with
// `with_route`, the route width and flags, and runs the computation. False
// after a route-width failure while the car's word +636 is 0; the failure's
// text is in `error` either way.
bool native_get_road_ofs_4a4010(NativeRuntimeContext& context, PcRaceMemory& memory, driving::Bytes car,
                                driving::PcMatrixStack& stack, bool with_route, std::string& error);

// One network-car routine by address with up to twelve argument words,
// natively or translated: false when the traffic had a fault latched before
// or latched one now. `word`, when given, is lent at guest 0xDFF0000.
bool native_race_network_call(NativeRuntimeContext& context, driving::PcMatrixStack& stack, unsigned x86,
                              std::initializer_list<unsigned> args, unsigned& result, unsigned ecx, unsigned* word);

// Places the player car on the LAN grid (the grid part of 0x4A6ED0);
// `argument` is the fourth word of event slot 8.
bool native_race_network_grid_4a6ed0(NativeRuntimeContext& context, driving::PcMatrixStack& stack,
                                     std::uint32_t argument);

// The traffic runtime's bodies of two LAN race queries, run over a map
// holding the race-entry block, the LAN clock 0x7F1938 and the started byte
// 0x850B04: the oldest clock of the connected entries (0x459BB0) and an
// entry's finish rank, -1 while it cannot be settled (0x459D10). False,
// nothing answered, while the traffic runtime does not answer them.
bool traffic_lan_oldest_459bb0(PcRaceMemory& map, std::uint32_t block, std::uint32_t& result);
bool traffic_lan_rank_459d10(PcRaceMemory& map, std::uint32_t block, std::uint32_t index, std::uint32_t& result);

}  // namespace velora::platform
