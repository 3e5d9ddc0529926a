// What the race end's hook table and the files of its rows share: the row
// type and every row the table names outside race_end_hook.cpp, by the file
// that holds it. Only those files include it.
#pragma once

#include <cstdint>

#include "race_end/race_end_hook.h"
#include "race_end/race_end_local.h"

namespace velora::platform::race_end_rows {

using race_end_local::hex;

using u32 = std::uint32_t;
using u8 = std::uint8_t;
using u64 = std::uint64_t;

// Gives the rows of the hook table one common shape, so that a call can be answered through a
// plain function pointer. A HookRow pairs an address with an Answer, and the Answer is handed the
// frame, the call and the row itself. The struct's name has to be known first because the two
// types refer to each other: Answer takes a HookRow by reference, and HookRow holds an Answer. An
// incomplete type is enough for that reference. The prototypes that follow let the table take the
// address of functions whose bodies are in other source files.
struct HookRow;
using Answer = u32 (*)(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow& row);

// There is no constructor, so a row can be brace-initialised, and then the order of the fields
// carries the meaning. Trailing fields left out become null: HookRow{0x580f40, row_random_580f40}
// holds the address 5771072, that function and a null standin. A new field belongs at the end,
// since one put in earlier shifts what such initialisers set.
struct HookRow {
    // An integer rather than a pointer, so it keeps its 32 bits on a 64-bit build and can be
    // compared or printed as it is. The row functions write such numbers in their names in hex
    // without a prefix: 5802dd stands for 0x5802dd, which is 5767901.
    u32 address;
    // A bare function pointer carries no captured state, so the function has its three arguments
    // and whatever it reaches through them or through globals. Being given its own row lets one
    // function serve several rows and tell them apart by row.address. The field is null when an
    // initialiser stops before it, and calling a null pointer is undefined, so such a row has to
    // be recognised before the call.
    Answer answer;
    // The row neither owns nor copies the characters. A string literal fits because it lives as
    // long as the program, while the c_str() of a temporary would dangle. It is null when the
    // initialiser leaves it out, and a null must not be formatted as a string.
    const char* standin;  // the hole line's name of a row not built yet
};

// The rows of race_end_hook_game.cpp.
u32 row_sprintf_5802dd(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// The parameter list repeats Answer exactly because function pointers of different signatures do
// not convert: dropping one const here makes the function unusable in a row. If the definition
// alone changes its parameters, it becomes an overload and this prototype is left without a body,
// which shows up as a link error once something uses it. Change Answer, the prototypes and the
// definitions together.
u32 row_random_580f40(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_strstr_581000(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_strncpy_581780(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// The prototypes all have the same parameters, so C++ cannot overload them, and the number at the
// end is what makes this function and the next two distinct. Two bodies under one shortened name
// would be a redefinition.
u32 row_record_4f3810(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_record_4f3870(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_record_4f3910(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_stricmp_58dd1e(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_lower_58f5e4(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_event_destroy_440200(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_event_close_4401d0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_event_close_all_440240(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_event_close_serial_440330(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_event_suspend_440a10(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_event_resume_440a30(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// A byte still goes back as a full u32, so the type it has just before the return matters. The
// bits 0xff widen to 255 from a u8, but to 0xffffffff from a signed 8-bit type.
u32 row_game_byte_43f860(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_word_43fa00(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_flag_46c500(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_word_55a930(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_language_4493c0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_layers_448fd0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_guest_word_4532e0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_guest_word_453320(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_guest_word_4872e0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_guest_word_49b460(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_race_selection_49eed0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_guest_byte_44b7b0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_word_table_449fa0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_word_array_49f7c0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_requested_mode_43f8e0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_previous_mode_43f8f0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_pass_argument_43f980(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_race_variant_43f940(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// This name and the nine after it carry two hex numbers. The first is shared by a set and a get,
// here 655b59, and the last differs for each function, so search by the last one to land on a
// single row. The numbers 83036d and 83036c differ by one, and a mix-up between those pairs would
// still compile.
u32 row_set_655b59_48b130(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_get_655b59_48b140(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_set_830374_48b170(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_get_830374_48b180(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_set_83036d_48b190(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_get_83036d_48b1a0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_set_83036c_48b1b0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_get_83036c_48b1c0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_set_830364_48b1d0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_get_830364_48b1e0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_byte_495490(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_result_4edce0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_result_47ef20(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_result_48b200(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_result_48b1f0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// Another function with the same stem, row_request_mode_43f990, is declared with the rows of
// race_end_hook_services.cpp. Both fit Answer, so naming the wrong one in a row is not a compile
// error; compare the number as well as the words.
u32 row_request_mode_43f8c0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_file_4239c0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_picture_423cb0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// The number has no letter in it but is hex like the others: 0x440110 is 4456720. Written without
// the 0x, 440110 is still a valid integer, equal to 0x6b72e, so the compiler accepts the slip and
// the row holds a different address.
u32 row_event_setup_440110(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_event_work_440a60(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_event_work_free_440b20(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_control_440bb0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_object_db_step_448b90(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// The name ends in no number, so which address or addresses it answers can be learned just from
// the rows that point to it. Look those up before changing the body, because several rows may
// share the function.
u32 row_mission_reload(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// The name nearest to this one by number, row_loading_sprite_4999d0, is 32 bytes lower but belongs
// to race_end_hook_draws.cpp. Closeness of numbers does not tell which file holds a body; the
// comment over each group does.
u32 row_loading_close_4999f0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_scene_owner_reset_49ba50(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_load_course_44da00(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_course_world_44dbb0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_resource_ready_448960(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// Differs from the next prototype just by the missing number, and the two are separate functions.
// Cutting the suffix off the other name, in a row or in a search, silently gives this one.
u32 row_record_insert(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_record_insert_4478f0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_time_insert_48b430(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_races_open_4959e0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_races_grade_495a20(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_races_unlock_495a60(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_races_word_495b10(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_grade_flag_495b80(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// A row that merely stores something still has to return a u32, since Answer has no void form.
// Running off the end of a non-void function is undefined in C++, so each path through such a body
// needs a return.
u32 row_set_grade_flag_495c10(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_result_byte_495820(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_result_word_495830(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_result_word_495890(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_stage_48b320(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// The 60 is part of the words and not of the hex number, which is the last group, 48b350. A tool
// or search that pulls numbers out of these names should take the part after the final underscore.
u32 row_stage_below_60_48b350(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_set_preset_43f950(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_preset_long_43f960(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_preset_count_4ef710(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_time_words_449ac0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_set_timer_43f900(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_timer_43f910(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_timer_less_43f920(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// Where a prototype stands has no effect on the table, whose order is set where it is defined. The
// groups are not sorted either: 43fa90 comes here after 4ef710 and 449ac0. Code that looks rows up
// must not take an ascending order from this list.
u32 row_timer_tick_43fa90(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);

// The rows of race_end_hook_draws.cpp.
u32 row_bank_request_429920(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// Shares its stem with row_bank_request_429920, and the two have one type. The compiler therefore
// cannot tell whether a row pairs an address with the function meant for it; the number in the
// name is the check a reader has.
u32 row_bank_request_42deb0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_bank_check_4299a0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sprite_draw_428980(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sprite_draw_4289b0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_hud_draw_429530(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// The last word is a plain word and not an address, so the function has to be traced through the
// rows that name it. If more than one does, row.address is what tells the body which of them is
// being answered.
u32 row_image_draw_seven(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_image_draw_42d5c0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_image_record_42cfe0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_text_font_42ca60(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_text_cursor_42cc00(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_text_scales_42cc60(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_text_colour_42cca0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_text_style_42ccb0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_text_flags_42c360(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_text_width_42c370(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_text_char_42ccc0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_text_number_42cce0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// Answer has no variadic part, so a body that needs a varying number of arguments cannot use
// va_start for them. They have to be taken from the call or the frame it was given.
u32 row_text_format_42cdd0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_text_lookup_465eb0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_slot_captions_446a50(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sprite_create_428320(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sprite_create_428460(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sprite_release_4285a0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sprite_clear_428600(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sprite_shown_428730(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sprite_user_428770(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sprite_matrix_4287b0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// The u32 return has no room for a fraction. Returning a float directly converts its value, so
// 0.75 becomes 0, and a value of -1.0 or below is undefined. A body with a fractional result has
// to hand over the float's bits or pass the value by way of the frame.
u32 row_sprite_speed_428800(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sprite_frame_428840(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sprite_status_428880(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sprite_set_frame_4288c0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sprite_half_size_4294c0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_loading_sprite_4999d0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_hud_word_45b820(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_hud_word_45b830(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_hud_clear_4b8e20(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_hud_set_4b8e30(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_hud_car_4b99d0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_digits_4bc990(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sector_banners_4bea50(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_banner_sprite_4b9c80(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);

// The rows of race_end_hook_services.cpp.
u32 row_volume_427aa0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// The body has to be defined inside velora::platform::race_end_rows and with external linkage.
// Defined at global scope, or made static in its file, it is not the function declared here, and
// the table's reference to it would fail to compile or link.
u32 row_rankings_save_4165f0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_race_close_49a4f0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sp_stats_count_452cd0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sp_stats_average_452d20(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sp_stats_set_452ed0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_stage_flags_47ee70(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_ranking_47ef30(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_records_store_480d00(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_records_store_481180(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_ghost_save_close_47ef10(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_ghost_release_465fa0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_ghost_save_467880(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_ghost_save_467960(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_ghost_tag_465f70(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_ghost_word_466190(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_records_bind_49f7d0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_name_entry_done_4b0960(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_name_entry_record_4b1dd0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_motion_group_4f2020(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_road_tables_46fc30(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_tire_reset_41fb10(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_scene_effects_setter(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_area_release_44fd00(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_area_word_44c500(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_area_word_44c510(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_manager_accessor(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_motion_tables_4f21b0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_vehicle_resource_46bbe0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_miles_load_4f12a0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_miles_records_4f1a90(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_miles_count_4f1210(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// On a 64-bit host a native pointer does not fit the u32 that a row returns. The upper half is
// dropped, so 0x100000010 comes back as 0x10. Host pointers therefore have to stay in a wider
// type, and what crosses this signature must be a 32-bit value.
u32 row_block_delete_580c38(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_word_46c3f0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_set_word_46c400(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_set_byte_4957d0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_byte_4957f0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_set_byte_48b150(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_byte_48b160(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_words_40ec60(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_word_40ecb0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_course_clear_44bf10(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_byte_44c0a0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_blocks_44c0b0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_clear_4518c0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// Its neighbour by number, row_stage_48b320, is declared with the rows of race_end_hook_game.cpp.
// When a change touches both, expect to edit two source files.
u32 row_byte_48b310(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_word_4954f0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_input_held_4536c0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_input_pressed_4536f0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_analog_453720(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_analog_previous_453750(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_analog_edge_453780(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_close_overlays_443ea0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_music_401000(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_music_stop(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sound_queue_424940(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_menu_sound_4249f0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sound_reset_424ae0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sound_reset_427630(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sound_unload_all(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sound_request_427700(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sound_unload_4278c0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_sound_preview_427b10(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// The other function with this stem is row_request_mode_43f8c0, in the first group. Keep the
// suffix when renaming either, since without it the two would collide as one function.
u32 row_request_mode_43f990(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_vehicle_event_4406a0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_vehicle_reset_49fa60(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_embedded_slots(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_resource_busy_448980(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_resource_request_448ad0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_object_db_find_448cd0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_racer_476710(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_reward_499890(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_attack_value_4b0100(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_variant8_goal_4956c0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_autoscene(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_motion_connect_487b70(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_hud_voice_45bd30(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_score_mean_45bf30(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_camera_reset_487240(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_arcade_entry(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_arcade_reset_4b6f80(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_common_anim_4b72f0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_common_anim_release_4b7630(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_result_input_4bfb20(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);

// The rows of race_end_hook_scene.cpp.
u32 row_ending_lights(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_object_group_type_4066d0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_object_mesh_flags_406730(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_object_shaders_4103f0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_area_mesh_count_406780(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_light_words_407e40(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_glow_4162b0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_car_shadow(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_car_reflection_46bbc0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_car_collision_4f6e40(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_course_matrix_44c0d0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// A prototype with no body does no harm until something takes its address or calls it, and then
// the link fails. To add a row, write the body in the file of its group, declare it here and name
// it in the table; to remove one, take it out of the table first.
u32 row_area_teardown(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_area_record_44c8d0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_stage_level_44c940(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_area_loader(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_image_entry_42c2f0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);

// The rows of race_end_hook_lan.cpp.
u32 row_local_index_455ad0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// Of the three parameters just the frame is a non-const reference. A body can change the frame
// directly but not the call or the row, so its results leave through the return value, the frame
// or state held elsewhere.
u32 row_entry_cars_4591c0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_entry_byte_4591f0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_session_byte_455ae0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_goal_service(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_manager_46c440(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_manager_46c220(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_manager_46c420(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_car_reset_4a7d70(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_lan_unpack_457a60(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_comm_players_456d60(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_comm_local_455b10(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// A negative result has to leave through an unsigned return, as its two's complement bits: -1
// becomes 0xffffffff, or 4294967295. A reader of the answer must turn it back into a signed 32-bit
// value before comparing it with zero, because an unsigned value is never below zero.
u32 row_comm_local_signed_455c20(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_comm_local_next_455c10(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_comm_byte_455b00(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_comm_word_455660(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_comm_byte_4556e0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_no_manager_4556f0(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// This name and the next differ in one word and carry no number, so nothing in them shows which
// addresses they answer. Swapping the two in a row compiles, so check the choice against the body
// and the row's address.
u32 row_no_manager_zero(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_no_manager_one(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_route_unpack_455730(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
// The number 495a10 is 16 below that of row_races_grade_495a20, whose body is in
// race_end_hook_game.cpp. Choose the file by the group a name is listed in and not by its subject
// or number.
u32 row_selection_495a10(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_players_496440(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_grade_496510(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);
u32 row_lan_finish_457940(RaceEndHookFrame&, const PcRaceCall&, const HookRow&);

}  // namespace velora::platform::race_end_rows
