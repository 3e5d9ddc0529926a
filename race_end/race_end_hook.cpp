// The race end's call hook: one sorted table of the answered addresses and
// their rows, then the fallbacks. The hook's own rows are here; the others
// live by family in race_end_hook_*.cpp.
#include "race_end/race_end_hook.h"

#include <algorithm>
#include <array>

#include "network/pc_network_services.h"
#include "race/race_end.h"
#include "race_end/race_end_fallbacks.h"
#include "race_end/race_end_hook_internal.h"
#include "race_end/comm_race.h"
#include "race_end/race_end_runner.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace velora::platform::race_end_rows {

// ---- Rows of the hook itself ------------------------------------------------------

u32 row_standin(RaceEndHookFrame&, const PcRaceCall&, const HookRow& row) {
    // The text in the row's third column travels with the row itself, so one function can serve
    // several addresses and still name the routine it stands for. If the call returns, the answer
    // is 0.
    driving::service_hole(row.standin, "native rewrite");
    return 0;
}
// The constant rows read neither the arguments nor the frame, so the guest state after the call is
// exactly what it was before it.
u32 row_zero(RaceEndHookFrame&, const PcRaceCall&, const HookRow&) { return 0; }
u32 row_one(RaceEndHookFrame&, const PcRaceCall&, const HookRow&) { return 1; }
// 10000 is returned as a plain integer, not as float bits.
u32 row_ten_thousand(RaceEndHookFrame&, const PcRaceCall&, const HookRow&) { return 10000; }
// Where the runner maps the context's current-object state block.
u32 row_object_state_4035f0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&) { return 0x5E000000; }
// The callee's address is handed to the run, so one function serves several table rows and the run
// can still tell them apart.
u32 row_released(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    race_end_released(*f.end, c.address);
    return 0;
}
// Both pending 2D fields are cleared before the release is reported, which is why 0x42DFD0 has its
// own row instead of sharing row_released. Folding the two together would leave 2D requests
// pending after their release.
u32 row_released_2d_42dfd0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    f.end->pending_2d = 0;
    f.end->pending_2d_wide = 0;
    race_end_released(*f.end, c.address);
    return 0;
}
// The one difference from row_released is the answer 1. Swapping the two in the table would change
// what a caller that tests the result sees.
u32 row_released_one(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    race_end_released(*f.end, c.address);
    return 1;
}

// Two rows raise this text, the data accessor and the attract reset, so both report the same
// condition in the same words.
constexpr const char* kAttractData = "attract data 7F1964 held (45AE40 loader not ported)";
// The accessor has no success path: a call that gets here ends in EndUnported at the callee's own
// address, and the caller receives no made-up pointer.
u32 row_attract_data_440cd0(RaceEndHookFrame&, const PcRaceCall& c, const HookRow&) {
    throw EndUnported(c.address, kAttractData);
}
// Shared by three table addresses. The fault carries c.address, so the report still tells which of
// them was called.
u32 row_gad_pub(RaceEndHookFrame&, const PcRaceCall& c, const HookRow&) {
    throw EndUnported(c.address, "GAD_PUB display not ported");
}
u32 row_attract_demo_49ba80(RaceEndHookFrame&, const PcRaceCall& c, const HookRow&) {
    throw EndUnported(c.address, "attract demo race (830380) not reachable");
}
// The reset succeeds just when the guest word 0x7F1964 is zero. It then sets three neighbouring
// words to 0, 2 and 15.
u32 row_attract_reset_45aef0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    PcRaceMemory& m = *f.memory;
    // The test comes before the writes, so a refused reset leaves 0x7F195C, 0x7F1960 and 0x7F196C
    // as they were. The fault names 0x440CD0 and not this callee, which makes it read the same as
    // a fault from row_attract_data_440cd0.
    if (m.u32(0x7F1964) != 0) throw EndUnported(0x440CD0, kAttractData);
    m.put32(0x7F195C, 0);
    m.put32(0x7F1960, 2);
    m.put32(0x7F196C, 15);
    return 0;
}

// ---- The table ---------------------------------------------------------------------------

