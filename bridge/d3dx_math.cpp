/*
 * Computes matrix inverses, products, projections, view matrices and vector transforms so that
 * each rounding falls where the D3DX library's does. The inverse is written once over an
 * arithmetic policy: inverse_fast runs it in a watched shortcut form and repeats it exactly when
 * the watch flags, while inverse_impl runs it with one chosen arithmetic. The projection and view
 * builders check the destination, do their sums in X87, round to single at fixed points and hand a
 * finished local matrix to write. Regrouping a sum or moving a rounding can change the last bit of
 * a result.
 */
#include "bridge/d3dx_math.h"

#include "bridge/matrix_arith.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"

#include <cmath>
#include <cstring>

namespace velora::driving {

namespace {

using namespace math_detail;

// The adjugate over the determinant, in the library's order: 2 x 2 minors of
// row pairs, sixteen cofactors stored as singles, the determinant from the
// first column of cofactors, one reciprocal stored as single.
template <class A>
bool inverse_body(A& a, const float* m, float* out, float& determinant) {
    using T = typename A::T;
    // Reads go through the policy's in, so one body serves the watched, exact and plain
    // evaluations alike.
    auto M = [&](int i) { return a.in(m[i]); };
    // Rows i and j, columns c and c + 1. With c = 2 this gives the b minors from the right half of
    // the matrix, with c = 0 the a minors from the left half.
    auto minor = [&](int i, int j, int c) {
        return a.sub(a.mul(M(4 * i + c), M(4 * j + c + 1)), a.mul(M(4 * j + c), M(4 * i + c + 1)));
    };
    const T b01 = a.single(minor(0, 1, 2)), b02 = a.single(minor(0, 2, 2));
    // These four stay in the policy's working type, while b01, b02 and all the a minors are
    // rounded through single. The split affects the last bits of the cofactors.
    const T b03 = minor(0, 3, 2), b12 = minor(1, 2, 2), b13 = minor(1, 3, 2), b23 = minor(2, 3, 2);
    const T a01 = a.single(minor(0, 1, 0)), a02 = a.single(minor(0, 2, 0)), a03 = a.single(minor(0, 3, 0));
    const T a12 = a.single(minor(1, 2, 0)), a13 = a.single(minor(1, 3, 0)), a23 = a.single(minor(2, 3, 0));

    // (p·mi OP q·mj) OP2 r·mk, each product one operation.
    auto co = [&](T p, int i, bool minus1, T q, int j, bool plus2, T r, int k) {
        const T first = minus1 ? a.sub(a.mul(p, M(i)), a.mul(q, M(j))) : a.add(a.mul(p, M(i)), a.mul(q, M(j)));
        return a.out(plus2 ? a.add(first, a.mul(r, M(k))) : a.sub(first, a.mul(r, M(k))));
    };
    constexpr bool kMinus = true, kPlus = true, kSub = false;
    float c[16];
    // The cofactors are laid out already transposed: c[1] belongs to m[4], so out[k] can take c[k]
    // directly. For a diagonal of 2, 4, 8, 1, b23 is 8 and c[0] is 8 x 4 = 32; the determinant is
    // 32 x 2 = 64 and out[0] is 32 / 64 = 0.5.
    c[0] = co(b23, 5, kMinus, b13, 9, kPlus, b12, 13);
    c[1] = co(b03, 9, kMinus, b02, 13, kSub, b23, 1);
    c[2] = co(b13, 1, kMinus, b03, 5, kPlus, b01, 13);
    c[3] = co(b02, 5, kMinus, b01, 9, kSub, b12, 1);
    c[4] = co(b13, 8, kMinus, b12, 12, kSub, b23, 4);
    c[5] = co(b23, 0, kMinus, b03, 8, kPlus, b02, 12);
    c[6] = co(b03, 4, kMinus, b01, 12, kSub, b13, 0);
    c[7] = co(b12, 0, kMinus, b02, 4, kPlus, b01, 8);
    c[8] = co(a23, 7, kMinus, a13, 11, kPlus, a12, 15);
    c[9] = co(a03, 11, kMinus, a02, 15, kSub, a23, 3);
    c[10] = co(a13, 3, kMinus, a03, 7, kPlus, a01, 15);
    c[11] = co(a02, 7, kMinus, a01, 11, kSub, a12, 3);
    c[12] = co(a13, 10, kMinus, a12, 14, kSub, a23, 6);
    c[13] = co(a23, 2, kMinus, a03, 10, kPlus, a02, 14);
    c[14] = co(a03, 6, kMinus, a01, 14, kSub, a13, 2);
    c[15] = co(a12, 2, kMinus, a02, 6, kPlus, a01, 10);

    auto C = [&](int k) { return a.in(c[k]); };
    // Expands along the first column of m, starting from row 3. The zero test and the division use
    // d itself, not the rounded single given to the caller.
    const T d = a.add(a.add(a.add(a.mul(C(3), M(12)), a.mul(C(2), M(8))), a.mul(C(1), M(4))), a.mul(C(0), M(0)));
    determinant = a.out(d);
    if (A::value(d) == 0.0) return false;
    const float reciprocal = a.out(a.div(a.in(1.0f), d));
    // Catches what the zero test lets through: a NaN determinant, and one so small that its
    // reciprocal overflows single. With d near 1e-39 the reciprocal would be 1e39, above the
    // largest float of about 3.4e38.
    if (!std::isfinite(reciprocal)) return false;
    for (int k = 0; k < 16; ++k) out[k] = a.out(a.mul(C(k), a.in(reciprocal)));
    return true;
}

// The inverse with the single-precision shortcut; `out` written only on true.
bool inverse_fast(const float* m, float* out, float& determinant) {
    // The result goes to a local array first. The second pass may still need m, which can be the
    // same storage as out, and it may answer false after the first pass answered true.
    float inv[16];
    WatchLog log;
    Watched w(log);
    w.watch(m, 16);
    bool ok = inverse_body(w, m, inv, determinant);
    // A flagged shortcut is thrown away whole: the exact pass overwrites inv, the determinant and
    // the answer.
    if (w.flagged()) {
        Exact x;
        ok = inverse_body(x, m, inv, determinant);
    }
    if (ok) std::memcpy(out, inv, sizeof inv);
    return ok;
}

// Does no size check of its own, so each caller calls out.require first.
void write(Bytes out, const PcMatrix16& m) { std::memcpy(out.data, m.data(), kMatrixBytes); }

}  // namespace

// Runs the body once with the policy for T, without a watch or a second pass.
template <class T>
bool inverse_impl(const PcMatrix16& m, PcMatrix16& out, float& determinant) {
    typename PolicyFor<T>::type a;
    float inv[16];
    const bool ok = inverse_body(a, m.data(), inv, determinant);
    if (ok) std::memcpy(out.data(), inv, sizeof inv);
    return ok;
}
// The template's body is in this source file, so other files can link only against the types
// instantiated here.
template bool inverse_impl<X87>(const PcMatrix16&, PcMatrix16&, float&);
template bool inverse_impl<float>(const PcMatrix16&, PcMatrix16&, float&);

bool pc_d3dx_matrix_inverse(Bytes out, float* determinant, Bytes m) {
    float src[16];
    // The source is copied out before anything is written, which is what lets out and m overlap.
    vector_detail::read_floats(m, kMatrixBytes, src);
    out.require(kMatrixBytes);
    float d = 0.0f;
    float inv[16];
    const bool ok = inverse_fast(src, inv, d);
    if (determinant != nullptr) *determinant = d;
    if (ok) std::memcpy(out.data, inv, kMatrixBytes);
    return ok;
}

bool pc_d3dx_matrix_inverse(PcMatrix16& out, const PcMatrix16& m) {
    float d = 0.0f;
    return inverse_fast(m.data(), out.data(), d);
}

PcMatrix16 pc_d3dx_matrix_multiply(const PcMatrix16& a, const PcMatrix16& b) {
    PcMatrix16 r;
    // The product is built in a local matrix, so a caller may assign it back to either operand.
    multiply_fast(a.data(), b.data(), r.data());
    return r;
}

PcMatrix16 pc_d3dx_matrix_transpose(const PcMatrix16& m) {
    PcMatrix16 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[4 * i + j] = m[4 * j + i];
    return r;
}

void pc_d3dx_matrix_scaling(Bytes out, float sx, float sy, float sz) {
    out.require(kMatrixBytes);
    PcMatrix16 r{};
    r[0] = sx;
    r[5] = sy;
    r[10] = sz;
    r[15] = 1.0f;
    write(out, r);
}

void pc_d3dx_perspective_fov_rh(Bytes out, float fovy, float aspect, float zn, float zf) {
    out.require(kMatrixBytes);
    // The half angle is rounded to single before its sine and cosine are taken.
    const float h = single_of(X87(fovy) * X87(0.5f));
    // What the library's FSINCOS leaves behind for arguments it cannot reduce.
    const float default_nan = from_bits(0xFFC00000u);
    float sine, cosine;
    // The special arguments are settled before x87_sin and x87_cos are reached. From 2^63 upwards
    // FSINCOS leaves its operand in place, hence cosine = h. In all three cases the sine is a NaN,
    // so r[0] and r[5] become NaN while the depth terms are unaffected.
    if (std::isnan(h)) {
        sine = cosine = h;
    } else if (std::isinf(h)) {
        sine = cosine = default_nan;
    } else if (std::fabs(h) >= 0x1p63f) {
        cosine = h;
        sine = default_nan;
    } else {
        cosine = static_cast<float>(x87_cos(X87(h)));
        sine = static_cast<float>(x87_sin(X87(h)));
    }
    // The cotangent of the half angle: a 90 degree fovy gives about 1, and an aspect of 2 then
    // makes r[0] about 0.5.
    const X87 y = X87(cosine) / X87(sine);
    // With zn = 1 and zf = 5, q is -1.25 and so is r[14]. A point at z = -1 gets depth 1.25 - 1.25
    // = 0, and one at z = -5 gets 5 with w = 5, which divides to 1.
    const X87 q = X87(zf) / (X87(zn) - X87(zf));
    PcMatrix16 r{};
    r[0] = single_of(y / X87(aspect));
    r[5] = single_of(y);
    r[10] = single_of(q);
    r[11] = -1.0f;
    r[14] = single_of(q * X87(zn));
    write(out, r);
}

void pc_d3dx_perspective_off_center_rh(Bytes out, float l, float r, float b, float t, float zn, float zf) {
    out.require(kMatrixBytes);
    const X87 iw = X87(1.0f) / (X87(r) - X87(l));
    const X87 ih = X87(1.0f) / (X87(t) - X87(b));
    // The doubling is done later by adding p to itself. For l = -1, r = 3, zn = 1, iw is 0.25, so
    // m[0] is 0.5 and m[8] is 0.25 x 2 = 0.5.
    const X87 p = iw * X87(zn);
    const X87 p2 = ih * X87(zn);
    const X87 q = X87(zf) / (X87(zn) - X87(zf));
    PcMatrix16 m{};
    m[0] = single_of(p + p);
    m[5] = single_of(p2 + p2);
    m[8] = single_of(iw * (X87(l) + X87(r)));
    m[9] = single_of(ih * (X87(b) + X87(t)));
    m[10] = single_of(q);
    m[11] = -1.0f;
    m[14] = single_of(q * X87(zn));
    write(out, m);
}

void pc_d3dx_ortho_off_center_rh(Bytes out, float l, float r, float b, float t, float zn, float zf) {
    out.require(kMatrixBytes);
    const X87 iw = X87(1.0f) / (X87(r) - X87(l));
    // Unlike iw, ih and dz are rounded to single as soon as they are formed, and the later terms
    // use the rounded values.
    const float ih = single_of(X87(1.0f) / (X87(t) - X87(b)));
    const float dz = single_of(X87(1.0f) / (X87(zn) - X87(zf)));
    PcMatrix16 m{};
    m[0] = single_of(iw + iw);
    m[5] = single_of(X87(ih) + X87(ih));
    m[10] = dz;
    m[12] = flip_sign(single_of(iw * (X87(l) + X87(r))));
    m[13] = flip_sign(single_of((X87(b) + X87(t)) * X87(ih)));
    m[14] = single_of(X87(zn) * X87(dz));
    m[15] = 1.0f;
    write(out, m);
}

void pc_d3dx_look_at_rh(Bytes out, const PcVec3& eye, const PcVec3& at, const PcVec3& up) {
    out.require(kMatrixBytes);
    // The z axis points from the target back to the eye, so the view looks down negative z.
    const CourseProbe z = pc_normalize_vector_40ef00({single_of(X87(eye[0]) - X87(at[0])),
                                                      single_of(X87(eye[1]) - X87(at[1])),
                                                      single_of(X87(eye[2]) - X87(at[2]))});
    // p·q − r·s, both products one operation, the difference stored as single.
    auto cross = [](float p, float q, float r, float s) { return single_of(X87(p) * X87(q) - X87(r) * X87(s)); };
    // This is up x z. It is normalised because up need be neither of unit length nor perpendicular
    // to z.
    const CourseProbe x = pc_normalize_vector_40ef00({cross(z.z, up[1], z.y, up[2]), cross(z.x, up[2], z.z, up[0]),
                                                      cross(z.y, up[0], z.x, up[1])});
    // z x x needs no normalising, as both factors are unit vectors at right angles.
    const CourseProbe y = {cross(z.y, x.z, z.z, x.y), cross(z.z, x.x, z.x, x.z), cross(z.x, x.y, z.y, x.x)};
    auto dot_eye = [&](CourseProbe v) {
        return flip_sign(single_of((X87(v.x) * X87(eye[0]) + X87(v.y) * X87(eye[1])) + X87(v.z) * X87(eye[2])));
    };
    PcMatrix16 m{};
    // The axes fill the columns because vectors multiply from the left. For an eye at (0, 0, 5)
    // looking at the origin with up (0, 1, 0), m[14] is -5, which carries the eye to the origin.
    m[0] = x.x;
    m[1] = y.x;
    m[2] = z.x;
    m[4] = x.y;
    m[5] = y.y;
    m[6] = z.y;
    m[8] = x.z;
    m[9] = y.z;
    m[10] = z.z;
    m[12] = dot_eye(x);
    m[13] = dot_eye(y);
    m[14] = dot_eye(z);
    m[15] = 1.0f;
    write(out, m);
}

PcVec3 pc_d3dx_vec3_transform_coord(const PcVec3& v, const PcMatrix16& m) {
    const CourseProbe r = vector_detail::transform_point(m.data(), {v[0], v[1], v[2]});
    return {r.x, r.y, r.z};
}

PcVec3 pc_d3dx_vec3_transform_normal(const PcVec3& v, const PcMatrix16& m) {
    const CourseProbe r = vector_detail::direction(m.data(), {v[0], v[1], v[2]});
    return {r.x, r.y, r.z};
}

PcVec3 pc_d3dx_vec3_normalize(const PcVec3& v) {
    const CourseProbe r = pc_normalize_vector_40ef00({v[0], v[1], v[2]});
    return {r.x, r.y, r.z};
}

PcVec4 pc_d3dx_plane_from_points(const CourseProbe& p1, const CourseProbe& p2, const CourseProbe& p3) {
    auto s = [](X87 a) { return a.stored(); };
    const float ux = s(X87(p1.x) - X87(p2.x)), uy = s(X87(p1.y) - X87(p2.y)), uz = s(X87(p1.z) - X87(p2.z));
    const float vx = s(X87(p1.x) - X87(p3.x)), vy = s(X87(p1.y) - X87(p3.y)), vz = s(X87(p1.z) - X87(p3.z));
    const CourseProbe n = pc_normalize_vector_40ef00({s(X87(uy) * X87(vz) - X87(uz) * X87(vy)),
                                                      s(X87(uz) * X87(vx) - X87(ux) * X87(vz)),
                                                      s(X87(ux) * X87(vy) - X87(uy) * X87(vx))});
    // Solves n . p + d = 0 at p1. The points (0, 0, 2), (1, 0, 2), (0, 1, 2) give n = (0, 0, 1)
    // and d = -2; exchanging p2 and p3 turns the normal round.
    const float d = s(-((X87(n.y) * X87(p1.y) + X87(n.z) * X87(p1.z)) + X87(n.x) * X87(p1.x)));
    return {n.x, n.y, n.z, d};
}

}  // namespace velora::driving

namespace velora::platform {

using velora::driving::X87;

velora::driving::PcVec4 pc_d3dx_vec4_transform(const velora::driving::PcVec4& v,
                                               const velora::driving::PcMatrix16& m) {
    // The result keeps its own w; nothing is divided by it here.
    const X87 x(v[0]), y(v[1]), z(v[2]), w(v[3]);
    auto M = [&](int i) { return X87(m[i]); };
    auto out = [](X87 a) { return velora::driving::math_detail::single_of(a); };
    // The x row adds its z term before its x term; the others the other way round.
    return {out(((w * M(12) + y * M(4)) + z * M(8)) + x * M(0)),
            out(((w * M(13) + y * M(5)) + x * M(1)) + z * M(9)),
            out(((w * M(14) + y * M(6)) + x * M(2)) + z * M(10)),
            out(((w * M(15) + y * M(7)) + x * M(3)) + z * M(11))};
}

}  // namespace velora::platform
