// The 2D flush over node-pool bytes it did not write: broken links, kinds
// and records, mask chains that point anywhere. Input: 21 bytes naming the
// node of each list head (255 for none), then the pool's bytes from node 0.
// Every node counts as handed out, so the flush's releases are checked too.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "d3d9/pc_d3d9_state.h"
#include "race/sprite_2d_flush.h"
#include "race/sprite_2d_runtime.h"
#include "render/pc_flush.h"
#include "support/null_state_device.h"
#include "support/render_fixture.h"

namespace {

using namespace velora::platform;

// Keeps states and draws nothing; handles below 0x100 are 64 x 32 textures.
class SizedStateDevice : public velora::test_support::NullStateDevice {
public:
    bool texture_level_size(std::uint32_t texture, std::uint32_t level, std::uint32_t& width,
                            std::uint32_t& height) override {
        const bool known = texture != 0 && texture < 0x100 && level == 0;
        width = known ? 64 : 0;
        height = known ? 32 : 0;
        return known;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kSpriteListCount) return 0;
    velora::test_support::install_stand_in_render_words();
    static SizedStateDevice device;
    static auto globals = std::make_unique<PcRenderGlobals>();
    auto state = std::make_unique<PcSprite2dState>();
    for (std::uint32_t i = 0; i < kSpriteListCount; ++i)
        state->list_heads[i] = data[i] == 0xFF ? 0 : kSpriteNodeBase + kSpriteNodeSize * (data[i] % kSpriteNodeCount);
    const std::size_t pool = std::min(size - kSpriteListCount, state->node_pool.size());
    std::memcpy(state->node_pool.data(), data + kSpriteListCount, pool);
    state->node_out.fill(1);
    state->nodes_in_use = kSpriteNodeCount;
    state->device_has_sprite = 1;
    state->banks[0].state = 2;
    state->banks[0].textures = {1, 2, 0, 3};
    PcFlushContext context;
    context.device = &device;
    context.globals = globals.get();
    pc_2d_flush_42d710(*state, context, device.sprite(), 0, 0xFFFFFFFFu, 0);
    // Every list is empty now: drawn, or dropped with its nodes given back.
    for (std::uint32_t head : state->list_heads)
        if (head != 0) __builtin_trap();
    return 0;
}
