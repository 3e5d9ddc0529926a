// The display of a text widget holding 512 characters of words, wrapped to
// a 440-pixel box: the wrap into the line table and the layout of every
// line into glyphs, as each frame of a message box does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontend/frontend_text_widget.h"
#include "tests/frontend/widget_fixture.h"

namespace {

using namespace velora::platform;

FrontendFontPack bench_fonts() {
    FrontendFontPack pack;
    pack.fonts[9] = velora::widget_fixture::printable_font(16, 256, 128, [](std::uint32_t i) {
        return std::pair<std::uint32_t, std::uint32_t>(i == 0 ? 0 : 8, 8 + i % 4);
    }, 1);
    return pack;
}

void BM_TextWidgetWrapped512(benchmark::State& state) {
    const FrontendFontPack fonts = bench_fonts();
    std::vector<std::uint8_t> widget(text_widget::kSize, 0);
    const velora::driving::Bytes view(widget.data(), widget.size());
    std::uint32_t previous = 0;
    title_widget_construct_48e590(view, previous);
    const char* words[] = {"race", "the", "coast", "road", "before", "sunset", "and", "keep", "your", "lead"};
    std::string text;
    for (std::size_t i = 0; text.size() < 512; ++i) {
        text += words[i % 10];
        text += ' ';
    }
    text.resize(512);
    frontend_text_set_48f280(view, text, 9, 0xFFFFFFFF);
    const std::uint32_t box[4] = {100, 40, 540, 440};
    frontend_text_setter(0x48EEE0, view, box, 4);
    view.putf(text_widget::kX, 100.0f);
    view.putf(text_widget::kY, 40.0f);

    auto lines = std::make_unique<FrontendTextLines>();
    std::vector<FrontendGlyph> glyphs;
    glyphs.reserve(1024);
    std::size_t per_display = 0;
    for (auto _ : state) {
        glyphs.clear();
        benchmark::DoNotOptimize(frontend_text_display_48f3c0(view, &fonts, *lines, glyphs));
        per_display = glyphs.size();
    }
    state.counters["glyphs"] = static_cast<double>(per_display);
    // Items per second scaled to items per microsecond.
    state.counters["glyphs_per_us"] =
        benchmark::Counter(static_cast<double>(state.iterations() * per_display) / 1.0e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TextWidgetWrapped512);

}  // namespace
