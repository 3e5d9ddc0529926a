// Heights on a course polygon: the plane of one of its triangles, and the
// smooth height of a bicubic Hermite patch whose edge tangents come from the
// vertex normals or from the neighbouring polygons. Steps the game ran on
// its FPU use X87 (each result rounded once to 24 bits); steps it ran in
// plain single precision use float, in the order the game wrote them.
#include "vehicle/course_surface.h"

#include "race/robot_dangle.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

X87 x(const CourseVec3& v) { return X87(v.x); }
X87 y(const CourseVec3& v) { return X87(v.y); }
X87 z(const CourseVec3& v) { return X87(v.z); }

// a - b per axis through the swing chains' vector difference.
CourseVec3 sub(const CourseVec3& a, const CourseVec3& b) {
    const CourseProbe d = velora::platform::Dangle::sub({a.x, a.y, a.z}, {b.x, b.y, b.z});
    return {d.x, d.y, d.z};
}

CourseVec3 scaled(const CourseVec3& v, X87 f) {
    return {(x(v) * f).stored(), (y(v) * f).stored(), (z(v) * f).stored()};
}

// a * b - c * d, both products and the difference rounded.
float mul_sub(X87 a, X87 b, X87 c, X87 d) { return (a * b - c * d).stored(); }

// The raw tangent rescaled to the wanted squared length: its squared length
// stored as a float before the division, as the game stores it, so a length
// past the float range gives the game's zero scale, not a finite one.
CourseVec3 fit_length(const CourseVec3& raw, float wanted) {
    const float length2 = course_vec3_length_squared_x87(raw).stored();
    const float g = X87(0.0f) < X87(length2) ? x87_sqrt(X87(wanted / length2)).stored() : length2;
    return {g * raw.x, g * raw.y, g * raw.z};
}

float clamp01(float v) {
    if (v < 0.0f) v = 0.0f;
    if (v > 1.0f) v = 1.0f;
    return v;
}

}  // namespace VLR_UNITY_ID
}  // namespace

CourseSplineTuning course_spline_tuning(const CourseWorldTables& world) { return {world.scale[0], world.scale[1]}; }

CourseQuad course_quad_from(Bytes view) {
    view.require(48);
    CourseQuad q;
    for (std::uint64_t i = 0; i < 4; ++i) q[i] = {view.f32(12 * i), view.f32(12 * i + 4), view.f32(12 * i + 8)};
    return q;
}

// 0x43CC90: the plane height over V0, V1, V2, unguarded against a vertical
// triangle as the game leaves it.
float course_triangle_plane_y(Bytes vertices, float px, float pz) {
    using namespace VLR_UNITY_ID;
    vertices.require(36);
    const float x0 = vertices.f32(0), y0 = vertices.f32(4), z0 = vertices.f32(8);
    const X87 ax = X87(vertices.f32(12)) - X87(x0), ay = X87(vertices.f32(16)) - X87(y0),
              az = X87(vertices.f32(20)) - X87(z0);
    const X87 bx = X87(vertices.f32(24)) - X87(x0), by = X87(vertices.f32(28)) - X87(y0),
              bz = X87(vertices.f32(32)) - X87(z0);
    const float nx = mul_sub(ay, bz, az, by);
    const float ny = mul_sub(az, bx, ax, bz);
    const float nz = mul_sub(ax, by, ay, bx);
    return y0 - ((pz - z0) * nz + (px - x0) * nx) / ny;
}

// 0x43DE80: a quad as two triangles split along V0 V2.
float course_quad_plane_y(Bytes vertices, float px, float pz) {
    vertices.require(48);
    const float x0 = vertices.f32(0), z0 = vertices.f32(8), x2 = vertices.f32(24), z2 = vertices.f32(32);
    if ((pz - z0) * (x2 - x0) - (px - x0) * (z2 - z0) >= 0.0f) return course_triangle_plane_y(vertices, px, pz);
    // Triangle V0, V2, V3.
    std::uint8_t other[36];
    std::memcpy(other, vertices.data, 12);
    std::memcpy(other + 12, vertices.data + 24, 24);
    return course_triangle_plane_y(Bytes(other, sizeof other), px, pz);
}

X87 course_vec3_length_squared_x87(const CourseVec3& v) {
    using namespace VLR_UNITY_ID;
    return (x(v) * x(v) + y(v) * y(v)) + z(v) * z(v);
}

