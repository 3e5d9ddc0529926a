// Small race-state routines that other native modules call with guest views
// or plain values: the forced cruise of a car, the road grip factor by
// surface kind, the Euler angles of a matrix, the highest reference course
// position of the race records, a car's race rank, and one-line gates.
#pragma once

#include "bridge/bytes.h"
#include "bridge/pc_matrix_angles.h"  // pc_matrix_angles_449640

#include <array>
#include <cstddef>
#include <cstdint>

namespace velora::driving {

// 0x4FB870: the manager's forced cruise of one car. The four views are
// checked before anything is written.
void pc_manager_forced_cruise_4fb870(Bytes manager, Bytes car, Bytes wheels, Bytes parameters);

// 0x4FC390: the road grip factor by surface kind.
float pc_manager_road_mu_4fc390(float mu, unsigned kind, unsigned unused);
// The same with mu read through a pointer; a null pointer is refused.
float pc_manager_road_mu_lookup(void* mu_pointer, unsigned unused, unsigned kind);

// 0x456BB0: the highest reference course position among the race records
// whose slot is racing or finished (and recent, when asked).
std::uint16_t pc_reference_course_position_456bb0(Bytes records, Bytes const* slot_records,
                                                   std::size_t slot_count, unsigned now,
                                                   unsigned char recent_only);

// (0x45A2B0, a car's race rank, is `rank_provider_gateway_45a2b0`,
// race/player_car_input.h.)

unsigned pc_race_ready_4963e0(unsigned a, bool b, unsigned c);    // 0x4963E0
bool pc_versus_flag_4f53b0(unsigned char flag);                    // 0x4F53B0
bool pc_protected_gate_450130(unsigned flags);                     // 0x450130
int pc_owner_mode_4b5fd0(unsigned char state, int value);          // 0x4B5FD0
bool pc_road_stage_gate_44f0f0(int layout, unsigned short position, unsigned short value);  // 0x44F0F0
std::uint32_t pc_road_cache_selector_4a3f8a(Bytes car);            // car work word read at 0x4A3F8A
std::uint32_t pc_ofs_left_lane_selector_4a45f9(Bytes car);         // car work word read at 0x4A45F9

}  // namespace velora::driving
