// The frontend's per-frame work: one tick of a full sprite table, and the
// layout of a 64-character text into glyphs.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontend/frontend_text.h"
#include "frontend/frontend_toolkit.h"
#include "tests/frontend/widget_fixture.h"

namespace {

using namespace velora::platform;

// All 1,344 slots in use, looping over a long range so none ends.
void BM_SpriteTickFullTable(benchmark::State& state) {
    auto sprites = std::make_unique<FrontendSprites>();
    sprites->bind_timing(0x2C, {{1.0e6f, 0, 64, 48, 0}});
    // One create per slot fills every group, so the tick finds no free slot to skip.
    for (std::uint32_t g = 0; g < FrontendSprites::kGroups; ++g)
        for (std::uint32_t i = 0; i < FrontendSprites::kGroupSize; ++i) sprites->create(0x2C0000, g, 0, -1, -1, false, 0);
    const FrontendSpriteClock clock{1, 1, 0};
    for (auto _ : state) {
        sprites->tick(clock);
        // 1343 is the last index of the 1,344 slots; reading it after the tick keeps the result
        // observed.
        benchmark::DoNotOptimize(sprites->get(1343)->frame_time);
    }
    state.SetItemsProcessed(state.iterations() * FrontendSprites::kSlots);
    // The rate is slots per second, and the inversion turns it into seconds per slot: 1,344,000
    // slots in 1.344 ms give 1e9 per second, shown as 1n.
    state.counters["ns_per_slot"] = benchmark::Counter(static_cast<double>(state.iterations() * FrontendSprites::kSlots),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpriteTickFullTable);

// A 96-glyph font with kerning; 64 printable characters.
void BM_TextDraw64(benchmark::State& state) {
    // Glyph 0 gets the pair 0 and 11, glyph 1 gets 12 and 12, glyph 2 gets 12 and 13, then the
    // second value starts again at 11.
    const FrontendFont font = velora::widget_fixture::printable_font(16, 256, 128, [](std::uint32_t i) {
        return std::pair<std::uint32_t, std::uint32_t>(i == 0 ? 0 : 12, 11 + i % 3);
    }, 1, 1.0f);
    std::string text;
    // The letters wrap after Z, so the text is the alphabet twice and then A to L.
    for (int i = 0; i < 64; ++i) text.push_back(static_cast<char>('A' + i % 26));
    FrontendTextStyle style;
    std::vector<FrontendGlyph> glyphs;
    // Room for one glyph per character is taken up front, and clearing keeps it, so the loop does
    // not time allocations.
    glyphs.reserve(64);
    for (auto _ : state) {
        glyphs.clear();
        benchmark::DoNotOptimize(frontend_text_draw(font, 9, style, FrontendTextCursor{0, 0, 0}, text, glyphs));
    }
    state.counters["ns_per_glyph"] = benchmark::Counter(static_cast<double>(state.iterations() * 64),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TextDraw64);

}  // namespace
