/*
 * Does the vector and matrix arithmetic of the car code on plain values, with no state kept
 * between calls. The grouping of each sum is part of the result, since every step rounds: routines
 * that look alike, such as the two squared lengths or the dot products, add in different orders
 * and cannot replace one another. The last helpers move vectors and matrices between these values
 * and the byte views.
 */
#include "vehicle/x87_vector.h"

#include "bridge/d3dx_math.h"

#include <cmath>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

// The double nearest to 0.0001, the threshold the game compares extended
// values with.
constexpr double kShort = 0.0001;

// Left extended; a caller that needs a float narrows the square itself.
X87 sq(float v) { return X87(v) * X87(v); }

}  // namespace VLR_UNITY_ID
}  // namespace

CourseProbe scale_vec_x87(CourseProbe v, float s) {
    const X87 k(s);
    return {(k * X87(v.x)).stored(), (k * X87(v.y)).stored(), (k * X87(v.z)).stored()};
}

CourseProbe add_vec_x87(CourseProbe v, CourseProbe w) {
    return {(X87(v.x) + X87(w.x)).stored(), (X87(v.y) + X87(w.y)).stored(), (X87(v.z) + X87(w.z)).stored()};
}

CourseProbe sub_vec_x87(CourseProbe v, CourseProbe w) {
    return {(X87(v.x) - X87(w.x)).stored(), (X87(v.y) - X87(w.y)).stored(), (X87(v.z) - X87(w.z)).stored()};
}

X87 x87_length3(float x, float y, float z) {
    using namespace VLR_UNITY_ID;
    const X87 xy = sq(x) + sq(y);
    return x87_sqrt(xy + sq(z));
}

X87 vector_length_ext(CourseProbe v) { return x87_length3(v.x, v.y, v.z); }

// Dividing by the squared length of w means w need not be a unit vector: v = (3, 4, 0) and w = (2,
// 0, 0) give 6 / 4 = 1.5 and so (3, 0, 0).
CourseProbe partial_vector_x87(CourseProbe v, CourseProbe w) {
    using namespace VLR_UNITY_ID;
    // The game stores w.x^2 into a float before adding it.
    const X87 p(sq(w.x).stored());
    const X87 a = sq(w.y) + sq(w.z);
    const X87 m = a + p;
    // The limit applies to the square, so it stands for a length of 0.01. A NaN fails the test and
    // carries on into the result.
    if (m.value < kShort) return {0.0f, 0.0f, 0.0f};
    const X87 dot = (X87(v.z) * X87(w.z) + X87(v.y) * X87(w.y)) + X87(v.x) * X87(w.x);
    const X87 k = dot / m;
    return {(k * X87(w.x)).stored(), (k * X87(w.y)).stored(), (k * X87(w.z)).stored()};
}

// There is no division by the length of n, so n must be a unit vector for the result to be
// perpendicular to it.
CourseProbe projective_vec_x87(CourseProbe v, CourseProbe n) {
    const X87 d = (X87(v.y) * X87(n.y) + X87(v.x) * X87(n.x)) + X87(v.z) * X87(n.z);
    return {(X87(v.x) - d * X87(n.x)).stored(), (X87(v.y) - d * X87(n.y)).stored(),
            (X87(v.z) - d * X87(n.z)).stored()};
}

X87 unit_vector_ext(CourseProbe& v) { return pc_unit_vector_40eeb0(v); }

bool scale_to_length_x87(CourseProbe& v, float s, double floor) {
    const X87 len = x87_length3(v.x, v.y, v.z);
    if (!(len.value > floor)) return false;
    // For v = (3, 4, 0) and s = 10 the factor is 2, giving (6, 8, 0); a negative s reverses v.
    const X87 k = X87(s) / len;
    v = {(k * X87(v.x)).stored(), (k * X87(v.y)).stored(), (k * X87(v.z)).stored()};
    return true;
}

CourseProbe r032_normalize_scale(CourseProbe v, float s) {
    using namespace VLR_UNITY_ID;
    scale_to_length_x87(v, s, kShort);
    return v;
}

Vec3 cross_pc(const Vec3& a, const Vec3& b) {
    return {(X87(a.y) * X87(b.z) - X87(a.z) * X87(b.y)).stored(),
            (X87(a.z) * X87(b.x) - X87(a.x) * X87(b.z)).stored(),
            (X87(a.x) * X87(b.y) - X87(a.y) * X87(b.x)).stored()};
}

