/*
 * Replaces a platform record's tick source with a clock that advances one fixed period per drawn
 * frame, so time read through it depends on the frame count and not on real time.
 */
#include "app/frame_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velora::runtime {

namespace {

struct FixedClock {
    bool fixed = false;
    double period = 1e9;
    std::function<std::uint64_t()> frames;
};

FixedClock& fixed_clock() {
    static FixedClock clock;
    return clock;
}

std::uint64_t fixed_ticks(void*) {
    FixedClock& clock = fixed_clock();
    return fixed_step_ticks(clock.period, clock.frames ? clock.frames() : 0);
}

std::uint64_t fixed_frequency(void*) { return 1000000000ull; }

}  // namespace

double fixed_step_period_ns(const char* value) {
    double hz = value ? std::strtod(value, nullptr) : 0.0;
    if (std::isnan(hz)) hz = 0.0;
    // Unset, unreadable and lower rates all become 1 Hz; 60 gives about 16666667 ns.
    return 1e9 / std::max(1.0, hz);
}

std::uint64_t fixed_step_ticks(double period_ns, std::uint64_t drawn_frames) {
    const double ticks = period_ns * static_cast<double>(drawn_frames);
    // Written as a negation so that NaN also gives 0.
    if (!(ticks >= 0.0)) return 0;
    if (ticks >= 18446744073709551615.0) return ~std::uint64_t{0};
    return static_cast<std::uint64_t>(ticks);
}

void install_fixed_step_clock(platform::NativeRuntimePlatform& record, std::function<std::uint64_t()> drawn_frames) {
    FixedClock& clock = fixed_clock();
    // Only the first call sets the period and frame source; later calls point their record at the
    // same clock.
    if (!clock.fixed) {
        clock.fixed = true;
        clock.period = fixed_step_period_ns(std::getenv("VLR_HOST_FRAME_HZ"));
        clock.frames = std::move(drawn_frames);
    }
    record.ticks = &fixed_ticks;
    record.frequency = &fixed_frequency;
}

}  // namespace velora::runtime