constexpr HookRow kRows[] = {
    {0x401000, &row_music_401000, nullptr},
    {0x401030, &row_music_stop, nullptr},
    {0x401050, &row_music_stop, nullptr},
    {0x4021B0, &row_zero, nullptr},
    {0x4035F0, &row_object_state_4035f0, nullptr},
    {0x4066D0, &row_object_group_type_4066d0, nullptr},
    {0x406730, &row_object_mesh_flags_406730, nullptr},
    {0x406780, &row_area_mesh_count_406780, nullptr},
    {0x407CF0, &row_ending_lights, nullptr},
    {0x407D60, &row_ending_lights, nullptr},
    {0x407DD0, &row_ending_lights, nullptr},
    {0x407E40, &row_light_words_407e40, nullptr},
    {0x407F40, &row_ending_lights, nullptr},
    {0x408030, &row_ending_lights, nullptr},
    {0x4080A0, &row_ending_lights, nullptr},
    {0x408390, &row_ending_lights, nullptr},
    {0x4083C0, &row_ending_lights, nullptr},
    {0x408880, &row_released, nullptr},
    {0x40EC60, &row_words_40ec60, nullptr},
    {0x40ECB0, &row_word_40ecb0, nullptr},
    {0x4103F0, &row_object_shaders_4103f0, nullptr},
    {0x4162B0, &row_glow_4162b0, nullptr},
    {0x4165F0, &row_rankings_save_4165f0, nullptr},
    {0x417F70, &row_zero, nullptr},
    {0x41C420, &row_zero, nullptr},
    {0x41FB10, &row_tire_reset_41fb10, nullptr},
    {0x4239C0, &row_file_4239c0, nullptr},
    {0x423BD0, &row_zero, nullptr},
    {0x423CB0, &row_picture_423cb0, nullptr},
    {0x424940, &row_sound_queue_424940, nullptr},
    {0x4249F0, &row_menu_sound_4249f0, nullptr},
    {0x424AE0, &row_sound_reset_424ae0, nullptr},
    {0x427630, &row_sound_reset_427630, nullptr},
    {0x4276B0, &row_sound_unload_all, nullptr},
    {0x427700, &row_sound_request_427700, nullptr},
    {0x4278C0, &row_sound_unload_4278c0, nullptr},
    {0x427AA0, &row_volume_427aa0, nullptr},
    {0x427B10, &row_sound_preview_427b10, nullptr},
    {0x428320, &row_sprite_create_428320, nullptr},
    {0x428460, &row_sprite_create_428460, nullptr},
    {0x4285A0, &row_sprite_release_4285a0, nullptr},
    {0x428600, &row_sprite_clear_428600, nullptr},
    {0x428730, &row_sprite_shown_428730, nullptr},
    {0x428770, &row_sprite_user_428770, nullptr},
    {0x4287B0, &row_sprite_matrix_4287b0, nullptr},
    {0x428800, &row_sprite_speed_428800, nullptr},
    {0x428840, &row_sprite_frame_428840, nullptr},
    {0x428880, &row_sprite_status_428880, nullptr},
    {0x4288C0, &row_sprite_set_frame_4288c0, nullptr},
    {0x428980, &row_sprite_draw_428980, nullptr},
    {0x4289B0, &row_sprite_draw_4289b0, nullptr},
    {0x4294C0, &row_sprite_half_size_4294c0, nullptr},
    {0x429530, &row_hud_draw_429530, nullptr},
    {0x429920, &row_bank_request_429920, nullptr},
    {0x4299A0, &row_bank_check_4299a0, nullptr},
    {0x4299C0, &row_released, nullptr},
    {0x429A10, &row_released, nullptr},
    {0x42C2F0, &row_image_entry_42c2f0, nullptr},
    {0x42C360, &row_text_flags_42c360, nullptr},
    {0x42C370, &row_text_width_42c370, nullptr},
    {0x42CA60, &row_text_font_42ca60, nullptr},
    {0x42CC00, &row_text_cursor_42cc00, nullptr},
    {0x42CC60, &row_text_scales_42cc60, nullptr},
    {0x42CCA0, &row_text_colour_42cca0, nullptr},
    {0x42CCB0, &row_text_style_42ccb0, nullptr},
    {0x42CCC0, &row_text_char_42ccc0, nullptr},
    {0x42CCE0, &row_text_number_42cce0, nullptr},
    {0x42CDD0, &row_text_format_42cdd0, nullptr},
    {0x42CFE0, &row_image_record_42cfe0, nullptr},
    {0x42D200, &row_image_draw_seven, nullptr},
    {0x42D280, &row_image_draw_seven, nullptr},
    {0x42D5C0, &row_image_draw_42d5c0, nullptr},
    {0x42DEB0, &row_bank_request_42deb0, nullptr},
    {0x42DF70, &row_one, nullptr},
    {0x42DF90, &row_one, nullptr},
    {0x42DFB0, &row_released, nullptr},
    {0x42DFD0, &row_released_2d_42dfd0, nullptr},
    {0x42E020, &row_one, nullptr},
    {0x42EBF0, &row_released, nullptr},
    {0x43DE50, &row_area_teardown, nullptr},
    {0x43F860, &row_game_byte_43f860, nullptr},
    {0x43F8C0, &row_request_mode_43f8c0, nullptr},
    {0x43F8E0, &row_requested_mode_43f8e0, nullptr},
    {0x43F8F0, &row_previous_mode_43f8f0, nullptr},
    {0x43F900, &row_set_timer_43f900, nullptr},
    {0x43F910, &row_timer_43f910, nullptr},
    {0x43F920, &row_timer_less_43f920, nullptr},
    {0x43F940, &row_race_variant_43f940, nullptr},
    {0x43F950, &row_set_preset_43f950, nullptr},
    {0x43F960, &row_preset_long_43f960, nullptr},
    {0x43F980, &row_pass_argument_43f980, nullptr},
    {0x43F990, &row_request_mode_43f990, nullptr},
    {0x43FA00, &row_word_43fa00, nullptr},
    {0x43FA90, &row_timer_tick_43fa90, nullptr},
    {0x440110, &row_event_setup_440110, nullptr},
    {0x4401D0, &row_event_close_4401d0, nullptr},
    {0x440200, &row_event_destroy_440200, nullptr},
    {0x440240, &row_event_close_all_440240, nullptr},
    {0x440330, &row_event_close_serial_440330, nullptr},
    {0x4406A0, &row_vehicle_event_4406a0, nullptr},
    {0x440A10, &row_event_suspend_440a10, nullptr},
    {0x440A30, &row_event_resume_440a30, nullptr},
    {0x440A60, &row_event_work_440a60, nullptr},
    {0x440B20, &row_event_work_free_440b20, nullptr},
    {0x440BB0, &row_control_440bb0, nullptr},
    {0x440CD0, &row_attract_data_440cd0, nullptr},
    {0x443EA0, &row_close_overlays_443ea0, nullptr},
    {0x446A50, &row_slot_captions_446a50, nullptr},
    {0x446CF0, &row_embedded_slots, nullptr},
    {0x446D90, &row_embedded_slots, nullptr},
    {0x447000, &row_embedded_slots, nullptr},
    {0x447090, &row_embedded_slots, nullptr},
    {0x4470F0, &row_embedded_slots, nullptr},
    {0x447750, &row_record_insert, nullptr},
    {0x4478F0, &row_record_insert_4478f0, nullptr},
    {0x447A60, &row_record_insert, nullptr},
    {0x447C10, &row_record_insert, nullptr},
    {0x448960, &row_resource_ready_448960, nullptr},
    {0x448980, &row_resource_busy_448980, nullptr},
    {0x448990, &row_released_one, nullptr},
    {0x4489C0, &row_sound_unload_all, nullptr},
    {0x4489F0, &row_released, nullptr},
    {0x448AD0, &row_resource_request_448ad0, nullptr},
    {0x448B90, &row_object_db_step_448b90, nullptr},
    {0x448CD0, &row_object_db_find_448cd0, nullptr},
    {0x448FD0, &row_layers_448fd0, nullptr},
    {0x4493C0, &row_language_4493c0, nullptr},
    {0x449AC0, &row_time_words_449ac0, nullptr},
    {0x449FA0, &row_word_table_449fa0, nullptr},
    {0x44A1A0, &row_area_teardown, nullptr},
    {0x44B7B0, &row_guest_byte_44b7b0, nullptr},
    {0x44BF10, &row_course_clear_44bf10, nullptr},
    {0x44C0A0, &row_byte_44c0a0, nullptr},
    {0x44C0B0, &row_blocks_44c0b0, nullptr},
    {0x44C0D0, &row_course_matrix_44c0d0, nullptr},
    {0x44C3D0, &row_sound_unload_all, nullptr},
    {0x44C500, &row_area_word_44c500, nullptr},
    {0x44C510, &row_area_word_44c510, nullptr},
    {0x44C8D0, &row_area_record_44c8d0, nullptr},
    {0x44C940, &row_stage_level_44c940, nullptr},
    {0x44DA00, &row_load_course_44da00, nullptr},
    {0x44DBB0, &row_course_world_44dbb0, nullptr},
    {0x44DC50, &row_manager_accessor, nullptr},
    {0x44FCC0, &row_area_loader, nullptr},
    {0x44FCE0, &row_area_loader, nullptr},
    {0x44FD00, &row_area_release_44fd00, nullptr},
    {0x44FF10, &row_manager_accessor, nullptr},
    {0x450230, &row_manager_accessor, nullptr},
    {0x450240, &row_manager_accessor, nullptr},
    {0x450250, &row_manager_accessor, nullptr},
    {0x4502E0, &row_manager_accessor, nullptr},
    {0x450320, &row_manager_accessor, nullptr},
    {0x450380, &row_manager_accessor, nullptr},
    {0x450560, &row_manager_accessor, nullptr},
    {0x4505A0, &row_manager_accessor, nullptr},
    {0x4505D0, &row_manager_accessor, nullptr},
    {0x4505E0, &row_zero, nullptr},
    {0x4505F0, &row_zero, nullptr},
    {0x4506A0, &row_manager_accessor, nullptr},
    {0x451180, &row_manager_accessor, nullptr},
    {0x451350, &row_manager_accessor, nullptr},
    {0x451800, &row_ending_lights, nullptr},
    {0x4518C0, &row_clear_4518c0, nullptr},
    {0x451A00, &row_released, nullptr},
    {0x452CD0, &row_sp_stats_count_452cd0, nullptr},
    {0x452D20, &row_sp_stats_average_452d20, nullptr},
    {0x452ED0, &row_sp_stats_set_452ed0, nullptr},
    {0x4532E0, &row_guest_word_4532e0, nullptr},
    {0x453320, &row_guest_word_453320, nullptr},
    {0x4536C0, &row_input_held_4536c0, nullptr},
    {0x4536F0, &row_input_pressed_4536f0, nullptr},
    {0x453720, &row_analog_453720, nullptr},
    {0x453750, &row_analog_previous_453750, nullptr},
    {0x453780, &row_analog_edge_453780, nullptr},
    {0x455660, &row_comm_word_455660, nullptr},
    {0x4556E0, &row_comm_byte_4556e0, nullptr},
    {0x4556F0, &row_no_manager_4556f0, nullptr},
    {0x455710, &row_no_manager_zero, nullptr},
    {0x455730, &row_route_unpack_455730, nullptr},
    {0x455AB0, &row_no_manager_zero, nullptr},
    {0x455AD0, &row_local_index_455ad0, nullptr},
    {0x455AE0, &row_session_byte_455ae0, nullptr},
    {0x455B00, &row_comm_byte_455b00, nullptr},
    {0x455B10, &row_comm_local_455b10, nullptr},
    {0x455B40, &row_no_manager_one, nullptr},
    {0x455B60, &row_zero, nullptr},
    {0x455BF0, &row_zero, nullptr},
    {0x455C10, &row_comm_local_next_455c10, nullptr},
    {0x455C20, &row_comm_local_signed_455c20, nullptr},
    {0x456D40, &row_goal_service, nullptr},
    {0x456D60, &row_comm_players_456d60, nullptr},
    {0x456D70, &row_goal_service, nullptr},
    {0x456E10, &row_goal_service, nullptr},
    {0x457840, &row_goal_service, nullptr},
    {0x457940, &row_lan_finish_457940, nullptr},
    {0x457A30, &row_goal_service, nullptr},
    {0x457A40, &row_goal_service, nullptr},
    {0x457A60, &row_lan_unpack_457a60, nullptr},
    {0x4591C0, &row_entry_cars_4591c0, nullptr},
    {0x4591F0, &row_entry_byte_4591f0, nullptr},
    {0x45A0B0, &row_goal_service, nullptr},
    {0x45A2B0, &row_goal_service, nullptr},
    {0x45A840, &row_no_manager_zero, nullptr},
    {0x45A920, &row_no_manager_one, nullptr},
    {0x45AA50, &row_no_manager_one, nullptr},
    {0x45AEF0, &row_attract_reset_45aef0, nullptr},
    {0x45B820, &row_hud_word_45b820, nullptr},
    {0x45B830, &row_hud_word_45b830, nullptr},
    {0x45B840, &row_ten_thousand, nullptr},
    {0x45BD30, &row_hud_voice_45bd30, nullptr},
    {0x45BF30, &row_score_mean_45bf30, nullptr},
    {0x465EB0, &row_text_lookup_465eb0, nullptr},
    {0x465F70, &row_ghost_tag_465f70, nullptr},
    {0x465FA0, &row_ghost_release_465fa0, nullptr},
    {0x466190, &row_ghost_word_466190, nullptr},
    {0x467880, &row_ghost_save_467880, nullptr},
    {0x467960, &row_ghost_save_467960, nullptr},
    {0x46BA20, &row_car_shadow, nullptr},
    {0x46BB20, &row_car_shadow, nullptr},
    {0x46BBC0, &row_car_reflection_46bbc0, nullptr},
    {0x46BBE0, &row_vehicle_resource_46bbe0, nullptr},
    {0x46C220, &row_manager_46c220, nullptr},
    {0x46C3F0, &row_word_46c3f0, nullptr},
    {0x46C400, &row_set_word_46c400, nullptr},
    {0x46C420, &row_manager_46c420, nullptr},
    {0x46C440, &row_manager_46c440, nullptr},
    {0x46C500, &row_flag_46c500, nullptr},
    {0x46FC30, &row_road_tables_46fc30, nullptr},
    {0x476710, &row_racer_476710, nullptr},
    {0x47ED40, &row_released, nullptr},
    {0x47EE70, &row_stage_flags_47ee70, nullptr},
    {0x47EF10, &row_ghost_save_close_47ef10, nullptr},
    {0x47EF20, &row_result_47ef20, nullptr},
    {0x47EF30, &row_ranking_47ef30, nullptr},
    {0x47F110, &row_zero, nullptr},
    {0x480D00, &row_records_store_480d00, nullptr},
    {0x481180, &row_records_store_481180, nullptr},
    {0x487240, &row_camera_reset_487240, nullptr},
    {0x4872E0, &row_guest_word_4872e0, nullptr},
    {0x487B70, &row_motion_connect_487b70, nullptr},
    {0x48B130, &row_set_655b59_48b130, nullptr},
    {0x48B140, &row_get_655b59_48b140, nullptr},
    {0x48B150, &row_set_byte_48b150, nullptr},
    {0x48B160, &row_byte_48b160, nullptr},
    {0x48B170, &row_set_830374_48b170, nullptr},
    {0x48B180, &row_get_830374_48b180, nullptr},
    {0x48B190, &row_set_83036d_48b190, nullptr},
    {0x48B1A0, &row_get_83036d_48b1a0, nullptr},
    {0x48B1B0, &row_set_83036c_48b1b0, nullptr},
    {0x48B1C0, &row_get_83036c_48b1c0, nullptr},
    {0x48B1D0, &row_set_830364_48b1d0, nullptr},
    {0x48B1E0, &row_get_830364_48b1e0, nullptr},
    {0x48B1F0, &row_result_48b1f0, nullptr},
    {0x48B200, &row_result_48b200, nullptr},
    {0x48B310, &row_byte_48b310, nullptr},
    {0x48B320, &row_stage_48b320, nullptr},
    {0x48B350, &row_stage_below_60_48b350, nullptr},
    {0x48B430, &row_time_insert_48b430, nullptr},
    {0x48C5F0, &row_gad_pub, nullptr},
    // 0x48F970: the message box's name check; no edited name is taken here.
    {0x48F970, &row_zero, nullptr},
    {0x495490, &row_byte_495490, nullptr},
    {0x4954F0, &row_word_4954f0, nullptr},
    {0x4956C0, &row_variant8_goal_4956c0, nullptr},
    {0x4957D0, &row_set_byte_4957d0, nullptr},
    {0x4957F0, &row_byte_4957f0, nullptr},
    {0x495820, &row_result_byte_495820, nullptr},
    {0x495830, &row_result_word_495830, nullptr},
    {0x495890, &row_result_word_495890, nullptr},
    {0x4959E0, &row_races_open_4959e0, nullptr},
    {0x495A10, &row_selection_495a10, nullptr},
    {0x495A20, &row_races_grade_495a20, nullptr},
    {0x495A60, &row_races_unlock_495a60, nullptr},
    {0x495B10, &row_races_word_495b10, nullptr},
    {0x495B20, &row_races_word_495b10, nullptr},
    {0x495B80, &row_grade_flag_495b80, nullptr},
    {0x495C10, &row_set_grade_flag_495c10, nullptr},
    {0x496170, &row_mission_reload, nullptr},
    {0x496180, &row_mission_reload, nullptr},
    {0x496440, &row_players_496440, nullptr},
    {0x496510, &row_grade_496510, nullptr},
    {0x497900, &row_gad_pub, nullptr},
    {0x499890, &row_reward_499890, nullptr},
    {0x4999D0, &row_loading_sprite_4999d0, nullptr},
    {0x4999F0, &row_loading_close_4999f0, nullptr},
    {0x49A060, &row_gad_pub, nullptr},
    {0x49A4F0, &row_race_close_49a4f0, nullptr},
    {0x49A650, &row_zero, nullptr},
    {0x49B460, &row_guest_word_49b460, nullptr},
    {0x49BA50, &row_scene_owner_reset_49ba50, nullptr},
    {0x49BA80, &row_attract_demo_49ba80, nullptr},
    {0x49EED0, &row_race_selection_49eed0, nullptr},
    {0x49F7C0, &row_word_array_49f7c0, nullptr},
    {0x49F7D0, &row_records_bind_49f7d0, nullptr},
    {0x49FA60, &row_vehicle_reset_49fa60, nullptr},
    {0x4A7D70, &row_car_reset_4a7d70, nullptr},
    {0x4AF550, &row_scene_effects_setter, nullptr},
    {0x4AF560, &row_scene_effects_setter, nullptr},
    {0x4AF570, &row_scene_effects_setter, nullptr},
    {0x4AF580, &row_scene_effects_setter, nullptr},
    {0x4AF590, &row_scene_effects_setter, nullptr},
    {0x4AF5A0, &row_scene_effects_setter, nullptr},
    {0x4AFB40, &row_scene_effects_setter, nullptr},
    {0x4AFB50, &row_scene_effects_setter, nullptr},
    {0x4AFB60, &row_scene_effects_setter, nullptr},
    {0x4AFB70, &row_scene_effects_setter, nullptr},
    {0x4AFB80, &row_scene_effects_setter, nullptr},
    {0x4AFB90, &row_scene_effects_setter, nullptr},
    {0x4AFBA0, &row_scene_effects_setter, nullptr},
    {0x4AFD90, &row_scene_effects_setter, nullptr},
    {0x4B0100, &row_attack_value_4b0100, nullptr},
    {0x4B0960, &row_name_entry_done_4b0960, nullptr},
    {0x4B1DD0, &row_name_entry_record_4b1dd0, nullptr},
    {0x4B5F60, &row_autoscene, nullptr},
    {0x4B5FC0, &row_autoscene, nullptr},
    {0x4B5FD0, &row_autoscene, nullptr},
    {0x4B6EE0, &row_arcade_entry, nullptr},
    {0x4B6F80, &row_arcade_reset_4b6f80, nullptr},
    {0x4B72F0, &row_common_anim_4b72f0, nullptr},
    {0x4B7630, &row_common_anim_release_4b7630, nullptr},
    {0x4B88D0, &row_arcade_entry, nullptr},
    {0x4B89B0, &row_arcade_entry, nullptr},
    {0x4B89E0, &row_arcade_entry, nullptr},
    {0x4B8C00, &row_arcade_entry, nullptr},
    {0x4B8E20, &row_hud_clear_4b8e20, nullptr},
    {0x4B8E30, &row_hud_set_4b8e30, nullptr},
    {0x4B99D0, &row_hud_car_4b99d0, nullptr},
    {0x4B9C80, &row_banner_sprite_4b9c80, nullptr},
    {0x4BB7C0, &row_zero, nullptr},
    {0x4BC990, &row_digits_4bc990, nullptr},
    {0x4BEA50, &row_sector_banners_4bea50, nullptr},
    {0x4BFB20, &row_result_input_4bfb20, nullptr},
    {0x4E85E0, &row_mission_reload, nullptr},
    {0x4E8620, &row_mission_reload, nullptr},
    {0x4EDCE0, &row_result_4edce0, nullptr},
    {0x4EF710, &row_preset_count_4ef710, nullptr},
    {0x4F0600, &row_area_teardown, nullptr},
    {0x4F11B0, &row_area_teardown, nullptr},
    {0x4F1210, &row_miles_count_4f1210, nullptr},
    {0x4F12A0, &row_miles_load_4f12a0, nullptr},
    {0x4F1A90, &row_miles_records_4f1a90, nullptr},
    {0x4F2020, &row_motion_group_4f2020, nullptr},
    {0x4F21B0, &row_motion_tables_4f21b0, nullptr},
    {0x4F2210, &row_sound_unload_all, nullptr},
    {0x4F3810, &row_record_4f3810, nullptr},
    {0x4F3870, &row_record_4f3870, nullptr},
    {0x4F3910, &row_record_4f3910, nullptr},
    {0x4F6E40, &row_car_collision_4f6e40, nullptr},
    {0x55A930, &row_word_55a930, nullptr},
    {0x5802DD, &row_sprintf_5802dd, nullptr},
    {0x580C38, &row_block_delete_580c38, nullptr},
    {0x580F40, &row_random_580f40, nullptr},
    {0x580F92, &row_zero, nullptr},
    {0x581000, &row_strstr_581000, nullptr},
    {0x581780, &row_strncpy_581780, nullptr},
    {0x58DD1E, &row_stricmp_58dd1e, nullptr},
    {0x58F5E4, &row_lower_58f5e4, nullptr},
};

