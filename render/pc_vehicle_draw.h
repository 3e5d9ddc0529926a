// Car draw lists. The game draws a car through four routines that walk the
// car's layout record, move the matrix stack and make render calls for the
// car's parts; their native rewrites here draw nothing themselves. Each
// records every render call the game routine would make, in order, with the
// matrix current at that moment, so that a car display can play the list
// back on the renderer and hand the shadow-volume calls to the shadow code.
//
// The per-model data comes from the installed executable: 30 layout records
// of 296 bytes (consecutive from 0x5B0CB8, reached through the pointer
// table at 0x5B2F68) and the colour list of each car model (0x64D120).
#pragma once

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velora::platform {

// One recorded call of a draw list: the x86 routine it stands for, its
// arguments in call order (those beyond `count` are 0) and the builder's
// current matrix when it was recorded.
struct PcVehicleDrawCall {
    std::uint32_t routine = 0;
    std::uint32_t count = 0;
    std::array<std::uint32_t, 6> args{};
    std::array<float, 16> matrix{};
};
static_assert(sizeof(PcVehicleDrawCall) == 96);

using PcVehicleDrawList = std::vector<PcVehicleDrawCall>;

// The routines a list may hold.
inline constexpr std::uint32_t kDrawPassRecord = 0x4044F0;     // index, blending, test, reference, flags
inline constexpr std::uint32_t kDrawPassDefaults = 0x404540;   // no arguments
inline constexpr std::uint32_t kDrawImmediateOff = 0x4052B0;   // no arguments
inline constexpr std::uint32_t kDrawQueueFlush = 0x4052C0;     // no arguments
inline constexpr std::uint32_t kDrawQueueInOrder = 0x405350;   // no arguments
inline constexpr std::uint32_t kDrawObject = 0x405360;         // resource, opaque, nodes, colours, index, mirrored
inline constexpr std::uint32_t kDrawObjectOverride = 0x4056D0; // resource, material word, colours, index
inline constexpr std::uint32_t kDrawShadowVolume = 0x422550;   // shadow handle, light address
inline constexpr std::uint32_t kDrawShadowDarken = 0x422740;   // shadow handle

// The light direction the shadow volume calls name: light record 1 of the
// environment's light table.
inline constexpr std::uint32_t kShadowLightAddress = 0x899C7C;

// Input of 0x46AE70 and 0x46A560. The layout used is layout + offset; mode
// -1 takes override mode from bit 6 of the car flags, 0 is normal, 1 is
// override.
struct PcVehicleModelDraw {
    driving::Bytes car;
    std::uint32_t layout = 0;
    std::uint32_t layout_offset = 0;
    driving::Bytes physical;
    std::int32_t mode = -1;
};

// Input of 0x469600.
struct PcRaceModelDraw {
    driving::Bytes car;
    std::uint32_t layout = 0;
    std::uint32_t layout_offset = 0;
    driving::Bytes physical;
};

inline constexpr std::uint32_t kVehicleLayoutTable = 0x5B2F68;
inline constexpr std::uint32_t kVehicleLayouts = 0x5B0CB8;
inline constexpr std::uint32_t kVehicleLayoutBytes = 296;
inline constexpr std::uint32_t kVehicleLayoutCount = 30;
inline constexpr std::uint32_t kVehicleColourIds = 0x64D120;

// The 30 layout records (8,880 bytes of the installed image); null until
// the image is bound.
extern const std::uint8_t* EmbeddedVehicleLayouts;
// The colour list (a guest address) of each car model.
extern std::array<std::uint32_t, kVehicleLayoutCount> EmbeddedVehicleColourIds;

// Checks that the pointer table names 30 consecutive records, then binds
// the records and copies the colour ids. Registered as an image binding.
void bind_embedded_vehicle_draw_tables();

// The car of the car display (0x46AE70).
void vehicle_model_draw_46ae70(const PcVehicleModelDraw& in, driving::PcMatrixStack& stack, PcVehicleDrawList& out);
// The car of the car select (0x46A560).
void vehicle_select_model_draw_46a560(const PcVehicleModelDraw& in, driving::PcMatrixStack& stack,
                                      PcVehicleDrawList& out);
// The car of the ending (0x469FF0).
void vehicle_ending_model_draw_469ff0(driving::Bytes car, std::int32_t layout, driving::PcMatrixStack& stack,
                                      PcVehicleDrawList& out);
// A car of a race (0x469600).
void vehicle_race_model_draw_469600(const PcRaceModelDraw& in, driving::PcMatrixStack& stack, PcVehicleDrawList& out);

}  // namespace velora::platform
