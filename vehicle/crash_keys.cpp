/*
 * Runs a crashed car forward one frame on its raw work block and looks up crash and recovery times
 * per kind. The seconds at +712 run down first; while they last, a pose clock advances and six key
 * channels are sampled into +728 and +740, which the display matrix blends in. The frame that uses
 * them up clears the pose and loads the recovery time, which later calls count down.
 */
#include "vehicle/crash_keys.h"

#include <stdexcept>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

constexpr std::size_t kCarFlags = 4;
constexpr std::size_t kCrashLeft = 712;
constexpr std::size_t kPoseTime = 720;
constexpr std::size_t kPoseRate = 724;
constexpr std::size_t kPosePosition = 728;
constexpr std::size_t kPoseRotation = 740;
constexpr std::size_t kCrashFlags = 752;
constexpr std::size_t kCrashFrames = 756;
constexpr std::size_t kRecoveryLeft = 760;
constexpr std::size_t kCorneringCounter = 3472;
constexpr std::size_t kCrashScratch = 4148;

// The kind counts as a signed byte: 0x85 throws, while bits above the low eight are dropped, so
// 0x105 reads row 5.
std::uint32_t table_index(std::uint32_t kind) {
    if (kind & 0x80u) throw std::out_of_range("negative signed-byte crash-table index");
    return kind & 0x7Fu;
}

}  // namespace VLR_UNITY_ID
}  // namespace

void pc_sample_crash_pose(const PcCrashPoseSet& channels, float t, Bytes position, Bytes rotation) {
    for (const PcCrashChannel& channel : channels) pc_require_crash_keys(channel);
    position.require(12);
    rotation.require(12);
    std::array<float, 6> values{};
    // Sampling into a local array first means a failing channel leaves both outputs unwritten.
    for (std::size_t i = 0; i < 6; ++i) values[i] = pc_sample_crash_channel(channels[i], t).stored();
    for (std::size_t i = 0; i < 3; ++i) {
        position.putf(i * 4, values[i]);
        rotation.putf(i * 4, values[i + 3]);
    }
}

float pc_crash_duration(const PcCrashTables& tables, std::uint32_t kind) {
    using namespace VLR_UNITY_ID;
    return tables.durations.f32(table_index(kind) * 8u + 4u);
}

float pc_crash_recovery_duration(const PcCrashTables& tables, std::uint32_t kind) {
    using namespace VLR_UNITY_ID;
    return tables.recoveries.f32(table_index(kind) * 12u);
}

// 0x4A2400
void pc_advance_crash_state(Bytes car, const PcCrashTables& tables) {
    using namespace VLR_UNITY_ID;
    car.require(kCrashAdvanceCarBytes);
    const float left = car.f32(kCrashLeft);
    const float after = left - kCrashFrameSeconds;
    std::uint32_t crash_flags = car.u32(kCrashFlags);
    const std::uint32_t kind = (crash_flags >> 2) & 31u;
    float recovery = 0.0f;
    // The table lookups are tried here, before the car is written. The ending frame needs only a
    // recovery time, so it asks for no pose.
    if (left > 0.0f) {
        if (after > 0.0f) {
            if (kind >= tables.poses.size()) throw std::out_of_range("missing crash pose");
            for (const PcCrashChannel& channel : tables.poses[kind]) pc_require_crash_keys(channel);
        } else {
            recovery = pc_crash_recovery_duration(tables, kind);
        }
    }
    // Bit 31 is set again below only if crash time remained on entry, so it still covers the
    // ending frame and drops on the next call.
    std::uint32_t car_flags = car.u32(kCarFlags) & ~0x80000000u;
    car.put32(kCarFlags, car_flags);
    if (left > 0.0f) {
        car.putf(kCrashLeft, after);
        const float pose_time = car.f32(kPoseTime);
        // Tests the time before this step, so bit 0 outlives the first advance of a clock that
        // starts at 0.
        if (pose_time > 0.0f) crash_flags &= ~1u;
        car.put32(kCrashFrames, car.u32(kCrashFrames) + 1u);
        car.putf(kPoseTime, pose_time + car.f32(kPoseRate) * kCrashFrameSeconds);
        if (after <= 0.0f) {
            crash_flags &= ~0x382u;  // entered and mirror bits; the kind stays
            car.putf(kCrashLeft, 0.0f);
            // Clears both the current pose and the block at +4148 that the display blends from, so
            // no tumble lingers.
            for (std::size_t i = 0; i < 24; i += 4) {
                car.put32(kPosePosition + i, 0);
                car.put32(kCrashScratch + i, 0);
            }
            car.putf(kRecoveryLeft, recovery);
            car.puti(kCorneringCounter, 60);
        }
        car.put32(kCrashFlags, crash_flags);
        car.put32(kCarFlags, car_flags | 0x80000000u);
        if (after > 0.0f) {
            pc_sample_crash_pose(tables.poses[kind], car.f32(kPoseTime), car.sub(kPosePosition, 12),
                                 car.sub(kPoseRotation, 12));
            const std::uint32_t mirror = (crash_flags >> 7) & 7u;
            const auto negate = [&](std::size_t axis) {
                car.putf(kPoseRotation + axis * 4, -car.f32(kPoseRotation + axis * 4));
            };
            // Mirroring flips two rotation axes and never the position; field values other than 1
            // and 2 keep the sampled pose.
            if (mirror == 2) {
                negate(0);
                negate(1);
            } else if (mirror == 1) {
                negate(1);
                negate(2);
            }
        }
    } else if (left <= 0.0f && car.f32(kRecoveryLeft) > 0.0f) {
        // The last step may leave a value just below zero, which ends the countdown.
        car.putf(kRecoveryLeft, car.f32(kRecoveryLeft) - kCrashFrameSeconds);
    }
}

}  // namespace velora::driving
