// SPRANI playback: the sprite pool display of 16 pool sprites, each a scene
// of a nested component, a parent chain and five keyframe tracks, rendered
// into the image queue (the lists emptied between rounds as the flush
// would). Reported as per_display: the time of one display.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "d3d9/pc_soft_device.h"
#include "race/sprite_2d_playback.h"
#include "runtime/frontend_records.h"
#include "support/sprite_bank_writers.h"

namespace {

using namespace velora::platform;

// Texture sizes without textures: every non-zero handle is 64 x 32.
class SizedDevice : public PcSoftD3D9Device {
public:
    SizedDevice() : PcSoftD3D9Device(4, 4) {}
    bool texture_level_size(std::uint32_t texture, std::uint32_t, std::uint32_t& width,
                            std::uint32_t& height) override {
        width = texture != 0 ? 64 : 0;
        height = texture != 0 ? 32 : 0;
        return texture != 0;
    }
};

void BM_SpritePoolDisplayOf16(benchmark::State& state) {
    constexpr std::uint32_t kBank = 40;
    auto s = std::make_unique<PcSprite2dState>();
    std::string error;
    if (!pc_sprite_bank_load_animation(s->banks[kBank], kBank,
                                       velora::test_support::write_ani(velora::test_support::simple_ani(3)).bytes,
                                       error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    s->banks[kBank].state = 2;
    s->banks[kBank].textures = {1, 2, 3};
    auto sprites = std::make_unique<FrontendSprites>();
    sprites->bind_timing(kBank, {FrontendSpriteTiming{30.0f, 0.0f, 64.0f, 32.0f, 0.0f}});
    for (std::int32_t k = 0; k < 16; ++k) {
        const std::uint32_t handle = sprites->create(kBank << 16, 2, kSpriteDriven, 0, 0, false, 0);
        sprites->set_frame(handle, k);
    }
    SizedDevice device;
    std::vector<std::uint8_t> arena(64 * 64, 0);
    velora::driving::PcMatrixStack stack;
    stack.arena = arena.data();
    stack.size = arena.size();
    stack.limit = 64;
    velora::driving::pc_matrix_identity(stack);
    std::int64_t displays = 0;
    for (auto _ : state) {
        s->node_out = {};
        s->nodes_in_use = 0;
        s->list_heads = {};
        pc_sprite_pool_display_428170(*s, &device, stack, *sprites);
        ++displays;
    }
    if (s->pool_draws == 0 || s->sprite_nodes == 0 || !s->faults.empty()) state.SkipWithError("nothing drawn");
    state.counters["per_display"] = benchmark::Counter(static_cast<double>(displays),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpritePoolDisplayOf16);

}  // namespace
