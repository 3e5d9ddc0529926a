// Native answers to the game's D3DX maths imports, bit for bit: the library's
// order of operations on the x87 at single precision, with single-precision
// stores where the library stores. Matrices are 16 floats, row-major, row
// vectors on the left; projections are right-handed with depth 0 to 1.
// A destination view must hold at least 64 bytes and is checked before
// anything is written.
#pragma once

#include "bridge/bytes.h"
#include "bridge/course_probe.h"

#include <array>

namespace velora::driving {

using PcVec3 = std::array<float, 3>;
using PcVec4 = std::array<float, 4>;

// True when the inverse was written to out; the determinant (stored as
// single) is delivered whenever the pointer is not null, also on false.
// out and m may be the same bytes.
bool pc_d3dx_matrix_inverse(Bytes out, float* determinant, Bytes m);
// The same without the determinant; out keeps its old value on false.
bool pc_d3dx_matrix_inverse(PcMatrix16& out, const PcMatrix16& m);
// The inverse evaluated with arithmetic T throughout; T = X87 gives the
// exact game result, T = float the plain single-precision evaluation.
// out is written only on true; the determinant always.
template <class T>
bool inverse_impl(const PcMatrix16& m, PcMatrix16& out, float& determinant);

PcMatrix16 pc_d3dx_matrix_multiply(const PcMatrix16& a, const PcMatrix16& b);
PcMatrix16 pc_d3dx_matrix_transpose(const PcMatrix16& m);
void pc_d3dx_matrix_scaling(Bytes out, float sx, float sy, float sz);
void pc_d3dx_perspective_fov_rh(Bytes out, float fovy, float aspect, float zn, float zf);
void pc_d3dx_perspective_off_center_rh(Bytes out, float l, float r, float b, float t, float zn, float zf);
void pc_d3dx_ortho_off_center_rh(Bytes out, float l, float r, float b, float t, float zn, float zf);
void pc_d3dx_look_at_rh(Bytes out, const PcVec3& eye, const PcVec3& at, const PcVec3& up);
PcVec3 pc_d3dx_vec3_transform_coord(const PcVec3& v, const PcMatrix16& m);
PcVec3 pc_d3dx_vec3_transform_normal(const PcVec3& v, const PcMatrix16& m);
PcVec3 pc_d3dx_vec3_normalize(const PcVec3& v);
// The plane (a, b, c, d) through three points, in the game's own order:
// u = p1 - p2, v = p1 - p3, n = normalise(u x v), d = -((n.y p1.y + n.z p1.z) + n.x p1.x).
PcVec4 pc_d3dx_plane_from_points(const CourseProbe& p1, const CourseProbe& p2, const CourseProbe& p3);

}  // namespace velora::driving

namespace velora::platform {

// v x M for a four-component v, always with exact x87 arithmetic.
velora::driving::PcVec4 pc_d3dx_vec4_transform(const velora::driving::PcVec4& v,
                                               const velora::driving::PcMatrix16& m);

}  // namespace velora::platform