// Compares each row with the one before it. The test is >=, so an address entered twice fails just
// as a row out of order does. With fewer than two rows the loop has no pair to compare and the
// result is true.
constexpr bool ascending() {
    // Starts at 1 because each step looks back at row i - 1.
    for (std::size_t i = 1; i < std::size(kRows); ++i)
        if (kRows[i - 1].address >= kRows[i].address) return false;
    return true;
}
// find_row's binary search depends on this order. A new row put in the wrong place stops the build
// here; without the check it would compile, and some addresses would silently miss their row and
// go on to the fallbacks.
static_assert(ascending(), "the hook's rows must be sorted, each address once");

// A copy of the address column, built at compile time. Entry i belongs to kRows[i], and find_row
// relies on that pairing to turn a position here into a row. The same array is what
// race_end_hook_addresses hands out, so it needs no second list to be kept in step.
constexpr std::array<u32, std::size(kRows)> kAddresses = [] {
    std::array<u32, std::size(kRows)> a{};
    // The array takes its length from kRows, so adding a row to the table lengthens this one
    // without another edit.
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = kRows[i].address;
    return a;
}();

// A binary search over the addresses, about nine comparisons for a table of this size. lower_bound
// gives the first address not below x86, which need not be a match. For 0x401040 it stops at index
// 2, 0x401050, and the answer is nullptr; for 0x401030 it stops at index 1 and that row is
// returned.
const HookRow* find_row(u32 x86) {
    const auto it = std::lower_bound(kAddresses.begin(), kAddresses.end(), x86);
    // The end test has to come first: an address above the last row, 0x58F5E4, gives end(), which
    // must not be dereferenced.
    if (it == kAddresses.end() || *it != x86) return nullptr;
    // The pointer goes into the constant table, so it stays valid for the whole program and the
    // caller owns nothing.
    return &kRows[it - kAddresses.begin()];
}

}  // namespace velora::platform::race_end_rows

