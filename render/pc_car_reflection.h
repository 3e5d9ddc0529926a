// The player car's reflection cube. The car's paint reflects a small cube
// texture that is rendered at run time from a point above the car: each
// frame two or three of its six faces are drawn again, in a fixed cycle,
// with the course's environment model, the sky and a sun billboard.
//
// The cube's state lives in the renderer globals from 0x8A89F0 (flags,
// handles, the saved main targets, the parameters and the face rotations),
// so the game's own routines see it where they expect it.
#pragma once

#include "bridge/bytes.h"
#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"
#include "render/pc_flush.h"
#include "render/pc_render_globals.h"
#include "render/pc_render_queue.h"

#include <cstdint>
#include <functional>
#include <string>

namespace velora::platform {

// Renderer globals of the cube.
namespace car_cube {
inline constexpr std::uint32_t kFlags = 0x8A89F0;          // bit 0 created, bit 1 main target saved
inline constexpr std::uint32_t kTexture = 0x8A89F4;
inline constexpr std::uint32_t kSavedTarget = 0x8A89F8;
inline constexpr std::uint32_t kSavedDepth = 0x8A89FC;
inline constexpr std::uint32_t kDepth = 0x8A8A00;
inline constexpr std::uint32_t kParameterSets = 0x8A8A04;  // four f32[4], vertex constant c9
inline constexpr std::uint32_t kEyeOffset = 0x8A8A44;      // f32[3]
inline constexpr std::uint32_t kFaceRotations = 0x8A8A50;  // six f32[16]
inline constexpr std::uint32_t kNextFace = 0x8A8BD0;
inline constexpr std::uint32_t kLightScale = 0x8A8BD4;
inline constexpr std::uint32_t kClearAlpha = 0x8A8BD8;
inline constexpr std::uint32_t kSkyColour = 0x8A8BDC;
inline constexpr std::uint32_t kSkyAlpha = 0x8A8BE0;
inline constexpr std::uint32_t kUnreadA = 0x8A8BE4;
inline constexpr std::uint32_t kUnreadB = 0x8A8BE8;
inline constexpr std::uint32_t kSunDistance = 0x8A8BEC;
inline constexpr std::uint32_t kSunScale = 0x8A8BF0;
inline constexpr std::uint32_t kCycleTime = 0x8A8BF4;
inline constexpr std::uint32_t kLastCycleTime = 0x8A8BF8;
// The matrix table: view (slot 0) and projection (slot 1).
inline constexpr std::uint32_t kMatrixTable = 0x95D860;
inline constexpr std::uint32_t kProjection = 0x95D8A0;
// The 22 values of the current projection: left, right, bottom, top, near,
// far, then the four side planes.
inline constexpr std::uint32_t kFrustum = 0x95BF40;
}  // namespace car_cube

// What one reflection frame works from. `mode`: only 2 in its low two bits
// renders. `skip`: when not 0, a car whose i32 at +92 is not 0 renders
// nothing. `car`: the car work (4,336 bytes; world matrix at +176, flags at
// +4). `camera`: the camera record (field of view +160, aspect +184, near
// +188, far +192, offsets +196 and +200). `light`: the scene's main light
// record (160 bytes). `sun`: the sun record (436 bytes; byte +0 bit 1 asks
// for the sun, u32 +156 its material word), empty when the race has none.
// `pass_mode`: the argument of 0x404540.
struct PcCarReflectionInputs {
    std::uint8_t mode = 0;
    std::uint8_t skip = 0;
    driving::Bytes car;
    driving::Bytes camera;
    driving::Bytes light;
    driving::Bytes sun;
    std::uint32_t pass_mode = 0;
};

// The game routines the cube's scene calls, supplied by the caller: the
// environment model (0x44CD30), the sky (0x451C20), the object draw with a
// material word (0x4056D0: resource id, material word, colour list, colour
// index), the alpha flush (0x405830) and the elapsed time (0x449DF0).
struct PcCarReflectionServices {
    std::function<void()> environment_model_44cd30;
    std::function<void()> sky_451c20;
    std::function<void(std::uint32_t resource, std::uint32_t material_word, std::uint32_t colour_list,
                       std::int32_t colour_index)>
        object_override_4056d0;
    std::function<void()> flush_alpha_405830;
    std::function<float()> elapsed_449df0;
};

// Counters kept by the caller. The first belongs to the caller alone.
struct PcCarReflectionStats {
    std::uint32_t initialisations = 0;
    std::uint32_t frames = 0;
    std::uint32_t faces = 0;
    std::uint32_t scenes_without_sun = 0;
    // The race area's own: its cube scenes of the environment model and the
    // sky, the scenes refused or failed, the model cubes skipped before the
    // first area init, and the text of the last failure.
    std::uint32_t model_scenes = 0;
    std::uint32_t sky_scenes = 0;
    std::uint32_t cube_aborts = 0;
    std::uint32_t skipped_model_cubes = 0;
    std::string error;
};

// 0x413B30: creates the cube and writes every global of its state; the
// stack is scratch room for the face rotations.
void car_reflection_init_413b30(PcFlushContext& context, driving::PcMatrixStack& stack);
// 0x413F50: releases the cube's depth surface and texture and clears the
// state.
void car_reflection_release_413f50(PcFlushContext& context);
// 0x414340: renders this frame's faces of the cube.
void car_reflection_frame_414340(PcFlushContext& context, driving::PcMatrixStack& stack, PcRenderView& view,
                                 const PcCarReflectionInputs& inputs, const PcCarReflectionServices& services,
                                 PcCarReflectionStats& stats);
// 0x414050: draws the scene of one face into the current target.
void car_reflection_scene_414050(PcFlushContext& context, driving::PcMatrixStack& stack,
                                 const PcCarReflectionInputs& inputs, const PcCarReflectionServices& services,
                                 PcCarReflectionStats& stats);
// 0x413FC0: gives the device its main targets back (mode 2 only).
void car_reflection_restore_413fc0(PcFlushContext& context, std::uint8_t mode);
// 0x40A6D0: turns the current matrix about b x a by the angle between the
// two directions.
void car_reflection_align_40a6d0(driving::PcMatrixStack& stack, driving::CourseProbe a, driving::CourseProbe b);
// 0x409EA0: pushes the stack and, when the push made a new slot, keeps the
// matrix-table entry `slot` in the slot below the new top, where the
// matching pop finds it.
void matrix_push_slot_409ea0(driving::PcMatrixStack& stack, PcRenderGlobals& globals, std::uint32_t slot);

}  // namespace velora::platform
