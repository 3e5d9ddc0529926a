/*
 * Runs the car routine that an event names by its number. The request is offered to a table of
 * stations in order, and the first to accept it ends the search; what they leave goes to
 * own_routine, which handles the player car's initialisers, controls, display and end camera. The
 * initialisers gather views, pointers and callbacks from the runtime context into a bundle for the
 * construction code and turn standard exceptions into a logged failure. Failures are kept in the
 * car missing word or in counters, so the caller learns only whether the routine was claimed.
 */
#include "vehicle/car_event_invoke.h"

#include <exception>

#include "bridge/course_probe.h"
#include "bridge/pc_race_memory.h"
#include "race/race_core.h"
#include "race/race_effects.h"
#include "race/race_end.h"
#include "race/race_ghosts.h"
#include "race/race_robots.h"
#include "race/race_traffic.h"
#include "render/pc_scene_pass_entries.h"
#include "render/pc_scene_renderer.h"
#include "runtime/dev_hooks.h"
#include "runtime/native_runtime_context.h"
#include "vehicle/car_initialisers.h"
#include "vehicle/course_surface.h"
#include "vehicle/vehicle_construction.h"

namespace velora::platform {
namespace {

using driving::Bytes;
using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {

// car_reset_46f350 works on addresses, so the arcade initialiser maps the car block here before
// calling it.
constexpr u32 kPlayerCarGuest = 0x7804B0;
constexpr u32 kShadowAlloc = 0x46BA20;  // the display callback of the initialisers
constexpr u32 kShadowFree = 0x46BB20;   // the car display event 0x49F4E0
constexpr std::size_t kGridSlot = 8;    // its argument word is the LAN grid's argument
constexpr std::size_t kBlendSlot = 6;   // its flag byte is the preview's blend mode

template <std::size_t N>
Bytes view_of(std::array<u8, N>& block) {
    // The view borrows the array's storage and is good only as long as the block it points into.
    return Bytes(block.data(), block.size());
}

Bytes player_car(NativeRuntimeContext& c) { return view_of(c.frontend.g_7804b0); }

// The car missing word keeps the first failure only.
void note_missing(NativeRuntimeContext& c, u32 routine) {
    u32& word = c.screen_entries.car_select.missing;
    if (word == 0) word = routine;
}

// Hands a car routine to the scene renderer through the host's hook; a
// refusal or a missing hook counts a display failure.
void car_display(NativeRuntimeContext& c, u32 routine, Bytes view) {
    // The outcome reaches only the counter, so an initialiser that calls this through its hook is
    // not told of a failure.
    NativeCarEventState& e = c.car_events;
    if (!e.car_display || !e.car_display(routine, view)) ++e.counters.display_failures;
}

void environment_map(NativeRuntimeContext& c, Bytes view) {
    NativeCarEventState& e = c.car_events;
    PcSceneRenderer* renderer = e.scene_renderer;
    if (renderer == nullptr) {
        ++e.counters.environment_map_failures;
        return;
    }
    // The reflection set-up comes before each map, not just the first; a zero answer from the map
    // call means failure.
    native_car_reflection_init(*renderer);
    if (renderer->environment_map_46bbc0(view) == 0) ++e.counters.environment_map_failures;
}

// The collision tables the arcade and preview cars are built over: the
// start course world's when it can answer queries, else none.
driving::CourseWorldTables start_world_tables(NativeRuntimeContext& c) {
    const CourseWorldRuntime& world = c.scene_world.collision.world;
    return world.query_ready() ? world.tables() : driving::CourseWorldTables{};
}

void fill_preview_init(NativeRuntimeContext& c, VehiclePreviewInit& init, driving::PcEnvironmentFrame& frame,
                       const driving::CourseCollisionTables& tables, driving::PcEnvironmentBlendContext& blend,
                       driving::CourseWorldQuery& query) {
    // The bundle keeps the addresses of the frame, tables, blend and query, which belong to the
    // caller, so it must not outlive the environment callback it is filled in. The history,
    // parameters and physical views point into the context, so what is written through them stays
    // after the call.
    NativeCarEventState& e = c.car_events;
    init.queue = &native_vehicle_creation_queue(c);
    init.pack = c.game_mode.driving_data;
    init.selection = native_vehicle_parameter_selection(c);
    init.history = view_of(e.parameter_choice);
    init.parameters = view_of(e.vehicle_data);
    init.environment = &frame;
    init.tables = &tables;
    init.blend = &blend;
    init.physical = view_of(c.frontend.g_82e7f0);
    init.query = &query;
    init.headings = e.headings;
    init.manual = c.frontend.g_830374[0];
    init.ranks = nullptr;
    init.start_heading = c.screen_entries.car_select.preview_word;
}

// The matrix stack is the renderer's: an initialiser that fails part-way
// (an error raised between a push and its pop, its own or the environment
// pass's) hands it back as it found it.
void restore_unless(bool ok, driving::PcMatrixStack& stack, std::int64_t offset, std::int32_t depth) {
    // A success leaves the stack where the initialiser put it; a returned refusal and a caught
    // error are both undone here.
    if (ok) return;
    stack.offset = offset;
    stack.depth = depth;
}

// 0x4A6ED0.
bool player_car_init(NativeRuntimeContext& c, driving::PcMatrixStack& stack) {
    // Refused before the results and the start record are touched, so both keep the values of the
    // last attempt.
    if (c.game_mode.gameplay_attached == 0) {
        note_missing(c, 0x4A6ED0);
        return false;
    }
    NativeCarEventState& e = c.car_events;
    bool ok = false;
    GamePlCarInit init;
    init.results = e.results;
    try {
        // Fetched inside the try, so an error raised here is logged and counted as a failed
        // initialisation like one from the initialiser itself.
        const driving::CourseWorldTables tables = c.scene_world.collision.world.tables();
        driving::EasyLctPredictionState prediction;
        driving::CourseWorldQuery query{tables, stack, prediction};
        init.queue = &native_vehicle_creation_queue(c);
        init.pack = c.game_mode.driving_data;
        init.selection = native_vehicle_parameter_selection(c);
        init.history = view_of(e.parameter_choice);
        init.parameters = view_of(e.vehicle_data);
        init.physical = view_of(c.frontend.g_82e7f0);
        init.query = &query;
        init.headings = e.headings;
        init.manual = c.frontend.g_830374[0];
        init.ranks = nullptr;
        // Captured by value: the grid callback uses the argument as it stood at the start, even if
        // the slot changes during the initialisation.
        const u32 grid_argument = c.events.slots[kGridSlot].argument;
        init.grid = [&c, &stack, grid_argument](Bytes car, Bytes position) {
            return car_event_grid_4a6ed0(c, stack, grid_argument, car, position);
        };
        init.first_hook = [&c](Bytes car) { car_display(c, kShadowAlloc, car); };
        init.second_hook = [&c](Bytes car) { environment_map(c, car); };
        ok = game_pl_car_init_4a6ed0(player_car(c), init, nullptr);
    } catch (const std::exception& error) {
        dev_log("4a6ed0: %s", error.what());
        ok = false;
    }
    // The bundle's callbacks hold the context only for this call.
    init.grid = nullptr;
    init.first_hook = nullptr;
    init.second_hook = nullptr;
    // Copied back on failure too, so the state shows whatever results were written before the
    // initialiser stopped. The start record is cut from these words and has to follow.
    e.results = init.results;
    player_car_start_record(e);
    if (ok)
        ++e.counters.player_car_inits;
    else
        note_missing(c, 0x4A6ED0);
    return ok;
}

// 0x4A7080 and 0x4A7270: built inside an environment pass over the player
// car and the environment block. A standard error of either initialiser is
// logged and counts as a failure, so bad data from the car select cannot
// reach the event caller.
bool environment_car_init(NativeRuntimeContext& c, u32 routine, const PcEnvironmentRunner& runner,
                          driving::PcMatrixStack& stack) {
    if (c.game_mode.gameplay_attached == 0) {
        note_missing(c, routine);
        return false;
    }
    // Stays false when there is no runner or when the runner returns without calling the callback,
    // so both cases end as a missing routine.
    bool ok = false;
    try {
        if (runner) {
            runner(player_car(c), view_of(c.frontend.g_79fe10),
                   [&](driving::PcEnvironmentFrame& frame, const driving::CourseCollisionTables& tables,
                       driving::PcEnvironmentBlendContext& blend) {
                       // The tables, prediction state and query live only for this callback, as
                       // does the bundle that points to them; the result leaves through ok alone.
                       const driving::CourseWorldTables world = start_world_tables(c);
                       driving::EasyLctPredictionState prediction;
                       driving::CourseWorldQuery query{world, stack, prediction};
                       VehiclePreviewInit init;
                       fill_preview_init(c, init, frame, tables, blend, query);
                       // Both routines share the bundle filled above. The preview ends here, while
                       // the arcade car goes on to add its display hook, its reset and the race
                       // result.
                       if (routine == 0x4A7270) {
                           ok = vehicle_preview_init_4a7270(player_car(c), init, nullptr);
                           return;
                       }
                       VehicleArcadeInit arcade;
                       arcade.before_saved_state = [&c](Bytes car) { car_display(c, kShadowAlloc, car); };
                       arcade.reset_other_cars = [](Bytes car) {
                           PcRaceMemory memory;
                           // A memory map made for this one reset: the car tables and the car
                           // being built are placed at their addresses, and the mapping goes away
                           // when the callback returns.
                           ghost_map_car_tables(memory);
                           memory.map(kPlayerCarGuest, car.data, static_cast<std::size_t>(car.size));
                           car_reset_46f350(memory, kPlayerCarGuest);
                       };
                       arcade.arcade_mode = c.mode.current;
                       // Without a race end block the two result fields keep their default values.
                       if (c.race_end) {
                           arcade.result_kind = c.race_end->start_word();
                           arcade.result_flag = c.race_end->start_byte();
                       }
                       ok = vehicle_arcade_init_4a7080(player_car(c), init, arcade);
                   });
        }
    } catch (const std::exception& error) {
        dev_log("%x: %s", routine, error.what());
        ok = false;
    }
    if (ok)
        ++c.car_events.counters.vehicle_inits;
    else
        note_missing(c, routine);
    return ok;
}

// 0x4A5B20.
void preview_control(NativeRuntimeContext& c, driving::PcMatrixStack& stack) {
    VehiclePreviewControl control;
    control.position = {-1.3f, 3.4f, -8.0f};
    // Passed by pointer, as is the seed, so the control routine can change the shared values in
    // place. The same preview word is the start heading in fill_preview_init and the choice word
    // of the parameter selection, so a change here carries over to the next initialisation.
    control.heading_counter = &c.screen_entries.car_select.preview_word;
    control.seed = &c.frontend.random_seed;
    control.history = view_of(c.car_events.parameter_choice);
    control.stack = &stack;
    control.full_blend = 0;
    control.blend_mode = c.events.slots[kBlendSlot].flags;
    control.blend_record = Bytes();
    control.blend_factor = 1.0f;
    // Only the low eight bits of the mode are kept: 258 would become 2.
    control.display = static_cast<u8>(c.mode.current);
    control.reverse_word = 0;
    control.history_word = 0;
    control.history_half = 0;
    vehicle_preview_control_4a5b20(player_car(c), control);
    ++c.car_events.counters.preview_controls;
}

// The player car's own routines; each is claimed whatever its outcome.
bool own_routine(NativeRuntimeContext& c, u32 routine, const PcEnvironmentRunner& runner,
                 driving::PcMatrixStack& stack) {
    NativeCarEventState& e = c.car_events;
    switch (routine) {
        case 0x475670:
            if (!race_player_car_arcade_475670(c, stack)) note_missing(c, routine);
            return true;
        case 0x475720:
            if (!race_player_car_pas_475720(c, stack)) note_missing(c, routine);
            return true;
        case 0x4874A0:
            // Counts each request, including those where the override is inactive and the camera
            // routine is not run.
            ++e.counters.end_camera_calls;
            if (Bytes(c.mission_events.camera_override.bytes.data(), c.mission_events.camera_override.bytes.size())
                    .u32(RaceCameraOverride::kActive) != 0)
                native_race_end_camera_4874a0(c, stack);
            return true;
        case 0x49F4E0:
            ++e.counters.display_calls;
            car_display(c, kShadowFree, player_car(c));
            return true;
        case 0x4A5B20: preview_control(c, stack); return true;
        case 0x4A6ED0:
        case 0x4A7080:
        case 0x4A7270: {
            // Taken before the call because the initialisers catch their own errors: by the time
            // ok is false, the pops that were skipped can no longer be matched.
            const std::int64_t offset = stack.offset;
            const std::int32_t depth = stack.depth;
            const bool ok = routine == 0x4A6ED0 ? player_car_init(c, stack)
                                                : environment_car_init(c, routine, runner, stack);
            restore_unless(ok, stack, offset, depth);
            return true;
        }
        case 0x4A8330:
            if (!race_player_car_control_4a8330(c, stack)) note_missing(c, routine);
            return true;
        // The one unclaimed outcome; it tells the caller that neither a station nor this switch
        // knows the routine.
        default: return false;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace

VehicleParameterSelection native_vehicle_parameter_selection(const NativeRuntimeContext& c) {
    // Gathers the words that choose the car's parameter set. Both kinds of initialiser call this
    // when they fill their bundle, so each build uses the options, player count and preview word
    // of that moment.
    VehicleParameterSelection s;
    s.column_pair = c.car_events.option_bytes[1];
    s.player_count = c.race.car_world.car_block_7de418[0];
    s.game_variant = c.frontend.event.race_variant;
    // In a LAN race the game reads the car mode byte of the LAN race
    // settings (1: the host's fixed car list), which the host's settings
    // message leaves in the race end's block at that address; no car
    // selection word counts there.
    constexpr std::uint32_t kLanCarMode = 0x65A7AC;
    // If the block has nothing at that address the pointer is null and variant_choice keeps its
    // default.
    if (s.game_variant == 4 && c.race_end != nullptr)
        if (const std::uint8_t* mode = c.race_end->guest(kLanCarMode, 1)) s.variant_choice = *mode;
    s.choice_word = c.screen_entries.car_select.preview_word;
    return s;
}

void player_car_start_record(NativeCarEventState& state) {
    // Cleared first so that nothing of an earlier start survives in the words not set below. With
    // results[0] = 0x00020005, word 1 becomes 2 and word 16 becomes 5.
    state.start_record.fill(0);
    state.start_record[0] = state.results[1];
    state.start_record[1] = state.results[0] >> 16;       // the 16-bit field at byte 4
    state.start_record[16] = state.results[0] & 0xFFFFu;  // the 16-bit field at byte 64
}

bool car_event_grid_4a6ed0(NativeRuntimeContext& context, driving::PcMatrixStack& stack, std::uint32_t argument,
                           driving::Bytes car, driving::Bytes position) {
    // Runs before the car is read, so a position that the grid writes into the car is the one
    // copied out. On refusal the caller's position is left unchanged.
    if (!native_race_network_grid_4a6ed0(context, stack, argument)) return false;
    // The last coordinate read below is the float at byte 28, which ends at byte 32.
    car.require(32);
    position.putf(0, car.f32(20));
    position.putf(4, car.f32(24));
    position.putf(8, car.f32(28));
    return true;
}

const CarEventStations& system_car_event_stations() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. The order is the order in which the stations are asked.
    static const CarEventStations stations{{
        &native_race_robots_invoke,
        &native_race_variant_invoke,
        &native_ghost_car_invoke,
        &native_race_traffic_car_invoke,
        &native_race_traffic_object_invoke,
        &native_race_effects_invoke,
    }};
    return stations;
}

VehicleCreationQueue& native_vehicle_creation_queue(NativeRuntimeContext& context) {
    // The player, arcade and preview initialisers all take their queue from here, so they share
    // the one kept in the context.
    return native_runtime_state(context.car_events.queue);
}

bool native_car_event_invoke(NativeRuntimeContext& context, std::uint32_t routine, const PcEnvironmentRunner& runner,
                             driving::PcMatrixStack& stack) {
    return native_car_event_invoke(context, routine, runner, stack, system_car_event_stations());
}

bool native_car_event_invoke(NativeRuntimeContext& context, std::uint32_t routine, const PcEnvironmentRunner& runner,
                             driving::PcMatrixStack& stack, const CarEventStations& stations) {
    using namespace VLR_UNITY_ID;
    // Null entries are skipped, so a caller's own table may leave places empty. An accepted
    // request stops the loop, and a station can therefore take over a number that own_routine also
    // handles.
    for (CarEventStation station : stations.stations)
        if (station != nullptr && station(context, routine, stack)) return true;
    return own_routine(context, routine, runner, stack);
}

}  // namespace velora::platform
