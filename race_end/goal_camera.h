// The goal camera: the camera override record at 0x82E7C0, the script that
// parks the car, starts sprites and music and suspends event groups, and
// the motion channels that move car, wheels and camera while it plays. The
// race-start cameras run the same machinery.
#pragma once

#include <cstdint>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"

namespace velora::platform {

struct NativeRuntimeContext;

// The override record's guest address and fields.
inline constexpr std::uint32_t kOverride = 0x82E7C0;
inline constexpr std::uint32_t kScriptTable = 0x653788;
inline constexpr std::uint32_t kMotionTable = 0x5E61D0;
inline constexpr std::uint32_t kScriptRecordBytes = 44;

// x86 0x4871A0: starts script `script` (its low 8 bits).
void goal_camera_4871a0(PcRaceContext& race, std::uint32_t script);
// x86 0x4874A0: one frame of the override while it is active.
void camera_override_control_4874a0(PcRaceContext& race);
// x86 0x486730: runs this frame's due records.
void goal_script_486730(PcRaceContext& race);
// x86 0x486EF0: 1 while the motion runs, else 0.
int goal_motion_486ef0(PcRaceContext& race);
// Normalises the rows of the guest 3x3 matrix at `matrix` in place (the one
// body of 0x449640) and writes its three angles as floats at `out`.
void angles_449640(PcRaceMemory& memory, std::uint32_t out, std::uint32_t matrix);

// The two entries under the race end's runner: false when the race end was
// latched before or the run latched a fault.
bool goal_camera_start_run(NativeRuntimeContext& context, std::uint32_t script);
bool goal_camera_frame_run(NativeRuntimeContext& context, driving::PcMatrixStack& stack);

}  // namespace velora::platform
