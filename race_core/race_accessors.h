// The race manager's small routines that other game code calls by address:
// accessors of its state, the stage-key and route arithmetic of the
// branching course, and the start routines of race records. (The clock,
// the frame counter and the camera override's start are declared with the
// race's records in race/race_core.h.)
#pragma once

#include <cstdint>

#include "bridge/bytes.h"
#include "race_core/race_manager.h"

namespace velora::platform {

// Reading routines take the state by const reference and the ones that change it take a plain
// reference, so code holding a const state can still call every getter here.
std::uint32_t race_countdown_frames_44fdf0(const RaceManagerState& state);
void race_set_time_44fe30(RaceManagerState& state, std::uint32_t value);
std::uint32_t race_time_44fe40(const RaceManagerState& state);
// The bit travels as a full 32-bit word both ways, so the signature does not hold a caller to 0 or
// 1.
void race_set_flag0_44fe50(RaceManagerState& state, std::uint32_t bit);
std::uint32_t race_flag0_44fe70(const RaceManagerState& state);
void race_set_flag2_44fef0(RaceManagerState& state, std::uint32_t bit);
std::uint32_t race_flag2_44ff10(const RaceManagerState& state);
void race_set_flag1_450110(RaceManagerState& state, std::uint32_t bit);
std::uint32_t race_flag1_450130(const RaceManagerState& state);
void race_set_flag3_450140(RaceManagerState& state, std::uint32_t bit);
std::uint32_t race_flag3_450160(const RaceManagerState& state);
// Flags 5 and 6 come with a reader and a clearer but no setter taking a bit, unlike flags 0 to 3:
// a caller can consume them here, not write a chosen value.
std::uint32_t race_flag5_4502c0(const RaceManagerState& state);
void race_clear_flag5_4502d0(RaceManagerState& state);
void race_request_lamp_4502e0(RaceManagerState& state, std::uint32_t which);
std::uint32_t race_flag6_450300(const RaceManagerState& state);
void race_clear_flag6_450310(RaceManagerState& state);
std::uint32_t race_leader_event_4503c0(const RaceManagerState& state);
std::uint32_t race_stage_key_450560(const RaceManagerState& state, std::uint32_t level);
std::uint32_t race_stage_frames_450570(const RaceManagerState& state);
std::uint32_t race_split_450580(const RaceManagerState& state);
std::uint32_t race_sector_ms_450590(const RaceManagerState& state);
std::uint32_t race_stage_split_4505a0(const RaceManagerState& state, std::uint32_t level);
std::uint32_t race_sector_new_4505b0(const RaceManagerState& state);
std::uint32_t race_sector_set_4505c0(const RaceManagerState& state);
std::uint32_t race_total_frames_4505d0(const RaceManagerState& state);
float race_average_speed_4505e0(const RaceManagerState& state);
float race_stage_speed_4505f0(const RaceManagerState& state, std::uint32_t level);
void race_set_time_adjust_450600(RaceManagerState& state, std::uint32_t value);
// Level comes before sector, and both are plain 32-bit words, so swapped arguments compile without
// a warning.
std::uint32_t race_sector_time_450610(const RaceManagerState& state, std::uint32_t level, std::uint32_t sector);
std::uint32_t race_sector_stage_time_450630(const RaceManagerState& state, std::uint32_t level,
                                            std::uint32_t sector);
// The two results come back through the references, in the same order the sector readers take
// them. No status is returned.
void race_latest_sector_450650(const RaceManagerState& state, std::uint32_t& level, std::uint32_t& sector);
std::uint32_t race_sector_banner_450670(const RaceManagerState& state);
std::uint32_t race_display_count_450680(const RaceManagerState& state);
std::uint32_t race_sector_goal_450690(const RaceManagerState& state);
std::uint32_t race_stage_flag_4506a0(const RaceManagerState& state, std::uint32_t level);

// Course arithmetic.
std::int32_t race_event_stage_key_450380(const RaceManagerWorld& world, std::uint32_t slot);
std::uint32_t race_event_position_4503a0(const RaceManagerWorld& world, std::uint32_t slot);
// The world is not const here, unlike in the two slot lookups above, so do not treat this call as
// a plain read. The key returned has the type of the key taken, so it can be passed in again.
std::int32_t race_next_stage_key_450250(RaceManagerWorld& world, std::uint32_t kind, std::int32_t key,
                                        std::uint32_t side);
std::uint32_t race_route_number_450320(const RaceManagerState& state, RaceManagerServices& services);
// The level is signed here but unsigned in the state accessors, where -1 would arrive as
// 0xFFFFFFFF.
std::uint32_t race_is_last_level_450750(RaceManagerServices& services, std::int32_t level);
std::uint32_t race_last_level_450780(RaceManagerServices& services);
// These four receive a single word by reference and return nothing, so the caller's word is
// changed in place.
void race_area_state_44b9c0(std::uint32_t& word);
void race_area_state_44b9d0(std::uint32_t& word);
void race_area_state_44b9e0(std::uint32_t& word);
void race_area_state_44b9f0(std::uint32_t& word);

// Start routines of race records.
void race_reset_8037bc_46fab0(driving::Bytes word);
// The Bytes argument is a view passed by value: writes through it land in the caller's record,
// which must outlive the call.
void race_visibility_init_4f0dd0(driving::Bytes record);
void race_score_init_4f2ac0(driving::Bytes record);

}  // namespace velora::platform
