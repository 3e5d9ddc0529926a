#include "bridge/pc_view_projection.h"

namespace velora::driving {

namespace {

float st(X87 v) { return v.stored(); }

}  // namespace

PcPerspectiveFrustum pc_perspective_404310(PcMatrixStack& stack, float fov, float aspect, float near_plane,
                                           float far_plane, float offset_x, float offset_y) {
    // The half angle reaches the game's tangent routine as its float
    // argument, so it is rounded to single first (which only a subnormal
    // angle notices).
    const X87 l = X87(x87_tan(X87((X87(fov) * X87(0.5f)).stored()))) * X87(near_plane);
    const X87 o = l * X87(aspect);
    const X87 t = l * X87(offset_y);
    const X87 w = o * X87(offset_x);
    const float top = st(l + t), bottom = st(t - l), right = st(o + w), left = st(-o + w);
    const Bytes current = stack.current();
    pc_d3dx_perspective_off_center_rh(current, left, right, bottom, top, near_plane, far_plane);
    PcPerspectiveFrustum out;
    out.bounds = {left, right, bottom, top, near_plane, far_plane};
    const CourseProbe origin{0.0f, 0.0f, 0.0f};
    const CourseProbe lt{-left, -top, near_plane}, rt{-right, -top, near_plane};
    const CourseProbe rb{-right, -bottom, near_plane}, lb{-left, -bottom, near_plane};
    out.planes[0] = pc_d3dx_plane_from_points(origin, lt, lb);
    out.planes[1] = pc_d3dx_plane_from_points(origin, rb, rt);
    out.planes[2] = pc_d3dx_plane_from_points(origin, lb, rb);
    out.planes[3] = pc_d3dx_plane_from_points(origin, rt, lt);
    return out;
}

}  // namespace velora::driving