X87 course_vec3_distance_x87(const CourseVec3& a, const CourseVec3& b) {
    using namespace VLR_UNITY_ID;
    const X87 dx = x(a) - x(b), dy = y(a) - y(b), dz = z(a) - z(b);
    return x87_sqrt((dz * dz + dx * dx) + dy * dy);
}

float course_vec3_length_squared(const CourseVec3& v) { return course_vec3_length_squared_x87(v).stored(); }
float course_vec3_distance(const CourseVec3& a, const CourseVec3& b) { return course_vec3_distance_x87(a, b).stored(); }

// 0x494B90: one edge's end tangents from the normals at its ends.
CourseVec3 calc_normal_to_delta(const CourseVec3& p, const CourseVec3& q, const CourseVec3& np,
                                const CourseVec3& nq, float scale, CourseVec3& tp, CourseVec3& tq) {
    using namespace VLR_UNITY_ID;
    const float dx = p.x - q.x;
    const float dz = q.z - p.z;
    // x as 0 - y dx: +0 where the product is a zero of either sign.
    auto bend = [dx, dz](const CourseVec3& n) -> CourseVec3 {
        return {0.0f - n.y * dx, n.x * dx - n.z * dz, n.y * dz};
    };
    const float target = ((dx * dx + dz * dz) * scale) * scale;
    tp = fit_length(bend(np), target);
    tq = fit_length(bend(nq), target);
    return tq;
}

// 0x494A70: the eight directions through the neighbours (the polygon's own
// corners where a neighbour is missing).
void calc_hermite_direction_vector2(std::array<CourseVec3, 4>& across, std::array<CourseVec3, 4>& along,
                                   const CourseQuad& v, const CourseSplineNeighbors& nb) {
    using namespace VLR_UNITY_ID;
    const CourseQuad& bk = nb.back ? *nb.back : v;
    const CourseQuad& fw = nb.forward ? *nb.forward : v;
    const CourseQuad& lf = nb.left ? *nb.left : v;
    const CourseQuad& rt = nb.right ? *nb.right : v;
    along[0] = sub(v[3], fw[0]);
    along[1] = sub(v[2], fw[1]);
    along[2] = sub(bk[2], v[1]);
    along[3] = sub(bk[3], v[0]);
    across[0] = sub(v[1], lf[0]);
    across[1] = sub(rt[1], v[0]);
    across[2] = sub(rt[2], v[3]);
    across[3] = sub(v[2], lf[3]);
}

// 0x495340: the four edges' tangents from the corner normals.
std::uint8_t calc_hermite_tangent(CourseTangents& t, const CourseQuad& v, const CourseQuad& n,
                                  CourseSplineTuning tuning) {
    calc_normal_to_delta(v[0], v[1], n[0], n[1], tuning.t0, t[0], t[1]);
    calc_normal_to_delta(v[3], v[2], n[3], n[2], tuning.t0, t[2], t[3]);
    calc_normal_to_delta(v[0], v[3], n[0], n[3], tuning.t1, t[4], t[5]);
    calc_normal_to_delta(v[1], v[2], n[1], n[2], tuning.t1, t[6], t[7]);
    return 0xFF;
}

// 0x4951D0: the tangents through the neighbouring polygons.
std::uint8_t calc_hermite_tangent2(CourseTangents& t, const CourseQuad& v, const CourseSplineNeighbors& neighbours,
                                   CourseSplineTuning tuning) {
    using namespace VLR_UNITY_ID;
    std::array<CourseVec3, 4> a, b;
    calc_hermite_direction_vector2(a, b, v, neighbours);
    // Each edge's tangent length reaches the rescaling as a float argument:
    // stored, as the game passes it, before the division.
    const float d = (course_vec3_distance_x87(v[0], v[1]) * X87(tuning.t0)).stored();
    const float g = (course_vec3_distance_x87(v[3], v[2]) * X87(tuning.t0)).stored();
    const float o = (course_vec3_distance_x87(v[0], v[3]) * X87(tuning.t1)).stored();
    const float u = (course_vec3_distance_x87(v[1], v[2]) * X87(tuning.t1)).stored();
    const CourseVec3* candidates[8] = {&a[0], &a[1], &a[3], &a[2], &b[0], &b[3], &b[1], &b[2]};
    const float targets[8] = {d, d, g, g, o, o, u, u};
    std::uint8_t mask = 0;
    for (int i = 0; i < 8; ++i) {
        const X87 length = x87_sqrt(course_vec3_length_squared_x87(*candidates[i]));
        if (!(length > X87(1e-4f))) continue;
        t[i] = scaled(*candidates[i], X87(targets[i]) / length);
        mask = static_cast<std::uint8_t>(mask | 1u << i);
    }
    return mask;
}

