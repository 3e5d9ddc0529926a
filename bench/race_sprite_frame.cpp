// One 2D frame through the sprite 2D runtime on a device that discards its
// draws: the display of 16 pool sprites, a frontend UI display (32 glyphs
// and two list images), the pool then filled up with bank images, and the
// flush leaf drawing all 21 lists. Reported as us_per_frame (wall time)
// and frame_share_percent (its part of a 16.7 ms frame).
#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "d3d9/pc_d3d9_state.h"
#include "race/race_hud_sprites.h"
#include "race/sprite_2d_entries.h"
#include "render/pc_flush.h"
#include "runtime/native_runtime_context.h"
#include "support/null_state_device.h"
#include "support/render_fixture.h"
#include "support/sprite_bank_writers.h"
#include "support/sprite_target_rig.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;

// Keeps states, answers every texture as 64 x 32, draws nothing.
class DiscardingDevice : public velora::test_support::NullStateDevice {
public:
    // Handed out after an increment, so the first texture is 0x101 and no handle is 0, the value
    // that texture_level_size answers with false.
    std::uint32_t next = 0x100;
    std::uint32_t create_texture_from_file(const PcTextureFileRequest&) override { return ++next; }
    bool texture_level_size(std::uint32_t texture, std::uint32_t, std::uint32_t& width,
                            std::uint32_t& height) override {
        width = texture != 0 ? 64 : 0;
        height = texture != 0 ? 32 : 0;
        return texture != 0;
    }
};

void BM_Sprite2dFrame(benchmark::State& state) {
    constexpr std::uint32_t kAniBank = 40;
    velora::test_support::install_stand_in_render_words();
    DiscardingDevice device;
    velora::test_support::Sprite2dTargetRig rig(device);
    const Sprite2dTarget& target = rig.target;

    auto context = std::make_unique<NativeRuntimeContext>();
    NativeSprite2d& rt = native_sprite2d(*context);
    // A reference into the context's own runtime, so images queued through s share one pool with
    // what the displays queue and the leaf flushes.
    PcSprite2dState& s = rt.sprite_state;
    velora::test_support::XstPlan plan;
    for (std::uint8_t k = 0; k < 10; ++k) plan.textures.push_back({velora::test_support::small_dds(k)});
    plan.images = {{0, 0, 0, 16, 16}, {1, 0, 0, 8, 8}};
    std::string error;
    for (std::uint32_t bank : {0u, 3u, kAniBank}) {
        if (!pc_sprite_bank_load_xst(s.banks[bank], device, velora::test_support::write_xst(plan).bytes, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        rt.bank_status[bank] = "bench";
    }
    if (!pc_sprite_bank_load_animation(s.banks[kAniBank], kAniBank,
                                       velora::test_support::write_ani(velora::test_support::simple_ani(3)).bytes,
                                       error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    FrontendSprites& sprites = context->frontend.sprites;
    sprites.bind_timing(kAniBank, {FrontendSpriteTiming{30.0f, 0.0f, 64.0f, 32.0f, 0.0f}});
    for (std::int32_t k = 0; k < 16; ++k) {
        // The bank sits in the upper 16 bits, as in the image ids below: 0x30001 is image 1 of
        // bank 3.
        const std::uint32_t handle = sprites.create(kAniBank << 16, 2, kSpriteDriven, 0, 0, false, 0);
        sprites.set_frame(handle, k);
    }
    std::vector<FrontendGlyph> glyphs(32);
    for (std::size_t k = 0; k < glyphs.size(); ++k) {
        // Fonts 0 to 9 in turn, so neighbouring glyphs never share one: glyphs 0, 10, 20 and 30
        // take font 0.
        glyphs[k].font = static_cast<std::uint32_t>(k % 10);
        glyphs[k].cell_x1 = 8;
        glyphs[k].cell_y1 = 8;
        glyphs[k].x = static_cast<float>(8 * k);
        glyphs[k].layer = 12;
    }
    FrontendListImage quad;
    quad.routine = 0x42D300;
    // The arguments are raw 32-bit words, so floats go in as their bit patterns: 64.0f is stored
    // as 0x42800000, where a plain cast would store 64.
    quad.args = {0, 0x30000, 0xFFFFFFFFu, 10, 10, 0, std::bit_cast<std::uint32_t>(64.0f),
                 std::bit_cast<std::uint32_t>(32.0f), std::bit_cast<std::uint32_t>(14.0f)};
    FrontendListImage image = quad;
    image.routine = 0x42D280;
    // Set once before the clock starts; the loop displays the same glyphs and images every round.
    native_sprite2d_set_frontend(*context, glyphs, {quad, image}, {});

    std::int64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        native_sprite2d_display(*context, target, 0x428170);
        native_sprite2d_display(*context, target, 0x49E4B0);
        // Runs until the pool is full, however many nodes the two displays took, so it relies on
        // each call using up a node and therefore on bank 3 being loaded. k only spreads the
        // images: the layer cycles through 0 to 20, matching the 21 lists flushed below, so k = 22
        // lands at x 22 on layer 1.
        for (std::uint32_t k = 0; s.nodes_in_use < kSpriteNodeCount; ++k)
            pc_image_42d280(s, 0x30001, static_cast<std::int32_t>(k % 600), 100, 0, static_cast<float>(k % 21),
                            0xFFFFFFFFu);
        // Has to come last: it draws what was queued and gives the nodes back. With the pool still
        // full, the next round's fill loop would queue nothing.
        native_sprite2d_leaf(*context, target, 0x42D710, 21);
        ++frames;
    }
    // Looks at the state after the final round only; a node still in use means the flush did not
    // empty the pool.
    if (rt.last_draws == 0 || s.nodes_in_use != 0 || !s.faults.empty()) state.SkipWithError("frame not drawn whole");
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    state.counters["us_per_frame"] = frames != 0 ? us / static_cast<double>(frames) : 0.0;
    // 16700 is the 16.7 ms frame in microseconds, so 167 us per frame reads as 1 percent.
    state.counters["frame_share_percent"] = frames != 0 ? us / static_cast<double>(frames) / 16700.0 * 100.0 : 0.0;
    // The count of the last flush, not an average over the rounds.
    state.counters["draws_per_frame"] = static_cast<double>(rt.last_draws);
}
BENCHMARK(BM_Sprite2dFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
