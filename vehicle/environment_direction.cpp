#include "vehicle/environment_direction.h"

#include "render/pc_scene_environment.h"

namespace velora::driving {

CourseProbe environment_direction_44a430(float elevation, float heading, PcMatrixStack& stack) {
    pc_matrix_push_unit(stack);
    pc_matrix_rotate_y(stack, heading);
    pc_matrix_rotate_x(stack, elevation);
    const CourseProbe d = pc_matrix_vector(stack, CourseProbe{0.0f, 0.0f, -1.0f});
    pc_matrix_pop(stack);
    return d;
}

namespace {
namespace VLR_UNITY_ID {
// The scene renderer sits below this folder and reaches the routine
// through its hook.
const bool registered = [] {
    velora::platform::set_environment_direction(&environment_direction_44a430);
    return true;
}();
}  // namespace VLR_UNITY_ID
}  // namespace

}  // namespace velora::driving
