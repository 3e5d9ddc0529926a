/*
 * Turns ticks into seconds, takes the milliseconds from what a single-precision copy holds beyond
 * the whole seconds, and packs the fields; the second routine sums such fields back.
 */
#include "bridge/time_split.h"

#include "bridge/checked_convert.h"

namespace velora::driving {

std::uint64_t pc_time_split_449b30(unsigned frames, float fraction) {
    const double t = (static_cast<double>(frames) + static_cast<double>(fraction)) * 0.016611294820904732;
    const float ts = static_cast<float>(t);
    std::uint32_t s = static_cast<std::uint32_t>(truncate_or(t, 0));
    float ms = (ts - static_cast<float>(static_cast<std::uint16_t>(s))) * 1000.0f;
    if (ms < 0.0f) {
        ms += 1000.0f;
        s -= 1;
    }
    // The 64-bit truncation's indefinite for NaN or out of range.
    const std::uint64_t m = (ms >= -9223372036854775808.0f && ms < 9223372036854775808.0f)
                                ? static_cast<std::uint64_t>(static_cast<std::int64_t>(ms))
                                : 0x8000000000000000ull;
    std::uint16_t field;
    // Rounding to single can reach the next second: 32508 ticks give t just under 540, so s is 539
    // but ts is 540 and ms 1000, carried here to 540 s and 0 ms.
    if (static_cast<std::uint16_t>(m) >= 1000) {
        field = static_cast<std::uint16_t>(m - 1000);
        s += 1;
    } else {
        field = static_cast<std::uint16_t>(m);
    }
    // Seconds wrap at 65536, so hours never pass 18.
    const std::uint32_t s16 = static_cast<std::uint16_t>(s);
    const std::uint64_t hours = s16 / 3600;
    const std::uint64_t minutes = (s16 / 60) % 60;
    const std::uint64_t seconds = s16 - (s16 / 60) * 60;
    return hours | minutes << 16 | seconds << 32 | static_cast<std::uint64_t>(field) << 48;
}

// Fields are not range-checked: 90 seconds and 5 milliseconds give 90005.
unsigned pc_time_join_449c10(unsigned short hours, unsigned short minutes, unsigned short seconds,
                             unsigned short milliseconds) {
    return ((static_cast<unsigned>(hours) * 60u + minutes) * 60u + seconds) * 1000u + milliseconds;
}

}  // namespace velora::driving
