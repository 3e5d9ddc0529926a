// The placement arithmetic that every SprAni walk shares: a layer's
// rotation, scale and anchor turned into a 2 x 2 matrix and a translation,
// composed under its parent's.
#pragma once

#include <cmath>

namespace velora::platform::sprani {

struct Affine {
    double m[4] = {1, 0, 0, 1};  // row-major: m[0] m[1] / m[2] m[3]
    double tx = 0, ty = 0;

    void apply(double x, double y, float& ox, float& oy) const {
        ox = static_cast<float>(m[0] * x + m[1] * y + tx);
        oy = static_cast<float>(m[2] * x + m[3] * y + ty);
    }
};

// The child placement of a layer: L = R(rotation) x diag(scale / 100);
// child matrix M x L, child translation M x (position - L x anchor) + t.
inline Affine compose_layer(const Affine& parent, double anchor_x, double anchor_y, double position_x,
                            double position_y, double scale_x, double scale_y, double rotation_degrees) {
    const double radians = rotation_degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    const double sx = scale_x / 100.0, sy = scale_y / 100.0;
    const double l[4] = {c * sx, -s * sy, s * sx, c * sy};
    const double lx = position_x - (l[0] * anchor_x + l[1] * anchor_y);
    const double ly = position_y - (l[2] * anchor_x + l[3] * anchor_y);
    Affine child;
    child.m[0] = parent.m[0] * l[0] + parent.m[1] * l[2];
    child.m[1] = parent.m[0] * l[1] + parent.m[1] * l[3];
    child.m[2] = parent.m[2] * l[0] + parent.m[3] * l[2];
    child.m[3] = parent.m[2] * l[1] + parent.m[3] * l[3];
    child.tx = parent.m[0] * lx + parent.m[1] * ly + parent.tx;
    child.ty = parent.m[2] * lx + parent.m[3] * ly + parent.ty;
    return child;
}

// The four corners (0, 0), (w, 0), (w, h), (0, h) under `a`, x then y.
inline void footage_corners(const Affine& a, double w, double h, float* corners) {
    a.apply(0, 0, corners[0], corners[1]);
    a.apply(w, 0, corners[2], corners[3]);
    a.apply(w, h, corners[4], corners[5]);
    a.apply(0, h, corners[6], corners[7]);
}

}  // namespace velora::platform::sprani
