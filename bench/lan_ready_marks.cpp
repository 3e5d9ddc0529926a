// A six-player LAN room's ready marks: the set's translation against the
// module's native row, over one network module with the room's session and
// players in place. Each reports us_per_call; the ratio is read from the two.
#include <benchmark/benchmark.h>

#include <vector>

#include "support/lan_ready_marks_rig.h"

// A named namespace: the benchmarks may be compiled as one unit.
namespace ready_marks_bench {

using velora::test_support::LanReadyMarksRig;

LanReadyMarksRig& six_players() {
    static LanReadyMarksRig* rig = [] {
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
    for (auto _ : state) {
        const auto o = Translated ? rig.translated(100, 40, 3) : rig.native(100, 40, 3);
        if (!o.ran || o.icons.size() != 7) state.SkipWithError("the room's marks were not drawn");
        benchmark::DoNotOptimize(o.eax);
    }
    state.counters["us_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LanReadyMarks<true>)->Name("BM_LanReadyMarksTranslated");
BENCHMARK(BM_LanReadyMarks<false>)->Name("BM_LanReadyMarksNative");

}  // namespace ready_marks_bench
