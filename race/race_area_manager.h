// What the native runtime and the other modules use of the race area: its
// runtime record (members public, their meaning part of the contract), the
// race memory map and the entry points. The bodies live in race_area/; the
// race manager's record is held by the context (runtime/race_records.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "bridge/translated_bridge.h"
#include "render/pc_car_reflection.h"
#include "render/pc_vehicle_draw.h"
#include "runtime/event_control.h"
#include "runtime/race_records.h"

namespace velora::driving {
struct PcRoadTableLoaderState;
}

namespace velora::platform {

struct NativeRuntimeContext;
class PcSceneRenderer;

// The race area's refusal of a game call: "PC <hex address>: <reason>".
class PcRaceMissingService : public std::runtime_error {
public:
    PcRaceMissingService(std::uint32_t address, const std::string& reason);
    std::uint32_t address;
};

// The race area's two guest blocks: the area globals (guest 0x7D2D80) and
// the area data image (guest 0x635F2C, a copy of the executable's bytes).
struct PcRaceAreaState {
    static constexpr std::uint32_t kGlobalsBase = 0x7D2D80;
    static constexpr std::size_t kGlobalsBytes = 1864;
    static constexpr std::uint32_t kImageBase = 0x635F2C;
    static constexpr std::size_t kImageBytes = 3224;
    PcRaceAreaState();
    std::vector<std::uint8_t> globals;
    std::vector<std::uint8_t> image;
};

// The sky's word (guest 0x7D3A64) and its 16 state bytes (guest 0x638664,
// a copy of the executable's bytes).
struct PcRaceSkyState {
    static constexpr std::uint32_t kWordAddress = 0x7D3A64;
    static constexpr std::uint32_t kBytesAddress = 0x638664;
    static constexpr std::size_t kBytes = 16;
    PcRaceSkyState();
    std::uint32_t word = 0;
    std::vector<std::uint8_t> bytes;
};

// One asynchronous file slot as game routine 0x44FC60 sees it.
struct PcRaceAsyncSlot {
    std::uint32_t active = 0;
    std::uint32_t state = 0;  // 4: finished
    std::uint32_t data = 0;   // guest address of the loader image's trailer
    std::uint32_t base = 0;   // the window's guest base
    std::uint32_t fifth = 0;
};

// A stage-object lane (group 0 at 0x28000000 + n x 0x1000000, group 1 at
// 0x2B000000 + n x 0x1000000).
struct StageObjectLane {
    std::uint32_t state = 0;  // 0 empty, 1 loaded, 2 ready
    std::uint32_t data = 0;
    std::uint32_t base = 0;
    std::uint32_t name_address = 0;
    std::uint32_t flags = 0;
    std::vector<std::uint8_t> bytes;
    std::string name;
    std::uint32_t loads = 0;
};

class NativeRaceAreaRuntime {
public:
    NativeRaceAreaRuntime();

    // An asynchronous file slot: the game's view, then the name it came from.
    struct Slot {
        PcRaceAsyncSlot async;
        std::uint32_t name_address = 0;
        std::uint32_t flags = 0;
        std::string name;
    };
    static constexpr std::size_t kSlots = 8;
    static constexpr std::uint32_t kSlotBase = 0x7D34D0;
    static constexpr std::uint32_t kSlotStride = 48;
    static constexpr std::uint32_t kWindowBase = 0x42000000;
    static constexpr std::uint32_t kWindowStride = 0x4000000;
    static constexpr std::uint32_t kWindows = 30;
    static constexpr std::size_t kEventMirrorBytes = 410 * 60;

