// The arcade scrolling list: one frame of the list step (the stick read,
// the glide, the edge classes, the cursor and the sprite's frame) over a
// four-row list that a held stick keeps moving from end to end, with the
// game routines answered by a small table (ns per frame).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "race_end/arcade_menus.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

void BM_ArcadeScrollFrame(benchmark::State& state) {
    PcRaceMemory memory;
    std::vector<std::uint8_t> list(2040), event(112), sprites(408), words(1856), low(0x100), upper(4), lower(4),
        variant(4), owner(0x600), smooth(0x20);
    memory.map(0x84A208, list.data(), list.size());
    memory.map(0x780440, event.data(), event.size());
    memory.map(0x844928, sprites.data(), sprites.size());
    memory.map(0x6898C0, words.data(), words.size());
    memory.map(0x628000, low.data(), low.size());
    memory.map(0x5A29E0, upper.data(), upper.size());
    memory.map(0x5C9404, lower.data(), lower.size());
    memory.map(0x780258, variant.data(), variant.size());
    memory.map(0x5E000000, owner.data(), owner.size());
    memory.map(0x5B4340, smooth.data(), smooth.size());
    using namespace arcade_list;
    memory.putf(kRowCentre, 0.5f);
    memory.putf(kStep, 1.0f);
    memory.putf(kScale, 2.03f);
    memory.putf(kMarginA, 1.93f);
    memory.putf(kMarginB, 2.17f);
    memory.putf(kStickSmall, 60.0f);
    memory.putf(kEdgeSpeed, 1.13f);
    memory.putf(kMoveSpeed, 2.1f);
    memory.putf(kBandUpper, 0.9f);
    memory.putf(kBandLower, -0.9f);
    memory.put8(kHoldSmall, 4);
    memory.put8(kHoldLarge, 7);
    memory.put32(0x689FB8, static_cast<u32>(-40));
    memory.put32(0x689FB4, 40);
    memory.put32(0x689FA4, 10);
    memory.putf(0x689FA0, 0.5f);
    memory.putf(0x5B4350, -1.0f);
    memory.putf(0x5B4354, 1.0f);
    std::array<std::uint8_t, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    int steer = 127;
    std::uint64_t frames = 0;
    PcRaceContext race{memory, stack, [&](const PcRaceCall& c) -> u32 {
                           switch (c.address) {
                           case 0x4035F0: return 0x5E000000;
                           case 0x453720:
                           case 0x453750: return static_cast<u32>(steer);
                           default: return 0;
                           }
                       }};
    arcade_list_4bee90(race, 0x2E0028, 4, 0x780440, 4.3f, 250.0f, 1080.0f, 7);
    for (auto _ : state) {
        arcade_scroll_4c0eb0(race, 0x780440, 0, 1);
        // Held one way for 200 frames, then the other.
        if (++frames % 200 == 0) steer = -steer;
        benchmark::DoNotOptimize(memory.f32(kShown));
    }
    state.counters["cursor"] = memory.u8(0x780440 + kCursor);
}
BENCHMARK(BM_ArcadeScrollFrame);

}  // namespace