namespace velora::platform {
namespace {

using race_end_rows::find_row;
using race_end_rows::HookRow;
using race_end_rows::kAddresses;
using race_end_rows::row_standin;

using u32 = std::uint32_t;
using u8 = std::uint8_t;

// 0.9 lowered by the sound's offset; index 0 to 15.
constexpr float kOffset[16] = {0.0f,   0.0f,  0.0f,  0.0f,  -0.15f, -0.2f, -0.2f, -0.25f,
                               -0.25f, -0.25f, -0.25f, -0.3f, -0.3f,  -0.3f, -0.3f, 0.0f};

}  // namespace

// Works in three steps whose order matters: pick the base volume, add the sound's offset, then
// clamp. Clamping before the offset would give another result: a race volume of 1.2 with sound 4
// is 1.05 and so 1.0 here, but would be 0.85 the other way round.
float race_end_volume_427aa0(u8 sound_flags, float race_volume, u32 sound) {
    // Both low bits count. Flags 2 and 6 select the race volume, while 3, which also has bit 2
    // set, keeps 0.9.
    float volume = (sound_flags & 3) == 2 ? race_volume : 0.9f;
    // Two ranges share the one offset table: 0x22 to 0x30 and 1 to 15 both map to indices 1 to 15.
    // Sound 0x25 uses index 4, so a base of 0.9 becomes 0.75, the same as sound 4. Sounds outside
    // both ranges, such as 0, 0x10 or 0x21, keep the base volume. The bounds also keep the index
    // inside the 16 entries.
    if (sound >= 0x22 && sound <= 0x30)
        volume += kOffset[sound - 0x21];
    else if (sound >= 1 && sound <= 15)
        volume += kOffset[sound];
    // A NaN volume from the context stays out of the clamp's comparisons as 0.
    if (!(volume > 0.0f)) return 0.0f;
    // The upper limit matters for the race volume alone: the offsets are zero or negative, so a
    // base of 0.9 cannot pass 1.
    return volume > 1.0f ? 1.0f : volume;
}

// Copies the LAN start-up block's results into the run: first the player count, then this
// machine's own number from the network session, then the unpacking itself, whose result is the
// local index. The session lookup must precede the unpack because its number is one of the
// unpack's inputs.
void lan_startup_unpack_457a60(RaceEndHookFrame& f) {
    // The block is wrapped over the context's own car block, so the count read below and the
    // unpack work from the same words.
    CommRaceBlock block(f.context->race.car_world.car_block_7de418);
    NativeRaceEnd& end = *f.end;
    // Word 0 of the block is the player count. It is taken before comm_race_unpack is given the
    // block.
    end.lan_player_count = block[0];
    // Set before the unpack runs, so it is already 1 if a car slot write below throws.
    end.lan_unpacked = 1;
    // Stands for no own number. A number read below is built from two bytes and is at most 0xFFFF,
    // so it cannot be confused with this value.
    u32 own = 0xFFFFFFFF;
    // Two pointers are followed in the network's memory, the session and then the word at session
    // + 0x58. Each is tested for zero before it is used; if either is zero, own keeps its start
    // value and the unpack still runs.
    const u32 session = native_network_u32(0x7D68AC);
    if (session != 0) {
        const u32 q = native_network_u32(session + 0x58);
        // The low byte comes first, so bytes 0x34 and 0x12 give 0x1234. Each byte is widened to 32
        // bits before the shift and the OR.
        if (q != 0) own = u32{native_network_u8(q)} | u32{native_network_u8(q + 1)} << 8;
    }
    // The callback captures nothing. The run's memory reaches it through the user pointer, passed
    // as the last argument, and must be the PcRaceMemory that the cast inside expects.
    const std::int32_t local = comm_race_unpack(
        block, own,
        [](void* user, u32 pointer, u32 number) {
            // Car slots are written through the helper that takes guest memory, because pointer is
            // a guest address and not a host one.
            race_end_car_slot_write(*static_cast<PcRaceMemory*>(user), pointer, number);
        },
        f.memory);
    // The local index is known only once the unpack has returned. The cast keeps its low byte, so
    // a result of -1 would be stored as 0xFF.
    f.context->race.g_7dd138[0] = static_cast<u8>(local);
}

// A view of the static array, not a copy: it can be kept for as long as the program runs, and its
// order is the one the static_assert guarantees.
std::span<const u32> race_end_hook_addresses() { return kAddresses; }

// The test is on the function that answers the row, not on the row's text. An address without a
// row gives false as well, so false does not mean that the hook answers the address.
bool race_end_hook_row_is_standin(u32 x86) {
    const HookRow* row = find_row(x86);
    return row != nullptr && row->answer == &row_standin;
}

// The order of the lookups is the order of precedence. An address that has a row is answered by it
// even if a fallback would also know it, so adding a row overrides the fallbacks for that address.
u32 race_end_hook(RaceEndHookFrame& f, const PcRaceCall& call) {
    // The row is passed to its own function, which lets a function shared by several addresses
    // read that row's data.
    if (const HookRow* row = find_row(call.address)) return row->answer(f, call, *row);
    const RaceEndFallbacks& fb = race_end_fallbacks();
    // The manager and the C runtime report through their bool whether they took the call, and put
    // the answer in out. The two are kept apart because 0 is an ordinary answer and could not also
    // mean that nobody took the call.
    u32 out = 0;
    if (fb.manager(*f.context, call, out)) return out;
    // The C runtime also gets the run's memory, which the manager is called without.
    if (fb.crt(*f.context, *f.memory, call, out)) return out;
    // The bulk set is asked first whether it has the address, since what bulk_run returns is
    // already the call's answer. It receives the address of the frontend's random seed, not a copy
    // of its value, and the LAN module just in a LAN run; otherwise that pointer is null.
    if (fb.bulk_has(call.address))
        return fb.bulk_run(*f.memory, *f.service, call, f.stack, &f.context->frontend.random_seed,
                           f.lan ? lan_network_module(*f.context) : nullptr);
    // Ends the run with the callee's address instead of answering 0, which the caller could not
    // tell from a real result.
    throw EndUnported(call.address, "race end: PC service not ported");
}

}  // namespace velora::platform
