// A six-player LAN room's ready marks: the set's translation against the
// module's native row, over one network module with the room's session and
// players in place. Each reports us_per_call; the ratio is read from the two.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "race/race_end.h"
#include "support/lan_ready_marks_rig.h"
#include "support/synthetic_image.h"

// A named namespace: the benchmarks may be compiled as one unit.
namespace ready_marks_bench {

using velora::test_support::LanReadyMarksRig;

LanReadyMarksRig& six_players() {
    static LanReadyMarksRig* rig = [] {
        // The module's start reads the race end's words from the image: over
        // no image the race end latches and the marks run over a dead module.
        std::string why;
        velora::test_support::ensure_default_synthetic_image(&why);
        auto* r = new LanReadyMarksRig();
        std::vector<LanReadyMarksRig::Player> players(6);
        for (std::uint32_t i = 0; i < 6; ++i) {
            players[i].kind = static_cast<std::uint8_t>(i & 1);
            players[i].mark = 0.5f + static_cast<float>(i);
            players[i].sprite = i;
        }
        r->place(true, 6, players);
        return r;
    }();
    return *rig;
}

template <bool Translated>
void BM_LanReadyMarks(benchmark::State& state) {
    LanReadyMarksRig& rig = six_players();
    std::uint64_t calls = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const auto o = Translated ? rig.translated(100, 40, 3) : rig.native(100, 40, 3);
        if (!o.ran || o.icons.size() != 7) state.SkipWithError("the room's marks were not drawn");
        benchmark::DoNotOptimize(o.eax);
        ++calls;
    }
    const velora::platform::NativeRaceEnd& end = velora::platform::native_race_end(rig.context());
    if (end.fault_latched) state.SkipWithError(end.fault_text.c_str());
    state.counters["us_per_call"] =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(calls != 0 ? calls : 1);
}
BENCHMARK(BM_LanReadyMarks<true>)->Name("BM_LanReadyMarksTranslated");
BENCHMARK(BM_LanReadyMarks<false>)->Name("BM_LanReadyMarksNative");

}  // namespace ready_marks_bench
