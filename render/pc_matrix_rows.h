// Two answers of the renderer that every caller of the game's addresses
// shares: the current matrix of the stack made a device transform by the
// game's transform table, and the pass words cleared after a pass.
#pragma once

#include <cstdint>
#include <cstring>

#include "bridge/pc_matrix_stack.h"
#include "render/pc_scene_renderer.h"

namespace velora::platform {

// 0x409E00: transform k of the table {view, projection, texture 0 to 3,
// world 0 to 3}; k past the table (unsigned) makes it the view.
inline void scene_transform_row_409e00(PcSceneRenderer& s, const driving::PcMatrixStack& stack, std::uint32_t k) {
    static constexpr std::uint32_t kStates[10] = {2, 3, 16, 17, 18, 19, 256, 257, 258, 259};
    float matrix[16];
    std::memcpy(matrix, stack.current().data, 64);
    s.device.set_transform(k <= 9 ? kStates[k] : 2u, matrix);
}

// 0x410670: the two pass words of the renderer's globals back to 0.
inline void scene_pass_reset_410670(PcSceneRenderer& s) {
    s.globals.w(0x89EDE0) = 0;
    s.globals.w(0x89EDE8) = 0;
}

}  // namespace velora::platform
