/*
 * Evaluates a keyed channel at time t as a cubic Hermite curve. Sampling refuses an empty channel,
 * searches for the two keys around t, then blends their values and slopes. Before the first key
 * and after the last, the pair collapses to one key, whose value is held. The floats of a key are
 * its time, value, incoming slope and outgoing slope.
 */
#include "bridge/crash_channel.h"

#include <stdexcept>

namespace velora::driving {

namespace {

float key_time(Bytes keys, std::uint64_t index) { return keys.f32(static_cast<std::size_t>(index * kCrashKeyBytes)); }

std::uint64_t whole_keys(Bytes keys) { return keys.size / kCrashKeyBytes; }


X87 interpolate(Bytes keys, std::uint64_t lower, std::uint64_t upper, float t) {
    const std::uint64_t n = whole_keys(keys);
    if (lower >= n || upper >= n) throw std::out_of_range("crash key index");
    const std::size_t k0 = static_cast<std::size_t>(lower * kCrashKeyBytes);
    const std::size_t k1 = static_cast<std::size_t>(upper * kCrashKeyBytes);
    // A single key has no interval, so its value is returned before the division below.
    if (lower == upper) return X87(keys.f32(k0 + 4));
    // With an interval of 2 and x = 1: a = 0.5, b = c = 0.25, d = 0.5, which gives h00 = h01 =
    // 0.5, h10 = 0.25 and h11 = -0.25.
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
    pc_require_crash_keys(channel);
    PcCrashCursor cursor{channel.count, channel.keys, 0, true, 0, true};
    pc_find_crash_segment(cursor, t);
    return interpolate(channel.keys, cursor.lower, cursor.upper, t);
}

}  // namespace

void pc_require_crash_keys(const PcCrashChannel& channel) {
    if (channel.count <= 0) throw std::out_of_range("crash sampler needs at least one key");
}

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
    // All n keys from upper onward must lie in the view; u > keys is tested first so that the
    // subtraction cannot wrap.
    if (cursor.lower >= keys || u > keys || keys - u < static_cast<std::uint64_t>(n))
        throw std::out_of_range("crash cursor outside keys");
    const std::uint64_t last = u + static_cast<std::uint64_t>(n) - 1;
    for (std::uint64_t i = u; i < last; ++i) {
        if (key_time(cursor.keys, i) >= t) {
            cursor.upper = i;
            // At the starting key lower stays as the caller set it; sampling starts both at 0, so
            // an early t yields key 0 alone.
            if (i != u) cursor.lower = i - 1;
            return;
        }
    }
    cursor.upper = last;
    if (n > 1) cursor.lower = last - 1;
    // The loop does not test the last key. With times 0, 0.3 and 0.6, t = 0.4 gives lower 1 and
    // upper 2, while t = 0.7 makes both 2.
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

}  // namespace velora::driving
