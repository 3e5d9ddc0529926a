// What the native runtime holds of the traffic runtime.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/pc_matrix_stack.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The traffic runtime; the native runtime reads and writes its course level.
class NativeRaceTraffic {
public:
    std::uint32_t course_level = 0;
};

// Created on first use.
NativeRaceTraffic& native_race_traffic(NativeRuntimeContext& context);

// The traffic cars' and the course objects' event routines; true when
// they claim (and ran) the routine.
bool native_race_traffic_car_invoke(NativeRuntimeContext& context, std::uint32_t routine, driving::PcMatrixStack& stack);
bool native_race_traffic_object_invoke(NativeRuntimeContext& context, std::uint32_t routine,
                                       driving::PcMatrixStack& stack);

// Runs a race-request routine of the game by address with `count` argument
// words (creating the traffic runtime on first use); its verdict, with eax
// in `result`.
bool native_race_requests_call(NativeRuntimeContext& context, driving::PcMatrixStack& stack, std::uint32_t x86,
                               const std::uint32_t* args, std::size_t count, std::uint32_t& result);

// Places the player car on the LAN grid (the grid part of 0x4A6ED0);
// `argument` is the fourth word of event slot 8.
bool native_race_network_grid_4a6ed0(NativeRuntimeContext& context, driving::PcMatrixStack& stack,
                                     std::uint32_t argument);

}  // namespace velora::platform
