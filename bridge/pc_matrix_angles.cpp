#include "bridge/pc_matrix_angles.h"

#include <cmath>

namespace velora::driving {

namespace {

// The double nearest to 0.0001, the threshold the game compares extended
// values with.
constexpr double kShort = 0.0001;
constexpr float kHalfPi = 1.5707964f;

CourseProbe row(Bytes m, std::size_t offset) { return {m.f32(offset), m.f32(offset + 4), m.f32(offset + 8)}; }

}  // namespace

X87 pc_unit_vector_40eeb0(CourseProbe& v) {
    const X87 xy = X87(v.x) * X87(v.x) + X87(v.y) * X87(v.y);
    const X87 len = x87_sqrt(xy + X87(v.z) * X87(v.z));
    if (!(len.value > kShort)) return len;
    const X87 r = X87(1.0f) / len;
    v.x = (r * X87(v.x)).stored();
    v.y = (r * X87(v.y)).stored();
    v.z = (r * X87(v.z)).stored();
    return len;
}

std::array<float, 3> pc_matrix_angles_449640(Bytes matrix) {
    matrix.require(48);
    CourseProbe r[3];
    for (std::size_t i = 0; i < 3; ++i) {
        r[i] = row(matrix, 16 * i);
        pc_unit_vector_40eeb0(r[i]);
        matrix.putf(16 * i, r[i].x);
        matrix.putf(16 * i + 4, r[i].y);
        matrix.putf(16 * i + 8, r[i].z);
    }
    float x, z, e, a;
    if (std::fabs(r[1].y) > 1e-4f) {
        z = static_cast<float>(x87_atan2(X87(r[0].y), X87(r[1].y)));
        const X87 ratio = X87(r[1].y) / X87(x87_cos(X87(z)));
        x = static_cast<float>(x87_atan2(X87(0.0f - r[2].y), ratio));
        e = r[2].x;
        a = r[2].z;
        // A pitch past a right angle, or not a number, turns the heading
        // round; the turn is 0 - x, so a zero stays +0.
        if (!(std::fabs(x) <= kHalfPi)) {
            e = 0.0f - e;
            a = 0.0f - a;
        }
    } else if (std::fabs(r[0].y) > 1e-4f) {
        x = static_cast<float>(x87_atan2(X87(0.0f - r[2].y), X87(r[0].y)));
        z = kHalfPi;
        e = r[1].z;
        a = 0.0f - r[1].x;
    } else {
        z = 0.0f;
        x = r[2].y > 0.0f ? -kHalfPi : kHalfPi;
        e = 0.0f - r[0].z;
        a = r[0].x;
    }
    const float y = static_cast<float>(x87_atan2(X87(e), X87(a)));
    return {x, y, z};
}

}  // namespace velora::driving
