// The frontend's per-frame work: one tick of a full sprite table, and the
// layout of a 64-character text into glyphs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend_text.h"
#include "frontend/frontend_toolkit.h"

namespace {

using namespace velora::platform;

// All 1,344 slots in use, looping over a long range so none ends.
void BM_SpriteTickFullTable(benchmark::State& state) {
    auto sprites = std::make_unique<FrontendSprites>();
    sprites->bind_timing(0x2C, {{1.0e6f, 0, 64, 48, 0}});
    for (std::uint32_t g = 0; g < FrontendSprites::kGroups; ++g)
        for (std::uint32_t i = 0; i < FrontendSprites::kGroupSize; ++i) sprites->create(0x2C0000, g, 0, -1, -1, false, 0);
    const FrontendSpriteClock clock{1, 1, 0};
    for (auto _ : state) {
        sprites->tick(clock);
        benchmark::DoNotOptimize(sprites->get(1343)->frame_time);
    }
    state.SetItemsProcessed(state.iterations() * FrontendSprites::kSlots);
    state.counters["ns_per_slot"] = benchmark::Counter(static_cast<double>(state.iterations() * FrontendSprites::kSlots),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpriteTickFullTable);

// A 96-glyph font with kerning; 64 printable characters.
void BM_TextDraw64(benchmark::State& state) {
    FrontendFont font;
    font.index = 9;
    font.metric_a = 16;
    font.metric_b = 16;
    font.first_char = 32;
    font.glyph_count = 96;
    font.value_a = 1.0f;
    for (std::uint32_t i = 0; i < 96; ++i) {
        font.glyphs.push_back(static_cast<std::uint8_t>(i == 0 ? 0 : 12));
        font.glyphs.push_back(static_cast<std::uint8_t>(11 + i % 3));
    }
    font.kerning.assign(96 * 96, 1);
    font.texture.width = 256;
    font.texture.height = 128;
    std::string text;
    for (int i = 0; i < 64; ++i) text.push_back(static_cast<char>('A' + i % 26));
    FrontendTextStyle style;
    std::vector<FrontendGlyph> glyphs;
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
