// The game's off-centre perspective (0x404310) with its frustum: the
// vehicle cameras and the renderer's reflection cube share the one body.
#pragma once

#include "bridge/course_probe.h"
#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"

#include <array>

namespace velora::driving {

// The near rectangle and depth range of a perspective (left, right,
// bottom, top, near, far) and its four side planes (left, right, bottom,
// top), each through the eye and two corners of the near rectangle.
struct PcPerspectiveFrustum {
    std::array<float, 6> bounds{};
    std::array<PcVec4, 4> planes{};
};

// 0x404310: the current matrix becomes the right-handed off-centre
// perspective with half height tan(fov / 2) x near, half width that times
// the aspect, the near rectangle moved by the two offsets (x87-exact).
PcPerspectiveFrustum pc_perspective_404310(PcMatrixStack& stack, float fov, float aspect, float near_plane,
                                           float far_plane, float offset_x, float offset_y);

}  // namespace velora::driving
