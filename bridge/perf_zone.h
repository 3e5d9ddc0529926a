// Named performance zones: counters of processor ticks and calls that the
// emulated platform and the native game code keep around stretches of work.
// They sit at the bottom of the folders so that any layer can time itself;
// the frame profile above them switches counting on and off per frame and
// prints the zones. None of this changes the game: it only reads clocks.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace velora::runtime {

// True while the current frame is counted; read by zone timing on any thread.
std::atomic<bool>& pc_perf_enabled();

}  // namespace velora::runtime

namespace velora::platform {

// The processor's tick counter and its frequency; a test may install its own.
struct PcPerfClock {
    std::uint64_t (*tick)() = nullptr;
    std::uint64_t frequency = 0;  // 0: the processor's report, else measured since start-up
};
PcPerfClock& pc_perf_clock();
std::uint64_t pc_perf_now();
std::uint64_t pc_perf_frequency();

// A named counter of processor ticks and calls, normally a function-local
// static of the code it measures; it registers itself at construction and
// lives to the end of the process.
struct PcPerfZone {
    const char* name;
    std::atomic<std::uint64_t> ticks{0};
    std::atomic<std::uint64_t> calls{0};
    explicit PcPerfZone(const char* zone_name);
    PcPerfZone(const PcPerfZone&) = delete;
    PcPerfZone& operator=(const PcPerfZone&) = delete;
};
// The registered zones in order of construction (a copy, taken under the
// registry's lock).
std::vector<PcPerfZone*> pc_perf_zones();

// Times a stretch of work into a zone when the current frame is counted at
// its start; work that starts outside a counted frame is not counted.
class PcPerfScope {
public:
    explicit PcPerfScope(PcPerfZone& zone)
        : zone_(zone), on_(velora::runtime::pc_perf_enabled().load(std::memory_order_relaxed)),
          start_(on_ ? pc_perf_now() : 0) {}
    ~PcPerfScope() {
        if (!on_) return;
        zone_.ticks.fetch_add(pc_perf_now() - start_, std::memory_order_relaxed);
        zone_.calls.fetch_add(1, std::memory_order_relaxed);
    }
    PcPerfScope(const PcPerfScope&) = delete;
    PcPerfScope& operator=(const PcPerfScope&) = delete;

private:
    PcPerfZone& zone_;
    bool on_;
    std::uint64_t start_;
};

}  // namespace velora::platform
