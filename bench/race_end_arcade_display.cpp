// The arcade result screens: one frame of a screen's display through the
// display entry, the race-end runner and the call hook: the banner update
// its control runs (kind 12, recreated each frame), then the panel-only
// display with all five selection lines and the two slot captions ticked
// and drawn (us_per_frame, and its share of a 60 Hz frame in percent).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "frontend/font_pack.h"
#include "frontend/frontend_items.h"
#include "frontend/frontend_text.h"
#include "race/race_end.h"
#include "race_end/race_end_arcade.h"
#include "race_end/race_end_runner.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"
#include "tests/frontend/widget_fixture.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

// A text table whose every entry up to the captions' 0x296 reads "OK" (the
// table refuses more text bytes than its file holds).
std::vector<std::uint8_t> caption_texts() {
    constexpr u32 kEntries = 0x297;
    std::vector<std::uint8_t> file(8 + 4 * (kEntries + 1) + 10, 0);
    const u32 text = 8 + 4 * (kEntries + 1);
    for (u32 i = 0; i < kEntries; ++i) velora::driving::Bytes::store32(file.data() + 8 + 4 * i, text);
    file[text] = 'O';
    file[text + 2] = 'K';
    return file;
}

void BM_ArcadeDisplayFrame(benchmark::State& state) {
    using namespace velora::test_support;
    // The default image with the banner's sprite row for kind 12.
    SyntheticImage image;
    image.put32(0x689F58 + 4 * 12, 30);
    image.put32(arcade_row(30), 0x2E0031);
    image.put32(arcade_row(30) + 8, 1);
    std::string error;
    if (!replace_synthetic_image(image.bytes, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto context = std::make_unique<NativeRuntimeContext>();
    FrontendFontPack fonts = velora::widget_fixture::font_pack();
    context->frontend.font_pack = &fonts;
    const std::vector<std::uint8_t> file = caption_texts();
    FrontendTextTable table;
    if (!table.parse(file.data(), file.size(), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    context->session.text_table = &table;
    context->frontend.sprites.bind_timing(0x2E, std::vector<FrontendSpriteTiming>(128, {2, 0, 64, 64, 0}));
    context->mode.current = 10;
    NativeRaceEnd& end = native_race_end(*context);
    // The start screen's reset and the captions' set-up, then a selection in
    // every panel line and a banner kind.
    const bool set_up = run_end(*context, [](PcRaceContext& race) {
        arcade_event4_invoke(race, 0x4BFE00, kArcadeRecord);
        arcade_event4_invoke(race, 0x4BF4D0, kArcadeRecord);
        call(race, 0x447000, {1, 0}, kArcadeCaptions);  // shown, as the entry wait's pre-step leaves them
        PcRaceMemory& m = race.memory;
        for (u32 offset : {29u, 31u, 32u, 34u, 35u}) m.put8(kArcadeRecord + offset, 1);
        m.put32(0x84A214, 12);
    });
    if (!set_up) {
        state.SkipWithError(end.fault_text.c_str());
        return;
    }
    std::vector<RaceHudDraw> draws;
    std::vector<FrontendGlyph> glyphs;
    draws.reserve(64);
    glyphs.reserve(256);
    unsigned failed = 0;
    auto one_frame = [&] {
        draws.clear();
        glyphs.clear();
        run_end(*context, [](PcRaceContext& race) { arcade_banner_4c2430(race); });
        return native_race_end_arcade_display(*context, 0x4C2420, draws, glyphs, failed);
    };
    if (!one_frame()) {
        char text[160];
        std::snprintf(text, sizeof text, "display faulted at %X: %s", failed, end.fault_text.c_str());
        state.SkipWithError(text);
        return;
    }
    const std::size_t per_frame_draws = draws.size(), per_frame_glyphs = glyphs.size();
    std::uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        one_frame();
        benchmark::DoNotOptimize(draws.data());
        ++frames;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double per_frame = frames == 0 ? 0.0 : us / static_cast<double>(frames);
    state.counters["us_per_frame"] = per_frame;
    state.counters["share_of_16_7ms_pct"] = per_frame / 16667.0 * 100.0;
    state.counters["draws"] = static_cast<double>(per_frame_draws);
    state.counters["glyphs"] = static_cast<double>(per_frame_glyphs);
}
BENCHMARK(BM_ArcadeDisplayFrame);

}  // namespace
