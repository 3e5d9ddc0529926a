// The result displays: one goal-display frame (variant 8, the banner made)
// whose stage table shows a full window of five finished rows and a sixth
// revealing, through the display entry, the race-end runner and the call
// hook into draw records and glyphs (us_per_frame, and its share of a
// 60 Hz frame in percent).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "frontend/font_pack.h"
#include "frontend/frontend_items.h"
#include "race/race_area_manager.h"
#include "hud/race_hud_runtime.h"
#include "race/race_end.h"
#include "race/race_hud_sprites.h"
#include "race_end/race_end_fallbacks.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"
#include "tests/frontend/widget_fixture.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

void BM_GoalDisplayFrameFullTable(benchmark::State& state) {
    using namespace velora::test_support;
    std::string error;
    if (!ensure_default_synthetic_image(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto context = std::make_unique<NativeRuntimeContext>();
    FrontendFontPack fonts = velora::widget_fixture::font_pack({3, 9});
    context->frontend.font_pack = &fonts;
    context->mode.current = 19;
    context->frontend.event.race_variant = 8;
    native_race_area(*context);  // the course records the labels look up
    NativeRaceEnd& end = native_race_end(*context);
    end.game.course_preset = 2;  // 14 stages
    GadPubState& gad = native_race_hud(*context).gad;
    gad.put32(0x836694, 5);  // the banner is up
    gad.put32(0x8366E8, 200);  // six rows shown, five in the window
    for (u32 j = 0; j < 15; ++j) gad.put32(0x836658 + 4 * j, 0xFFFFFFFF);
    // The race manager: every stage finished, split times of a minute and a bit.
    RaceEndFallbacks saved = race_end_fallbacks();
    race_end_fallbacks().manager = [](NativeRuntimeContext&, const PcRaceCall& c, u32& out) {
        switch (c.address) {
        case 0x4506A0: out = 1; return true;
        case 0x450560: out = c.args[0]; return true;
        case 0x4505A0: out = 61234 + 1000 * c.args[0]; return true;
        default: return false;
        }
    };
    std::vector<RaceHudDraw> draws;
    std::vector<FrontendGlyph> glyphs;
    draws.reserve(256);
    glyphs.reserve(512);
    unsigned failed = 0;
    if (!native_race_end_gad_display(*context, draws, glyphs, failed)) {
        char text[64];
        std::snprintf(text, sizeof text, "display faulted at %X", failed);
        race_end_fallbacks() = saved;
        state.SkipWithError(text);
        return;
    }
    const std::size_t per_frame_draws = draws.size(), per_frame_glyphs = glyphs.size();
    std::uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        draws.clear();
        glyphs.clear();
        native_race_end_gad_display(*context, draws, glyphs, failed);
        benchmark::DoNotOptimize(draws.data());
        ++frames;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    race_end_fallbacks() = saved;
    const double per_frame = frames == 0 ? 0.0 : us / static_cast<double>(frames);
    state.counters["us_per_frame"] = per_frame;
    state.counters["share_of_16_7ms_pct"] = per_frame / 16667.0 * 100.0;
    state.counters["draws"] = static_cast<double>(per_frame_draws);
    state.counters["glyphs"] = static_cast<double>(per_frame_glyphs);
}
BENCHMARK(BM_GoalDisplayFrameFullTable);

}  // namespace
