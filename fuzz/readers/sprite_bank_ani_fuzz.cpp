// A sprite bank's ANI animation: the wrapper checks and the relocation walk
// into the bank's guest window, then the render of every scene root (the
// first 32) at two frame times. Input: one byte choosing the bank (32 to
// 74) and the times, then the inflated ANI file.
#include <cstdint>
#include <memory>
#include <string>

#include "bridge/pc_matrix_stack.h"
#include "d3d9/pc_soft_device.h"
#include "race/sprite_2d_playback.h"
#include "race/sprite_2d_runtime.h"

namespace {

// Every non-zero handle is a 64 x 32 texture, so footage reaches the queue.
class SizedDevice : public velora::platform::PcSoftD3D9Device {
public:
    SizedDevice() : PcSoftD3D9Device(4, 4) {}
    bool texture_level_size(std::uint32_t texture, std::uint32_t level, std::uint32_t& width,
                            std::uint32_t& height) override {
        width = texture != 0 && level == 0 ? 64 : 0;
        height = texture != 0 && level == 0 ? 32 : 0;
        return texture != 0 && level == 0;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::platform;
    if (size < 1) return 0;
    const std::uint32_t bank = 32 + data[0] % 43;
    auto state = std::make_unique<PcSprite2dState>();
    PcSpriteBank& record = state->banks[bank];
    std::string error;
    if (!pc_sprite_bank_load_animation(record, bank, std::span<const std::uint8_t>(data + 1, size - 1), error))
        return 0;
    record.state = 2;
    record.textures = {1, 2, 0, 3};
    static SizedDevice device;
    std::vector<std::uint8_t> arena(64 * 64, 0);
    velora::driving::PcMatrixStack stack;
    stack.arena = arena.data();
    stack.size = arena.size();
    stack.limit = 64;
    const float times[2] = {0.0f, static_cast<float>(data[0] >> 2)};
    for (std::uint32_t scene = 0; scene < 32; ++scene) {
        const std::uint32_t root = pc_sprani_scene_root(*state, bank << 16 | scene);
        if (root == 0) continue;
        for (float t : times) {
            velora::driving::pc_matrix_identity(stack);
            try {
                pc_sprite_canvas_429010(*state, stack, root, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
            } catch (const Fault&) {
            }
            pc_sprani_render_429460(*state, &device, stack, root, t, 1.0f, scene % 21);
        }
    }
    return 0;
}
