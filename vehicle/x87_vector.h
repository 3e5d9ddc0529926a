// Three-component vector routines of the car code, each reproducing one of
// the game's x87 sequences operation by operation: every product, sum,
// quotient and root is an X87 step (rounded once to 24 bits with a double's
// exponent range), in the game's order. A value the game kept on the FPU
// stack stays an X87; a value it stored into a float is narrowed (stored()).
// Results returned as vectors are always narrowed.
#pragma once

#include "bridge/bytes.h"
#include "bridge/course_probe.h"
#include "bridge/pc_matrix_angles.h"  // pc_unit_vector_40eeb0
#include "bridge/x87.h"

#include <cstddef>

namespace velora::driving {

using Vec3 = CourseProbe;

// s x v (0x40F050).
CourseProbe scale_vec_x87(CourseProbe v, float s);
// v + w and v - w, component by component (0x40EF40, 0x40EFA0).
CourseProbe add_vec_x87(CourseProbe v, CourseProbe w);
CourseProbe sub_vec_x87(CourseProbe v, CourseProbe w);
// sqrt((x*x + y*y) + z*z), all kept extended (0x40F0E0).
X87 vector_length_ext(CourseProbe v);
// The same length from three floats.
X87 x87_length3(float x, float y, float z);
// The component of v along w (0x40F1F0); (0, 0, 0) when |w|^2 < 0.0001.
// w.x^2 is stored to a float before it joins the sum.
CourseProbe partial_vector_x87(CourseProbe v, CourseProbe w);
// v minus (v.n) n, the dot summed y, x, then z.
CourseProbe projective_vec_x87(CourseProbe v, CourseProbe n);
// v scaled in place to unit length when its length exceeds 0.0001 (NaN
// included in "not greater"); returns the length, extended (0x40EEB0).
X87 unit_vector_ext(CourseProbe& v);
// A vector of length s along v; v itself when |v| <= 0.0001 (0x40F080).
CourseProbe r032_normalize_scale(CourseProbe v, float s);
// v given length s in place when its length exceeds `floor` (NaN included
// in "not greater"), the factor s / |v| kept extended; false, v untouched,
// otherwise (0x40F080 with the floor its image holds).
bool scale_to_length_x87(CourseProbe& v, float s, double floor);

// Helpers of the tyre and contact steps.
// a x b: each product rounded, then each difference.
Vec3 cross_pc(const Vec3& a, const Vec3& b);
// a minus (a.b) b, the dot summed y, x, then z.
Vec3 projective(Vec3 a, Vec3 b);
// The normalisation of the game's maths library: unchanged when the squared
// length is finite and within 2^-23 of 1, zero at or below the smallest
// normal single, else scaled by 1/sqrt.
void d3dx_normalize(Vec3& v);
// v carried back through M's 3 x 3 part (its transpose), each row dot summed
// z, y, then x.
Vec3 inverse_vector(const PcMatrix16& m, Vec3 v);
// x^2 + (z^2 + y^2).
X87 scalar2_pc(Vec3 v);
// v scaled in place to unit length when the length exceeds 0.0001; returns
// the length as a float in every case.
float unit_vector_pc(Vec3& v);
// The rotation by an angle with sine s and cosine c about the unit axis u,
// in the game's row-vector form and order of operations.
PcMatrix16 axis_rotation(Vec3 u, float s, float c);
// m <- R x m, R the rotation about the normalised axis by `angle` radians.
void rotate_axis(PcMatrix16& m, Vec3 axis, float angle);

// 16 floats from the view at offset; the error names the first that does
// not fit.
PcMatrix16 read_mat(Bytes view, std::size_t offset);
void write_mat(Bytes view, std::size_t offset, const PcMatrix16& m);
Vec3 read_vec(Bytes view, std::size_t offset);
// Three floats at offset, offset + 4 and offset + 8, each checked.
void write_vec(Bytes view, std::size_t offset, const Vec3& v);

}  // namespace velora::driving
