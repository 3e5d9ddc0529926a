#include "bridge/course_probe.h"

#include "bridge/matrix_arith.h"
#include "bridge/x87.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace velora::driving {

static_assert(std::endian::native == std::endian::little, "matrices are read as host floats");

namespace {

using namespace math_detail;

// v x the 3 x 3 part: x' = ((z m8 + y m4) + x m0) and so on by column.
template <class A>
CourseProbe direction_body(A& a, const float* m, CourseProbe v) {
    const auto x = a.in(v.x), y = a.in(v.y), z = a.in(v.z);
    auto col = [&](int i) {
        return a.out(a.add(a.add(a.mul(z, a.in(m[8 + i])), a.mul(y, a.in(m[4 + i]))), a.mul(x, a.in(m[i]))));
    };
    return {col(0), col(1), col(2)};
}

// v x the transpose of the 3 x 3 part: x' = ((z m2 + y m1) + x m0) and so on by row.
template <class A>
CourseProbe inverse_direction_body(A& a, const float* m, typename A::T x, typename A::T y, typename A::T z) {
    auto row = [&](int i) {
        return a.out(a.add(a.add(a.mul(z, a.in(m[4 * i + 2])), a.mul(y, a.in(m[4 * i + 1]))), a.mul(x, a.in(m[4 * i]))));
    };
    return {row(0), row(1), row(2)};
}

template <class A>
CourseProbe inverse_point_body(A& a, const float* m, CourseProbe p) {
    // The offsets from the translation stay unrounded to single.
    const auto dx = a.sub(a.in(p.x), a.in(m[12]));
    const auto dy = a.sub(a.in(p.y), a.in(m[13]));
    const auto dz = a.sub(a.in(p.z), a.in(m[14]));
    return inverse_direction_body(a, m, dx, dy, dz);
}

// The four stored sums q0..q3 of p x M.
template <class A>
void point_sums(A& a, const float* m, CourseProbe p, float* q) {
    const auto x = a.in(p.x), y = a.in(p.y), z = a.in(p.z);
    for (int i = 0; i < 4; ++i)
        q[i] = a.out(a.add(a.add(a.add(a.mul(x, a.in(m[i])), a.mul(y, a.in(m[4 + i]))), a.mul(z, a.in(m[8 + i]))),
                           a.in(m[12 + i])));
}

// The division by w, skipped for the four singles within 2^-23 of 1.
template <class A>
CourseProbe point_divide(A& a, const float* q) {
    const auto w = a.in(q[3]);
    if (std::fabs(A::value(a.sub(w, a.in(1.0f)))) <= 0x1p-23) return {q[0], q[1], q[2]};
    const auto r = a.div(a.in(1.0f), w);
    return {a.out(a.mul(r, a.in(q[0]))), a.out(a.mul(r, a.in(q[1]))), a.out(a.mul(r, a.in(q[2])))};
}

bool tame_probe(CourseProbe v) { return tame(v.x) & tame(v.y) & tame(v.z); }

bool tame_rotation(const float* m) {
    return tame(m[0]) & tame(m[1]) & tame(m[2]) & tame(m[4]) & tame(m[5]) & tame(m[6]) & tame(m[8]) & tame(m[9]) &
           tame(m[10]);
}

// Records a vector's components as inputs of a watched evaluation.
void watch_probe(Watched& w, CourseProbe v) {
    const float c[3] = {v.x, v.y, v.z};
    w.watch(c, 3);
}

// `body(policy)` plain when the inputs are tame, else watched over the
// first `watched` matrix elements and `v`, and exact when the watch flags.
template <class Body>
CourseProbe evaluate(bool tame_inputs, const float* m, unsigned watched, CourseProbe v, Body body) {
    if (tame_inputs) {
        Plain a;
        return body(a);
    }
    WatchLog log;
    Watched w(log);
    w.watch(m, watched);
    watch_probe(w, v);
    const CourseProbe r = body(w);
    if (!w.flagged()) return r;
    Exact x;
    return body(x);
}

}  // namespace

namespace vector_detail {

void read_floats(Bytes view, std::size_t n, float* out) {
    view.require(n);
    std::memcpy(out, view.data, n);
}

CourseProbe direction(const float* m, CourseProbe v) {
    return evaluate(tame_rotation(m) & tame_probe(v), m, 11, v, [&](auto& a) { return direction_body(a, m, v); });
}

CourseProbe inverse_direction(const float* m, CourseProbe v) {
    return evaluate(tame_rotation(m) & tame_probe(v), m, 11, v,
                    [&](auto& a) { return inverse_direction_body(a, m, a.in(v.x), a.in(v.y), a.in(v.z)); });
}

CourseProbe inverse_point(const float* m, CourseProbe p) {
    return evaluate(tame_rotation(m) & tame(m[12]) & tame(m[13]) & tame(m[14]) & tame_probe(p), m, 16, p,
                    [&](auto& a) { return inverse_point_body(a, m, p); });
}

CourseProbe transform_point(const float* m, CourseProbe p) {
    float q[4];
    // The sums may run plain for tame inputs; the reciprocal and the three
    // quotients are watched in every case.
    WatchLog log;
    Watched w(log);
    if (all_tame(m, 16) & tame_probe(p)) {
        Plain a;
        point_sums(a, m, p, q);
    } else {
        w.watch(m, 16);
        watch_probe(w, p);
        point_sums(w, m, p, q);
    }
    w.watch(q, 4);
    const CourseProbe r = point_divide(w, q);
    if (!w.flagged()) return r;
    Exact x;
    point_sums(x, m, p, q);
    return point_divide(x, q);
}

}  // namespace vector_detail

CourseProbe pc_inverse_vector(Bytes matrix, CourseProbe direction) {
    float m[11];
    vector_detail::read_floats(matrix, kRotationBytes, m);
    return vector_detail::inverse_direction(m, direction);
}

CourseProbe pc_inverse_point(Bytes matrix, CourseProbe point) {
    float m[16];
    vector_detail::read_floats(matrix, kMatrixBytes, m);
    return vector_detail::inverse_point(m, point);
}

CourseProbe pc_transform_point(Bytes matrix, CourseProbe point) {
    float m[16];
    vector_detail::read_floats(matrix, kMatrixBytes, m);
    return vector_detail::transform_point(m, point);
}

CourseProbe pc_normalize_vector_40ef00(CourseProbe v) {
    const X87 x(v.x), y(v.y), z(v.z);
    const float length2 = single_of((x * x + y * y) + z * z);
    if (std::isfinite(length2) && std::fabs(length2 - 1.0f) <= 0x1p-23f) return v;
    // Too short to scale (or NaN): the game gives the zero vector.
    if (!(length2 > 0x1p-126f)) return {0.0f, 0.0f, 0.0f};
    const X87 r = X87(1.0f) / x87_sqrt(X87(length2));
    return {single_of(r * x), single_of(r * y), single_of(r * z)};
}

}  // namespace velora::driving
