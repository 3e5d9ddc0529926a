// One frame of the rankings board as the runtime runs it: the control with
// no input (hints, markers, owner pair, carousel tick, filter title, input
// mapping, list tick) and the display (list clock, row texts and name
// tickers, the two text widgets). Mode 1 on item 2 shows the ten-row list
// (six rows visible); mode 4 the six ranking rows. The modes menu's frame
// is its control alone (it has no display).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "frontend/frontend_rankings_rankings_modes.h"
#include "tests/frontend/ranking_boards_fixture.h"

namespace {

using namespace velora::ranking_boards_fixture;
namespace pfl = velora::platform;

// A name and a time in the common block's record at `base` + `size` x `n`.
void put_record(Rig& rig, std::size_t base, std::size_t size, std::size_t n, std::uint32_t time) {
    std::uint8_t* record = rig.common->data() + base + size * n;
    const std::string name = "DRIVER " + std::to_string(n);
    std::memcpy(record, name.data(), name.size());
    std::memcpy(record + 20, &time, 4);
}

std::unique_ptr<Rig> opened(u32 owner_word) {
    auto rig = std::make_unique<Rig>();
    // The rows the two lists read: ten of the 32-byte variant table at
    // 0x0C84, five of the 48-byte table at 0x2804 and the first of the
    // 88-byte table.
    for (std::size_t n = 0; n < 10; ++n) put_record(*rig, 0x0C84, 32, n, 83456 + 1000 * static_cast<u32>(n));
    for (std::size_t n = 0; n < 50; n += 10) put_record(*rig, 0x2804, 48, n, 93456 + 100 * static_cast<u32>(n));
    put_record(*rig, 0x9154, 88, 0, 99999);
    rig->set_owner_word(owner_word);
    rig->unlock(204);
    pfl::frontend_rankings_construct_4cb300(rig->state, rig->services());
    pfl::frontend_rankings_init_4caf80(rig->state, rig->services());
    return rig;
}

void board_frame(benchmark::State& state, u32 owner_word) {
    const auto rig = opened(owner_word);
    u32 out = 0;
    bool ok = true;
    for (auto _ : state) {
        pfl::FrontendRankingServices& sv = rig->services();
        sv.log = nullptr;
        ok = pfl::frontend_rankings_control_4cb480(rig->state, sv, out) && ok;
        ok = pfl::frontend_rankings_display_4cc390(rig->state, sv) && ok;
        benchmark::DoNotOptimize(pfl::frontend_rankings_output(rig->state).glyphs.data());
        rig->sprites->tick({1, 0, 0});
    }
    if (!ok) state.SkipWithError("the board refused a frame");
    state.counters["glyphs"] = static_cast<double>(pfl::frontend_rankings_output(rig->state).glyphs.size());
}

void BM_RankingsBoardFrameTenRows(benchmark::State& state) { board_frame(state, 0x20 | 2); }
void BM_RankingsBoardFrameSixRankingRows(benchmark::State& state) { board_frame(state, 0x80); }

void BM_ModesMenuFrame(benchmark::State& state) {
    Rig rig;
    pfl::frontend_modes_construct_4ce170(rig.state, rig.services());
    pfl::frontend_modes_init_4cdc10(rig.state, rig.services());
    u32 out = 0;
    bool ok = true;
    for (auto _ : state) {
        pfl::FrontendRankingServices& sv = rig.services();
        sv.log = nullptr;
        ok = pfl::frontend_modes_control_4cdf40(rig.state, sv, out) && ok;
        rig.sprites->tick({1, 0, 0});
    }
    if (!ok) state.SkipWithError("the menu refused a frame");
}

}  // namespace

BENCHMARK(BM_RankingsBoardFrameTenRows);
BENCHMARK(BM_RankingsBoardFrameSixRankingRows);
BENCHMARK(BM_ModesMenuFrame);
