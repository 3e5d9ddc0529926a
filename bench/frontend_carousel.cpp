// The carousel's per-frame work: the tick of a carousel holding an item
// while its position and scale moves run.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "frontend/frontend_carousel.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;

// Builds a ten-entry carousel over a zeroed record, selects an entry, starts a position and a
// scale move by hand, and then times the tick alone. The resource inside the record is constructed
// before the carousel is initialised, and selection follows initialisation.
void BM_CarouselTick(benchmark::State& state) {
    auto sprites = std::make_unique<FrontendSprites>();
    sprites->bind_timing(0x2B, std::vector<FrontendSpriteTiming>(10, {1.0e6f, 0, 64, 48, 0}));
    FrontendUiResources ui;
    ui.sprites = sprites.get();
    std::vector<FrontendCarouselEntry> entries;
    // The upper half of each id is the bank bound above and the lower half the entry's index, so k
    // = 2 gives 0x2B0002.
    for (std::uint32_t k = 0; k < 10; ++k) entries.push_back({0x2B0000u | k, 0, 999999});
    const FrontendCarouselTable table{entries.data(), 0x5C9530, 10};
    FrontendCarouselServices services{&ui, 1.0e-6f, 0};
    std::array<std::uint8_t, carousel::kSize> record{};
    const Bytes view(record.data(), record.size());
    title_ui_resource_construct_465160(record.data() + carousel::kResource, ui_resource::kSize);
    frontend_carousel_init_51b7b0(view, table, 0, 10, services);
    frontend_carousel_select_51bdb0(view, 2);
    // Targets of a million at speed 1 keep both moves far from their ends. They are written after
    // init and select, so neither call can overwrite them.
    view.putf(carousel::kPositionTarget, 1.0e6f);
    view.putf(carousel::kPositionSpeed, 1.0f);
    view.put32(carousel::kPositionMoving, 1);
    view.putf(carousel::kScaleTarget, 1.0e6f);
    view.putf(carousel::kScaleSpeed, 1.0f);
    view.put32(carousel::kScaleMoving, 1);
    for (auto _ : state) {
        frontend_carousel_tick_51be30(view, table, services);
        benchmark::DoNotOptimize(record[carousel::kPosition]);
    }
    // Checked once after the loop, which keeps the test out of the timed ticks.
    if (services.fault != 0) state.SkipWithError("the carousel failed");
}
BENCHMARK(BM_CarouselTick);

}  // namespace
