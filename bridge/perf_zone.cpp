#include "bridge/perf_zone.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <x86intrin.h>

namespace velora::runtime {

std::atomic<bool>& pc_perf_enabled() {
    static std::atomic<bool> enabled{false};
    return enabled;
}

}  // namespace velora::runtime

namespace velora::platform {

namespace {

std::uint64_t read_tsc() { return __rdtsc(); }

struct ZoneRegistry {
    std::mutex lock;
    std::vector<PcPerfZone*> zones;
};

ZoneRegistry& registry() {
    // Never destroyed: zones of other threads may still register late in exit.
    static ZoneRegistry* r = new ZoneRegistry;
    return *r;
}

std::uint64_t measure_tsc_frequency() {
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    const std::uint64_t c0 = read_tsc();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto t1 = clock::now();
    const std::uint64_t c1 = read_tsc();
    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    if (seconds <= 0 || c1 <= c0) return 1000000000ull;
    return static_cast<std::uint64_t>(static_cast<double>(c1 - c0) / seconds);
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
    if (clock.frequency == 0) clock.frequency = measure_tsc_frequency();
    return clock.frequency;
}

PcPerfZone::PcPerfZone(const char* zone_name) : name(zone_name) {
    ZoneRegistry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.zones.push_back(this);
}

std::vector<PcPerfZone*> pc_perf_zones() {
    ZoneRegistry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.zones;
}

}  // namespace velora::platform
