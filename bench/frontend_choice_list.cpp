// One frame of a choice list of 96 sprite rows with markers, unscrolled:
// the walk of the chain, the two sprite resets of every row and the
// configure and commit of each row's sprite and marker, as a menu's display
// does each frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "frontend/frontend_choice_list.h"
#include "frontend/frontend_list.h"
#include "tests/frontend/widget_fixture.h"

namespace {

using namespace velora::platform;

void BM_ChoiceListDisplay96(benchmark::State& state) {
    auto sprites = std::make_unique<FrontendSprites>();
    sprites->bind_timing(0x2B, std::vector<FrontendSpriteTiming>(2, FrontendSpriteTiming{40, 0, 32, 32, 0}));
    std::shared_ptr<FrontendUiResources> shared_ui = std::make_shared<FrontendUiResources>();
    FrontendUiResources& ui = *shared_ui;
    ui.sprites = sprites.get();
    std::vector<std::uint8_t> bytes(choice_list::kSize);
    title_transform_construct_48e310(bytes.data(), bytes.size());
    FrontendChoiceList list(velora::driving::Bytes(bytes.data(), bytes.size()), shared_ui, nullptr);
    const std::vector<FrontendSpriteEntry> table = {{0x2B0000, 0, 19}, {0x2B0000, 19, 19}, {0x2B0001, 0, 4}};
    list.initialize_48d970(0x5CAE00, table, true, 0, 1, false, 96, {}, 0);
    std::uint32_t previous = 0, index = 0;
    for (int i = 0; i < 96; ++i) list.add_sprite_48e390(2, previous, index);
    // Rows in group 3 and markers in group 2 at a spacing of 4 pixels; 64 of
    // each find a sprite slot, as the game's groups hold.
    const velora::driving::Bytes view(bytes.data(), bytes.size());
    view.putf(choice_list::kSpacing, 4.0f);
    view.puti(choice_list::kGroup, 2);

    auto lines = std::make_unique<FrontendTextLines>();
    std::vector<FrontendGlyph> glyphs;
    bool ok = true;
    for (auto _ : state) {
        glyphs.clear();
        ok = list.display_48dda0(1.0f, *lines, glyphs) && ok;
        benchmark::DoNotOptimize(ok);
    }
    if (!ok) state.SkipWithError("display refused");
    // Microseconds per frame.
    state.counters["us_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1.0e6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChoiceListDisplay96);

// One frame of a frontend list of 12 labelled rows over item bars, as the
// settings dialogs show them: the walk, each label's glyphs and each bar's
// three list images.
void BM_FrontendListDisplay12(benchmark::State& state) {
    FrontendSprites sprites;
    std::shared_ptr<FrontendUiResources> shared_ui = std::make_shared<FrontendUiResources>();
    FrontendUiResources& ui = *shared_ui;
    ui.sprites = &sprites;
    const FrontendFontPack fonts = velora::widget_fixture::font_pack();
    std::vector<std::uint8_t> bytes(frontend_list::kSize);
    title_list_construct_4ed950(bytes.data(), bytes.size());
    FrontendList list(velora::driving::Bytes(bytes.data(), bytes.size()), shared_ui, &fonts);
    list.initialize_4ecfb0(0x69BCEC, {}, 220.0f, 1, 0, 0);
    std::uint32_t index = 0;
    for (int i = 0; i < 12; ++i) list.add_text_4ed160("RACE SETTING", 0, index);
    std::vector<FrontendGlyph> glyphs;
    std::vector<FrontendListImage> images;
    glyphs.reserve(256);
    images.reserve(64);
    bool ok = true;
    for (auto _ : state) {
        glyphs.clear();
        images.clear();
        ok = list.display_4ed3e0(1.0f, glyphs, images) && ok;
        benchmark::DoNotOptimize(ok);
    }
    if (!ok) state.SkipWithError("display refused");
    state.counters["us_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1.0e6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrontendListDisplay12);

}  // namespace
