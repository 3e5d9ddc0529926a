// What the host uses of the race sound: its event routines and its status
// line.
#pragma once

#include <cstdint>
#include <string>

namespace velora::platform {

struct NativeRuntimeContext;
class PcSceneRenderer;

// The race sound's event routines (init 0x424650, control 0x424700, destroy
// 0x424790, 0x45A280), fifth in the host's order: true when claimed. Each
// control takes the requests the race mode queued for the race sound, so
// the queue is empty after every tick it runs.
bool native_race_sound_invoke(NativeRuntimeContext& context, std::uint32_t routine, PcSceneRenderer* renderer);

// One status line of the native race sound: its counters, what reached the
// sound manager and its fault (it begins "race sound inits=").
std::string native_race_sound_status(const NativeRuntimeContext& context);

}  // namespace velora::platform
