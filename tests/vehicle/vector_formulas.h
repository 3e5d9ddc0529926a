// The vector routines of the car code written out once more from their
// description, over any of the arithmetics of fpu_kinds.h.
#pragma once

#include <array>

#include "bridge/course_probe.h"

namespace velora::test_vehicle {

using driving::CourseProbe;

// Evaluates small vector and matrix formulas over an arithmetic type T: float operands are lifted
// into T, combined in a fixed order and passed through narrow wherever a result becomes a float
// again. The parentheses are part of the result, since intermediates may round, so an
// algebraically equal rewrite can change the last bit. Functions returning T or an array of T hand
// back the value before it is stored as single, which lets callers test or reuse it at full width.
// The normalizing functions build on f_length or f_scalar2, whose sums are grouped differently and
// are therefore not interchangeable.
template <class T>
CourseProbe f_scale(CourseProbe v, float s) {
    return {narrow(T(s) * T(v.x)), narrow(T(s) * T(v.y)), narrow(T(s) * T(v.z))};
}
template <class T>
CourseProbe f_add(CourseProbe v, CourseProbe w) {
    return {narrow(T(v.x) + T(w.x)), narrow(T(v.y) + T(w.y)), narrow(T(v.z) + T(w.z))};
}
template <class T>
CourseProbe f_sub(CourseProbe v, CourseProbe w) {
    return {narrow(T(v.x) - T(w.x)), narrow(T(v.y) - T(w.y)), narrow(T(v.z) - T(w.z))};
}
template <class T>
T f_length(CourseProbe v) {
    const T xx = T(v.x) * T(v.x);
    const T yy = T(v.y) * T(v.y);
    const T s = xx + yy;
    const T zz = T(v.z) * T(v.z);
    return sqrt_of(s + zz);
}
template <class T>
CourseProbe f_partial(CourseProbe v, CourseProbe w) {
    // Only the square of w.x is stored as single before it joins the sum; the other two squares
    // stay in T.
    const T p(narrow(T(w.x) * T(w.x)));
    const T a = T(w.y) * T(w.y) + T(w.z) * T(w.z);
    const T m = a + p;
    // A w of (0.005, 0, 0) has the squared length 0.000025 and gives the zero vector, so a zero w
    // never reaches the division.
    if (wide(m) < 0.0001) return {0.0f, 0.0f, 0.0f};
    const T dot = (T(v.z) * T(w.z) + T(v.y) * T(w.y)) + T(v.x) * T(w.x);
    const T k = dot / m;
    return {narrow(k * T(w.x)), narrow(k * T(w.y)), narrow(k * T(w.z))};
}
template <class T>
CourseProbe f_projective(CourseProbe v, CourseProbe n) {
    const T d = (T(v.y) * T(n.y) + T(v.x) * T(n.x)) + T(v.z) * T(n.z);
    return {narrow(T(v.x) - d * T(n.x)), narrow(T(v.y) - d * T(n.y)), narrow(T(v.z) - d * T(n.z))};
}
template <class T>
T f_unit(CourseProbe& v) {
    const T len = f_length<T>(v);
    // The negated comparison also catches a NaN length, which leaves v untouched.
    if (!(wide(len) > 0.0001)) return len;
    const T r = T(1.0f) / len;
    v.x = narrow(r * T(v.x));
    v.y = narrow(r * T(v.y));
    v.z = narrow(r * T(v.z));
    return len;
}
template <class T>
CourseProbe f_normalize_scale(CourseProbe v, float s) {
    const T len = f_length<T>(v);
    if (!(wide(len) > 0.0001)) return v;
    const T k = T(s) / len;
    return {narrow(k * T(v.x)), narrow(k * T(v.y)), narrow(k * T(v.z))};
}
template <class T>
CourseProbe f_cross(CourseProbe a, CourseProbe b) {
    return {narrow(T(a.y) * T(b.z) - T(a.z) * T(b.y)), narrow(T(a.z) * T(b.x) - T(a.x) * T(b.z)),
            narrow(T(a.x) * T(b.y) - T(a.y) * T(b.x))};
}
template <class T>
T f_scalar2(CourseProbe v) {
    return T(v.x) * T(v.x) + (T(v.z) * T(v.z) + T(v.y) * T(v.y));
}
template <class T>
CourseProbe f_inverse_vector(const std::array<float, 16>& m, CourseProbe v) {
    auto row = [&](int r) {
        return narrow((T(v.z) * T(m[4 * r + 2]) + T(v.y) * T(m[4 * r + 1])) + T(v.x) * T(m[4 * r]));
    };
    return {row(0), row(1), row(2)};
}
template <class T>
void f_d3dx_normalize(CourseProbe& v) {
    const T s = (T(v.x) * T(v.x) + T(v.y) * T(v.y)) + T(v.z) * T(v.z);
    // The difference from one is stored as single before the test, and a vector that passes keeps
    // its exact bits.
    if (std::isfinite(wide(s)) && std::fabs(narrow(s - T(1.0f))) <= 1.1920929e-07f) return;
    if (wide(s) <= 0x1p-126) {
        v = {0.0f, 0.0f, 0.0f};
        return;
    }
    const T r = T(1.0f) / sqrt_of(s);
    v = {narrow(T(v.x) * r), narrow(T(v.y) * r), narrow(T(v.z) * r)};
}
template <class T>
float f_unit_vector_pc(CourseProbe& v) {
    const T l = sqrt_of(f_scalar2<T>(v));
    if (wide(l) > 0.0001) {
        const T r = T(1.0f) / l;
        v = {narrow(T(v.x) * r), narrow(T(v.y) * r), narrow(T(v.z) * r)};
    }
    return narrow(l);
}
template <class T>
std::array<float, 16> f_axis_rotation(CourseProbe u, float s, float c) {
    // With u = (0, 0, 1), s = 1 and c = 0 this gives r[1] = 1 and r[4] = -1. The axis must have
    // unit length for the result to be a rotation.
    const T t = T(1.0f) - T(c);
    const T x(u.x), y(u.y), z(u.z), S(s), C(c);
    std::array<float, 16> r{};
    r[0] = narrow((x * x) * t + C);
    r[1] = narrow(z * S + (x * y) * t);
    r[2] = narrow((x * z) * t - y * S);
    r[4] = narrow((x * y) * t - z * S);
    r[5] = narrow((y * y) * t + C);
    r[6] = narrow((y * z) * t + x * S);
    r[8] = narrow((x * z) * t + y * S);
    r[9] = narrow((y * z) * t - x * S);
    r[10] = narrow((z * z) * t + C);
    r[15] = 1.0f;
    return r;
}
template <class T>
std::array<T, 4> f_point_velocity(CourseProbe c, const std::array<float, 16>& b, CourseProbe v) {
    auto column = [&](int j, float last) {
        return (T(c.x) * T(b[j]) + T(c.y) * T(b[4 + j])) + (T(c.z) * T(b[8 + j]) + T(last));
    };
    return {column(0, v.x), column(1, v.y), column(2, v.z), column(3, b[15])};
}

}  // namespace velora::test_vehicle
