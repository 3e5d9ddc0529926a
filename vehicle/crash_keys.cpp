#include "vehicle/crash_keys.h"

#include <stdexcept>

namespace velora::driving {

namespace {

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

float key_time(Bytes keys, std::uint64_t index) { return keys.f32(static_cast<std::size_t>(index * kCrashKeyBytes)); }

std::uint64_t whole_keys(Bytes keys) { return keys.size / kCrashKeyBytes; }

void require_keys(const PcCrashChannel& channel) {
    if (channel.count <= 0) throw std::out_of_range("crash sampler needs at least one key");
}

std::uint32_t table_index(std::uint32_t kind) {
    if (kind & 0x80u) throw std::out_of_range("negative signed-byte crash-table index");
    return kind & 0x7Fu;
}

X87 interpolate(Bytes keys, std::uint64_t lower, std::uint64_t upper, float t) {
    const std::uint64_t n = whole_keys(keys);
    if (lower >= n || upper >= n) throw std::out_of_range("crash key index");
    const std::size_t k0 = static_cast<std::size_t>(lower * kCrashKeyBytes);
    const std::size_t k1 = static_cast<std::size_t>(upper * kCrashKeyBytes);
    if (lower == upper) return X87(keys.f32(k0 + 4));
    const float x = t - keys.f32(k0);
    const float a = 1.0f / (keys.f32(k1) - keys.f32(k0));
    const float xx = x * x;
    const float b = xx * (a * a);
    const float c = x * b;
    const float d = xx * a;
    // The tangent terms carry the key interval already; the c - d of the
    // in-tangent term stays on the stack unrounded to single.
    const X87 h10 = ((X87(c) - X87(d)) - X87(d)) + X87(x);
    const X87 h11 = X87(c) - X87(d);
    const float ac = a * c;
    const float b3 = 3.0f * b;
    const float ac2 = ac * 2.0f;
    const X87 h00 = (X87(ac2) - X87(b3)) + X87(1.0f);
    const X87 h01 = X87(b3) - X87(ac2);
    return ((h10 * X87(keys.f32(k0 + 12)) + h00 * X87(keys.f32(k0 + 4))) + h01 * X87(keys.f32(k1 + 4))) +
           h11 * X87(keys.f32(k1 + 8));
}

X87 sample(const PcCrashChannel& channel, float t) {
    require_keys(channel);
    PcCrashCursor cursor{channel.count, channel.keys, 0, true, 0, true};
    pc_find_crash_segment(cursor, t);
    return interpolate(channel.keys, cursor.lower, cursor.upper, t);
}

}  // namespace

void pc_find_crash_segment(PcCrashCursor& cursor, float t) {
    const std::int16_t n = cursor.count;
    if (n < 0) throw std::out_of_range("negative crash-key count");
    if (n == 0) {
        cursor.lower_valid = false;
        cursor.upper_valid = false;
        return;
    }
    if (!cursor.lower_valid || !cursor.upper_valid) throw std::out_of_range("missing crash-key cursor");
    const std::uint64_t u = cursor.upper;
    const std::uint64_t keys = whole_keys(cursor.keys);
    if (cursor.lower >= keys || u > keys || keys - u < static_cast<std::uint64_t>(n))
        throw std::out_of_range("crash cursor outside keys");
    const std::uint64_t last = u + static_cast<std::uint64_t>(n) - 1;
    for (std::uint64_t i = u; i < last; ++i) {
        if (key_time(cursor.keys, i) >= t) {
            cursor.upper = i;
            if (i != u) cursor.lower = i - 1;
            return;
        }
    }
    cursor.upper = last;
    if (n > 1) cursor.lower = last - 1;
    if (t > key_time(cursor.keys, last)) cursor.lower = last;
}

X87 pc_interpolate_crash_keys(Bytes keys, std::uint64_t lower, std::uint64_t upper, float t) {
    return interpolate(keys, lower, upper, t);
}
X87 pc_interpolate_crash_keys_x87(Bytes keys, std::uint64_t lower, std::uint64_t upper, float t) {
    return interpolate(keys, lower, upper, t);
}
X87 pc_sample_crash_channel(const PcCrashChannel& channel, float t) { return sample(channel, t); }
X87 pc_sample_crash_channel_x87(const PcCrashChannel& channel, float t) { return sample(channel, t); }

void pc_sample_crash_pose(const PcCrashPoseSet& channels, float t, Bytes position, Bytes rotation) {
    for (const PcCrashChannel& channel : channels) require_keys(channel);
    position.require(12);
    rotation.require(12);
    std::array<float, 6> values{};
    for (std::size_t i = 0; i < 6; ++i) values[i] = sample(channels[i], t).stored();
    for (std::size_t i = 0; i < 3; ++i) {
        position.putf(i * 4, values[i]);
        rotation.putf(i * 4, values[i + 3]);
    }
}

float pc_crash_duration(const PcCrashTables& tables, std::uint32_t kind) {
    return tables.durations.f32(table_index(kind) * 8u + 4u);
}

float pc_crash_recovery_duration(const PcCrashTables& tables, std::uint32_t kind) {
    return tables.recoveries.f32(table_index(kind) * 12u);
}

// 0x4A2400
void pc_advance_crash_state(Bytes car, const PcCrashTables& tables) {
    car.require(kCrashAdvanceCarBytes);
    const float left = car.f32(kCrashLeft);
    const float after = left - kCrashFrameSeconds;
    std::uint32_t crash_flags = car.u32(kCrashFlags);
    const std::uint32_t kind = (crash_flags >> 2) & 31u;
    float recovery = 0.0f;
    if (left > 0.0f) {
        if (after > 0.0f) {
            if (kind >= tables.poses.size()) throw std::out_of_range("missing crash pose");
            for (const PcCrashChannel& channel : tables.poses[kind]) require_keys(channel);
        } else {
            recovery = pc_crash_recovery_duration(tables, kind);
        }
    }
    std::uint32_t car_flags = car.u32(kCarFlags) & ~0x80000000u;
    car.put32(kCarFlags, car_flags);
    if (left > 0.0f) {
        car.putf(kCrashLeft, after);
        const float pose_time = car.f32(kPoseTime);
        if (pose_time > 0.0f) crash_flags &= ~1u;
        car.put32(kCrashFrames, car.u32(kCrashFrames) + 1u);
        car.putf(kPoseTime, pose_time + car.f32(kPoseRate) * kCrashFrameSeconds);
        if (after <= 0.0f) {
            crash_flags &= ~0x382u;  // entered and mirror bits; the kind stays
            car.putf(kCrashLeft, 0.0f);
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
            if (mirror == 2) {
                negate(0);
                negate(1);
            } else if (mirror == 1) {
                negate(1);
                negate(2);
            }
        }
    } else if (left <= 0.0f && car.f32(kRecoveryLeft) > 0.0f) {
        car.putf(kRecoveryLeft, car.f32(kRecoveryLeft) - kCrashFrameSeconds);
    }
}

}  // namespace velora::driving
