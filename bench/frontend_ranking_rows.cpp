// One frame of a ranking list of ten rows as a board shows it: the tick
// (every row's sprites ticked, the visible rows' sprites restarted, moved
// and given their matrices) and the display (the list clock, the visible
// rows' texts and name tickers as glyphs, the rank numbers as list
// images). The first page shows five rows; the second benchmark shows all
// ten, the most a frame draws.
#include <benchmark/benchmark.h>

#include <string>

#include "tests/frontend/ranking_rows_fixture.h"

namespace {

using namespace velora::ranking_rows_fixture;

std::unique_ptr<Rig> ten_rows(bool all_visible) {
    auto rig = std::make_unique<Rig>();
    rig->services.log = nullptr;
    rk::frontend_rankings_list_construct_51e080(rig->view(), rig->services);
    rk::frontend_rankings_list_reset_51c440(rig->view(), 0, false, rig->services);
    rig->owner_word(0, 1);
    for (std::int32_t i = 0; i < 10; ++i) {
        const std::string name = "DRIVER NUMBER " + std::to_string(i);
        rig->put_record(rk::R32, i, name, 1000000 + 7919 * static_cast<u32>(i), 83456 + 1000 * static_cast<u32>(i),
                        static_cast<std::uint8_t>(i), 0, static_cast<std::uint8_t>(i));
        rk::frontend_rankings_list_add_51e140(rig->view(), entry_words(0, 20 + i, 0, i), rig->services);
    }
    rk::frontend_rankings_list_fill_51f280(rig->view(), 0, 0, false, rig->services);
    if (all_visible)
        for (std::int32_t i = 0; i < 10; ++i) rig->row(rk::list::kBankB, i).put32(rk::row::kVisible, 1);
    rig->services.step = 1.0f;
    return rig;
}

void frame(benchmark::State& state, bool all_visible) {
    const auto rig = ten_rows(all_visible);
    for (auto _ : state) {
        velora::platform::frontend_rankings_clear_output(rig->state);
        rig->ui.error = 0;
        rk::frontend_rankings_list_tick_51ec80(rig->view(), rig->services);
        rk::frontend_rankings_list_display_51edc0(rig->view(), rig->state, rig->services);
        benchmark::DoNotOptimize(velora::platform::frontend_rankings_output(rig->state).glyphs.data());
        rig->sprites->tick({1, 0, 0});
    }
    const auto& out = velora::platform::frontend_rankings_output(rig->state);
    state.counters["glyphs"] = static_cast<double>(out.glyphs.size());
    state.counters["images"] = static_cast<double>(out.images.size());
}

void BM_RankingListFrameTenRowsOnePage(benchmark::State& state) { frame(state, false); }
void BM_RankingListFrameTenRowsAllShown(benchmark::State& state) { frame(state, true); }

}  // namespace

BENCHMARK(BM_RankingListFrameTenRowsOnePage);
BENCHMARK(BM_RankingListFrameTenRowsAllShown);
