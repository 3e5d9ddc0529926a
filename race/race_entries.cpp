// The race modules' entry points that the runtime calls, registered with it
// when the program starts.
#include "race/race_area_manager.h"
#include "race/race_core.h"
#include "race/race_end.h"
#include "race/race_ghosts.h"
#include "race/race_hud_missions.h"
#include "race/race_robots.h"
#include "race/race_traffic.h"
#include "runtime/module_entries.h"

namespace velora::platform {
namespace {

// Hands out the ghost runtime's fault record by copy, so a caller reached through the entry table
// needs no knowledge of NativeGhostRuntime. Both outputs are overwritten whatever they held
// before.
void ghost_fault(NativeRuntimeContext& context, std::string& text, std::uint32_t& address) {
    const NativeGhostRuntime& ghosts = native_race_ghosts(context);
    text = ghosts.fault;
    address = ghosts.fault_address;
}

// Turns the reference into a pointer for the table. The caller borrows the map and must not delete
// it.
PcRaceMemory* race_area_memory(NativeRuntimeContext& context) { return &native_race_area_memory(context); }

// The bool exists to make the lambda run during static initialisation. Initialisers in other
// source files run in no fixed order relative to this one, so they must not count on the entries
// being set. If this object sits in a static library, something must make the linker keep it.
const bool registered = [] {
    NativeModuleEntries& e = native_module_entries();
    e.race_input_update_453bb0 = &race_input_update_453bb0;
    e.rob_chr_load_488b80 = &native_rob_chr_load_488b80;
    e.race_end_miles_init = &native_race_end_miles_init;
    e.race_end_mode_active = &native_race_end_mode_active;
    e.race_end_mode = &native_race_end_mode;
    e.records_frame_480f80 = &native_records_frame_480f80;
    e.ghost_frame_4666a0 = &native_ghost_frame_4666a0;

    // The race start's.
    e.record_queue_reset_4ad190 = &native_record_queue_reset_4ad190;
    e.ghost_queue_reset_4acfb0 = &native_ghost_queue_reset_4acfb0;
    e.records_open_440870 = &native_records_open_440870;
    e.ghost_open_440880 = &native_ghost_open_440880;
    e.ghost_init_467ac0 = &native_ghost_init_467ac0;
    e.ghost_load_4686c0 = &native_ghost_load_4686c0;
    e.records_init_480fe0 = &native_records_init_480fe0;
    e.records_load_481230 = &native_records_load_481230;
    // This and race_area_memory below are the local adapters; the other entries point straight at
    // the modules' routines.
    e.ghost_fault = &ghost_fault;
    e.race_area_resource_loaded = &native_race_area_resource_loaded;
    e.race_area_resource_admit = &native_race_area_resource_admit;
    e.race_area_memory = &race_area_memory;
    e.race_time_table_44c020 = &race_time_table_44c020;
    e.race_road_tables_46fc30 = &native_race_road_tables_46fc30;
    e.race_road_tables_46fe50 = &native_race_road_tables_46fe50;
    e.race_requests_call = &native_race_requests_call;
    e.race_end_set_start = &native_race_end_set_start;
    // Despite the entry's name, the routine clears the start display's counter at 0x836CE4, not
    // the start word that race_end_set_start writes.
    e.race_end_clear_start_word = &native_race_end_clear_start_byte;
    e.race_end_select = &native_race_end_select;
    e.race_start_camera_4871a0 = &native_race_start_camera_4871a0;
    e.sprani_bind_bank = &native_sprani_bind_bank;
    e.rob_motion_group_request_4f2020 = &native_rob_motion_group_request_4f2020;
    e.race_hud_quest_object_45c470 = &native_race_hud_quest_object_45c470;
    e.scene_owner_49ba80 = &scene_owner_49ba80;
    return true;
}();

}  // namespace
}  // namespace velora::platform