    std::vector<std::uint32_t> render_word_stack;
    PcRaceAreaState area;
    PcRaceSkyState sky;
    std::array<std::uint8_t, 288> sky_work{};
    std::vector<std::uint8_t> event_mirror;       // guest 0x799B30, read-only
    std::vector<std::uint8_t> event_flag_mirror;  // guest 0x79FB48, read-only
    std::array<std::uint32_t, 3> mode_words{};    // guest 0x78024C, 0x780258, 0x78026C, read-only
    std::array<float, 16> view_matrix{};          // guest 0x95DBA0
    bool view_matrix_valid = false;
    PcRaceMemory memory;
    driving::Bytes course_table;
    std::string course_table_source;
    std::map<std::uint32_t, std::vector<std::uint8_t>> windows;
    std::uint32_t window_counter = 0;
    std::array<Slot, kSlots> slots{};
    std::array<std::uint32_t, 2> start_lane_generation{};
    std::array<std::uint32_t, 2> start_lane_state{};
    std::uint32_t start_generation = 0xFFFFFFFF;
    driving::PcAllocatorStateStacks allocator_states;
    // The road table arena: the main road's block (lent at 0x804480), the
    // middle block (0x800DA8) and the branch road's (0x80A670).
    std::array<std::vector<std::uint8_t>, 3> road_blocks{std::vector<std::uint8_t>(24864),
                                                         std::vector<std::uint8_t>(8288),
                                                         std::vector<std::uint8_t>(21648)};
    // The road table loader's state, made by the road table loading.
    std::shared_ptr<driving::PcRoadTableLoaderState> road_loader;
    std::uint32_t road_requests = 0;
    std::uint32_t road_bytes = 0;
    std::array<std::uint32_t, 3> shader_mode{};
    std::set<std::uint32_t> requested_banks;
    std::set<std::uint32_t> released_banks;
    std::function<bool(const PcRaceCall&, std::uint32_t& eax)> manager_hook;
    std::uint32_t map_generation = 0;
    std::array<std::array<StageObjectLane, 3>, 2> object_lanes{};
    PcCarReflectionStats reflection_stats;
    std::uint32_t object_events_opened = 0;
    std::uint32_t object_ranges_closed = 0;
    // The object defaults (guest 0x6A5DC4 while 0x4EFD20 runs; the traffic
    // module maps them for good).
    std::array<std::uint8_t, 24> block_6a5dc4{0x00, 0x00, 0x00, 0x00, 0x02, 0x14, 0x00, 0x00, 0x00, 0x00, 0x64, 0x0C,
                                              0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x50, 0x40, 0x30, 0x10, 0x40};
    bool object_defaults_used = false;
    // The ids of the current row records A (guest 0x84BD08) and B
    // (0x84BF60) and whether each is loaded.
    std::uint32_t row_a_id = 0, row_b_id = 0;
    bool row_a_loaded = false, row_b_loaded = false;
    std::uint32_t collision_releases = 0;
    // Storage replaced or erased while the map still pointed into it; freed
    // at the next rebuild.
    std::vector<std::vector<std::uint8_t>> retired_buffers;
    std::map<std::uint32_t, std::uint32_t> routed;
    std::map<std::uint32_t, std::uint32_t> missing;
    std::vector<std::uint64_t> routed_first;
    std::vector<std::uint64_t> missing_first;
    std::vector<std::uint32_t> sound_requests;
    std::uint32_t first_fault_pc = 0;
    std::string first_fault;
    std::string last_error;
    std::map<std::string, std::uint32_t> aborts;
    std::uint32_t frame = 0;
    std::uint32_t init_count = 0, control_count = 0, control_aborts = 0, display_count = 0, display_aborts = 0,
                  destroy_count = 0, sky_init_count = 0, sky_control_count = 0, sky_control_aborts = 0,
                  sky_display_count = 0, sky_display_aborts = 0, area_draws = 0, sky_draws = 0, draw_records = 0,
                  skipped_banks = 0, bank_failures = 0;
    std::map<std::uint32_t, std::uint32_t> not_resident;
    bool start_resources_owned = false;
    std::map<std::uint32_t, std::uint32_t> draw_leaves;
    std::vector<PcVehicleDrawCall> draw_list;
    std::set<std::uint32_t> loaded_banks;
    bool area_ready = false, sky_ready = false, area_failed = false, sky_failed = false;
    // The two object-lane words the traffic module publishes at 0x84D6C0.
    std::array<std::uint32_t, 6> road_words{};

    // Byte views over the three road blocks, in order.
    std::array<driving::Bytes, 3> road_arena();
};

// The race area runtime, created on first use (with its manager hook).
NativeRaceAreaRuntime& native_race_area(NativeRuntimeContext& context);

// The race memory map. With `refresh` the map is rebuilt at most once per
// context frame (START lanes synchronised first) and the stage records are
// bound; without, it is handed back as it stands.
PcRaceMemory& native_race_area_memory(NativeRuntimeContext& context, PcSceneRenderer* renderer = nullptr,
                                      bool refresh = true);
// Finds the stage record table and binds the stage records; what the
// search found.
bool native_race_area_bind_records(NativeRuntimeContext& context);

// One game call through the race area's call service on a fresh map;
// refusals propagate as PcRaceMissingService.
std::uint32_t native_race_area_call(NativeRuntimeContext& context, PcSceneRenderer* renderer, const PcRaceCall& call);
// The same without a renderer, for a one-argument release routine.
std::uint32_t native_race_area_teardown(NativeRuntimeContext& context, std::uint32_t callee, std::uint32_t argument);
// Makes a model bank resident in the renderer when the race allows it.
bool native_race_bank_ensure(NativeRuntimeContext& context, PcSceneRenderer& renderer, std::uint32_t bank);

// The race area's bank sets as the START resource service sees them:
// whether `id` was requested, and admitting it (requested, no longer
// released).
bool native_race_area_resource_loaded(NativeRuntimeContext& context, std::uint32_t id);
void native_race_area_resource_admit(NativeRuntimeContext& context, std::uint32_t id);

// The race area's time table of a kind (0x44C020).
void race_time_table_44c020(NativeRuntimeContext& context, std::uint32_t kind);

// The road-table loader: its reset (0x46FC30) and one step of it (0x46FE50),
// which may throw.
std::uint32_t native_race_road_tables_46fc30(NativeRuntimeContext& context, std::uint32_t a);
std::uint32_t native_race_road_tables_46fe50(NativeRuntimeContext& context, std::uint32_t a, std::uint32_t b);

// The sky's reset (0x451DD0) and step (0x451E90), which the area code calls.
void race_sky_reset_451dd0(PcRaceContext& context);
bool race_sky_step_451e90(PcRaceContext& context);

// Routines of other modules the race manager's callees reach: the network
// routine with the CommRace block (false until its module is built), the
// variant-9 accessors and the variant-8 stage end (the race core's).
bool native_race_network_call(NativeRuntimeContext& context, driving::PcMatrixStack& stack, std::uint32_t x86,
                              const std::uint32_t* args, std::uint32_t count, std::uint32_t& result,
                              std::uint32_t block, std::uint32_t& out);
std::uint32_t native_race_attack_value(NativeRuntimeContext& context, std::uint32_t x86, const std::uint32_t* args,
                                       std::uint32_t count);
void native_race_variant8_stage_end_495610(NativeRuntimeContext& context);

// One status line each of the race area and the race manager; empty until
// those modules are built.
std::string native_race_area_status(const NativeRuntimeContext& context);
std::string native_race_manager_status(const NativeRuntimeContext& context);

}  // namespace velora::platform
