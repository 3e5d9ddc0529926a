// One race frame of the HUD in the time-attack variant: a NAVI_PUB control
// tick, the navigation display (sector list, labels, stage list, clock,
// speedometer cluster, route map, countdown) recording its draws, their
// execution into the 2D image queue, and the flush leaf drawing the 21
// lists on a device that discards its draws; the race is the one the
// HUD's frame test keeps the picture of. Reported as us_per_frame
// (wall time) and frame_share_percent (its part of a 16.67 ms frame).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "d3d9/pc_d3d9_state.h"
#include "hud/navi_n.h"
#include "hud/race_hud_display.h"
#include "race/race_hud_sprites.h"
#include "race/sprani_draw.h"
#include "race/sprite_2d_entries.h"
#include "runtime/frontend_records.h"
#include "runtime/native_runtime_context.h"
#include "support/hud_race_frame.h"
#include "support/null_state_device.h"
#include "support/render_fixture.h"

namespace {

using namespace velora::platform;

class DiscardingDevice : public velora::test_support::NullStateDevice {
public:
    std::uint32_t next = 0x100;
    std::uint32_t create_texture_from_file(const PcTextureFileRequest&) override { return ++next; }
    bool texture_level_size(std::uint32_t texture, std::uint32_t, std::uint32_t& width,
                            std::uint32_t& height) override {
        width = texture != 0 ? 64 : 0;
        height = texture != 0 ? 32 : 0;
        return texture != 0;
    }
};

void BM_HudRaceFrame(benchmark::State& state) {
    velora::test_support::install_stand_in_render_words();
    DiscardingDevice device;
    velora::test_support::HudRaceFrame frame(device);
    if (!frame.error.empty()) {
        state.SkipWithError(frame.error.c_str());
        return;
    }
    frame.race_under_way();
    NativeRuntimeContext& context = *frame.context;
    NativeRaceHudRuntime& hud = native_race_hud(context);
    NativeSprite2d& rt = native_sprite2d(context);
    NaviPubServices& s = frame.s;
    velora::driving::PcMatrixStack& stack = frame.rig.stack;
    hud.draws.reserve(256);
    hud.sprani_draws.reserve(256);
    hud.sound_requests.reserve(16);

    std::uint64_t frames = 0;
    bool ok = true;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        hud.draws.clear();
        hud.sprani_draws.clear();
        hud.sound_requests.clear();
        s.missing = 0;
        velora::driving::pc_matrix_identity(stack);
        ok = navi_pub_control_4bcc40(s) && navi_pub_display_4beb00(s) && ok;
        run_navi_draws(context, hud, device, stack);
        native_sprite2d_leaf(context, frame.rig.target, 0x42D710, 21);
        ++frames;
    }
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_frame"] = frames != 0 ? us / static_cast<double>(frames) : 0.0;
    state.counters["frame_share_percent"] = frames != 0 ? us / static_cast<double>(frames) / 16670.0 * 100.0 : 0.0;
    state.counters["draws"] = static_cast<double>(hud.draws.size());
    state.counters["scene_draws"] = static_cast<double>(hud.sprani_draws.size());
    state.counters["flush_draws"] = static_cast<double>(rt.last_draws);
    if (!ok) state.SkipWithError("the display latched a fault");
}
BENCHMARK(BM_HudRaceFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
