// One race frame of the HUD in the time-attack variant: a NAVI_PUB control
// tick, the navigation display (sector list, labels, stage list, clock,
// speedometer cluster, route map, countdown) recording its draws, their
// execution into the 2D image queue, and the flush leaf drawing the 21
// lists on a device that discards its draws. Reported as us_per_frame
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
#include "support/sprite_bank_writers.h"
#include "support/sprite_target_rig.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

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
    constexpr std::uint32_t kCar = 0x900000, kLimits = 0xA00000, kHudBank = 0x2C;
    velora::test_support::install_stand_in_render_words();
    DiscardingDevice device;
    velora::test_support::Sprite2dTargetRig rig(device);
    auto context = std::make_unique<NativeRuntimeContext>();
    NativeRaceHudRuntime& hud = native_race_hud(*context);
    NativeSprite2d& rt = native_sprite2d(*context);
    for (std::uint32_t b = 0; b < kSpriteBankCount; ++b) rt.bank_status[b] = "bench";
    velora::test_support::XstPlan plan;
    for (std::uint8_t k = 0; k < 4; ++k) plan.textures.push_back({velora::test_support::small_dds(k)});
    plan.images = {{0, 0, 0, 16, 16}, {1, 0, 0, 8, 8}};
    std::string error;
    PcSprite2dState& s2 = rt.sprite_state;
    if (!pc_sprite_bank_load_xst(s2.banks[kHudBank], device, velora::test_support::write_xst(plan).bytes, error) ||
        !pc_sprite_bank_load_animation(s2.banks[kHudBank], kHudBank,
                                       velora::test_support::write_ani(velora::test_support::simple_ani(3)).bytes,
                                       error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    FrontendSprites& sprites = context->frontend.sprites;
    sprites.bind_timing(kHudBank, std::vector<FrontendSpriteTiming>(0x120, {30.0f, 0.0f, 64.0f, 32.0f, 0.0f}));

    PcRaceMemory memory;
    std::vector<std::vector<std::uint8_t>> owned;
    hud.navi.map(memory);
    // The race of the HUD's frame test, under way: the display on, no
    // variant sprite, the route at its third position.
    velora::test_support::place_hud_race(memory, owned, kCar, kLimits);
    memory.put32(0x8447F8, 1);
    memory.put32(0x844700, 0xFFFFFFFFu);
    memory.put32(0x84488C, 2);

    velora::driving::PcMatrixStack& stack = rig.stack;
    hud.draws.reserve(256);
    hud.sprani_draws.reserve(256);
    hud.sound_requests.reserve(16);
    NaviPubServices s;
    s.memory = &memory;
    s.sprites = &sprites;
    s.matrix_stack = &stack;
    s.draws = &hud.draws;
    s.sprani_draws = &hud.sprani_draws;
    s.sprani_globals = &hud.sprani;
    s.sprani_transform = &hud.saved_2d_transform;
    s.sounds = &hud.sound_requests;
    s.call = [](void*, unsigned) { return true; };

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
        run_navi_draws(*context, hud, device, stack);
        native_sprite2d_leaf(*context, rig.target, 0x42D710, 21);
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

}  // namespace VLR_UNITY_ID
}  // namespace
