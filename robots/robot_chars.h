// The robot characters: the driver at the wheel of the player's car, the
// flagman at the start and the passenger with her voice lines. Every state
// word is guest data; the callbacks take the run's context and the robot
// work's guest address.
#pragma once

#include <cstdint>

#include "bridge/translated_bridge.h"

namespace velora::platform {

// x86 0x487EE0: the driver's character kind (12, 11 or the licence's).
std::uint32_t race_robot_driver_chara_487ee0(PcRaceContext& ctx);
// x86 0x4884D0: driver set-up, frozen on its base motion at frame 85.
void race_robot_driver_init_4884d0(PcRaceContext& ctx, std::uint32_t work);
// x86 0x488DD0: one frame of the race driver.
void race_robot_driver_control_488dd0(PcRaceContext& ctx, std::uint32_t work);
// x86 0x489850: one frame of the plain driver (steering and gestures only).
void race_robot_driver_control_489850(PcRaceContext& ctx, std::uint32_t work);
// x86 0x4879B0: draws the driver while the car's bits 14 and 15 are 1 and 0.
void race_robot_driver_display_4879b0(PcRaceContext& ctx, std::uint32_t work);
// x86 0x487980: releases the bones and the swing chains.
void race_robot_driver_destroy_487980(PcRaceContext& ctx, std::uint32_t work);

// x86 0x488710: places the flagman for the course set and starts his cycle.
void race_robot_flagman_init_488710(PcRaceContext& ctx, std::uint32_t work);
// x86 0x488820: one frame while the camera sees him; his flag steps too.
void race_robot_flagman_control_488820(PcRaceContext& ctx, std::uint32_t work);
// x86 0x487A30: 1 when one of the four cars comes at the flagman.
std::uint32_t race_robot_flagman_runaway_487a30(PcRaceContext& ctx);
// x86 0x4879D0: draws him, and his flag while he is in sight.
void race_robot_flagman_display_4879d0(PcRaceContext& ctx, std::uint32_t work);
// x86 0x487A00: releases him and switches the flag off.
void race_robot_flagman_destroy_487a00(PcRaceContext& ctx, std::uint32_t work);

// x86 0x4885A0: passenger set-up and the voice scheduling's reset.
void race_robot_passenger_init_4885a0(PcRaceContext& ctx, std::uint32_t work);
// x86 0x489A90: one frame of the race passenger.
void race_robot_passenger_control_489a90(PcRaceContext& ctx, std::uint32_t work);
// x86 0x48AD60: one frame of the plain passenger (two idle motions).
void race_robot_passenger_control_48ad60(PcRaceContext& ctx, std::uint32_t work);
// x86 0x488130: offers a voice request record to the eight-entry queue.
void race_robot_voice_queue_488130(PcRaceContext& ctx, std::uint32_t record);

}  // namespace velora::platform
