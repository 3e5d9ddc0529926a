// The race end's miles board and LAN ratings: one mode-34 frame (the board's
// counting step and its eight digits drawn by 0x497FA0) over a call service
// that answers at once (us_per_frame), and the ratings of an eight-player
// LAN result (us_per_update).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "race_end/gad_displays.h"
#include "race_end/lan_ratings.h"
#include "race_end/race_end_routines.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

// Pairs the address map with the storage behind it. Blocks start as zeros, so a field that a
// benchmark does not write reads as 0.
struct Blocks {
    std::vector<std::vector<std::uint8_t>> owned;
    PcRaceMemory memory;
    void block(u32 address, std::size_t length) {
        owned.emplace_back(length, 0);
        memory.map(address, owned.back().data(), length);
    }
};

// Runs the control and then the digit draw in each iteration, so us_per_frame covers both, along
// with the occasional restart below.
void BM_MilesBoardFrame(benchmark::State& state) {
    Blocks b;
    b.owned.reserve(16);
    // The first element is spelled out as a pair to fix the list's type; the bare braces after it
    // are converted to that type.
    for (auto [address, length] : {std::pair{0x780258u, 4u}, {0x84B900u, 1024u}, {0x836D18u, 20u}, {0x67F638u, 12u},
                                   {0x67EE38u, 28u}})
        b.block(address, length);
    PcRaceMemory& m = b.memory;
    // Eight digits, all different and none zero, so every place of the board has a figure to show.
    m.put32(0x84BCF4, 98765432);
    m.put32(0x67F638, 3);
    m.putf(0x67EE40, 540.0f);
    m.putf(0x67EE44, 210.0f);
    m.putf(0x67EE48, 32.0f);
    std::array<std::uint8_t, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    u32 draws = 0;
    // Answers 4 to one address and 0 to the rest. The counter is captured by reference, so it must
    // outlive race; passing it to DoNotOptimize keeps the counting from being removed.
    PcRaceContext race{m, stack, [&draws](const PcRaceCall& c) -> u32 {
                           if (c.address == 0x428880) return 4;
                           if (c.address == 0x429530) ++draws;
                           return 0;
                       }};
    std::uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // Zeroes both words at frames 0, 60, 120 and so on, so that a long run keeps repeating the
        // first 60 frames of counting instead of staying in the state reached at the end.
        if (frames % 60 == 0) {
            m.put32(0x836D1C, 0);
            m.put32(0x836D20, 0);
        }
        mode34_control_49b570(race);
        miles_digits_497fa0(race);
        benchmark::DoNotOptimize(draws);
        ++frames;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_frame"] = frames != 0 ? us / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_MilesBoardFrame);

// Measures one complete rating update per iteration, always from the same starting ratings.
void BM_LanRatingsEightPlayers(benchmark::State& state) {
    Blocks b;
    b.owned.reserve(16);
    for (auto [address, length] : {std::pair{0x5CED30u, 0xC8u}, {0x5B0424u, 4u}, {0x5B4440u, 4u}, {0x5B018Cu, 4u},
                                   {0x799D18u, 4u}, {0x7804B0u, 64u}, {0x7C23E0u, 1036u}, {0x7DE418u, 8192u},
                                   {0x83670Cu, 4u}, {0x84BD00u, 4u}})
        b.block(address, length);
    PcRaceMemory& m = b.memory;
    // Fills 96 bytes with a rising series, 100 to 2400. The single values written next lie at
    // offsets 0xB0 and above, so they do not overwrite it.
    for (u32 i = 0; i < 24; ++i) m.putf(0x5CED30 + 4 * i, 100.0f * static_cast<float>(i + 1));
    m.putf(0x5CEDE0, 0.0025f);
    m.putf(0x5CEDF4, 2100.0f);
    m.putf(0x5CEDF0, 2400.0f);
    m.putf(0x5B0424, 32.0f);
    m.putf(0x5B4440, 24.0f);
    m.putf(0x5B018C, 16.0f);
    // A pointer cell: the record it leads to is the 64-byte block at 0x7804B0, whose byte 16 is
    // set next.
    m.put32(0x799D18, 0x7804B0);
    m.put8(0x7804B0 + 16, 3);
    std::array<std::uint8_t, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    PcRaceContext race{m, stack, [](const PcRaceCall& c) -> u32 {
                           if (c.address == 0x456D60) return 8;
                           // Gives each of the eight players a different number, since 5 and 8
                           // share no factor: 0 to 7 become 0, 5, 2, 7, 4, 1, 6, 3. A multiplier
                           // such as 2 would give duplicates.
                           if (c.address == 0x45A0B0) return (c.args[0] * 5) % 8;
                           return 1;
                       }};
    std::uint64_t updates = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The ratings are written again before each update; otherwise an update would start from
        // the previous result and the input would drift during the run.
        m.putf(0x7C24F0, 1500.0f);
        // One float per 108-byte record: player 0 starts at 1200, player 7 at 1900.
        for (u32 i = 0; i < 8; ++i) m.putf(0x7DE438 + 108 * i, 1200.0f + 100.0f * static_cast<float>(i));
        lan_ratings_498410(race);
        benchmark::DoNotOptimize(m.u32(0x7C24F0));
        ++updates;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_update"] = updates != 0 ? us / static_cast<double>(updates) : 0.0;
}
BENCHMARK(BM_LanRatingsEightPlayers);

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
