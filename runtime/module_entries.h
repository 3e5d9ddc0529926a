// The native modules' entry points that the runtime's own code calls (the
// mode work, the frame's input, network, ghost and record steps, the car
// display matrix of frame interpolation). The modules sit above this
// folder, so each module folder registers its entry points here when the
// program starts; the runtime calls through the table and treats an entry
// nobody registered as an unported routine: one service-hole line and a
// neutral answer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "bridge/bytes.h"
#include "bridge/pc_race_memory.h"
#include "bridge/pc_matrix_stack.h"
#include "runtime/input_state.h"
#include "runtime/mode_state.h"
#include "runtime/scene_owner_inputs.h"

namespace velora::platform {

struct NativeRuntimeContext;

// Opens a game event slot for a queued car: (event id, argument); true when
// opened.
using NativeEventOpen = bool (*)(NativeRuntimeContext* context, std::uint32_t event_id, std::uint32_t argument);

struct NativeModuleEntries {
    // Race.
    void (*race_input_update_453bb0)(NativeRuntimeContext& context, const PcInputDevice& device,
                                     bool idle) = nullptr;
    void (*rob_chr_load_488b80)(NativeRuntimeContext& context) = nullptr;
    // The robot motion tables (0x4F2470) and the object database reset
    // (0x448AB0) the frontend's shared loader runs.
    void (*rob_motion_tables_init_4f2470)(NativeRuntimeContext& context) = nullptr;
    void (*object_db_reset_448ab0)(NativeRuntimeContext& context) = nullptr;
    // Fills the game's object table from the object list (the file after
    // its size word); the object database step (0x448B90) runs it.
    void (*object_db_build_448b90)(NativeRuntimeContext& context, driving::Bytes list) = nullptr;
    void (*race_end_miles_init)(NativeRuntimeContext& context) = nullptr;
    bool (*race_end_mode_active)(std::uint32_t mode) = nullptr;
    bool (*race_end_mode)(NativeRuntimeContext& context, std::uint32_t mode, std::uint32_t routine,
                          NativeModePhase phase) = nullptr;
    void (*records_frame_480f80)(NativeRuntimeContext& context) = nullptr;
    void (*ghost_frame_4666a0)(NativeRuntimeContext& context) = nullptr;
    // The blended display matrix of a car work block (at least 4,172 bytes).
    void (*calc_disp_matrix)(driving::Bytes car, driving::PcMatrixStack& stack, float blend,
                             std::uint8_t pose) = nullptr;
    // Sound.
    void (*race_sound_mode_token)(NativeRuntimeContext& context, std::uint32_t routine) = nullptr;
    // Input.
    std::uint8_t* (*pc_input_record)(NativeRuntimeContext& context) = nullptr;
    void (*pc_input_set_pad)(NativeRuntimeContext& context, const PcDirectInputPad& pad) = nullptr;
    const NativePcInputStats& (*pc_input_stats)() = nullptr;
    std::uint32_t (*pc_input_update_406fa0)(NativeRuntimeContext& context, PcInputDevice& device) = nullptr;
    // Network.
    bool (*network_tick_454670)(NativeRuntimeContext& context) = nullptr;
    // The traffic runtime's course level word, which the request course
    // reads and raises (made on first use).
    std::uint32_t* (*race_traffic_course_level)(NativeRuntimeContext& context) = nullptr;
    // The race end's showroom prices (miles per item) and its showroom word
    // (made on first use).
    const std::array<std::uint32_t, 207>* (*race_end_prices)(NativeRuntimeContext& context) = nullptr;
    std::uint32_t* (*race_end_showroom_word)(NativeRuntimeContext& context) = nullptr;

