// Key-framed crash tumbles: the key channels with their Hermite sampler, the
// crash tables per crash kind, and the per-frame advance of a crash.
#pragma once

#include "bridge/bytes.h"
#include "bridge/x87.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velora::driving {

// One game frame, 1/60.2 s (bits 0x3C881469).
inline constexpr float kCrashFrameSeconds = 0.016611295f;
inline constexpr std::size_t kCrashKeyBytes = 16;  // time, value, in, out
inline constexpr std::size_t kCrashAdvanceCarBytes = 4172;

struct PcCrashChannel {
    std::int16_t count = 0;
    Bytes keys;  // count x 16 bytes
};

using PcCrashPoseSet = std::array<PcCrashChannel, 6>;  // position xyz, rotation xyz

struct PcCrashTables {
    Bytes durations;   // 20 x {u32 channel headers address, f32 seconds}
    Bytes recoveries;  // 20 x 12 bytes, f32 recovery seconds first
    std::vector<PcCrashPoseSet> poses;  // per crash kind
};

struct PcCrashCursor {
    std::int16_t count = 0;
    Bytes keys;
    std::uint64_t lower = 0;
    bool lower_valid = false;
    std::uint64_t upper = 0;
    bool upper_valid = false;
};

void pc_find_crash_segment(PcCrashCursor& cursor, float t);
// The two forms answer alike; the second is the one the x87 callers reach.
X87 pc_interpolate_crash_keys(Bytes keys, std::uint64_t lower, std::uint64_t upper, float t);
X87 pc_interpolate_crash_keys_x87(Bytes keys, std::uint64_t lower, std::uint64_t upper, float t);
X87 pc_sample_crash_channel(const PcCrashChannel& channel, float t);
X87 pc_sample_crash_channel_x87(const PcCrashChannel& channel, float t);
// Writes three floats into each of `position` and `rotation`.
void pc_sample_crash_pose(const PcCrashPoseSet& channels, float t, Bytes position, Bytes rotation);
float pc_crash_duration(const PcCrashTables& tables, std::uint32_t kind);
float pc_crash_recovery_duration(const PcCrashTables& tables, std::uint32_t kind);
// Game routine 0x4A2400.
void pc_advance_crash_state(Bytes car, const PcCrashTables& tables);

}  // namespace velora::driving
