// The course pass leaves of one frame. With the road sprite and the
// projected shadow on: in passes 5 to 8 the road sprite and shadow stage set
// up and undone around the event display, the environment stage undone in
// passes 5 and 6 (18 calls). With every flag on and the sun in view: the
// shadow render around pass 2, then the nine routines as the frame calls
// them and the sun after pass 8 (23 calls). Each reports the share of a
// 60 Hz frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "bridge/pc_race_memory.h"
#include "install/embedded_exe_ranges.h"
#include "race/race_area_manager.h"
#include "race/race_hud_sprites.h"
#include "race_core/course_passes.h"
#include "render/pc_scene_pass_entries.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"
#include "support/pmt_bank_writer.h"
#include "support/render_fixture.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora::platform;

constexpr std::uint32_t kRecord = 0x780280;

void BM_CoursePassFrame(benchmark::State& state) {
    velora::test_support::install_renderer_start_words();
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

void BM_CoursePassFrameWithSun(benchmark::State& state) {
    if (!velora::test_support::ensure_default_synthetic_image()) {
        state.SkipWithError("no synthetic image");
        return;
    }
    // The shadow parameters: depth offset, light distance, half height and
    // width, near and far.
    if (const EmbeddedExeRange* r = image_range_covering(0x751B2C, 128)) {
        const float a[6] = {2.0f, 40.0f, 6.0f, 8.0f, 1.0f, 100.0f};
        std::memcpy(const_cast<std::uint8_t*>(r->bytes) + (0x751B2C - r->address), a, sizeof a);
    }
    velora::test_support::install_renderer_start_words();
    velora::test_support::KeepingRenderDevice device;
    std::unique_ptr<PcSceneRenderer> renderer;
    try {
        renderer = std::make_unique<PcSceneRenderer>(device);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    auto context = std::make_unique<NativeRuntimeContext>();
    course_pass_table_forget_for_tests();
    native_course_pass_reset();
    native_course_pass_stats() = NativeCoursePassStats{};
    PcSpriteBank& bank = native_sprite2d(*context).sprite_state.banks[3];
    bank.state = 2;
    bank.textures = {0x70, 0x77};
    std::uint8_t* record = context->effects_globals.g_780280.data();
    const std::uint32_t id = 0x30001, flags = 0xF;
    std::memcpy(record, &flags, 4);
    std::memcpy(record + 16 + 112, &id, 4);
    std::memcpy(record + 304 + 128, &id, 4);
    const std::array<float, 16> m = {0.9f, 0.1f, 0, 0, -0.1f, 0.9f, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    const std::array<float, 16> unit = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(record + 16 + 48, m.data(), 64);
    std::memcpy(record + 176, m.data(), 64);
    std::memcpy(record + 304 + 64, m.data(), 64);
    const float intensity = 1.0f;
    std::memcpy(record + 144 + 12, &intensity, 4);
    renderer->globals.put_matrix(0x95D860, m);
    renderer->globals.w(0x95AFC4) = 0x61;
    renderer->globals.w(0x95AFCC) = 0x62;
    renderer->globals.putf(0x740C98, 1.0f);
    set_guest_word(context->effects_globals.g_79f5ec, kRecord);

    // The player's car and the camera, the camera looking down -z at a sun
    // 100 units ahead; the scene light along -z, the sun 1000 units out.
    std::vector<std::uint8_t> car(4336, 0), camera(1024, 0);
    auto putf = [](std::vector<std::uint8_t>& v, std::size_t at, float f) { std::memcpy(v.data() + at, &f, 4); };
    putf(camera, 160, 1.0f);
    putf(camera, 176, 300.0f);
    putf(camera, 180, 300.0f);
    putf(camera, 220, -100.0f);
    putf(camera, 268, -10.0f);
    putf(camera, 856, 1.0f);
    putf(camera, 860, 1.0f);
    std::memcpy(camera.data() + 320, unit.data(), 64);
    std::memcpy(camera.data() + 448, unit.data(), 64);
    renderer->car_camera_views = [&](velora::driving::Bytes& e, velora::driving::Bytes& c) {
        e = velora::driving::Bytes(car.data(), car.size());
        c = velora::driving::Bytes(camera.data(), camera.size());
        return true;
    };
    renderer->sun_lights.light_direction = {0.0f, 0.0f, -1.0f};
    renderer->sun_lights.sun_light[4] = 3;
    // Bank 87 with the sun's models 0 to 0x10, one strip each, so the
    // disc, probe, glow and flare reach the device.
    velora::test_support::PmtBankPlan plan;
    for (std::uint32_t k = 0; k <= 0x10; ++k) plan.objects.push_back(velora::test_support::pmt_cube_object());
    std::string error;
    if (!renderer->load_bank(87, velora::test_support::write_pmt(plan), error)) {
        state.SkipWithError(error.c_str());
        return;
    }

    // Stage key 7 of layout 20 (with stage offsets) for the player's car.
    context->events.slots[8].argument = 0x7804B0;
    const std::uint32_t key = 7;
    std::memcpy(context->frontend.g_7804b0.data() + 104, &key, 4);
    PcRaceMemory& memory = native_race_area_memory(*context, renderer.get(), true);
    std::vector<std::uint8_t> stages(240, 0);
    constexpr std::uint32_t kStages = 0x6E000000;
    memory.map(kStages, stages.data(), stages.size());
    memory.put32(0x7D33BC, kStages);
    memory.put32(0x7D33C4, 1);
    memory.put32(kStages + 4, key);
    memory.put32(kStages + 20, kStages + 200);
    memory.put32(kStages + 200, 20);

    auto leaf = [&](std::uint32_t routine, std::uint32_t work) {
        native_course_pass_leaf(*context, *renderer, routine, work);
    };
    for (auto _ : state) {
        leaf(0x422820, kRecord + 176);
        leaf(0x422F20, 0);
        for (std::uint32_t pass = 5; pass <= 8; ++pass) {
            leaf(0x40BF10, kRecord + 16);
            leaf(0x40C1B0, kRecord + 176);
            if (pass <= 6) leaf(0x40C550, kRecord + 304);
            leaf(0x40C150, 0);
            if (pass <= 6) leaf(0x40C8D0, 0);
            leaf(0x40C4A0, 0);
        }
        leaf(0x40CBC0, kRecord + 144);
    }
    if (native_course_pass_stats().failures != 0) state.SkipWithError(native_course_pass_stats().last_failure.c_str());
    state.counters["frame_share"] =
        benchmark::Counter(1.0 / 60.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CoursePassFrameWithSun)->Unit(benchmark::kMicrosecond);

}  // namespace
