// The course pass leaves of one frame with the road sprite and the projected
// shadow on: in passes 5 to 8 the road sprite and shadow stage set up and
// undone around the event display, the environment stage undone in passes 5
// and 6 (18 calls). Reports the share of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "race/race_hud_sprites.h"
#include "render/pc_scene_pass_entries.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"
#include "support/render_fixture.h"

namespace {

using namespace velora::platform;

constexpr std::uint32_t kRecord = 0x780280;

// A word in the stand-in copies of the executable ranges.
void put_render_word(std::uint32_t address, std::uint32_t value) {
    for (auto& r : EmbeddedRenderRanges::table)
        if (r.bytes != nullptr && address >= r.address && address - r.address + 4 <= r.size)
            std::memcpy(const_cast<std::uint8_t*>(r.bytes) + (address - r.address), &value, 4);
}

void BM_CoursePassFrame(benchmark::State& state) {
    // The renderer's start-up also reads the six pixel programs named at
    // 0x73DBE4, each the empty stream at 0x625400.
    velora::test_support::install_stand_in_render_words();
    for (std::uint32_t k = 0; k < 6; ++k) put_render_word(0x73DBE4 + 4 * k, 0x625400);
    velora::test_support::KeepingRenderDevice device;
    std::unique_ptr<PcSceneRenderer> renderer;
    try {
        renderer = std::make_unique<PcSceneRenderer>(device);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    auto context = std::make_unique<NativeRuntimeContext>();
    PcSpriteBank& bank = native_sprite2d(*context).sprite_state.banks[3];
    bank.state = 2;
    bank.textures = {0x70, 0x77};
    std::uint8_t* record = context->effects_globals.g_780280.data();
    const std::uint32_t id = 0x30001, flags = 0x5;
    std::memcpy(record, &flags, 4);
    std::memcpy(record + 16 + 112, &id, 4);
    const std::array<float, 16> m = {0.9f, 0.1f, 0, 0, -0.1f, 0.9f, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    std::memcpy(record + 16 + 48, m.data(), 64);
    std::memcpy(record + 176, m.data(), 64);
    renderer->globals.put_matrix(0x95D860, m);
    set_guest_word(context->effects_globals.g_79f5ec, kRecord);

    for (auto _ : state) {
        for (std::uint32_t pass = 5; pass <= 8; ++pass) {
            native_course_pass_leaf(*context, *renderer, 0x40BF10, kRecord + 16);
            native_course_pass_leaf(*context, *renderer, 0x40C1B0, kRecord + 176);
            native_course_pass_leaf(*context, *renderer, 0x40C150, 0);
            if (pass <= 6) native_course_pass_leaf(*context, *renderer, 0x40C8D0, 0);
            native_course_pass_leaf(*context, *renderer, 0x40C4A0, 0);
        }
    }
    if (native_course_pass_stats().failures != 0) state.SkipWithError(native_course_pass_stats().last_failure.c_str());
    state.counters["frame_share"] =
        benchmark::Counter(1.0 / 60.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CoursePassFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