Vec3 projective(Vec3 a, Vec3 b) { return projective_vec_x87(a, b); }

void d3dx_normalize(Vec3& v) {
    using namespace VLR_UNITY_ID;
    const X87 s = (sq(v.x) + sq(v.y)) + sq(v.z);
    if (std::isfinite(s.value)) {
        const float off = (s - X87(1.0f)).stored();
        if (std::fabs(off) <= 1.1920929e-07f) return;
    }
    // Catches the zero vector before the root is divided into 1. An infinite or NaN sum passes
    // both tests and is scaled below.
    if (s.value <= 0x1p-126) {
        v = {0.0f, 0.0f, 0.0f};
        return;
    }
    const X87 r = X87(1.0f) / x87_sqrt(s);
    v = {(X87(v.x) * r).stored(), (X87(v.y) * r).stored(), (X87(v.z) * r).stored()};
}

// This undoes a row-vector product by m only when the 3 x 3 part is a pure rotation. The
// translation in m[12] to m[14] is not read.
Vec3 inverse_vector(const PcMatrix16& m, Vec3 v) {
    auto row = [&](int r) {
        return ((X87(v.z) * X87(m[4 * r + 2]) + X87(v.y) * X87(m[4 * r + 1])) + X87(v.x) * X87(m[4 * r])).stored();
    };
    return {row(0), row(1), row(2)};
}

X87 scalar2_pc(Vec3 v) { using namespace VLR_UNITY_ID; return sq(v.x) + (sq(v.z) + sq(v.y)); }

float unit_vector_pc(Vec3& v) {
    using namespace VLR_UNITY_ID;
    const X87 l = x87_sqrt(scalar2_pc(v));
    if (l.value > kShort) {
        const X87 r = X87(1.0f) / l;
        v = {(X87(v.x) * r).stored(), (X87(v.y) * r).stored(), (X87(v.z) * r).stored()};
    }
    // The length is narrowed after the scaling, which used the extended value. A short v is left
    // as it was.
    return l.stored();
}

// The axis must have unit length. Elements not set here stay 0, so there is no translation. About
// y with s = 1 and c = 0 the first row is (0, 0, -1): the x axis turns to minus z.
PcMatrix16 axis_rotation(Vec3 u, float s, float c) {
    const X87 t = X87(1.0f) - X87(c);
    const X87 x(u.x), y(u.y), z(u.z), S(s), C(c);
    PcMatrix16 r{};
    r[0] = ((x * x) * t + C).stored();
    r[1] = (z * S + (x * y) * t).stored();
    r[2] = ((x * z) * t - y * S).stored();
    r[4] = ((x * y) * t - z * S).stored();
    r[5] = ((y * y) * t + C).stored();
    r[6] = ((y * z) * t + x * S).stored();
    r[8] = ((x * z) * t + y * S).stored();
    r[9] = ((y * z) * t - x * S).stored();
    r[10] = ((z * z) * t + C).stored();
    r[15] = 1.0f;
    return r;
}

// The axis is normalised in a copy, but must not be zero: that would leave just the cosine on the
// diagonal. With the rotation on the left it acts before m, so m's translation row is unchanged.
void rotate_axis(PcMatrix16& m, Vec3 axis, float angle) {
    Vec3 u = axis;
    d3dx_normalize(u);
    const float s = static_cast<float>(x87_sin(X87(angle)));
    const float c = static_cast<float>(x87_cos(X87(angle)));
    m = pc_d3dx_matrix_multiply(axis_rotation(u, s, c), m);
}

PcMatrix16 read_mat(Bytes view, std::size_t offset) {
    PcMatrix16 m{};
    for (std::size_t i = 0; i < 16; ++i) m[i] = view.f32(offset + 4 * i);
    return m;
}

void write_mat(Bytes view, std::size_t offset, const PcMatrix16& m) {
    for (std::size_t i = 0; i < 16; ++i) view.putf(offset + 4 * i, m[i]);
}

Vec3 read_vec(Bytes view, std::size_t offset) {
    return {view.f32(offset), view.f32(offset + 4), view.f32(offset + 8)};
}

void write_vec(Bytes view, std::size_t offset, const Vec3& v) {
    view.putf(offset, v.x);
    view.putf(offset + 4, v.y);
    view.putf(offset + 8, v.z);
}

}  // namespace velora::driving
