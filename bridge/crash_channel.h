// Key channels: a count of 16-byte keys (time, value, in and out tangents)
// sampled by a Hermite curve with the x87's rounding. The crash tumbles of
// the cars and the goal camera's motion both sample them.
#pragma once

#include <cstdint>

#include "bridge/bytes.h"
#include "bridge/x87.h"

namespace velora::driving {

inline constexpr std::size_t kCrashKeyBytes = 16;  // time, value, in, out

struct PcCrashChannel {
    std::int16_t count = 0;
    Bytes keys;  // count x 16 bytes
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
// A channel without keys: std::out_of_range "crash sampler needs at least
// one key".
void pc_require_crash_keys(const PcCrashChannel& channel);

}  // namespace velora::driving
