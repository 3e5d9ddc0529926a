// The start-owned calls: the routines the start sequence and the car
// select's menu call directly (the host's start-call hook and the vehicle
// menu's external calls hand them here), the START loading readiness the
// host's start-ready hook asks, and one step of the scene owner (0x49BA80).
#pragma once

#include <cstddef>
#include <cstdint>

namespace velora::platform {

struct NativeRuntimeContext;

// True when the routine at `x86` is answered, with its eax in `result`;
// false when it or its arguments are not answered here and the caller takes
// its usual road.
bool native_start_owned_call(NativeRuntimeContext& context, std::uint32_t x86, const std::uint32_t* args,
                             std::size_t count, std::uint32_t& result);

// The START loading readiness of 0x4299A0 and 0x42DF90; false for any other
// address.
bool native_start_owned_resource_ready(NativeRuntimeContext& context, std::uint32_t x86);

// One scene-owner step (the start-owned 0x49BA80): its answer.
std::uint32_t native_scene_owner_step(NativeRuntimeContext& context);

// 0x4999F0: releases the loading animation's sprite, if any.
void native_loading_animation_close_4999f0(NativeRuntimeContext& context);

// What the start mode's enter resets of the start-owned words (the id
// slots of 0x4299C0 and 0x42DFB0 among them).
void native_start_owned_enter_reset(NativeRuntimeContext& context);

}  // namespace velora::platform
