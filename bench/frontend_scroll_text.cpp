// A settings column of four scrolling labels, each a 99-character text
// scrolling in a 131-pixel window, drawn as each frame of the title
// settings does: the marquee step and both clipped copies as glyphs.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frontend/frontend_scroll_text.h"
#include "tests/frontend/widget_fixture.h"

namespace {

using namespace velora::platform;

void BM_ScrollTextFourLabels(benchmark::State& state) {
    FrontendFontPack pack;
    pack.fonts[9] = velora::widget_fixture::printable_font(16, 256, 128, [](std::uint32_t i) {
        return std::pair<std::uint32_t, std::uint32_t>(i == 0 ? 0 : 8, 8 + i % 4);
    });
    const FrontendFont* font = &pack.fonts[9];
    std::array<std::array<std::uint8_t, scroll_text::kSize>, 4> labels{};
    std::string text;
    for (std::size_t i = 0; i < 99; ++i) text.push_back(static_cast<char>('A' + i % 26));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const velora::driving::Bytes view(labels[i].data(), labels[i].size());
        frontend_scroll_text_init_4edaf0(view, font, text, 321, static_cast<std::int32_t>(161 + 16 * i), 131,
                                         0xFF3F474A);
    }
    std::vector<FrontendGlyph> glyphs;
    glyphs.reserve(512);
    for (auto _ : state) {
        glyphs.clear();
        for (auto& label : labels)
            benchmark::DoNotOptimize(
                frontend_scroll_text_draw_4edb90(velora::driving::Bytes(label.data(), label.size()), font, glyphs));
    }
    state.counters["glyphs"] = static_cast<double>(glyphs.size());
    // Frames per second scaled to frames per microsecond.
    state.counters["frames_per_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 1.0e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScrollTextFourLabels);

}  // namespace
