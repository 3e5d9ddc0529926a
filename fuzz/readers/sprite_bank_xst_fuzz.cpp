// A sprite bank's XST texture pack, then the image queue over whatever
// header the loader kept: every group and list image it names (the first
// 256 of each), queued as bank images, list-image quads in the four modes
// and image groups. Input: the inflated XST file.
#include <cstdint>
#include <memory>
#include <string>

#include "d3d9/pc_soft_device.h"
#include "install/pack_bytes.h"
#include "race/sprite_2d_runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::platform;
    PcSoftD3D9Device device(8, 8);
    auto state = std::make_unique<PcSprite2dState>();
    std::string error;
    const std::uint32_t bank = 3;
    pc_sprite_bank_load_xst(state->banks[bank], device, std::span<const std::uint8_t>(data, size), error);
    const std::vector<std::uint8_t>& header = state->banks[bank].header;
    if (header.size() < 32) return 0;
    const std::uint32_t groups = pack_bytes::le32(header.data() + 16);
    const std::uint32_t images = pack_bytes::le32(header.data() + 24);
    for (std::uint32_t g = 0; g < groups && g < 256; ++g) {
        pc_image_group_42d5f0(*state, bank << 16 | g, static_cast<std::int32_t>(g * 977u), -5, static_cast<float>(g % 23),
                              0xFFFFFFFF, g & 0x10F);
    }
    for (std::uint32_t i = 0; i < images + 1 && i < 256; ++i) {
        const std::uint32_t id = bank << 16 | i;
        pc_image_42d280(*state, id, 1, 2, i, static_cast<float>(i % 21), 0xFF00FF00u);
        pc_image_42d300(*state, i & 3, id, 3, 4, 16.0f, 8.0f, static_cast<float>(i % 21), 0x80FFFFFFu);
        unsigned char record[72] = {};
        try {
            pc_image_entry_42c2f0(*state, record, id);
        } catch (const Fault&) {
        }
        // Give the pool back now and then, as the flush does.
        if (state->nodes_in_use >= kSpriteNodeCount - 4) {
            for (std::uint32_t n = 0; n < kSpriteNodeCount; ++n) state->release_node(kSpriteNodeBase + kSpriteNodeSize * n);
            state->list_heads = {};
        }
    }
    return 0;
}
