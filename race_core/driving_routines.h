// Small game routines of the race core: tests and selectors of words the
// caller has already read, and setters of the caller's words and blocks.
// Each stands for the game routine at the address in its name. (The two
// ghost and recorded-car routines are in race_core/ghost_recording.h.)
#pragma once

#include <cstdint>

#include "bridge/bytes.h"
#include "race/race_core.h"
#include "runtime/race_records.h"

namespace velora::driving {

// Tests and selectors.
std::uint32_t platform_flag_bit2_44ff10(std::uint32_t w);
std::uint32_t platform_index_value_4505a0(Bytes view, std::uint32_t i);
std::uint32_t platform_pair_value_450630(Bytes view, std::uint32_t a, std::uint32_t b);
std::uint32_t platform_slot_kind_450750(std::int32_t a, bool f);
std::uint32_t platform_counter_lt_60_48b350(std::int32_t n);
std::uint32_t course_nested_marker_44bdb0(bool flag, std::uint32_t a);
std::uint32_t course_stage_limit_44be00(std::uint32_t a);
std::uint32_t course_active_slot_44be10(bool flag, std::uint32_t a);
std::uint32_t course_primary_ready_44be30(std::int32_t a);
std::uint32_t course_secondary_ready_44be40(std::int32_t a);
std::uint32_t course_type_gate_44be50(bool flag, std::int32_t a, std::int32_t b);
std::uint32_t course_index_lookup_44be80(Bytes view, std::int32_t i);
std::uint32_t course_disp_matrix_choice_44bed0(bool flag);
std::uint32_t course_area_matrix_choice_44bef0(std::uint32_t course_type);
// The mission type-6 test over the caller's bytes. (The type-4 test, 0x4962A0,
// is the runtime's `native_mission_type4_4962a0`, runtime/scene_world.h.)
std::uint32_t session_mode6_4962d0(Bytes inputs);
std::uint32_t get_now_thrill_calc_mode_45c440(std::uint32_t mode);
float tcm_nos_speed_45d0e0(float speed);
std::uint32_t race_counter_44fdf0(std::uint32_t n);
std::uint32_t get_timeup_counter_44fe40(std::uint32_t n);
std::uint32_t get_race_flag0_44fe70(std::uint32_t w);

// The last step of 0x44DC50 (the stage value of the race area): a when the
// flag is set, else b. The routine's one body is the race area's
// `course_value_44dc50` (race/race_area_values.h), which takes this step.
std::uint32_t course_stage_unique_44dc50(bool flag, std::uint32_t a, std::uint32_t b);

// Setters.
void set_timeup_counter_44fe30(std::uint32_t& w, std::uint32_t n);
void set_race_flag0_44fe50(std::uint32_t& w, bool flag);
void set_race_flag2_44fef0(std::uint32_t& w, bool flag);

using platform::PcGameControlGlobals;
using platform::set_game_state_byte_43f9e0;
std::uint8_t game_flag_43f9c0(const PcGameControlGlobals& globals);
void set_game_flag_43f9d0(PcGameControlGlobals& globals, std::uint8_t value);
std::uint8_t game_state_byte_43f9f0(const PcGameControlGlobals& globals);
std::uint32_t game_state_dword_43fa00(const PcGameControlGlobals& globals);
void set_game_state_dword_43fa10(PcGameControlGlobals& globals, std::uint32_t value);

// Words 0..14 and 16 of the 68-byte block = v, word 15 = 0.
void game_broadcast_43cc20(Bytes block, std::uint32_t v);

// The course service state (runtime/race_records.h).
using platform::PcCourseServiceState;
void course_clear_service_state_44bf10(PcCourseServiceState& state);
void course_mark_ready_44c080(PcCourseServiceState& state);
std::uint8_t course_get_mode_byte_44c090(const PcCourseServiceState& state);
void course_set_mode_byte_44c0a0(PcCourseServiceState& state, std::uint8_t value);
// Copies a 120-byte stage snapshot; either view shorter raises the
// out-of-view error before anything is written.
void course_copy_snapshot_44c0b0(Bytes destination, Bytes source);

}  // namespace velora::driving
