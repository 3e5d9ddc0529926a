// The executable's crash, material and collision tables, taken out of the
// installed image once and kept until the image is dropped, and the two
// entry points through which the game's crash routines (0x4A2270 enter,
// 0x4A6EA0 start) and its car-body-against-wall routine (0x5041B0) are
// answered for any car.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "runtime/exe_view.h"
#include "vehicle/crash_entry.h"
#include "vehicle/crash_keys.h"
#include "vehicle/wall_controller.h"

namespace velora::platform {

struct NativeRuntimeContext;

struct ExeTables {
    PcAddressView ranges;  // the embedded executable ranges, in table order
    driving::PcCrashTables crash;

    // The image bytes at [address, address + length) from the first range
    // that holds them all; std::out_of_range "EXE table outside the embedded
    // ranges" when none does or that range has no bytes.
    driving::Bytes view(std::uint32_t address, std::uint32_t length) const;
};

// The process-wide tables, created on first use. A failure keeps none (the
// next use tries again) and passes the error on; dropping the image drops
// them.
const ExeTables& exe_tables();
const driving::PcCrashTables& race_crash_tables();
// The eight 64-byte material command blocks named by the words at 0x5E0EE0.
std::array<driving::Bytes, 8> material_commands(const ExeTables& tables);

// The race manager's route words (guest 0x7D39A0..0x7D39FF, 96 bytes of its
// state).
driving::Bytes native_race_route_words(NativeRuntimeContext& context);

struct Frame;

// The surroundings of a wall response for the frame's car (its physical
// work and parameters): copies of the crash tables and stage views, the
// crash entry, route, crush and material records the wall controller's
// context points at. Built over a frame, used while the frame lives; the
// world's coli carry goes back from `wall.coli_carry` after the call.
struct WallSurroundings {
    WallSurroundings(Frame& frame, const ExeTables& tables);
    WallSurroundings(const WallSurroundings&) = delete;
    WallSurroundings& operator=(const WallSurroundings&) = delete;

    driving::PcCrashTables crash;
    driving::PcStageViews stages;
    driving::PcCrashEntryContext entry;
    std::array<std::uint8_t, 8> property{};
    driving::PcCrashRouteContext route;
    driving::PcCrushSelection crush;
    driving::PcMaterialSounds material_sounds;
    std::array<std::uint8_t, 8> cache{};
    driving::PcWallControllerContext wall;
};

// 0x4A6EA0 (start: `d` is not used) or any other routine (enter) for one
// car; false with the error text on any failure.
bool race_car_crash_entry(NativeRuntimeContext& context, driving::PcMatrixStack& stack, driving::Bytes car,
                          std::uint32_t routine, std::uint32_t a, std::uint32_t b, bool c, float d,
                          const driving::PcImpactFeedback& feedback, std::string& error);
// 0x5041B0 for one car; the physical work must hold the wheel block (1,576
// bytes). False with the error text on any failure.
bool race_car_cbw_coli_wall_5041b0(NativeRuntimeContext& context, driving::PcMatrixStack& stack, driving::Bytes car,
                                   driving::Bytes physical, driving::Bytes parameters, driving::Bytes wall,
                                   std::string& error);

}  // namespace velora::platform
