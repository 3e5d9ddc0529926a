/*
 * Answers small questions about values the caller passes in and changes words or blocks the caller
 * owns; no state is kept here. Yes-or-no results come back as 1 or 0 in a 32-bit word, while the
 * flag setters rewrite a single bit and leave its neighbours alone.
 */
#include "race_core/driving_routines.h"
#include "race_core/race_core_local.h"

#include <stdexcept>

namespace velora::driving {

namespace {

namespace VLR_UNITY_ID {
using race_core_local::byte_at;

}  // namespace VLR_UNITY_ID
}  // namespace

// The bit is moved down to position 0, so a word of 4 gives 1, not 4.
std::uint32_t platform_flag_bit2_44ff10(std::uint32_t w) { return (w >> 2) & 1u; }
std::uint32_t platform_index_value_4505a0(Bytes view, std::uint32_t i) {
    return view.u32(4 * static_cast<std::size_t>(i));
}
// Rows are 16 bytes long: a = 2 and b = 3 read offset 44. The 64-bit sum keeps a large a from
// wrapping round to a low offset.
std::uint32_t platform_pair_value_450630(Bytes view, std::uint32_t a, std::uint32_t b) {
    return view.u32(16 * static_cast<std::uint64_t>(a) + 4 * static_cast<std::uint64_t>(b));
}
std::uint32_t platform_slot_kind_450750(std::int32_t a, bool f) { return a == (f ? 14 : 4) ? 1u : 0u; }
std::uint32_t platform_counter_lt_60_48b350(std::int32_t n) { return n < 60 ? 1u : 0u; }
std::uint32_t course_nested_marker_44bdb0(bool flag, std::uint32_t a) { return flag ? a : 0u; }
std::uint32_t course_stage_limit_44be00(std::uint32_t a) { return a; }
std::uint32_t course_active_slot_44be10(bool flag, std::uint32_t a) { return flag ? a : 15u; }
std::uint32_t course_primary_ready_44be30(std::int32_t a) { return a > 17 ? 1u : 0u; }
std::uint32_t course_secondary_ready_44be40(std::int32_t a) { return a != 20 ? 1u : 0u; }
// The flag decides which argument counts: b must equal 20 when it is set, a must be above 9 when
// it is clear.
std::uint32_t course_type_gate_44be50(bool flag, std::int32_t a, std::int32_t b) {
    return (flag ? b == 20 : a > 9) ? 1u : 0u;
}
// Index 65 reads offset 260, but 66 and above fall back to the first word instead of failing; only
// a negative index throws.
std::uint32_t course_index_lookup_44be80(Bytes view, std::int32_t i) {
    if (i < 0) throw std::out_of_range("negative course lookup index");
    return view.u32(i < 66 ? 4 * static_cast<std::size_t>(i) : 0);
}
std::uint32_t course_disp_matrix_choice_44bed0(bool flag) { return flag ? 1u : 0u; }
// The guest address of a course type's area angles, as its callers read it
// (the yaw at +4): lane 0's own, or the branch lanes' for any other type.
std::uint32_t course_area_matrix_choice_44bef0(std::uint32_t course_type) {
    return course_type != 0 ? 0x7D3178u : 0x7D3124u;
}
std::uint32_t course_stage_unique_44dc50(bool flag, std::uint32_t a, std::uint32_t b) { return flag ? a : b; }

std::uint32_t session_mode6_4962d0(Bytes inputs) {
    using namespace VLR_UNITY_ID;
    // The word at 4 is read only after both byte tests pass.
    return byte_at(inputs, 0) == 1 && (byte_at(inputs, 1) & 1) != 0 && inputs.u32(4) == 6 ? 1u : 0u;
}
std::uint32_t get_now_thrill_calc_mode_45c440(std::uint32_t mode) { return mode; }
float tcm_nos_speed_45d0e0(float speed) { return speed; }
std::uint32_t race_counter_44fdf0(std::uint32_t n) { return n; }
std::uint32_t get_timeup_counter_44fe40(std::uint32_t n) { return n; }
std::uint32_t get_race_flag0_44fe70(std::uint32_t w) { return w & 1u; }

void set_timeup_counter_44fe30(std::uint32_t& w, std::uint32_t n) { w = n; }
// Clears the bit before setting it, so both flag values work and the other bits survive: 6 becomes
// 7 with the flag set and stays 6 without it.
void set_race_flag0_44fe50(std::uint32_t& w, bool flag) { w = (w & ~1u) | (flag ? 1u : 0u); }
void set_race_flag2_44fef0(std::uint32_t& w, bool flag) { w = (w & ~4u) | (flag ? 4u : 0u); }

std::uint8_t game_flag_43f9c0(const PcGameControlGlobals& globals) { return globals.flag; }
void set_game_flag_43f9d0(PcGameControlGlobals& globals, std::uint8_t value) { globals.flag = value; }
std::uint8_t game_state_byte_43f9f0(const PcGameControlGlobals& globals) { return globals.state_byte; }
std::uint32_t game_state_dword_43fa00(const PcGameControlGlobals& globals) { return globals.state_word; }
void set_game_state_dword_43fa10(PcGameControlGlobals& globals, std::uint32_t value) { globals.state_word = value; }

void game_broadcast_43cc20(Bytes block, std::uint32_t v) {
    // Checks the full 17 words up front, so a short block is not left partly written.
    block.require(68);
    for (std::size_t i = 0; i < 17; ++i) block.put32(4 * i, i == 15 ? 0u : v);
}

// Touches only the cleared bytes; ready and mode keep their values.
void course_clear_service_state_44bf10(PcCourseServiceState& state) {
    for (std::uint8_t& b : state.cleared) b = 0;
}
void course_mark_ready_44c080(PcCourseServiceState& state) { state.ready = 1; }
std::uint8_t course_get_mode_byte_44c090(const PcCourseServiceState& state) { return state.mode; }
void course_set_mode_byte_44c0a0(PcCourseServiceState& state, std::uint8_t value) { state.mode = value; }

void course_copy_snapshot_44c0b0(Bytes destination, Bytes source) {
    const Bytes from = source.sub(0, 120);
    const Bytes to = destination.sub(0, 120);
    // Copies from low to high, so the destination must not begin inside the source, or later reads
    // would pick up bytes already overwritten.
    for (std::size_t i = 0; i < 120; ++i) to.data[i] = from.data[i];
}

}  // namespace velora::driving

namespace velora::platform {

void set_game_state_byte_43f9e0(PcGameControlGlobals& globals, unsigned char value) { globals.state_byte = value; }

}  // namespace velora::platform
