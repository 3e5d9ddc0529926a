// The player car's runner: builds a frame for one run of the control
// (0x4A8330), the passenger-mode control (0x475720) or the arcade placement
// (0x475670), answers every child the control asks for by x86 address, and
// latches the run's first fault in the car world. The entry points are
// declared in race/race_core.h.
#pragma once

#include <cstdint>

#include "bridge/pc_matrix_stack.h"
#include "race_core/car_frame.h"

namespace velora::platform {

// The services callbacks of the control and of its common step: `user` is
// the Frame. Nothing is returned; results go into the frame, its parent
// records, the car records or the context. A latched frame answers nothing.
void game_service(std::uint64_t user, std::uint32_t address, std::uint32_t argument);
void common_service(std::uint64_t user, std::uint32_t address, std::uint32_t argument);

// The passenger-mode control's call service on a PAS frame: its refusals
// ("unknown PasPlCar child") throw and leave the control.
void pas_service(std::uint64_t user, std::uint32_t address, std::uint32_t argument);

// Latches the frame's first fault: the world keeps the address and text.
void latch(Frame& frame, std::uint32_t address, const char* message);

// The camera blend of the display matrix: the camera-blend word (guest
// 0x82E7D8), event slot 6's state byte and the display blend of the moment.
float player_camera_blend(std::uint32_t blend_word, std::uint8_t slot6_state);

// The handicap child's inputs from the race entry records: whether the
// car's race entry is ready (LAN races only; the network record's flag or
// the races record's), and the leading network position (the largest
// position of the records whose peer answers with its identifier and
// status 3 or 4, recent ones only while the network byte at 0x850B04 is
// set).
bool race_ready_4963e0(NativeRuntimeContext& context);
std::uint16_t reference_position_456bb0(RaceCarWorld& world, std::uint32_t network_frame);

// The arcade placement's work; the entry catches what it throws.
bool arcade_475670_body(NativeRuntimeContext& context, driving::PcMatrixStack& stack);

}  // namespace velora::platform