// 0x494E20: an edge's cubic, normalised along its longer horizontal axis.
std::array<float, 3> calc_hermite_coefficients(const CourseVec3& p0, const CourseVec3& p1, const CourseVec3& m0,
                                               const CourseVec3& m1) {
    using namespace VLR_UNITY_ID;
    const float dx = (x(p1) - x(p0)).stored();
    const float dz = (z(p1) - z(p0)).stored();
    const bool along_x = std::fabs(dx) > std::fabs(dz);
    const float m = along_x ? m0.x : m0.z;
    const float o = along_x ? m1.x : m1.z;
    const float r = 1.0f / (along_x ? dx : dz);
    return {(m + o) * r - 2.0f, 3.0f - (m * 2.0f + o) * r, m * r};
}

// 0x494D30: the curve parameter at which the normalised cubic reaches t.
float calc_carry_variable(float t, const std::array<float, 3>& k) {
    const float a3 = k[0], a2 = k[1], a1 = k[2];
    if (a3 == 0.0f) return t;
    const float c = a2 / (a3 * -3.0f);
    if (c <= 0.0f || c >= 1.0f) return t;
    if (-t + c * (a1 + c * (a2 + a3 * c)) == 0.0f) return c;
    float u = t;
    for (int step = 0; step < 3; ++step) {
        const float r = -t + u * (a1 + u * (a2 + a3 * u));
        if (r == 0.0f) break;
        u = u - r / (a1 + u * ((a2 + a2) + (a3 * u) * 3.0f));
    }
    return u;
}

HermiteBasis hermite_basis(float u) {
    const float e = u * u - u;
    const float h01 = 0.0f - u * (e * 2.0f - u);
    const float h11 = u * e;
    const float h10 = h11 - e;
    const float h00 = 1.0f - h01;
    return {h00, h01, h10, h11};
}

void hermite_edge_points(const HermiteBasis& h, const CourseQuad& v, const CourseTangents& t, CourseVec3& pl,
                         CourseVec3& pr) {
    pl.x = ((h.h01 * v[3].x + h.h10 * t[4].x) + h.h11 * t[5].x) + h.h00 * v[0].x;
    pl.y = ((h.h01 * v[3].y + h.h00 * v[0].y) + h.h10 * t[4].y) + h.h11 * t[5].y;
    pl.z = ((h.h01 * v[3].z + h.h00 * v[0].z) + h.h10 * t[4].z) + h.h11 * t[5].z;
    pr.x = ((h.h10 * t[6].x + h.h01 * v[2].x) + h.h00 * v[1].x) + h.h11 * t[7].x;
    pr.y = ((h.h00 * v[1].y + h.h01 * v[2].y) + h.h10 * t[6].y) + h.h11 * t[7].y;
    pr.z = ((h.h00 * v[1].z + h.h01 * v[2].z) + h.h10 * t[6].z) + h.h11 * t[7].z;
}

// 0x494EE0: the patch point under the query point.
void solve_hermite(CourseVec3& out, const CourseVec3& point, float s, float t, const CourseQuad& v,
                   const CourseTangents& tangents) {
    using namespace VLR_UNITY_ID;
    const float ul = calc_carry_variable(t, calc_hermite_coefficients(v[0], v[3], tangents[4], tangents[5]));
    const float ur = calc_carry_variable(t, calc_hermite_coefficients(v[1], v[2], tangents[6], tangents[7]));
    const float u = ul + s * (ur - ul);
    CourseVec3 pl, pr;
    hermite_edge_points(hermite_basis(u), v, tangents, pl, pr);
    // The flat line from the left point to the right one and the foot of the
    // point on it, each vector and the parameter stored as floats between
    // steps, as the game's vector routines store them: the last bits of a
    // tiny patch are the game's. A NaN direction is not too short.
    const float dx = (x(pr) - x(pl)).stored(), dz = (z(pr) - z(pl)).stored();
    const X87 tiny(0x1p-23f);
    float w = 0.0f;
    if (!(tiny > X87(std::fabs(dx))) || !(tiny > X87(std::fabs(dz)))) {
        const X87 qx((X87(point.x) - x(pl)).stored()), qy((X87(0.0f) - y(pl)).stored()),
            qz((X87(point.z) - z(pl)).stored());
        const X87 length2 = (X87(dx) * X87(dx) + X87(0.0f) * X87(0.0f)) + X87(dz) * X87(dz);
        w = (((qy * X87(0.0f) + qz * X87(dz)) + qx * X87(dx)) / length2).stored();
    }
    const X87 keep((X87(1.0f) - X87(w)).stored());
    out.x = (x(pl) * keep + x(pr) * X87(w)).stored();
    out.y = (y(pl) * keep + y(pr) * X87(w)).stored();
    out.z = (z(pl) * keep + z(pr) * X87(w)).stored();
}

