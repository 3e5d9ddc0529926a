#include "bridge/perf_zone.h"

#include <chrono>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define VLR_HAVE_TSC 1
#else
#define VLR_HAVE_TSC 0
#endif

namespace velora::runtime {

std::atomic<bool>& pc_perf_enabled() {
    static std::atomic<bool> enabled{false};
    return enabled;
}

}  // namespace velora::runtime

namespace velora::platform {

namespace {

std::uint64_t steady_ns() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The processor's tick counter; without one, the steady clock in
// nanoseconds stands in.
std::uint64_t read_tsc() {
#if VLR_HAVE_TSC
    return __rdtsc();
#else
    return steady_ns();
#endif
}

struct ZoneRegistry {
    std::mutex lock;
    std::vector<PcPerfZone*> zones;
};

ZoneRegistry& zone_registry() {
    // Never destroyed: zones of other threads may still register late in exit.
    static ZoneRegistry* r = new ZoneRegistry;
    return *r;
}

// The counter's frequency as the processor reports it (the time-stamp
// counter leaf: crystal clock times the counter's ratio), or 0 when it does
// not say.
std::uint64_t reported_tsc_frequency() {
#if VLR_HAVE_TSC
    unsigned int max_leaf = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(0, &max_leaf, &b, &c, &d) || max_leaf < 0x15) return 0;
    unsigned int denominator = 0, numerator = 0, crystal = 0;
    if (!__get_cpuid_count(0x15, 0, &denominator, &numerator, &crystal, &d)) return 0;
    if (denominator == 0 || numerator == 0 || crystal == 0) return 0;
    return static_cast<std::uint64_t>(crystal) * numerator / denominator;
#else
    return 1000000000ull;
#endif
}

// A pair of readings taken while the program starts, so that the frequency
// can later be measured over the whole time since then instead of over a
// sleep of its own inside a frame.
struct Anchor {
    std::uint64_t ticks;
    std::uint64_t ns;
};
const Anchor g_anchor{read_tsc(), steady_ns()};

// Below this much time since the anchor a measurement is too coarse to keep.
constexpr std::uint64_t kSettledNs = 1000000000ull;
// The least time a measurement spans; only a call in the program's first
// milliseconds waits for the rest of it.
constexpr std::uint64_t kShortestNs = 2000000ull;

std::uint64_t measured_tsc_frequency(bool& settled) {
    std::uint64_t ns = steady_ns();
    if (ns - g_anchor.ns < kShortestNs) {
        while (steady_ns() - g_anchor.ns < kShortestNs) {
        }
        ns = steady_ns();
    }
    const std::uint64_t ticks = read_tsc();
    const std::uint64_t elapsed = ns - g_anchor.ns;
    settled = elapsed >= kSettledNs;
    if (ticks <= g_anchor.ticks || elapsed == 0) return 1000000000ull;
    return static_cast<std::uint64_t>(static_cast<double>(ticks - g_anchor.ticks) * 1e9 / static_cast<double>(elapsed));
}

}  // namespace

PcPerfClock& pc_perf_clock() {
    static PcPerfClock clock{&read_tsc, 0};
    return clock;
}

std::uint64_t pc_perf_now() {
    PcPerfClock& clock = pc_perf_clock();
    return clock.tick ? clock.tick() : read_tsc();
}

std::uint64_t pc_perf_frequency() {
    PcPerfClock& clock = pc_perf_clock();
    if (clock.frequency != 0) return clock.frequency;
    if (const std::uint64_t reported = reported_tsc_frequency()) return clock.frequency = reported;
    // Measured against the steady clock since start-up; kept once the span
    // is long enough to be exact, measured again on each call before that.
    bool settled = false;
    const std::uint64_t measured = measured_tsc_frequency(settled);
    if (settled) clock.frequency = measured;
    return measured;
}

PcPerfZone::PcPerfZone(const char* zone_name) : name(zone_name) {
    ZoneRegistry& r = zone_registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.zones.push_back(this);
}

std::vector<PcPerfZone*> pc_perf_zones() {
    ZoneRegistry& r = zone_registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.zones;
}

}  // namespace velora::platform
