// The direction of a light or the sun from its two angles (game routine
// 0x44A430).
#pragma once

#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"

namespace velora::driving {

// Rotates a unit matrix about y by the heading and then about x by the
// elevation (both in radians) and turns (0, 0, -1) with it; the stack is
// left as it was found.
CourseProbe environment_direction_44a430(float elevation, float heading, PcMatrixStack& stack);

}  // namespace velora::driving
