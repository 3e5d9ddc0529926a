// What the 2D sprite entries draw through: a flush context with its own
// render globals over one device, and a 64-deep matrix stack at identity.
// Not copyable: the target points into it.
#pragma once

#include "bridge/pc_matrix_stack.h"
#include "race/sprite_2d_entries.h"
#include "render/pc_flush.h"
#include "render/pc_render_globals.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velora::test_support {

struct Sprite2dTargetRig {
    std::unique_ptr<platform::PcRenderGlobals> globals = std::make_unique<platform::PcRenderGlobals>();
    platform::PcFlushContext flush;
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(64 * 64, 0);
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
    platform::Sprite2dTarget target;

    explicit Sprite2dTargetRig(platform::PcD3D9Device& device) : target{device, flush, stack, 0} {
        flush.device = &device;
        flush.globals = globals.get();
        driving::pc_matrix_identity(stack);
    }
    Sprite2dTargetRig(const Sprite2dTargetRig&) = delete;
    Sprite2dTargetRig& operator=(const Sprite2dTargetRig&) = delete;
};

}  // namespace velora::test_support