    // The race start (game mode 13), its start-owned calls and the scene
    // owner reach these.
    // Vehicle: 0x49FA60 on the context's creation queue; false, with the
    // queue's failing routine, when the queue holds a failure.
    bool (*vehicle_creation_reset_49fa60)(NativeRuntimeContext& context, std::uint32_t& failing_routine) = nullptr;
    // 0x440380, LAN and offline: queues the cars, opening each car's event
    // slot through `open` (event id, argument); false when refused.
    bool (*vehicle_creation_network_440380)(NativeRuntimeContext& context, std::uint32_t player_count,
                                            std::uint32_t local_slot, std::uint32_t variant,
                                            const std::uint8_t* players, std::size_t players_size,
                                            NativeEventOpen open) = nullptr;
    bool (*vehicle_creation_offline_440380)(NativeRuntimeContext& context, std::uint32_t car, std::uint32_t option,
                                            std::uint32_t local_slot, NativeEventOpen open) = nullptr;
    // Ghosts and recorded cars: true on success, false with the ghost
    // runtime's fault latched (read through ghost_fault).
    void (*record_queue_reset_4ad190)(NativeRuntimeContext& context) = nullptr;
    void (*ghost_queue_reset_4acfb0)(NativeRuntimeContext& context) = nullptr;
    bool (*records_open_440870)(NativeRuntimeContext& context) = nullptr;
    bool (*ghost_open_440880)(NativeRuntimeContext& context) = nullptr;
    bool (*ghost_init_467ac0)(NativeRuntimeContext& context) = nullptr;
    bool (*ghost_load_4686c0)(NativeRuntimeContext& context) = nullptr;
    bool (*records_init_480fe0)(NativeRuntimeContext& context, std::uint32_t a, std::uint32_t b,
                                std::uint32_t c) = nullptr;
    bool (*records_load_481230)(NativeRuntimeContext& context, std::uint32_t a, std::uint32_t b,
                                std::uint32_t c) = nullptr;
    void (*ghost_fault)(NativeRuntimeContext& context, std::string& text, std::uint32_t& address) = nullptr;
    // Race area: its sets of loaded and failed resource ids (admit puts the
    // id in the first and takes it out of the second), its guest memory
    // (at least the context's own blocks), its time table (0x44C020) and
    // the road-table loader (0x46FC30, 0x46FE50; the step may throw).
    bool (*race_area_resource_loaded)(NativeRuntimeContext& context, std::uint32_t id) = nullptr;
    void (*race_area_resource_admit)(NativeRuntimeContext& context, std::uint32_t id) = nullptr;
    PcRaceMemory* (*race_area_memory)(NativeRuntimeContext& context) = nullptr;
    void (*race_time_table_44c020)(NativeRuntimeContext& context, std::uint32_t kind) = nullptr;
    std::uint32_t (*race_road_tables_46fc30)(NativeRuntimeContext& context, std::uint32_t a) = nullptr;
    std::uint32_t (*race_road_tables_46fe50)(NativeRuntimeContext& context, std::uint32_t a,
                                             std::uint32_t b) = nullptr;
    // Traffic: a race-request routine of the game by address.
    bool (*race_requests_call)(NativeRuntimeContext& context, driving::PcMatrixStack& stack, std::uint32_t x86,
                               const std::uint32_t* args, std::size_t count, std::uint32_t& result) = nullptr;
    // Race end: its start word, the word step 2 clears, and its two
    // selection words (0 or 1) from entry `index` of its 2,832-entry table
    // (false when the index is outside it); the race-start camera (0x4871A0).
    void (*race_end_set_start)(NativeRuntimeContext& context, std::uint32_t start_word) = nullptr;
    void (*race_end_clear_start_word)(NativeRuntimeContext& context) = nullptr;
    bool (*race_end_select)(NativeRuntimeContext& context, std::uint32_t which, std::uint32_t index) = nullptr;
    void (*race_start_camera_4871a0)(NativeRuntimeContext& context, std::uint32_t kind) = nullptr;
    // 2D sprites: binds a SPRANI bank to the frontend sprites.
    bool (*sprani_bind_bank)(NativeRuntimeContext& context, std::uint32_t bank, std::string* error) = nullptr;
    // Robots: a motion group into a slot; false with `error` set.
    bool (*rob_motion_group_request_4f2020)(NativeRuntimeContext& context, std::uint32_t group,
                                            std::uint32_t argument, std::string& error) = nullptr;
    // Race HUD: the quest object of a course record (0x45C470).
    bool (*race_hud_quest_object_45c470)(NativeRuntimeContext& context, std::uint32_t record, std::uint32_t& value,
                                         std::string& error) = nullptr;
    // Race core: one step of the scene owner (0x49BA80); 1 when complete.
    std::uint32_t (*scene_owner_49ba80)(std::uint32_t& stage, const SceneOwnerInputs& inputs,
                                        const SceneOwnerCalls& calls) = nullptr;
    // Network play: a word of its memory (0 when not mapped) and a routine
    // by address (false when it did not run).
    std::uint32_t (*network_u32)(std::uint32_t address) = nullptr;
    bool (*network_invoke)(NativeRuntimeContext& context, std::uint32_t routine, const std::uint32_t* args,
                           std::size_t count, std::uint32_t& out) = nullptr;
};

// The process's one table, filled by the module folders' registrations
// during static initialisation and only read afterwards.
NativeModuleEntries& native_module_entries();

// Reports an entry nobody registered as a service hole.
void native_module_hole(const char* name);

// True when `entry` is registered; otherwise reports `name` (a string
// literal) and gives false, so the caller takes its neutral answer.
template <typename F>
bool native_module_entry(F* entry, const char* name) {
    if (entry != nullptr) return true;
    native_module_hole(name);
    return false;
}

}  // namespace velora::platform
