// Key-framed crash tumbles: the crash tables per crash kind over the key
// channels (bridge/crash_channel.h), and the per-frame advance of a crash.
#pragma once

#include "bridge/bytes.h"
#include "bridge/crash_channel.h"
#include "bridge/x87.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velora::driving {

// One game frame, 1/60.2 s (bits 0x3C881469).
inline constexpr float kCrashFrameSeconds = 0.016611295f;
inline constexpr std::size_t kCrashAdvanceCarBytes = 4172;

using PcCrashPoseSet = std::array<PcCrashChannel, 6>;  // position xyz, rotation xyz

struct PcCrashTables {
    Bytes durations;   // 20 x {u32 channel headers address, f32 seconds}
    Bytes recoveries;  // 20 x 12 bytes, f32 recovery seconds first
    std::vector<PcCrashPoseSet> poses;  // per crash kind
};

// Writes three floats into each of `position` and `rotation`.
void pc_sample_crash_pose(const PcCrashPoseSet& channels, float t, Bytes position, Bytes rotation);
float pc_crash_duration(const PcCrashTables& tables, std::uint32_t kind);
float pc_crash_recovery_duration(const PcCrashTables& tables, std::uint32_t kind);
// Game routine 0x4A2400.
void pc_advance_crash_state(Bytes car, const PcCrashTables& tables);

}  // namespace velora::driving
