// One frame of the ghost board showing its fifteen ghost entries and of the
// course board showing a course's ten entries: control (hints, markers,
// carousel tick, title, input, list tick) then display (list, texts), as the
// runtime runs them every frame while the board stays.
#include <benchmark/benchmark.h>

#include <memory>

#include "frontend/frontend_rankings_ghosts_courses.h"
#include "tests/frontend/ranking_rows_fixture.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::ranking_rows_fixture;

using Slot = bool (*)(vp::FrontendRankings&, vp::FrontendRankingServices&);
using Control = bool (*)(vp::FrontendRankings&, vp::FrontendRankingServices&, std::uint32_t&);

bool accept_sound(void*, std::uint32_t) { return true; }

// What the image would give the course board.
void place_course_table() {
    const std::uint32_t frames[13][2] = {{0, 10},    {10, 10},   {10, 40},   {40, 40},   {40, 70},
                                         {70, 70},   {70, 100},  {100, 100}, {100, 130}, {130, 130},
                                         {130, 160}, {160, 160}, {160, 130}};
    for (std::size_t i = 0; i < 13; ++i) rk::Carousel5ca3c8[i] = {0x44002C, frames[i][0], frames[i][1]};
}

void frame(benchmark::State& bench, std::uint32_t owner_word, Slot construct, Slot init, Control control,
           Slot display) {
    place_course_table();
    auto rig = std::make_unique<Rig>();
    rig->services.log = nullptr;
    rig->ui.sound.play = accept_sound;
    rk::owner_word_set(rig->services.owner, owner_word);
    rig->state.buffer.assign(163740, 0);
    if (!construct(rig->state, rig->services) || !init(rig->state, rig->services)) {
        bench.SkipWithError("the board did not open");
        return;
    }
    for (auto _ : bench) {
        rig->ui.error = 0;
        std::uint32_t out = 0;
        const bool ok = control(rig->state, rig->services, out) && display(rig->state, rig->services);
        benchmark::DoNotOptimize(ok);
        rig->sprites->tick({1, 0, 0});
    }
    bench.counters["glyphs"] = static_cast<double>(vp::frontend_rankings_output(rig->state).glyphs.size());
}

void BM_GhostBoardFrameFifteenGhosts(benchmark::State& bench) {
    frame(bench, 0x80, vp::frontend_ghosts_construct_4cebf0, vp::frontend_ghosts_init_4cece0,
          vp::frontend_ghosts_control_4cef30, vp::frontend_ghosts_display_4ce3b0);
}

void BM_CourseBoardFrameTenEntries(benchmark::State& bench) {
    frame(bench, 0x80, vp::frontend_courses_construct_4d05e0, vp::frontend_courses_init_4d01a0,
          vp::frontend_courses_control_4d06d0, vp::frontend_courses_display_4cfb10);
}

}  // namespace

BENCHMARK(BM_GhostBoardFrameFifteenGhosts);
BENCHMARK(BM_CourseBoardFrameTenEntries);

}  // namespace VLR_UNITY_ID
}  // namespace