// 0x4953F0: the patch height; the neighbours bend it only when both back
// and forward are there.
float calc_hermite2(const CourseVec3& point, float s, float t, const CourseQuad& v, const CourseQuad& n,
                    const CourseSplineNeighbors& neighbours, CourseSplineTuning tuning) {
    // The neighbours' path leaves a tangent unwritten where its direction is
    // too short to rescale, which the game then reads from whatever its
    // stack held: zero here, as the translations clear their frame, so a
    // degenerate corner gives a defined patch rather than a refused race.
    CourseTangents tangents{};
    if (neighbours.back == nullptr || neighbours.forward == nullptr)
        calc_hermite_tangent(tangents, v, n, tuning);
    else
        calc_hermite_tangent2(tangents, v, neighbours, tuning);
    CourseVec3 out;
    solve_hermite(out, point, s, t, v, tangents);
    return out.y;
}

// 0x43CD50: the patch parameters of the point, then the patch height.
float calc_y_pos_spl(float px, float pz, const CourseQuad& v, const CourseQuad& n,
                     const CourseSplineNeighbors& neighbours, CourseSplineTuning tuning) {
    using namespace VLR_UNITY_ID;
    const float x0 = v[0].x, x1 = v[1].x, x2 = v[2].x, x3 = v[3].x;
    const float z0 = v[0].z, z1 = v[1].z, z2 = v[2].z, z3 = v[3].z;
    const float h = (x2 - x1) * (z3 - z0) - (z2 - z1) * (x3 - x0);
    const float i = (x2 - x1) * (z0 - pz) + (x1 - px) * (z3 - z0) - ((z2 - z1) * (x0 - px) + (z1 - pz) * (x3 - x0));
    const float j = (x1 - px) * (z0 - pz) - (z1 - pz) * (x0 - px);
    float t = 0.5f, s = 0.5f;
    bool fallback = false;
    if (std::fabs(h) > 1e-5f) {
        const float r = i * i - j * 2.0f * (h * 2.0f);
        const float root = x87_sqrt(X87(r)).stored();
        const float first = i > 0.0f ? ((0.0f - i) - root) / (h * 2.0f) : (root - i) / (h * 2.0f);
        const float second = j / (h * first);
        // The second root on a tie; an unordered comparison keeps the first.
        t = std::fabs(first - 0.5f) >= std::fabs(second - 0.5f) ? second : first;
        fallback = t < -0.001f || t > 1.001f;
    } else if (i != 0.0f) {
        t = 0.0f - j / i;
        fallback = t <= -0.01f || t >= 1.01f;
    } else {
        fallback = true;
    }
    if (fallback) {
        t = s = 0.5f;
    } else {
        t = clamp01(t);
        const float ex = (x1 - x0) + ((x2 - x3) - (x1 - x0)) * t;
        const float ez = (z1 - z0) + ((z2 - z3) - (z1 - z0)) * t;
        const bool by_x = std::fabs(ex) > std::fabs(ez);
        // The game's grouping of the numerator, each corner's offset from
        // the point first: its last bit is the game's at any coordinate.
        const float numerator = by_x ? 0.0f - ((x0 - px) + (x3 - x0) * t) : 0.0f - ((z0 - pz) + (z3 - z0) * t);
        s = numerator == 0.0f ? 0.0f : numerator / (by_x ? ex : ez);
        s = clamp01(s);
    }
    return calc_hermite2({px, 0.0f, pz}, s, t, v, n, neighbours, tuning);
}

}  // namespace velora::driving
